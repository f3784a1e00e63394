/*
 * Draws a time summary as bars and maps mouse positions back to its buckets. setSummary stores the
 * data and the largest count, which scales the bars; painting, tooltips, cursor and clicks work
 * from that stored copy. The layout is computed from the current widget size on each use, so a
 * resize needs no extra step. barRect goes from bucket to pixels and bucketAt from pixels to
 * bucket.
 */
#include "TimeChart.h"

#include <QHelpEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lornet {

TimeChart::TimeChart(QWidget *parent)
    : QWidget(parent)
{
    // Without tracking, move events come only while a button is held, and the cursor would not
    // change on hovering.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(u"Records over time"_s);
}

void TimeChart::setSummary(const TimeSummary &summary)
{
    m_summary = summary;
    // Starting at 1 keeps barRect from dividing by zero when the counts are all zero.
    m_largest = 1;
    for (const TimeBucket &bucket : m_summary.buckets)
        m_largest = std::max(m_largest, bucket.count);
    if (m_summary.isAvailable()) {
        setAccessibleDescription(u"%1 records from %2 to %3"_s.arg(
            QLocale().toString(m_summary.parsed), bucketLabel(m_summary.buckets.front().start, m_summary.size),
            bucketLabel(m_summary.buckets.back().start, m_summary.size)));
    } else {
        setAccessibleDescription({});
    }
    update();
}

QSize TimeChart::sizeHint() const
{
    // plotArea takes one text line plus 2 pixels at the top and one plus 4 below for the labels,
    // so a line height of 16 leaves 112 - 38 = 74 pixels for the bars.
    return {160, 7 * fontMetrics().height()};
}

QSize TimeChart::minimumSizeHint() const
{
    return {60, 7 * fontMetrics().height()};
}

QRect TimeChart::plotArea() const
{
    const int line = fontMetrics().height();
    return rect().adjusted(1, line + 2, -1, -(line + 4));
}

double TimeChart::slotWidth() const
{
    return m_summary.slotCount > 0 ? double(plotArea().width()) / double(m_summary.slotCount) : 0.0;
}

QRect TimeChart::barRect(int index) const
{
    if (index < 0 || size_t(index) >= m_summary.buckets.size())
        return {};
    const TimeBucket &bucket = m_summary.buckets[size_t(index)];
    const QRect plot = plotArea();
    const double width = slotWidth();
    // Both edges are computed from the slot number and then cut to whole pixels, so rounding does
    // not add up across the chart. With 8 slots on 100 pixels a slot is 12.5 wide: slot 1 begins
    // at 12, ends before 25 less one for the gap, and covers pixels 12 to 23.
    const int left = plot.left() + int(width * m_summary.slotOf(bucket.start));
    // A gap between bars where the slots are wide enough to show one.
    const int right = plot.left() + int(width * (m_summary.slotOf(bucket.start) + 1)) - (width >= 4 ? 1 : 0);
    // A bucket with few records still gets one pixel, so it does not vanish beside a large one.
    const int height = std::max(1, int(double(plot.height()) * double(bucket.count) / double(m_largest)));
    return QRect(QPoint(left, plot.bottom() - height + 1), QPoint(std::max(left, right - 1), plot.bottom()));
}

int TimeChart::bucketAt(const QPoint &point) const
{
    const QRect plot = plotArea();
    const double width = slotWidth();
    // The full height of the plot counts, not just the bar, so a short bar is easy to hit.
    if (m_summary.buckets.empty() || width <= 0 || point.x() < plot.left() || point.x() > plot.right()
        || point.y() < plot.top() || point.y() > plot.bottom())
        return -1;
    // The slots under this pixel column; where several share it, the fullest bucket among them.
    const qint64 firstSlot = qint64(double(point.x() - plot.left()) / width);
    // With 400 slots on 100 pixels, column 10 covers slots 40 to 43 and endSlot is 44. With wide
    // slots both divisions can give the same number; the maximum then keeps one slot in the range.
    const qint64 endSlot = std::max(firstSlot + 1, qint64(double(point.x() + 1 - plot.left()) / width));
    const qint64 length = qint64(m_summary.size);
    // The binary search relies on the buckets being in ascending order of start.
    const auto begin
        = std::lower_bound(m_summary.buckets.begin(), m_summary.buckets.end(), m_summary.first + firstSlot * length,
                           [](const TimeBucket &bucket, qint64 start) { return bucket.start < start; });
    int found = -1;
    for (auto it = begin; it != m_summary.buckets.end() && it->start < m_summary.first + endSlot * length; ++it) {
        // The strict comparison keeps the earliest of equally full buckets.
        if (found < 0 || it->count > m_summary.buckets[size_t(found)].count)
            found = int(it - m_summary.buckets.begin());
    }
    return found;
}

bool TimeChart::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = bucketAt(help->pos());
        if (index < 0) {
            QToolTip::hideText();
            event->ignore();
        } else {
            const TimeBucket &bucket = m_summary.buckets[size_t(index)];
            QToolTip::showText(help->globalPos(),
                               u"%1\n%2 records; click to filter the table by it"_s.arg(
                                   bucketLabel(bucket.start, m_summary.size), QLocale().toString(bucket.count)),
                               this);
        }
        return true;
    }
    return QWidget::event(event);
}

void TimeChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect plot = plotArea();
    painter.setPen(palette().color(QPalette::Mid));
    // The base line is drawn even without data, one pixel below the bars.
    painter.drawLine(plot.bottomLeft() + QPoint(0, 1), plot.bottomRight() + QPoint(0, 1));
    if (!m_summary.isAvailable())
        return;

    QColor fill = palette().color(QPalette::Highlight);
    for (int index = 0; index < int(m_summary.buckets.size()); ++index)
        painter.fillRect(barRect(index), fill);

    painter.setPen(palette().color(QPalette::WindowText));
    const QRect top = rect().adjusted(1, 0, -1, 0);
    painter.drawText(top, Qt::AlignLeft | Qt::AlignTop, QLocale().toString(m_largest));
    const QRect below(plot.left(), plot.bottom() + 3, plot.width(), fontMetrics().height());
    const QString first = bucketLabel(m_summary.first, m_summary.size);
    const QString last
        = bucketLabel(m_summary.first + (m_summary.slotCount - 1) * qint64(m_summary.size), m_summary.size);
    painter.drawText(below, Qt::AlignLeft | Qt::AlignTop, first);
    // The last label is left out when it would run into the first, or when a single slot makes
    // both the same.
    if (m_summary.slotCount > 1 && fontMetrics().horizontalAdvance(first + u"   "_s + last) <= below.width())
        painter.drawText(below, Qt::AlignRight | Qt::AlignTop, last);
}

void TimeChart::mouseMoveEvent(QMouseEvent *event)
{
    setCursor(bucketAt(event->position().toPoint()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void TimeChart::mouseReleaseEvent(QMouseEvent *event)
{
    const int index = event->button() == Qt::LeftButton ? bucketAt(event->position().toPoint()) : -1;
    if (index < 0) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    emit bucketClicked(m_summary.buckets[size_t(index)].start);
}

} // namespace lornet
