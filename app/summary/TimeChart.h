#pragma once

#include "lornet/answers/ColumnSummary.h"

#include <QWidget>

namespace lornet {

// The records over time as vertical bars, one slot per bucket from the first
// to the last (empty slots stay empty), with the first and last bucket named
// below. A click on a bar reports its bucket; hovering shows its count.
class TimeChart final : public QWidget
{
    Q_OBJECT

public:
    explicit TimeChart(QWidget *parent = nullptr);

    void setSummary(const TimeSummary &summary);
    const TimeSummary &summary() const { return m_summary; }

    // Where the bar of buckets()[index] is drawn; empty for a bucket outside.
    QRect barRect(int index) const;
    // The bucket (index into the summary's buckets) drawn at a point, -1 for none.
    int bucketAt(const QPoint &point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void bucketClicked(qint64 start);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // The area the bars fill.
    QRect plotArea() const;
    double slotWidth() const;

    TimeSummary m_summary;
    qint64 m_largest = 1;
};

} // namespace lornet
