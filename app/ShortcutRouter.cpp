#include "ShortcutRouter.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace lornet {

ShortcutRouter::ShortcutRouter(QWidget *window, QList<QAction *> actions, QObject *parent)
    : QObject(parent)
    , m_window(window)
{
    for (QAction *action : actions)
        m_actions.append(action);
    qApp->installEventFilter(this);
}

ShortcutRouter::~ShortcutRouter()
{
    qApp->removeEventFilter(this);
}

QAction *ShortcutRouter::actionFor(const QKeyEvent &event) const
{
    const int key = event.key();
    if (key == 0 || key == Qt::Key_unknown || key == Qt::Key_Control || key == Qt::Key_Shift
        || key == Qt::Key_Alt || key == Qt::Key_Meta)
        return nullptr;
    const QKeySequence pressed(QKeyCombination(event.modifiers() & ~Qt::KeypadModifier, Qt::Key(key)));
    for (const QPointer<QAction> &action : m_actions) {
        if (action && action->shortcuts().contains(pressed))
            return action;
    }
    return nullptr;
}

bool ShortcutRouter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || !m_window || !watched->isWidgetType())
        return false;
    if (static_cast<QWidget *>(watched)->window() != m_window)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    QAction *action = actionFor(*key);
    if (!action)
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Not accepted: the shortcut map fires an enabled action. A disabled
        // action's key then arrives as a key press and is swallowed below.
        key->ignore();
        return true;
    }
    // A key press reaches here only when the shortcut map did not fire the action.
    if (action->isEnabled())
        action->trigger();
    return true;
}

} // namespace lornet
