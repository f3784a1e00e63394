/*
 * Paints a ruler over the first lines of the log and turns mouse and keyboard input into edits of
 * a LayoutDesignModel shared with the owner. A press passes through hitAt(), which names the spot,
 * and positionOf(), which makes it a record position, before the model is changed; keys work from
 * the model's cursor. Successful edits emit edited(), and refused() carries the reason when a
 * start cannot be set or removed. refresh() is needed when the record's shape may have changed,
 * while cursorChanged() serves for cursor and start moves. Painting and hit testing must agree on
 * the same geometry.
 */
#include "RecordView.h"

#include "LayoutDesignModel.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

constexpr int GutterCharacters = 12;
constexpr int Margin = 4;

// Alternating tints for the columns' spans, and the look of header lines and padding.
const QColor ColumnTints[2] = {QColor(224, 236, 252), QColor(252, 241, 214)};
const QColor HeaderBackground(236, 236, 236);
const QColor HeaderText(110, 110, 110);
const QColor PaddingDot(180, 180, 180);
const QColor StartMarker(176, 32, 32);
const QColor RulerBackground(246, 246, 240);

QFont monospacedFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The first installed family wins, with the system's fixed font as the last resort. Cells are
    // computed from one character's width, which a proportional font would not fit.
    font.setFamilies({u"DejaVu Sans Mono"_s, u"Liberation Mono"_s, font.family()});
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(12);
    return font;
}

QString refusedTenthColumn()
{
    return u"The table has room for %1 columns."_s.arg(LayoutDesignModel::MaxColumns);
}

} // namespace

