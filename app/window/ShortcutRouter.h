#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QKeyEvent;
class QWidget;

namespace lornet {

// Gives a window's menu shortcuts priority over its text widgets, which
// otherwise claim keys such as Ctrl+C through ShortcutOverride. Installed on
// the application, it looks only at key events for widgets of that window
// (a file dialog keeps its own Ctrl+V). An enabled action's key is kept from
// the widget so the action fires; a disabled action's key is swallowed and
// does nothing.
//
// One exception: a text box (a line edit, spin box or plain text edit) keeps
// its own editing keys, Cut, Copy, Paste, Select All, Undo and Redo, so that
// they act on the box and never reach a menu item. The widgets given as
// menuKeyed, and everything inside them, have no such exception: there the
// menu takes every key it has.
class ShortcutRouter final : public QObject
{
    Q_OBJECT

public:
    ShortcutRouter(QWidget *window, QList<QAction *> actions, QList<QWidget *> menuKeyed, QObject *parent = nullptr);
    ~ShortcutRouter() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *actionFor(const QKeyEvent &event) const;
    // Whether the key, pressed in the widget, stays the widget's own although a menu item has it.
    bool keepsOwnKey(const QWidget &widget, const QKeyEvent &event) const;
    bool isMenuKeyed(const QWidget &widget) const;

    QPointer<QWidget> m_window;
    QList<QPointer<QAction>> m_actions;
    QList<QPointer<QWidget>> m_menuKeyed;
};

} // namespace lornet
