#pragma once

#include <QToolBar>

class QIcon;
class QToolButton;
class QVBoxLayout;

namespace lornet {

// The toolbar across the top of a page: 29 pixels high, fixed in place,
// holding buttons that show a 16 x 16 icon without a caption and a hint.
// Both pages build theirs with it, so their toolbars look and act alike.
class PageToolBar final : public QToolBar
{
    Q_OBJECT

public:
    PageToolBar(const QString &objectName, const QString &title, QWidget *page);

    // Appends a button; the hint is its tooltip and its name for assistive tools.
    QToolButton *addButton(const QString &objectName, const QIcon &icon, const QString &hint);
};

// A page that begins with its toolbar: the page, its column layout (no
// margins or spacing) and the toolbar at its top. The caller adds the rest.
struct ToolBarPage
{
    QWidget *page;
    QVBoxLayout *layout;
    PageToolBar *toolBar;
};
ToolBarPage createToolBarPage(const QString &pageName, const QString &toolBarName, const QString &toolBarTitle);

} // namespace lornet
