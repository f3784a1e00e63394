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
    // A plain notice: no icon, only OK, the text as given.
    virtual void showMessage(const QString &title, const QString &text) = 0;
};

// Shows each failure in a modal message box with an error icon and OK.
class MessageBoxErrorDisplay final : public ErrorDisplay
{
public:
    explicit MessageBoxErrorDisplay(QWidget *parent);
    void showError(const QString &title, const QString &text) override;
    void showMessage(const QString &title, const QString &text) override;

private:
    QWidget *m_parent;
};

// The boxes MessageBoxErrorDisplay shows, not yet shown; the caller owns them.
QMessageBox *createErrorMessageBox(QWidget *parent, const QString &title, const QString &text);
QMessageBox *createPlainMessageBox(QWidget *parent, const QString &title, const QString &text);

} // namespace lornet
