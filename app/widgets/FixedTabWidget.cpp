#include "FixedTabWidget.h"

#include <QTabBar>

namespace lornet {

namespace {

class FixedWidthTabBar final : public QTabBar
{
public:
    FixedWidthTabBar(int tabWidth, QWidget *parent)
        : QTabBar(parent)
        , m_tabWidth(tabWidth)
    {
        setExpanding(false);
        setElideMode(Qt::ElideNone);
    }

protected:
    QSize tabSizeHint(int index) const override
    {
        // Wider only when the caption would not fit, as with a wide substitute font.
        const QSize natural = QTabBar::tabSizeHint(index);
        return {qMax(m_tabWidth, natural.width()), natural.height()};
    }
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

private:
    int m_tabWidth;
};

} // namespace

FixedTabWidget::FixedTabWidget(int tabWidth, QWidget *parent)
    : QTabWidget(parent)
{
    setTabBar(new FixedWidthTabBar(tabWidth, this));
}

} // namespace lornet
