#pragma once

#include <QStringList>

namespace lornet {

// The Info page's text, one paragraph per entry: what the tool does, a sample
// of the log it expects, and the version line.
QStringList infoTextLines();

} // namespace lornet
