#pragma once

#include <QAbstractButton>

namespace lornet {

// One bar of a summary: a label, a count and the count's share of all rows
// summarized in one line, and below it, when given, when the value was first
// and last seen; behind them a bar whose length is the count's share of the
// largest (full when the count is larger). A bar that is not clickable takes
// no focus and shows no hand cursor; its clicked() means nothing.
class SummaryBar final : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SummaryBar(QWidget *parent = nullptr);

    // `total`: the rows summarized, for the share; `times`: a second line, or nothing.
    void setBar(const QString &label, qint64 count, qint64 largest, qint64 total, bool clickable,
                const QString &times = {});

    QString label() const { return text(); }
    qint64 count() const { return m_count; }
    bool isClickable() const { return m_clickable; }
    // The filled part of the bar, 0 to 1.
    double share() const;
    // The count as a part of all rows summarized: "40.0%", "<0.1%".
    QString shareText() const { return m_shareText; }
    QString times() const { return m_times; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int lineCount() const { return m_times.isEmpty() ? 1 : 2; }

    qint64 m_count = 0;
    qint64 m_largest = 1;
    bool m_clickable = true;
    QString m_shareText;
    QString m_times;
};

} // namespace lornet
