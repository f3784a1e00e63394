/*
 * Shows a layout as a two-column table and edits it through one line editor laid over the current
 * cell. Each accepted keystroke goes straight to the model. Key and mouse handling commits the
 * editor's text before moving the cursor, and a refused commit keeps the cursor where it is.
 * Cursor moves then load the new cell's text into the editor and tell the model the current row.
 * Rows are counted from 1 here and in the model's own calls, but from 0 in Qt indexes, so the code
 * converts at that border.
 */
#include "ColumnLayoutGrid.h"

#include "ColumnLayoutModel.h"

#include "lornet/analysis/Error.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

constexpr int RowHeight = 18;
constexpr int CaptionColumnWidth = 150;

// Whether a key press moves the caret out of the editor's text to the left or right.
bool caretAtStart(const QLineEdit &editor)
{
    // A fully selected text counts as being at the edge, so an arrow leaves a freshly loaded cell
    // at once. With a partial selection the answer is false, and the line editor handles the arrow
    // itself.
    if (editor.hasSelectedText())
        return editor.selectionStart() == 0 && editor.selectedText().size() == editor.text().size();
    return editor.cursorPosition() == 0;
}

bool caretAtEnd(const QLineEdit &editor)
{
    if (editor.hasSelectedText())
        return editor.selectionStart() == 0 && editor.selectedText().size() == editor.text().size();
    return editor.cursorPosition() == editor.text().size();
}

} // namespace

ColumnLayoutGrid::ColumnLayoutGrid(QWidget *parent)
    : QTableView(parent)
    , m_model(new ColumnLayoutModel(this))
    , m_editor(new QLineEdit(viewport()))
{
    setObjectName(u"lstSettings"_s);
    setModel(m_model);

    setToolTip(u"Press the Right Mouse Button to add an empty Row"_s);
    setAccessibleName(u"Column layout"_s);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Editing is the cell editor's below, not the view's own.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid through leaveGrid() instead of stepping from cell to cell.
    setTabKeyNavigation(false);
    setShowGrid(true);
    setWordWrap(false);

    QPalette colours = palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::ToolTipBase));
    colours.setColor(QPalette::Button, colours.color(QPalette::ToolTipBase));
    setPalette(colours);

    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(RowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(RowHeight);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    horizontalHeader()->resizeSection(0, CaptionColumnWidth);
    // Mouse presses on a header arrive at its viewport, so the filter has to sit there and not on
    // the header itself.
    horizontalHeader()->viewport()->installEventFilter(this);
    // Fitting column 1 emits this signal again, but for column 1, so the call doesn't recurse.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (column == 0)
            fitStartColumn();
        positionEditor();
    });

    m_editor->setObjectName(u"CellEditor"_s);
    m_editor->setAccessibleName(u"Layout cell"_s);
    m_editor->setFrame(false);
    m_editor->hide();
    m_editor->installEventFilter(this);
    // textEdited fires for the user's typing but not for setText(), so loading a cell doesn't
    // write it back to the model.
    connect(m_editor, &QLineEdit::textEdited, this, &ColumnLayoutGrid::writeThrough);

    // Needs the model and the editor in place, because the change of index runs currentChanged(),
    // which uses both.
    setCurrentIndex(m_model->index(0, 1));
}

const TColumnLayout &ColumnLayoutGrid::layout() const
{
    return m_model->layout();
}

void ColumnLayoutGrid::setLayout(const TColumnLayout &layout)
{
    // Read before the model changes: if the current index is lost in the change, cursorColumn()
    // would fall back to 1.
    const int column = cursorColumn();
    m_model->setLayout(layout);
    placeCursor(1, column);
}

int ColumnLayoutGrid::cursorRow() const
{
    // Without a current index row() is -1, which qMax lifts to 0, so the result is still row 1.
    return qMax(0, currentIndex().row()) + 1;
}

int ColumnLayoutGrid::cursorColumn() const
{
    return currentIndex().isValid() ? currentIndex().column() : 1;
}

