#pragma once

#include <QTabWidget>

namespace lornet {

// The window's tabbed pages, every tab of one fixed width (or as wide as its
// caption needs, if that is more).
class FixedTabWidget final : public QTabWidget
{
    Q_OBJECT

public:
    explicit FixedTabWidget(int tabWidth, QWidget *parent = nullptr);
};

} // namespace lornet