// The caption editor is a child of the viewport, so its geometry uses the same coordinates as the
// painting. m_captionFont is taken from the parent, before this widget's own font becomes
// monospaced.
RecordView::RecordView(LayoutDesignModel &model, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_model(model)
    , m_captionEditor(new QLineEdit(viewport()))
    , m_captionFont(parent ? parent->font() : font())
{
    setObjectName(u"RecordView"_s);
    setAccessibleName(u"Records and ruler"_s);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setFont(monospacedFont());
    setFont(monospacedFont());
    const QFontMetrics metrics(font());
    // hitAt() and paintEvent() divide by this width, so it is kept from being 0.
    m_charWidth = qMax(1, metrics.horizontalAdvance(u'0'));
    m_lineHeight = metrics.height() + 2;
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(false);

    m_captionEditor->setObjectName(u"edtDesignCaption"_s);
    m_captionEditor->setAccessibleName(u"Column caption"_s);
    m_captionEditor->setFont(m_captionFont);
    m_captionEditor->hide();
    m_captionEditor->installEventFilter(this);
    connect(m_captionEditor, &QLineEdit::editingFinished, this, &RecordView::commitCaption);
    refresh();
}

RecordView::~RecordView()
{
    // The editor, taken down with the view, loses the focus: that is no commit.
    disconnect(m_captionEditor, nullptr, this, nullptr);
    m_captionEditor->removeEventFilter(this);
}

// The scroll bars come first: new ranges can change their values, and the caption editor's place
// is computed from those. No signal of this class is emitted, so an owner can call this in answer
// to one.
void RecordView::refresh()
{
    updateScrollBars();
    placeCaptionEditor();
    describeCursor();
    viewport()->update();
}

int RecordView::gutterWidth() const
{
    return GutterCharacters * m_charWidth + 2 * Margin;
}

int RecordView::rulerHeight() const
{
    return m_model.ruler().lineCount() * bandHeight() + Margin;
}

// Measured against the viewport, so resizing can switch it: in a view 500 pixels high, a ruler of
// up to 200 stays in place.
bool RecordView::rulerPinned() const
{
    // A ruler of many record lines would leave no room for the records: it scrolls with them then.
    return rulerHeight() <= viewport()->height() * 2 / 5;
}

int RecordView::rulerTop() const
{
    return rulerPinned() ? 0 : -verticalScrollBar()->value();
}

// Once an unpinned ruler has scrolled away, the text begins at the top edge: a ruler 300 high
// scrolled by 350 gives -50, raised to 0.
int RecordView::textTop() const
{
    return qMax(0, rulerTop() + rulerHeight());
}

// Left edge of a 0-based character cell. With a character width of 7 the gutter is 92, so
// character 10 lies at 92 + 4 + 70 = 166, less the horizontal scroll.
int RecordView::textX(qint32 column) const
{
    return gutterWidth() + Margin + column * m_charWidth - horizontalScrollBar()->value();
}

int RecordView::rowY(qint64 line) const
{
    return rulerHeight() + int(line) * m_lineHeight - verticalScrollBar()->value();
}

// Aims at the middle of a cell, so that hitAt() finds the same cell again while it is visible. The
// next three methods do this for the caption row, the text and the gutter.
QPoint RecordView::rulerPoint(qint64 position) const
{
    const RecordRuler::Place place = m_model.ruler().placeOf(position);
    return {textX(place.column) + m_charWidth / 2, rulerTop() + place.line * bandHeight() + m_lineHeight / 2};
}

QPoint RecordView::captionRowPoint(qint64 position) const
{
    const RecordRuler::Place place = m_model.ruler().placeOf(position);
    return {textX(place.column) + m_charWidth / 2,
            rulerTop() + place.line * bandHeight() + m_lineHeight + m_lineHeight / 2};
}

QPoint RecordView::textPoint(qint64 line, qint32 column) const
{
    return {textX(column) + m_charWidth / 2, rowY(line) + m_lineHeight / 2};
}

QPoint RecordView::gutterPoint(qint64 line) const
{
    return {gutterWidth() / 2, rowY(line) + m_lineHeight / 2};
}

void RecordView::updateScrollBars()
{
    const RecordRuler &ruler = m_model.ruler();
    // The widest record line decides the width, not the header lines. At a character width of 7, a
    // line of 80 needs 92 + 8 + 82 * 7 = 674 pixels, so a viewport of 500 can scroll by 174.
    qint32 widest = 0;
    for (int line = 0; line < ruler.lineCount(); ++line)
        widest = qMax(widest, ruler.lineSpan(line));
    const int contentWidth = gutterWidth() + 2 * Margin + (widest + 2) * m_charWidth;
    const int contentHeight = int(m_model.shownLineCount()) * m_lineHeight + Margin;
    const QSize room = viewport()->size();
    horizontalScrollBar()->setRange(0, qMax(0, contentWidth - room.width()));
    horizontalScrollBar()->setPageStep(room.width());
    horizontalScrollBar()->setSingleStep(m_charWidth);
    const int fixedHeight = rulerPinned() ? rulerHeight() : 0;
    verticalScrollBar()->setRange(0, qMax(0, contentHeight + rulerHeight() - fixedHeight - room.height()));
    verticalScrollBar()->setPageStep(qMax(m_lineHeight, room.height() - fixedHeight));
    verticalScrollBar()->setSingleStep(m_lineHeight);
}

void RecordView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// The gutter and a pinned ruler stay while the rest moves, so the whole viewport is painted anew.
// The caption editor is a real widget and has to be moved along by hand.
void RecordView::scrollContentsBy(int, int)
{
    placeCaptionEditor();
    viewport()->update();
}

// Paints text rows, gutter and ruler in this order, each within its own clip. It only reads the
// model, so whoever edits has to ask for the repaint.
void RecordView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    const QPalette colours = palette();
    painter.fillRect(area, colours.color(QPalette::Base));
    const RecordRuler &ruler = m_model.ruler();
    const std::vector<DesignColumn> &columns = m_model.columns();
    const RecordRuler::Place cursor = m_model.ruler().placeOf(m_model.cursor());
    const QFontMetrics metrics(font());
    const int gutter = gutterWidth();
    const int ascent = metrics.ascent() + 1;

    // The columns' spans on a record line, as character ranges of that line.
    const auto paintSpans = [&](int line, int top, int height) {
        // Cuts each column's range, from its start up to the next start, to this line. On a line
        // holding 81 to 120, starts at 1 and 90 give the first column 81 to 89 and the second 90
        // to 120, so a column over several lines is tinted on each.
        const qint64 lineStart = ruler.lineStart(line);
        const qint64 lineEnd = lineStart + ruler.lineSpan(line);
        for (size_t column = 0; column < columns.size(); ++column) {
            const qint64 from = qMax(columns[column].start, lineStart);
            const qint64 to = qMin(column + 1 < columns.size() ? columns[column + 1].start : lineEnd, lineEnd);
            if (from >= to)
                continue;
            const int left = textX(qint32(from - lineStart));
            painter.fillRect(QRect(left, top, int(to - from) * m_charWidth, height), ColumnTints[column % 2]);
        }
    };

    // Text rows below the ruler.
    painter.save();
    painter.setClipRect(QRect(0, textTop(), area.width(), area.height()));
    const qint64 shownLines = m_model.shownLineCount();
    const qint64 firstRow = qMax<qint64>(0, (textTop() - rowY(0)) / m_lineHeight);
    for (qint64 line = firstRow; line < shownLines; ++line) {
        const int top = rowY(line);
        if (top > area.bottom())
            break;
        const int recordLine = m_model.recordLineOf(line);
        const QString &text = m_model.lines().at(line);
        if (recordLine < 0) {
            painter.fillRect(QRect(gutter, top, area.width(), m_lineHeight), HeaderBackground);
        } else {
            paintSpans(recordLine, top, m_lineHeight);
            // The cursor is a position in the record, so it is marked on the same line of each
            // record shown.
            if (recordLine == cursor.line) {
                QColor mark = colours.color(QPalette::Highlight);
                mark.setAlpha(40);
                painter.fillRect(QRect(textX(cursor.column), top, m_charWidth, m_lineHeight), mark);
            }
        }
        painter.setPen(recordLine < 0 ? HeaderText : colours.color(QPalette::Text));
        // The first character not wholly behind the gutter: scrolled by 60 with a width of 7, that
        // is (60 - 4) / 7 = 8. What still reaches under the gutter is covered by the next pass.
        const int firstVisible = qMax(0, (horizontalScrollBar()->value() - Margin) / m_charWidth);
        for (qsizetype column = firstVisible; column < text.size(); ++column) {
            const int left = textX(qint32(column));
            if (left > area.right())
                break;
            // Drawn one at a time, so that each character sits in its own cell even when a
            // substitute font gives it another width.
            painter.drawText(QPoint(left, top + ascent), QString(text.at(column)));
        }
        if (recordLine >= 0) {
            // The blanks the run pads this line with, to its width.
            painter.setPen(PaddingDot);
            for (qint32 column = qint32(text.size()); column < ruler.lineSpan(recordLine); ++column)
                painter.drawText(QPoint(textX(column), top + ascent), u"\u00b7"_s);
            // A record's first line begins a block.
            if (recordLine == 0) {
                painter.setPen(colours.color(QPalette::Mid));
                painter.drawLine(gutter, top, area.right(), top);
            }
            painter.setPen(StartMarker);
            for (const DesignColumn &column : columns) {
                const RecordRuler::Place place = ruler.placeOf(column.start);
                if (place.line == recordLine && column.start > 1)
                    painter.drawLine(textX(place.column), top, textX(place.column), top + m_lineHeight - 1);
            }
        }
    }
    painter.restore();

    // The gutter: line numbers, the header's mark.
    painter.save();
    painter.setClipRect(QRect(0, textTop(), gutter, area.height()));
    painter.fillRect(QRect(0, textTop(), gutter, area.height()), colours.color(QPalette::Window));
    for (qint64 line = firstRow; line < shownLines; ++line) {
        const int top = rowY(line);
        if (top > area.bottom())
            break;
        const int recordLine = m_model.recordLineOf(line);
        // With 3 lines skipped and records of 2 lines, the seventh line has index 6: (6 - 3) / 2 +
        // 1 = 2, and it is that record's second line, so the label is "7 2.2".
        const QString label = recordLine < 0 ? u"%1 header"_s.arg(line + 1)
                                             : u"%1 %2.%3"_s.arg(line + 1)
                                                   .arg((line - m_model.skipLines()) / m_model.dataLines() + 1)
                                                   .arg(recordLine + 1);
        painter.setPen(recordLine < 0 ? HeaderText : colours.color(QPalette::WindowText));
        painter.drawText(QRect(Margin, top, gutter - 2 * Margin, m_lineHeight), Qt::AlignRight | Qt::AlignVCenter,
                         label);
    }
    painter.restore();

    // The ruler: a band per record line, ticks and numbers above, starts and captions below.
    painter.save();
    const QRect rulerArea(0, rulerTop(), area.width(), rulerHeight());
    painter.setClipRect(rulerArea);
    painter.fillRect(rulerArea, RulerBackground);
    for (int line = 0; line < ruler.lineCount(); ++line) {
        const int top = rulerTop() + line * bandHeight();
        const qint64 lineStart = ruler.lineStart(line);
        const qint32 span = ruler.lineSpan(line);
        // Keeps tints, ticks and captions out of the gutter when scrolled sideways; the clip is
        // widened again below for the band's own labels.
        painter.setClipRect(rulerArea.adjusted(gutter, 0, 0, 0));
        paintSpans(line, top + m_lineHeight, m_lineHeight);
        painter.setPen(colours.color(QPalette::Text));
        for (qint32 column = 0; column < span; ++column) {
            const int left = textX(column);
            if (left > area.right())
                break;
            const qint64 position = lineStart + column;
            // Ticks follow the position in the record, not the character in the line: 90 gets the
            // long one, 85 the middle one, 83 the short one. A line's first position is numbered
            // even when it is no multiple of ten.
            const int tick = position % 10 == 0 ? 6 : position % 5 == 0 ? 4 : 2;
            painter.drawLine(left, top + m_lineHeight - tick, left, top + m_lineHeight - 1);
            if (position % 10 == 0 || column == 0) {
                const QString number = QString::number(position);
                painter.drawText(QPoint(left + 1, top + metrics.ascent() - 2), number);
            }
        }
        if (line == cursor.line) {
            painter.setPen(QPen(colours.color(QPalette::Highlight), hasFocus() ? 2 : 1));
            painter.drawRect(QRect(textX(cursor.column), top + 1, m_charWidth, bandHeight() - 2));
        }
        for (size_t column = 0; column < columns.size(); ++column) {
            const RecordRuler::Place place = ruler.placeOf(columns[column].start);
            if (place.line != line)
                continue;
            const int left = textX(place.column);
            // The caption runs to the next start on this line.
            int right = textX(span) + 60;
            if (column + 1 < columns.size() && ruler.placeOf(columns[column + 1].start).line == line)
                right = textX(ruler.placeOf(columns[column + 1].start).column) - 1;
            const bool atCursor = columns[column].start == m_model.cursor();
            painter.setPen(atCursor ? colours.color(QPalette::Highlight) : StartMarker);
            painter.setBrush(atCursor ? colours.color(QPalette::Highlight) : StartMarker);
            const int markerTop = top + m_lineHeight;
            painter.drawPolygon(
                QPolygon({QPoint(left - 4, markerTop), QPoint(left + 4, markerTop), QPoint(left, markerTop + 5)}));
            painter.drawLine(left, markerTop, left, markerTop + m_lineHeight - 1);
            // A brush left set would fill the cursor's frame when a later band draws it.
            painter.setBrush(Qt::NoBrush);
            painter.setPen(colours.color(QPalette::Text));
            QFont captionFont = m_captionFont;
            captionFont.setBold(atCursor);
            painter.setFont(captionFont);
            const QRect captionRect(left + 5, markerTop, qMax(0, right - left - 5), m_lineHeight);
            painter.drawText(
                captionRect, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(captionFont).elidedText(columns[column].caption, Qt::ElideRight, captionRect.width()));
            painter.setFont(font());
        }
        painter.setClipRect(rulerArea);
        painter.setPen(colours.color(QPalette::WindowText));
        painter.drawText(QRect(Margin, top, gutter - 2 * Margin, m_lineHeight), Qt::AlignRight | Qt::AlignVCenter,
                         u"line %1"_s.arg(line + 1));
        painter.drawText(QRect(Margin, top + m_lineHeight, gutter - 2 * Margin, m_lineHeight),
                         Qt::AlignRight | Qt::AlignVCenter, u"from %1"_s.arg(lineStart));
        painter.setPen(colours.color(QPalette::Mid));
        painter.drawLine(0, top + bandHeight() - 1, area.width(), top + bandHeight() - 1);
    }
    painter.restore();
}