int ColumnLayoutGrid::lastRow() const
{
    return m_model->rowCount();
}

// Leaves the cursor where it is, unlike insertRowAtCursor().
void ColumnLayoutGrid::appendEmptyRow()
{
    m_model->setCurrentRow(cursorRow());
    m_model->insertEmptyRow(InsertPlacement::AtEnd);
}

// Returns false if the model refuses the text, and callers then drop their move. A hidden editor
// holds nothing to write and counts as success.
bool ColumnLayoutGrid::commit()
{
    if (m_editor->isHidden())
        return true;
    try {
        // Typing has usually written this text already. Writing it again makes a text that was
        // refused while typing fail here too, which holds the cursor in the cell.
        m_model->writeEditText(cursorColumn(), cursorRow(), m_editor->text());
    } catch (const Error &error) {
        emit editRefused(error.message());
        return false;
    }
    return true;
}

void ColumnLayoutGrid::writeThrough(const QString &text)
{
    try {
        m_model->writeEditText(cursorColumn(), cursorRow(), text);
    } catch (const Error &error) {
        // The text stays in the editor; the cell keeps its last accepted text.
        emit editRefused(error.message());
    }
}

// Leaving an empty row deletes it, provided the model has entries. Rows below it move up by one:
// going from empty row 2 to row 4 deletes row 2, and the target becomes 3, which is the same row
// as before. A target above the deleted row needs no change.
void ColumnLayoutGrid::moveCursorTo(int row, int column)
{
    int target = qBound(1, row, lastRow());
    const int left = cursorRow();
    if (target != left && m_model->hasEntries() && m_model->isEmptyRow(left)) {
        m_model->deleteRow(left);
        if (target > left)
            --target;
    }
    placeCursor(target, column);
}

void ColumnLayoutGrid::placeCursor(int row, int column)
{
    const QModelIndex index = m_model->index(qBound(1, row, lastRow()) - 1, column);
    setCurrentIndex(index);
    // setCurrentIndex() reports nothing when the index stays the same, yet the row under it may be
    // a different one after a deletion or a new layout. The row and the editor are therefore
    // refreshed here as well.
    m_model->setCurrentRow(index.row() + 1);
    loadEditor();
}

void ColumnLayoutGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (!current.isValid())
        return;
    m_model->setCurrentRow(current.row() + 1);
    loadEditor();
}

void ColumnLayoutGrid::loadEditor()
{
    if (m_editor->isHidden() || !currentIndex().isValid())
        return;
    // Kept as the text that escape() goes back to.
    m_arrivalText = m_model->cell(cursorColumn(), cursorRow());
    m_model->forgetRefusedCaption();
    m_editor->setText(m_arrivalText);
    m_editor->selectAll();
    positionEditor();
}

// An editor that is already open only gets the focus, so text being typed isn't reloaded.
void ColumnLayoutGrid::openEditor(Qt::FocusReason reason)
{
    if (!currentIndex().isValid())
        setCurrentIndex(m_model->index(0, 1));
    if (m_editor->isHidden()) {
        // Must come before loadEditor(), which does nothing while the editor is hidden.
        m_editor->show();
        loadEditor();
    }
    m_editor->setFocus(reason);
}

void ColumnLayoutGrid::positionEditor()
{
    if (m_editor->isHidden())
        return;
    // The rectangle is in viewport coordinates, which fit because the editor is a child of the
    // viewport.
    const QRect cell = visualRect(currentIndex());
    if (cell.isValid())
        m_editor->setGeometry(cell);
}

// Gives column 1 the width that column 0 leaves: in a viewport 400 wide with column 0 at 150, it
// gets 250. It never goes below the header's minimum section size.
void ColumnLayoutGrid::fitStartColumn()
{
    QHeaderView *header = horizontalHeader();
    header->resizeSection(1, qMax(header->minimumSectionSize(), viewport()->width() - header->sectionSize(0)));
}

void ColumnLayoutGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fitStartColumn();
}

