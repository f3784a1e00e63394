#pragma once

#include <QString>

namespace lornet {

// The title of the program's message boxes: the program file's name up to its
// first ".", every letter after the first in lower case ("LORNET.EXE" gives
// "Lornet", "lornet" gives "lornet").
QString applicationTitleFromFileName(const QString &fileName);

// The title for the running program's own file.
QString applicationTitle();

} // namespace lornet