// Names what lies under a point. The column is not limited to the line's span, which is left to
// positionOf(), and the text of a header line comes back as Text with a record line of -1.
RecordView::Hit RecordView::hitAt(const QPoint &point) const
{
    Hit hit;
    const int gutter = gutterWidth();
    const int x = point.x() - (gutter + Margin) + horizontalScrollBar()->value();
    // Integer division rounds toward 0, so without the test a point just left of the text would
    // count as character 0.
    hit.column = x < 0 ? -1 : x / m_charWidth;
    const int y = point.y() - rulerTop();
    if (y >= 0 && y < rulerHeight()) {
        if (point.x() < gutter)
            return hit;
        const int band = y / bandHeight();
        // The ruler is Margin pixels taller than its bands, and that strip at its foot belongs to
        // no record line.
        if (band >= m_model.ruler().lineCount())
            return hit;
        hit.recordLine = band;
        hit.kind = y - band * bandHeight() < m_lineHeight ? Hit::Kind::RulerTicks : Hit::Kind::RulerCaptions;
        return hit;
    }
    if (y < 0)
        return hit;
    const qint64 line = (point.y() - rowY(0)) / m_lineHeight;
    if (line < 0 || line >= m_model.shownLineCount())
        return hit;
    hit.line = line;
    hit.recordLine = m_model.recordLineOf(line);
    hit.kind = point.x() < gutter ? Hit::Kind::Gutter : Hit::Kind::Text;
    return hit;
}

