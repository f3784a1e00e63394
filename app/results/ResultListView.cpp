/*
 * Shows the rows of a run in a table and keeps three things in step: the model with the rows, the
 * tracker with the widest cell of each column, and the sort state shown in the header. The methods
 * that change rows change the model first and then tell the tracker, which compares revisions to
 * see whether it missed a change. Header clicks only ask the model for an order; its signals later
 * drive the busy cursor or take the sort indicator back. Drawing suspensions nest and wrap the
 * changes between them in one model batch.
 */
#include "ResultListView.h"

#include "ResultTableModel.h"
#include "RowsPart.h"

#include "lornet/analysis/Error.h"
#include "lornet/analysis/Messages.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTimer>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

// Both arrays are indexed by model column, so their order must match the model's. A column without
// an entry would get a minimum of 0 and an empty caption. The minimums are also the widths the
// columns start with.
constexpr std::array<int, ResultTableModel::ColumnCount> MinWidths = {35, 45, 45, 45, 70, 50, 60, 40, 55};
const std::array<const char16_t *, ResultTableModel::ColumnCount> StartCaptions
    = {u"#", u"Date", u"Time", u"Source", u"Destination", u"Priority", u"Category", u"Note", u"Message"};

} // namespace

ResultListView::ResultListView(QWidget *parent)
    : QTableView(parent)
    , m_model(new ResultTableModel(this))
    , m_columnWidths(*m_model)
{
    setObjectName(u"lstResult"_s);
    // Before anything is measured: the tracker starts with a default QFont, not the one this
    // widget draws with.
    m_columnWidths.setFont(font());
    for (int column = 0; column < m_model->columnCount(); ++column)
        m_model->setColumnCaption(column, QString::fromUtf16(StartCaptions[column]));
    setModel(m_model);

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::Box);
    setLineWidth(1);

    QPalette colours = palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::ToolTipBase));
    setPalette(colours);

    verticalHeader()->hide();
    // All rows share one height, so the view need not ask for the size hint of each row.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);

    QHeaderView *header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Otherwise the style's own minimum could overrule narrow columns such as the first, with its
    // 35 pixels. Dragging a header edge can therefore go below MinWidths, which binds
    // setColumnWidth() only.
    header->setMinimumSectionSize(0);
    for (int column = 0; column < m_model->columnCount(); ++column)
        header->resizeSection(column, MinWidths[column]);

    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    connect(header, &QHeaderView::sectionClicked, this, &ResultListView::sortByHeaderClick);
    showSortOrder();
    m_busyDelay = new QTimer(this);
    m_busyDelay->setSingleShot(true);
    // An order that is ready within 100 ms shows no busy cursor at all.
    m_busyDelay->setInterval(100);
    connect(m_busyDelay, &QTimer::timeout, this, [this] {
        m_busyCursorShown = true;
        QApplication::setOverrideCursor(Qt::BusyCursor);
    });
    connect(m_model, &ResultTableModel::sortPendingChanged, this, &ResultListView::noteSortPending);
    connect(m_model, &ResultTableModel::sortFailed, this, [this](const QString &message) {
        // The state is reset before the signal goes on, so a receiver that asks for sortColumn()
        // already gets -1.
        m_sortColumn = -1;
        showSortOrder();
        emit sortFailed(message);
    });

    createContextMenu();
    createHeaderContextMenu();
}

ResultListView::~ResultListView()
{
    // The override cursor belongs to the whole application and would outlast this widget.
    noteSortPending(false);
}

void ResultListView::checkColumn(int column) const
{
    if (column < 0 || column >= m_model->columnCount())
        throw Error(messages::argumentOutOfRange());
}

void ResultListView::suspendDrawing()
{
    // Only the outermost suspension acts. After two calls the count is 2; the first
    // resumeDrawing() lowers it to 1 and changes nothing, the second ends the batch.
    if (m_suspensions++ == 0) {
        setUpdatesEnabled(false);
        m_model->beginBatch();
    }
}

void ResultListView::resumeDrawing()
{
    if (m_suspensions == 0 || --m_suspensions > 0)
        return;
    // The batch ends while updates are still off, so the view repaints once, with the new rows in
    // place. A resume without a suspension returned above.
    m_model->endBatch();
    setUpdatesEnabled(true);
}