void ColumnLayoutGrid::updateGeometries()
{
    QTableView::updateGeometries();
    positionEditor();
}

void ColumnLayoutGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    positionEditor();
}

// The grid passes its focus on to the editor, so setFocus() on the grid is enough to start
// editing.
void ColumnLayoutGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    openEditor(event->reason());
}

// Returns false on every path, so the line editor still gets its own focus-out event.
bool ColumnLayoutGrid::handleEditorFocusOut(const QFocusEvent &event)
{
    // Another window or a pop-up menu taking the focus is no commit point:
    // the focus comes back to the editor.
    if (event.reason() == Qt::ActiveWindowFocusReason || event.reason() == Qt::PopupFocusReason)
        return false;
    // Focus that stays on the grid or one of its children leaves the editor open.
    QWidget *next = QApplication::focusWidget();
    if (next && (next == this || isAncestorOf(next)))
        return false;
    // The result isn't checked: a refusal is reported, the editor closes, and the next opening
    // reloads the cell from the model.
    commit();
    m_editor->hide();
    return false;
}

bool ColumnLayoutGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor) {
        if (event->type() == QEvent::KeyPress)
            return handleKey(*static_cast<QKeyEvent *>(event));
        if (event->type() == QEvent::FocusOut)
            return handleEditorFocusOut(*static_cast<QFocusEvent *>(event));
    } else if (watched == horizontalHeader()->viewport()
               && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        // A refused text swallows the press, so neither a column drag nor the mouseDown signal
        // starts.
        if (!commit())
            return true;
        // Column borders stay draggable; the title row takes no cursor.
        handleMousePress(horizontalHeader()->viewport(), *static_cast<QMouseEvent *>(event));
        return false;
    }
    return QTableView::eventFilter(watched, event);
}

void ColumnLayoutGrid::keyPressEvent(QKeyEvent *event)
{
    if (m_editor->isHidden())
        openEditor(Qt::OtherFocusReason);
    if (!handleKey(*event))
        event->ignore();
}

// Returns true when the key is used up; on false the line editor handles it as ordinary input. The
// keypad flag is masked out so that keypad arrows and Enter act like the main ones.
bool ColumnLayoutGrid::handleKey(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const int row = cursorRow();
    const int column = cursorColumn();
    if (modifiers == Qt::ControlModifier) {
        switch (event.key()) {
            case Qt::Key_Up:
            case Qt::Key_Home:
                if (commit())
                    moveCursorTo(1, column);
                return true;
            case Qt::Key_Down:
            case Qt::Key_End:
                if (commit())
                    moveCursorTo(lastRow(), column);
                return true;
            case Qt::Key_Delete:
                deleteCursorRow();
                return true;
            default:
                return false;
        }
    }
    if (modifiers == Qt::ShiftModifier && (event.key() == Qt::Key_Backtab || event.key() == Qt::Key_Tab)) {
        leaveGrid(false);
        return true;
    }
    // Other combinations, such as Shift+Left to select text, belong to the line editor.
    if (modifiers != Qt::NoModifier)
        return false;
    // One row less than fits, and at least one: a viewport 200 high holds 11 full rows of 18, so a
    // page is 10.
    const int page = qMax(1, viewport()->height() / RowHeight - 1);
    switch (event.key()) {
        case Qt::Key_Up:
        case Qt::Key_PageUp:
            if (commit())
                moveCursorTo(row - (event.key() == Qt::Key_Up ? 1 : page), column);
            return true;
        case Qt::Key_Down:
            if (row == lastRow()) {
                // The commit comes first so that the check sees the editor's text. A last row with
                // an empty column 0 gets no further row after it.
                if (commit() && !m_model->cell(0, row).isEmpty())
                    insertRowAtCursor(InsertPlacement::AtEnd);
            } else if (commit()) {
                moveCursorTo(row + 1, column);
            }
            return true;
        case Qt::Key_PageDown:
            if (commit())
                moveCursorTo(row + page, column);
            return true;
        case Qt::Key_Insert:
            if (commit() && !m_model->cell(0, row).isEmpty())
                insertRowAtCursor(InsertPlacement::BeforeCurrentRow);
            return true;
        case Qt::Key_Escape:
            escape();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (commit())
                m_editor->selectAll();
            return true;
        case Qt::Key_Left:
            // Left changes cell only from column 1 with the caret at the start; otherwise it moves
            // the caret within the text.
            if (column == 1 && caretAtStart(*m_editor)) {
                if (commit())
                    moveCursorTo(row, 0);
                return true;
            }
            return false;
        case Qt::Key_Right:
            if (column == 0 && caretAtEnd(*m_editor)) {
                if (commit())
                    moveCursorTo(row, 1);
                return true;
            }
            return false;
        case Qt::Key_Tab:
            // No commit here: moving the focus away runs handleEditorFocusOut(), which commits.
            leaveGrid(true);
            return true;
        default:
            return false;
    }
}

