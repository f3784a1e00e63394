#pragma once

#include "lornet/analysis/LineSource.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace lornet {

// The widths of a record's lines but the last, trailing blanks included: the
// run pads a shorter line with blanks to its width before joining, so a log
// whose trailing blanks were stripped cuts like the original. Width i applies
// to line i of a record; lines without a width are not padded.
using LineWidths = std::vector<qint32>;

// The widths text that fits the default layout: lines of 70 and 96 characters.
inline constexpr QStringView DefaultLineWidthsText = u"70, 96";

// A line source hands out no longer lines, so no width needs to be larger.
inline constexpr qint32 MaxLineWidth = qint32(MaxLineLength);

// Reads a widths text: integers separated by commas and/or blanks, each read
// like a count box (parseInteger); an empty or blank text gives no widths.
// Throws lornet::Error "Line widths: ..." naming the first item that is no
// integer, or that lies outside 0 to MaxLineWidth.
LineWidths parseLineWidths(QStringView text);

} // namespace lornet