int ResultListView::columnMinWidth(int column) const
{
    checkColumn(column);
    return MinWidths[column];
}

void ResultListView::setColumnWidth(int column, int width)
{
    checkColumn(column);
    // A width of 20 for the first column becomes 35; FitToContent has to be tested first, as it is
    // no width in pixels.
    const int newWidth = width == FitToContent ? fittedWidth(column) : qMax(width, MinWidths[column]);
    horizontalHeader()->resizeSection(column, newWidth);
}

int ResultListView::fittedWidth(int column)
{
    // The item delegate keeps a margin on both sides of the text, the grid a line.
    const int margins
        = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + (showGrid() ? 1 : 0);
    // With a focus margin of 2 and the grid shown, margins is 2 * 3 + 1 = 7: a widest text of 40
    // pixels gives the first column 47, but the fifth its minimum of 70.
    return m_columnWidths.fittedWidth(column, margins, MinWidths[column]);
}

void ResultListView::setColumnCaption(int column, const QString &caption)
{
    checkColumn(column);
    m_model->setColumnCaption(column, caption);
}

void ResultListView::clear()
{
    m_model->clearRows();
    m_sortColumn = -1;
    showSortOrder();
    // After clearRows(), because the tracker stores the model's revision as the one its widths are
    // valid for.
    m_columnWidths.noteRowsCleared();
}

void ResultListView::takeRows(StoredRows &rows, const std::vector<int> *widestCells)
{
    m_model->takeRows(rows);
    m_sortColumn = -1;
    showSortOrder();
    // The widths must have one entry per column, else the tracker drops them and measures the rows
    // itself at the next query.
    if (widestCells)
        m_columnWidths.noteRowsReplaced(*widestCells);
    else
        m_columnWidths.forgetWidths();
}

void ResultListView::addRow()
{
    m_model->appendRow();
    // The tracker takes a note only when the model's revision is one past the last it knows: 8
    // after 7 is accepted, while 9 makes it forget its widths. So each append is noted before the
    // next.
    m_columnWidths.noteRowAdded();
}

void ResultListView::setRowCaption(QStringView text)
{
    const int row = m_model->storedRowCount() - 1;
    // A caption written over another may have been the widest: measure anew then.
    const bool replacesText = row >= 0 && !m_model->cell(row, 0).isEmpty();
    // The old caption had to be looked at before this call overwrites it.
    m_model->setLastRowCaption(text);
    if (replacesText)
        m_columnWidths.forgetWidths();
    else
        m_columnWidths.noteCell(0, text);
}

void ResultListView::addSubItem(QStringView text)
{
    // Read before the append, when the count is the index the new cell will get: with cells 0 to 2
    // stored, 3.
    const int column = m_model->cellCount(m_model->storedRowCount() - 1);
    m_model->appendLastRowCell(text);
    m_columnWidths.noteCell(column, text);
}

void ResultListView::addRowWithCells(const QStringView *cells, qsizetype count)
{
    m_model->appendRowWithCells(cells, count);
    m_columnWidths.noteRowWithCells(cells, count);
}

std::unique_ptr<RowSink> ResultListView::makePart()
{
    // The parts bring their own storage: what the cleared rows kept goes first.
    m_model->releaseKeptStorage();
    return std::make_unique<MeasuredRowsPart>(measuringFont(), m_model->columnCount());
}

void ResultListView::appendPart(RowSink &part)
{
    MeasuredRows &measured = static_cast<MeasuredRowsPart &>(part).measured;
    // Without rows the model does not change, so there must be no note either.
    if (measured.rows.empty())
        return;
    // Taken before the append, this is the index of the first new row: 1000 when 1000 rows are
    // stored. The tracker starts measuring there if the part's widths are unknown.
    const int first = m_model->storedRowCount();
    m_model->appendRows(std::move(measured.rows));
    m_columnWidths.noteRowsAppended(first, measured.widestKnown ? &measured.widest : nullptr);
}

void ResultListView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        // Widths measured in the old font are dropped, but the columns keep their size until they
        // are next fitted or set.
        m_columnWidths.setFont(font());
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    }
    QTableView::changeEvent(event);
}

