#pragma once

#include "lornet/analysis/LineWidths.h"

#include <QtGlobal>

#include <vector>

namespace lornet {

// Character positions in one record as the analysis run counts them: the
// record's lines but the last are padded with blanks to their widths (where a
// width is given) and joined without separators; positions are 1-based and
// count UTF-16 code units. With line widths 70 and 96, line 2 begins at
// position 71.
class RecordRuler
{
public:
    // Where a position stands in the record's lines: the line (0-based) and
    // the character within it (0-based).
    struct Place
    {
        int line = 0;
        qint32 column = 0;
        friend bool operator==(const Place &, const Place &) = default;
    };

    RecordRuler() = default;
    // `lineLengths`: the lengths of one record's lines as they stand in the
    // text, one per line of the record (its size is the lines per record).
    RecordRuler(const LineWidths &widths, std::vector<qint32> lineLengths);

    int lineCount() const { return int(m_spans.size()); }
    // The characters line `line` takes in the joined record: the larger of its
    // width (where given, and the line is not the last) and its length.
    qint32 lineSpan(int line) const;
    // The position at which line `line` begins.
    qint64 lineStart(int line) const;
    // The position of character `column` of line `line`.
    qint64 position(int line, qint32 column) const;
    // The line and character of a position; a position past the record's end
    // falls on its last line, past that line's span.
    Place placeOf(qint64 position) const;

private:
    std::vector<qint32> m_spans;
    std::vector<qint64> m_starts;
};

} // namespace lornet
