#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace lornet {

// A pair of spin buttons bound to a free-text line edit. A click on a button,
// or the Up or Down key in the edit, steps the number in the edit by one
// within the range, without wrapping, and writes it back as decimal digits.
// The edit itself accepts any text.
class StepButtons final : public QWidget
{
    Q_OBJECT

public:
    StepButtons(QLineEdit *associate, QWidget *parent = nullptr);

    void setRange(int minimum, int maximum);
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    int position() const { return m_position; }
    void setPosition(int position);

    void stepBy(int steps);

    // Names the two buttons for assistive tools after the count they step:
    // "<count> up" and "<count> down".
    void setCountName(const QString &count);

    // The position after a step: from the number in the text, or from the
    // last position when the text holds none, kept within the range.
    static int steppedPosition(QStringView text, int lastPosition, int steps, int minimum, int maximum);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_associate;
    QToolButton *m_up;
    QToolButton *m_down;
    int m_minimum = 0;
    int m_maximum = 100;
    int m_position = 0;
};

} // namespace lornet
