#pragma once

#include "lornet/analysis/LogFit.h"
#include "lornet/analysis/LogShape.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace lornet {

// What mail programs do to the text of a log on its way, undone where the
// layout shows how. Texts here have CR LF line breaks, as decoded parts do.

// How a part's text was carried.
struct MailedTextForm
{
    // Content-Type's format=flowed (RFC 3676), and its DelSp=yes.
    bool flowed = false;
    bool delSp = false;
};

// A flowed text read back: space-stuffing undone and, with `joinSoftBreaks`,
// lines ending in a blank joined with the next line of the same quote depth
// (the blank dropped with DelSp=yes). Quoted lines come back as their quote
// marks, one blank and their content.
QString decodedFlowed(QStringView text, bool delSp, bool joinSoftBreaks);

// Tab characters expanded to blanks, with tab stops every eight characters.
QString expandedTabs(QStringView text);

// The lines of a text wrapped at `width` by a mail program joined again:
// a line is continued by the next one when the next one's first word would
// not have fitted on it, and a record line with a width until it reaches that
// width. Nothing when no line was joined.
std::optional<QString> rejoinedWrapped(QStringView text, const LogShape &shape, qsizetype width);

// Empty lines at the end of the text taken off where they would make the
// last line of text (a trailer such as "End of Logs") begin a record: an mbox
// ends each message with an empty line that belongs to the mbox.
QString withoutTrailingSeparator(QString text, const LogShape &shape);

// The text as the part's form and the layout best read it: with a shape, of
// the readings mail programs may have left (flowed or not, tabs expanded,
// wrapped lines joined), the one whose records line up best, and its fit.
struct FittedText
{
    QString text;
    LogFit fit;
};
FittedText fittedMailedText(QString text, const MailedTextForm &form, const std::optional<LogShape> &shape);

} // namespace lornet