// Gives the 1-based record position of a hit, or 0 for the gutter, header lines and empty space.
qint64 RecordView::positionOf(const Hit &hit) const
{
    if (hit.recordLine < 0 || hit.column < 0
        || (hit.kind != Hit::Kind::Text && hit.kind != Hit::Kind::RulerTicks && hit.kind != Hit::Kind::RulerCaptions))
        return 0;
    const RecordRuler &ruler = m_model.ruler();
    // A click beyond the line's end counts as its last character: in a span of 80, column 95
    // becomes 79. A line of span 0 gives column 0.
    const qint32 column = qMin(hit.column, qMax(0, ruler.lineSpan(hit.recordLine) - 1));
    return ruler.position(hit.recordLine, column);
}

// Meant for a position addStart() has just refused: once the record's end is ruled out, a full
// table is the reason left.
QString RecordView::refusalFor(qint64 position) const
{
    if (position > m_model.recordEnd())
        return u"Position %1 lies past the end of the record."_s.arg(position);
    return refusedTenthColumn();
}

// Remembers the column starting at the position, also when it was there already, so that moving
// the mouse with the button still down drags it. The index is looked up after the change because a
// new start can shift the columns behind it.
void RecordView::addStartAt(qint64 position)
{
    switch (m_model.addStart(position)) {
        case LayoutDesignModel::Edit::Done:
            m_dragged = m_model.columnAt(position);
            emit edited();
            break;
        case LayoutDesignModel::Edit::Unchanged:
            m_dragged = m_model.columnAt(position);
            break;
        case LayoutDesignModel::Edit::Refused:
            emit refused(refusalFor(position));
            break;
    }
    cursorChanged();
}

