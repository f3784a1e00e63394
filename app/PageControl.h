#pragma once

#include <QTabWidget>

namespace lornet {

// The window's tabbed pages, every tab of one fixed width (or as wide as its
// caption needs, if that is more).
class PageControl final : public QTabWidget
{
    Q_OBJECT

public:
    explicit PageControl(int tabWidth, QWidget *parent = nullptr);
};

} // namespace lornet
