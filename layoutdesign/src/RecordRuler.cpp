/*
 * Converts between a line and character and a 1-based position in the joined record, both ways
 * from the line starts that the constructor sums up once.
 */
#include "lornet/layoutdesign/RecordRuler.h"

namespace lornet {

RecordRuler::RecordRuler(const LineWidths &widths, std::vector<qint32> lineLengths)
    : m_spans(std::move(lineLengths))
{
    m_starts.reserve(m_spans.size());
    qint64 start = 1;
    for (size_t line = 0; line < m_spans.size(); ++line) {
        // As in the run, the last line of a record is never padded.
        if (line < widths.size() && line + 1 < m_spans.size())
            m_spans[line] = qMax(m_spans[line], widths[line]);
        // A first line of length 5 and width 8 puts the second at 9; a length of 10 overrides that
        // width and puts it at 11.
        m_starts.push_back(start);
        start += m_spans[line];
    }
}

qint32 RecordRuler::lineSpan(int line) const
{
    return line >= 0 && line < lineCount() ? m_spans[size_t(line)] : 0;
}

qint64 RecordRuler::lineStart(int line) const
{
    if (m_starts.empty())
        return 1;
    if (line < 0)
        return 1;
    if (line >= lineCount())
        return m_starts.back() + m_spans.back();
    return m_starts[size_t(line)];
}

qint64 RecordRuler::position(int line, qint32 column) const
{
    return lineStart(line) + column;
}

RecordRuler::Place RecordRuler::placeOf(qint64 position) const
{
    if (m_starts.empty())
        return {0, qint32(qMax<qint64>(position - 1, 0))};
    int line = lineCount() - 1;
    while (line > 0 && position < m_starts[size_t(line)])
        --line;
    return {line, qint32(qMax<qint64>(position - m_starts[size_t(line)], 0))};
}

} // namespace lornet
