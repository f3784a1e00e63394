#include "ShortcutRouter.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace lornet {

namespace {

bool isTextBox(const QWidget &widget)
{
    return qobject_cast<const QLineEdit *>(&widget) || qobject_cast<const QAbstractSpinBox *>(&widget)
        || qobject_cast<const QPlainTextEdit *>(&widget);
}

bool isEditingKey(const QKeyEvent &event)
{
    for (const QKeySequence::StandardKey key : {QKeySequence::Cut, QKeySequence::Copy, QKeySequence::Paste,
                                                QKeySequence::SelectAll, QKeySequence::Undo, QKeySequence::Redo}) {
        if (event.matches(key))
            return true;
    }
    return false;
}

// A key event travels from the widget it was sent to up through its parents;
// while it does, the widget it started at is the focus widget inside `watched`.
const QWidget &startOf(const QWidget &watched)
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && watched.isAncestorOf(focus) ? *focus : watched;
}

} // namespace

ShortcutRouter::ShortcutRouter(QWidget *window, QList<QAction *> actions, QList<QWidget *> menuKeyed, QObject *parent)
    : QObject(parent)
    , m_window(window)
{
    for (QAction *action : actions)
        m_actions.append(action);
    for (QWidget *widget : menuKeyed)
        m_menuKeyed.append(widget);
    qApp->installEventFilter(this);
}

ShortcutRouter::~ShortcutRouter()
{
    qApp->removeEventFilter(this);
}

QAction *ShortcutRouter::actionFor(const QKeyEvent &event) const
{
    const int key = event.key();
    if (key == 0 || key == Qt::Key_unknown || key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt
        || key == Qt::Key_Meta)
        return nullptr;
    const QKeySequence pressed(QKeyCombination(event.modifiers() & ~Qt::KeypadModifier, Qt::Key(key)));
    for (const QPointer<QAction> &action : m_actions) {
        if (action && action->shortcuts().contains(pressed))
            return action;
    }
    return nullptr;
}

bool ShortcutRouter::isMenuKeyed(const QWidget &widget) const
{
    for (const QPointer<QWidget> &menuKeyed : m_menuKeyed) {
        if (menuKeyed && (menuKeyed == &widget || menuKeyed->isAncestorOf(&widget)))
            return true;
    }
    return false;
}

bool ShortcutRouter::keepsOwnKey(const QWidget &widget, const QKeyEvent &event) const
{
    return isTextBox(widget) && !isMenuKeyed(widget) && isEditingKey(event);
}

bool ShortcutRouter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || !m_window || !watched->isWidgetType())
        return false;
    const auto &widget = *static_cast<QWidget *>(watched);
    if (widget.window() != m_window)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    QAction *action = actionFor(*key);
    if (!action)
        return false;
    if (keepsOwnKey(startOf(widget), *key)) {
        // Accepted, the override keeps the shortcut map from firing the action,
        // also where the box itself would not take the key (Paste into a
        // read-only box); the key press then goes to the box alone.
        if (type == QEvent::ShortcutOverride) {
            key->accept();
            return true;
        }
        return false;
    }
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