void ResultListView::createContextMenu()
{
    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName(u"ResultPopupMenu"_s);
    m_copyRows = m_contextMenu->addAction(u"Copy Rows"_s);
    m_copyRows->setObjectName(u"CopyRows1"_s);
    // Ctrl+C stays the log pane's Copy; Copy Rows takes the shifted key while the
    // table has the focus, and the menu shows it beside the item.
    m_copyRows->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    m_copyRows->setShortcutContext(Qt::WidgetShortcut);
    // A widget shortcut works for the widgets that hold the action; in the menu alone it would not
    // react to the table's focus.
    addAction(m_copyRows);
    m_exportTable = m_contextMenu->addAction(u"Export Table..."_s);
    m_exportTable->setObjectName(u"ExportTable1"_s);
    const auto updateActions = [this] {
        const bool hasRows = m_model->rowCount() > 0;
        m_copyRows->setEnabled(hasRows);
        m_exportTable->setEnabled(hasRows);
    };
    // Rows can change by a reset, a new layout, insertion or removal, so each of these signals
    // updates the actions. The direct call below sets the state before the first signal.
    connect(m_model, &QAbstractItemModel::modelReset, this, updateActions);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, updateActions);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, updateActions);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, updateActions);
    updateActions();
}

void ResultListView::createHeaderContextMenu()
{
    QHeaderView *header = horizontalHeader();
    // Kept from the list: the list's own menu is about rows.
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::customContextMenuRequested, this, &ResultListView::showHeaderContextMenu);
    m_headerMenu = new QMenu(this);
    m_headerMenu->setObjectName(u"HeaderPopupMenu"_s);
    m_summarizeColumn = m_headerMenu->addAction(u"Summarize Column"_s);
    m_summarizeColumn->setObjectName(u"SummarizeColumn1"_s);
    connect(m_summarizeColumn, &QAction::triggered, this, [this] {
        if (m_headerMenuColumn >= 0)
            emit summarizeColumnRequested(m_headerMenuColumn);
    });
}

void ResultListView::showHeaderContextMenu(const QPoint &position)
{
    QHeaderView *header = horizontalHeader();
    const int column = header->logicalIndexAt(position);
    // The point lies beside the last column, which is not stretched to fill the header.
    if (column < 0)
        return;
    // popup() returns at once, so the column is kept here for the action's handler to read when it
    // is triggered.
    m_headerMenuColumn = column;
    m_headerMenu->popup(header->viewport()->mapToGlobal(position));
}

void ResultListView::contextMenuEvent(QContextMenuEvent *event)
{
    // Not exec(): the menu must not run an event loop of its own inside this handler.
    m_contextMenu->popup(event->globalPos());
    event->accept();
}

std::vector<int> ResultListView::rowsToCopy() const
{
    std::vector<int> rows;
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        rows.resize(size_t(m_model->rowCount()));
        for (size_t row = 0; row < rows.size(); ++row)
            rows[row] = int(row);
        return rows;
    }
    rows.reserve(size_t(selected.size()));
    for (const QModelIndex &index : selected)
        rows.push_back(index.row());
    // The selection model gives no promise of row order: rows picked as 7, then 3, are copied as
    // 3, 7. These are rows as shown, not stored rows.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ResultListView::sortByHeaderClick(int column)
{
    if (column != m_sortColumn) {
        m_sortColumn = column;
        m_sortOrder = Qt::AscendingOrder;
    } else if (m_sortOrder == Qt::AscendingOrder) {
        m_sortOrder = Qt::DescendingOrder;
    } else {
        // The third click on a column ends the cycle. A fourth finds -1 here, counts as a new
        // column and starts ascending again.
        m_sortColumn = -1;
    }
    showSortOrder();
    m_model->requestSort(m_sortColumn, m_sortOrder);
}

void ResultListView::noteSortPending(bool pending)
{
    if (pending) {
        m_busyDelay->start();
        return;
    }
    m_busyDelay->stop();
    // Restoring without having set a cursor could take away one that other code put on the
    // application's stack.
    if (m_busyCursorShown) {
        m_busyCursorShown = false;
        QApplication::restoreOverrideCursor();
    }
}

void ResultListView::showSortOrder()
{
    // Set whatever the header did with the click itself: the view keeps the state.
    horizontalHeader()->setSortIndicator(m_sortColumn, m_sortOrder);
}

} // namespace lornet
