#pragma once

#include <QIcon>

class QStyle;

namespace lornet {

// The window's one set of command pictures: the icon theme's where it has
// one, else the style's standard pixmaps. No image files ship with the program.
enum class AppIcon { Program, Open, Save, Exit, Cut, Copy, Paste, SelectAll, Analyze, LoadSettings, SaveSettings };

QIcon appIcon(AppIcon icon, const QStyle *style);

} // namespace lornet
