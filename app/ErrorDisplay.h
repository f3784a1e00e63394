#pragma once

#include <QString>

class QMessageBox;
class QWidget;

namespace lornet {

// Where the window shows a failure that ended a handler. The text is final:
// the caller has already applied the closing full stop rule.
class ErrorDisplay
{
public:
    virtual ~ErrorDisplay() = default;
    virtual void showError(const QString &title, const QString &text) = 0;
};

// Shows each failure in a modal message box with an error icon and OK.
class MessageBoxErrorDisplay final : public ErrorDisplay
{
public:
    explicit MessageBoxErrorDisplay(QWidget *parent);
    void showError(const QString &title, const QString &text) override;

private:
    QWidget *m_parent;
};

// The box MessageBoxErrorDisplay shows, not yet shown; the caller owns it.
QMessageBox *createErrorMessageBox(QWidget *parent, const QString &title, const QString &text);

} // namespace lornet
