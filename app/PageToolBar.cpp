/*
 * Builds a fixed, icon-only tool bar for a page and fills it with flat buttons, which appear in
 * the order of the addButton() calls.
 */
#include "PageToolBar.h"

#include <QToolButton>

namespace lornet {

namespace {

constexpr int ToolBarHeight = 29;
constexpr QSize IconSize(16, 16);

} // namespace

PageToolBar::PageToolBar(const QString &objectName, const QString &title, QWidget *page)
    : QToolBar(title, page)
{
    setObjectName(objectName);
    setAccessibleName(title);
    setFixedHeight(ToolBarHeight);
    setIconSize(IconSize);
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

QToolButton *PageToolBar::addButton(const QString &objectName, const QIcon &icon, const QString &hint)
{
    auto *button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setIcon(icon);
    button->setToolTip(hint);
    // With icons only, the hint is the button's one text, so it serves as tooltip and as
    // accessible name.
    button->setAccessibleName(hint);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    addWidget(button);
    // The tool bar owns the button; the pointer is for the caller to connect.
    return button;
}

} // namespace lornet
