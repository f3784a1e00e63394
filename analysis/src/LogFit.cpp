#include "lornet/analysis/LogFit.h"

#include "lornet/simd/LineBreaks.h"

#include <algorithm>

namespace lornet {

namespace {

// Record shapes kept apart at most; a text of more shapes than this is no log.
constexpr qsizetype MaxShapes = 4096;

// How a line starts: 0 nothing but blanks (or nothing), 1 with a blank before text, 2 with text.
quint64 leadOf(QStringView line)
{
    qsizetype at = 0;
    while (at < line.size() && (line[at] == u' ' || line[at] == u'\t'))
        ++at;
    if (at == line.size())
        return 0;
    return at == 0 ? 2 : 1;
}

quint64 mixed(quint64 signature, quint64 value)
{
    // A 64-bit mix (splitmix64's finaliser) of the signature so far and the value.
    quint64 x = signature ^ (value + 0x9e3779b97f4a7c15ULL + (signature << 6) + (signature >> 2));
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

} // namespace

LogFitMeter::LogFitMeter(const LogShape &shape, Lengths lengths)
    : m_shape(shape)
    , m_compareLengths(lengths == Lengths::Compared)
    , m_dataLines(qMax<qint64>(shape.dataLines, 1))
    , m_headerLeft(qMax<qint64>(shape.skipLines, 0))
{
}

void LogFitMeter::addLine(QStringView line)
{
    if (m_headerLeft > 0) {
        --m_headerLeft;
        return;
    }
    if (m_pendingOneLine) {
        m_pendingOneLine = false;
        endRecord();
    }
    const quint64 lead = leadOf(line);
    quint64 length = 0;
    if (m_lineInRecord < m_dataLines - 1) {
        if (size_t(m_lineInRecord) < m_shape.lineWidths.size())
            m_recordBroken = m_recordBroken || line.size() > m_shape.lineWidths[size_t(m_lineInRecord)];
        else if (m_compareLengths)
            length = quint64(line.size()) + 1;
        m_recordBroken = m_recordBroken || (m_checkTabs && line.contains(u'\t'));
    }
    m_recordEmpty = m_recordEmpty && lead == 0;
    m_signature = mixed(m_signature, lead | (length << 2));
    if (++m_lineInRecord < m_dataLines)
        return;
    if (m_dataLines == 1)
        m_pendingOneLine = true;
    else
        endRecord();
}

void LogFitMeter::endRecord()
{
    if (!m_recordEmpty) {
        ++m_records;
        if (m_recordBroken) {
            ++m_brokenRecords;
        } else if (auto known = m_shapes.find(m_signature); known != m_shapes.end()) {
            ++*known;
        } else if (m_shapes.size() < MaxShapes) {
            m_shapes.insert(m_signature, 1);
        }
    }
    m_lineInRecord = 0;
    m_signature = 0;
    m_recordBroken = false;
    m_recordEmpty = true;
}

LogFit LogFitMeter::fit() const
{
    LogFit fit;
    fit.records = m_records;
    for (const qint64 count : m_shapes)
        fit.wholeRecords = std::max(fit.wholeRecords, count);
    // A record cut short by the end of the text is read when it has two lines or more.
    if (m_lineInRecord >= 2 && !m_recordEmpty)
        ++fit.records;
    return fit;
}

LogFit measureLogFit(QStringView text, const LogShape &shape)
{
    LogFitMeter meter(shape);
    if (!text.contains(u'\t'))
        meter.assumeNoTabs();
    const qsizetype size = text.size();
    simd::LineBreakScanner breaks(text);
    qsizetype start = 0;
    while (start < size) {
        const qsizetype end = breaks.next(start);
        meter.addLine(text.sliced(start, end - start));
        start = end + (end + 1 < size && text[end] == u'\r' && text[end + 1] == u'\n' ? 2 : 1);
    }
    return meter.fit();
}

} // namespace lornet
