#pragma once

#include <QAbstractButton>

namespace lornet {

// One bar of a summary: a label and a count in one line, over a bar whose
// length is the count's share of the largest (full when the count is larger). A bar that is not clickable
// takes no focus and shows no hand cursor; its clicked() means nothing.
class SummaryBar final : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SummaryBar(QWidget *parent = nullptr);

    void setBar(const QString &label, qint64 count, qint64 largest, bool clickable);

    QString label() const { return text(); }
    qint64 count() const { return m_count; }
    bool isClickable() const { return m_clickable; }
    // The filled part of the bar, 0 to 1.
    double share() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_count = 0;
    qint64 m_largest = 1;
    bool m_clickable = true;
};

} // namespace lornet
