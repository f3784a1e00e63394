/*
 * Shows errors and notices in modal boxes, returning once the user closes them. Each show method
 * has its box built by the matching create function, which differ only in the icon.
 */
#include "ErrorDisplay.h"

#include <QMessageBox>

#include <memory>

namespace lornet {

MessageBoxErrorDisplay::MessageBoxErrorDisplay(QWidget *parent)
    : m_parent(parent)
{
}

void MessageBoxErrorDisplay::showError(const QString &title, const QString &text)
{
    // Deletes the box after exec(); otherwise each one would linger as a child of m_parent.
    const std::unique_ptr<QMessageBox> box(createErrorMessageBox(m_parent, title, text));
    box->exec();
}

void MessageBoxErrorDisplay::showMessage(const QString &title, const QString &text)
{
    const std::unique_ptr<QMessageBox> box(createPlainMessageBox(m_parent, title, text));
    box->exec();
}

QMessageBox *createErrorMessageBox(QWidget *parent, const QString &title, const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
    // The default format would render text that looks like HTML.
    box->setTextFormat(Qt::PlainText);
    return box;
}

QMessageBox *createPlainMessageBox(QWidget *parent, const QString &title, const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);
    return box;
}

} // namespace lornet
