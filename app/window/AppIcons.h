#pragma once

#include <QIcon>

class QStyle;

namespace lornet {

// The window's one set of command pictures: the desktop icon theme's, else
// the style's standard pixmaps where one shows the same thing. No image files
// ship with the program. Analyze, the one command whose button is often off,
// must read as on when it is: it shows the theme's picture only where that
// is in colour, else a green arrow drawn here, under the theme's name; the
// style greys either when the button is off.
enum class AppIcon { Program, Open, Save, Exit, Cut, Copy, Paste, SelectAll, Analyze, LoadSettings, SaveSettings };

// Makes the desktop's icon theme reachable also where the platform names none
// (a bare X server, the offscreen platform): the freedesktop icon folders are
// searched, and Adwaita stands in for the icons the current theme lacks.
// Call before the first icon is made; later calls do nothing.
void useDesktopIconTheme();

QIcon appIcon(AppIcon icon, const QStyle *style);

} // namespace lornet
