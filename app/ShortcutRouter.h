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
class ShortcutRouter final : public QObject
{
    Q_OBJECT

public:
    ShortcutRouter(QWidget *window, QList<QAction *> actions, QObject *parent = nullptr);
    ~ShortcutRouter() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *actionFor(const QKeyEvent &event) const;

    QPointer<QWidget> m_window;
    QList<QPointer<QAction>> m_actions;
};

} // namespace lornet
