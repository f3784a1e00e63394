/*
 * Reads a list of line widths from text, splitting at commas and blanks and converting each piece
 * with parseInteger. The first bad piece throws, so a caller gets the whole list or none of it.
 */
#include "lornet/analysis/LineWidths.h"

#include "lornet/analysis/Error.h"
#include "lornet/analysis/IntegerConversion.h"
#include "lornet/analysis/Messages.h"

namespace lornet {

namespace {

bool isSeparator(QChar c)
{
    return c == u',' || c == u' ';
}

} // namespace

LineWidths parseLineWidths(QStringView text)
{
    LineWidths widths;
    qsizetype at = 0;
    const qsizetype size = text.size();
    while (at < size) {
        // Runs of separators count as one: "80,, 90" gives two widths, and empty text gives none.
        if (isSeparator(text[at])) {
            ++at;
            continue;
        }
        const qsizetype begin = at;
        while (at < size && !isSeparator(text[at]))
            ++at;
        const QStringView item = text.sliced(begin, at - begin);
        const std::optional<qint32> width = parseInteger(item);
        if (!width)
            throw Error(messages::inLineWidths(messages::notAValidInteger(item.toString())));
        if (*width < 0 || *width > MaxLineWidth)
            throw Error(messages::inLineWidths(messages::notAValidWidth(item.toString(), MaxLineWidth)));
        widths.push_back(*width);
    }
    return widths;
}

} // namespace lornet