void RecordView::press(const Hit &hit)
{
    m_dragged = -1;
    if (hit.kind == Hit::Kind::Gutter || (hit.kind == Hit::Kind::Text && hit.recordLine < 0)) {
        // This line is the first line of the first record.
        if (hit.line != m_model.skipLines()) {
            // hit.line counts from 0, so a click on line number 4 skips 3 lines. The records then
            // begin elsewhere and their shape can change, which takes refresh() and not just a
            // repaint.
            m_model.setSkipLines(int(hit.line));
            emit edited();
            refresh();
        }
        return;
    }
    const qint64 position = positionOf(hit);
    if (position == 0)
        return;
    if (hit.kind == Hit::Kind::RulerCaptions) {
        // The caption row selects the column it shows, and drags its start.
        const int column = m_model.columnHolding(position);
        m_dragged = column;
        m_model.setCursor(m_model.columns()[size_t(column)].start);
        cursorChanged();
        return;
    }
    addStartAt(position);
}

void RecordView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // An open caption is committed before the press, since a new start can shift the column index
    // the editor remembers.
    commitCaption();
    setFocus(Qt::MouseFocusReason);
    press(hitAt(event->position().toPoint()));
    event->accept();
}

void RecordView::mouseMoveEvent(QMouseEvent *event)
{
    // Index 0 is left out along with -1 because the first column stays at position 1.
    if (m_dragged <= 0 || !(event->buttons() & Qt::LeftButton))
        return;
    Hit hit = hitAt(event->position().toPoint());
    if (hit.kind == Hit::Kind::Gutter)
        return;
    const qint64 position = positionOf(hit);
    if (position == 0)
        return;
    // The model keeps the start between its neighbours, so the columns keep their order and
    // m_dragged means the same column throughout the drag. Rows of different records give the same
    // position, so the mouse may wander between them.
    if (m_model.moveStart(m_dragged, position) == LayoutDesignModel::Edit::Done)
        emit edited();
    cursorChanged();
}