void ColumnLayoutGrid::insertRowAtCursor(InsertPlacement placement)
{
    m_model->setCurrentRow(cursorRow());
    const int row = m_model->insertEmptyRow(placement);
    // placeCursor() and not moveCursorTo(), which could delete an empty row on the way.
    placeCursor(row, cursorColumn());
}

void ColumnLayoutGrid::deleteCursorRow()
{
    if (!m_model->hasEntries())
        return;
    const int row = cursorRow();
    m_model->deleteRow(row);
    // The cursor keeps its row number and so lands on the row that moved up. Deleting the last of
    // 5 rows puts it on row 4.
    placeCursor(qMin(row, lastRow()), cursorColumn());
}

// Works in two steps: the first press restores the text the cell had on arrival, and a press with
// nothing to restore deletes the row if it is empty.
void ColumnLayoutGrid::escape()
{
    if (m_editor->text() != m_arrivalText) {
        m_editor->setText(m_arrivalText);
        m_editor->selectAll();
        // Typing has already reached the model and setText() emits no textEdited, so the old text
        // must be written back explicitly.
        writeThrough(m_arrivalText);
        return;
    }
    if (m_model->hasEntries() && m_model->isEmptyRow(cursorRow()))
        deleteCursorRow();
}

// Walks the focus chain past the grid's own children and past widgets that are hidden, disabled or
// don't take Tab. Coming back round to the grid means there is no other stop, and the focus stays.
void ColumnLayoutGrid::leaveGrid(bool forward)
{
    QWidget *next = this;
    do {
        next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
    } while (
        next != this
        && (isAncestorOf(next) || !(next->focusPolicy() & Qt::TabFocus) || !next->isVisible() || !next->isEnabled()));
    if (next != this)
        next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void ColumnLayoutGrid::mousePressEvent(QMouseEvent *event)
{
    if (!commit())
        return;
    handleMousePress(viewport(), *event);
}

void ColumnLayoutGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a quick pair counts as a plain press, so it emits mouseDown too.
    mousePressEvent(event);
}

// Only a left press in the viewport moves the cursor; other buttons and header presses just take
// the focus and emit the signal.
void ColumnLayoutGrid::handleMousePress(QWidget *source, const QMouseEvent &event)
{
    const QPoint position = event.position().toPoint();
    if (source == viewport() && event.button() == Qt::LeftButton) {
        const QModelIndex cell = indexAt(position);
        if (cell.isValid() && cell != currentIndex())
            moveCursorTo(cell.row() + 1, cell.column());
    }
    if (!m_editor->hasFocus())
        setFocus(Qt::MouseFocusReason);
    // Maps to grid coordinates without the frame. With a frame of 1 and a header 20 high, a
    // viewport press at (10, 5) maps to (11, 26) and is emitted as (10, 25).
    const QPoint client = source->mapTo(this, position) - contentsRect().topLeft();
    emit mouseDown(event.button(), event.modifiers(), client.x(), client.y());
}

void ColumnLayoutGrid::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging selects nothing: the cursor is one cell.
    event->accept();
}

void ColumnLayoutGrid::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

} // namespace lornet
