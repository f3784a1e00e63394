/*
 * Steps the number in a line edit from two buttons or the arrow keys. Clicks and the keys caught
 * by eventFilter meet in stepBy, which reads the edit's text, has steppedPosition work out the new
 * number and writes it back through setPosition. The stored position serves as the starting point
 * only when the text is not a number.
 */
#include "StepButtons.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lornet {

StepButtons::StepButtons(QLineEdit *associate, QWidget *parent)
    : QWidget(parent)
    , m_associate(associate)
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton *button : {m_up, m_down}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // Clicking a button leaves the keyboard focus in the edit.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
        layout->addWidget(button);
    }
    m_up->setObjectName(u"up"_s);
    m_down->setObjectName(u"down"_s);
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    connect(m_up, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { stepBy(-1); });
    m_associate->installEventFilter(this);
}

void StepButtons::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    // A maximum below the minimum is raised to it, so (5, 3) becomes 5 to 5. The edit's text is
    // left alone until the next setPosition.
    m_maximum = qMax(minimum, maximum);
    m_position = qBound(m_minimum, m_position, m_maximum);
}

void StepButtons::setPosition(int position)
{
    m_position = qBound(m_minimum, position, m_maximum);
    m_associate->setText(QString::number(m_position));
}

void StepButtons::setCountName(const QString &count)
{
    setAccessibleName(count);
    m_up->setAccessibleName(count + u" up"_s);
    m_down->setAccessibleName(count + u" down"_s);
}

void StepButtons::stepBy(int steps)
{
    setPosition(steppedPosition(m_associate->text(), m_position, steps, m_minimum, m_maximum));
}

int StepButtons::steppedPosition(QStringView text, int lastPosition, int steps, int minimum, int maximum)
{
    bool isNumber = false;
    const int typed = text.trimmed().toInt(&isNumber, 10);
    // Typed numbers are bounded before the step: in 0 to 100, "250" stepped down gives 99. Empty
    // text, or a number too large for an int, counts as no number. The sum is 64-bit, so a step at
    // the int limits cannot overflow.
    const qint64 from = isNumber ? qBound(minimum, typed, maximum) : lastPosition;
    return int(qBound(qint64(minimum), from + steps, qint64(maximum)));
}

bool StepButtons::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_associate && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Arrow keys on the keypad carry the keypad modifier; with Shift, Ctrl or Alt the key goes
        // on to the edit.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (key->key() == Qt::Key_Up) {
                stepBy(1);
                return true;
            }
            if (key->key() == Qt::Key_Down) {
                stepBy(-1);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lornet