void RecordView::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragged = -1;
    event->accept();
}

// The first click of the pair has already gone through press(), which tries to set a start where
// there was none; columnAt() gives -1 if that was refused. Where the spot has no position, the
// second click counts as a plain press, so quick clicks on line numbers take effect too.
void RecordView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Hit hit = hitAt(event->position().toPoint());
    const qint64 position = positionOf(hit);
    if (position == 0) {
        press(hit);
        return;
    }
    const int column
        = hit.kind == Hit::Kind::RulerCaptions ? m_model.columnHolding(position) : m_model.columnAt(position);
    if (column >= 0)
        editCaption(column);
    event->accept();
}

void RecordView::removeStartAtCursor()
{
    const int column = m_model.columnAt(m_model.cursor());
    if (column < 0)
        return;
    if (m_model.removeStart(column) == LayoutDesignModel::Edit::Refused) {
        emit refused(u"The first column always starts at position 1."_s);
        return;
    }
    emit edited();
    refresh();
}

void RecordView::moveStartAtCursor(int by)
{
    const int column = m_model.columnAt(m_model.cursor());
    if (column < 0)
        return;
    if (m_model.moveStart(column, m_model.cursor() + by) == LayoutDesignModel::Edit::Done)
        emit edited();
    cursorChanged();
}

void RecordView::keyPressEvent(QKeyEvent *event)
{
    using Step = LayoutDesignModel::Step;
    // Arrow keys on the number pad can carry this flag, which would make the exact comparisons
    // below fail. Exact also means that Ctrl+Shift+Left is a plain step to the left.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const auto step = [this](Step to) {
        m_model.moveCursor(to);
        cursorChanged();
    };
    switch (event->key()) {
        case Qt::Key_Left:
            if (modifiers == Qt::ShiftModifier)
                moveStartAtCursor(-1);
            else
                step(modifiers == Qt::ControlModifier ? Step::PreviousStart : Step::Left);
            break;
        case Qt::Key_Right:
            if (modifiers == Qt::ShiftModifier)
                moveStartAtCursor(1);
            else
                step(modifiers == Qt::ControlModifier ? Step::NextStart : Step::Right);
            break;
        case Qt::Key_Up:
            step(Step::Up);
            break;
        case Qt::Key_Down:
            step(Step::Down);
            break;
        case Qt::Key_Home:
            step(Step::LineStart);
            break;
        case Qt::Key_End:
            step(Step::LineEnd);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            addStartAt(m_model.cursor());
            // No mouse button is involved, so the column that addStartAt() remembered for dragging
            // is forgotten.
            m_dragged = -1;
            break;
        case Qt::Key_Delete:
            removeStartAtCursor();
            break;
        case Qt::Key_F2: {
            const int column = m_model.columnAt(m_model.cursor());
            editCaption(column >= 0 ? column : m_model.columnHolding(m_model.cursor()));
            break;
        }
        default:
            QAbstractScrollArea::keyPressEvent(event);
            return;
    }
    event->accept();
}

