/*
 * Sets up a page's toolbar with a fixed look and builds pages that start with one.
 * createToolBarPage makes the page and its toolbar; the caller then fills the bar through
 * addButton and appends content to the returned layout.
 */
#include "PageToolBar.h"

#include <QToolButton>
#include <QVBoxLayout>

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
    button->setAccessibleName(hint);
    // The toolbar passes its button style only to buttons it makes for actions, so one added as a
    // widget gets its own.
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    addWidget(button);
    return button;
}

ToolBarPage createToolBarPage(const QString &pageName, const QString &toolBarName, const QString &toolBarTitle)
{
    // The page has no parent, so the caller must give it one or delete it; the layout and toolbar
    // go with it.
    auto *page = new QWidget;
    page->setObjectName(pageName);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *toolBar = new PageToolBar(toolBarName, toolBarTitle, page);
    layout->addWidget(toolBar);
    return {page, layout, toolBar};
}

} // namespace lornet