// The cursor's frame is thicker while the view has the focus, so gaining or losing it needs a
// repaint.
void RecordView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void RecordView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// Also called after a refused or unchanged edit, so cursorMoved() does not prove that the cursor
// moved. Scrolls sideways but not up or down.
void RecordView::cursorChanged()
{
    // Keeps the cursor's character in sight.
    const RecordRuler::Place place = m_model.ruler().placeOf(m_model.cursor());
    const int left = gutterWidth() + Margin + place.column * m_charWidth;
    QScrollBar *bar = horizontalScrollBar();
    const int room = viewport()->width() - gutterWidth() - 2 * Margin;
    // Both sides are offsets from the first character. With a width of 7 and room for 500 pixels,
    // column 90 ends at 637, so the bar has to stand at 137 or more.
    if (left - gutterWidth() - Margin < bar->value())
        bar->setValue(left - gutterWidth() - Margin);
    else if (left + m_charWidth - gutterWidth() - Margin > bar->value() + room)
        bar->setValue(left + m_charWidth - gutterWidth() - Margin - room);
    describeCursor();
    viewport()->update();
    emit cursorMoved();
}

void RecordView::describeCursor()
{
    const qint64 position = m_model.cursor();
    const RecordRuler::Place place = m_model.ruler().placeOf(position);
    QString description
        = u"Position %1: line %2, character %3"_s.arg(position).arg(place.line + 1).arg(place.column + 1);
    const int column = m_model.columnAt(position);
    if (column >= 0)
        description += u"; start of column %1"_s.arg(m_model.columns()[size_t(column)].caption);
    setAccessibleDescription(description);
}

void RecordView::editCaption(int column)
{
    if (column < 0 || column >= int(m_model.columns().size()))
        return;
    m_editedColumn = column;
    // The cursor goes to the start first, which may scroll the view; the editor is placed
    // afterwards, on the final spot.
    m_model.setCursor(m_model.columns()[size_t(column)].start);
    cursorChanged();
    m_captionEditor->setText(m_model.columns()[size_t(column)].caption);
    placeCaptionEditor();
    m_captionEditor->show();
    m_captionEditor->setFocus(Qt::OtherFocusReason);
    m_captionEditor->selectAll();
}

void RecordView::placeCaptionEditor()
{
    if (m_editedColumn < 0 || m_editedColumn >= int(m_model.columns().size()))
        return;
    const RecordRuler::Place place = m_model.ruler().placeOf(m_model.columns()[size_t(m_editedColumn)].start);
    const int height = qMax(m_captionEditor->sizeHint().height(), m_lineHeight + 4);
    // An editor taller than the caption row is centred on it: 24 pixels on a row of 16 begin 4
    // pixels above the row. The limit below stops it at the viewport's top edge when its band has
    // scrolled out.
    const int top = rulerTop() + place.line * bandHeight() + m_lineHeight + (m_lineHeight - height) / 2;
    m_captionEditor->setGeometry(textX(place.column) + 4, qMax(0, top), 18 * m_charWidth, height);
}

void RecordView::commitCaption()
{
    if (m_editedColumn < 0)
        return;
    const int column = m_editedColumn;
    // Reset before hide(): hiding takes the focus away, which can emit editingFinished and call
    // this method again, and that second call then returns at once.
    m_editedColumn = -1;
    // The view takes the focus back only if the editor still had it; when the user has gone to
    // another control, it stays there.
    const bool hadFocus = m_captionEditor->hasFocus();
    m_captionEditor->hide();
    if (m_model.columns()[size_t(column)].caption != m_captionEditor->text()) {
        m_model.setCaption(column, m_captionEditor->text());
        emit edited();
    }
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    viewport()->update();
}

void RecordView::cancelCaption()
{
    // Reset first, so that a commit set off by hiding the editor finds nothing to write and the
    // old caption stays.
    m_editedColumn = -1;
    m_captionEditor->hide();
    setFocus(Qt::OtherFocusReason);
}

bool RecordView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_captionEditor && event->type() == QEvent::KeyPress) {
        // Enter and Escape end the edit here; the dialog must not take them as Apply or Cancel.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            commitCaption();
            return true;
        }
        if (key == Qt::Key_Escape) {
            cancelCaption();
            return true;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

} // namespace lornet
