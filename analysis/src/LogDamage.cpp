#include "lornet/analysis/LogDamage.h"

#include "lornet/analysis/AnalysisRun.h"
#include "lornet/analysis/Messages.h"

#include <QtAlgorithms>

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace lornet {

namespace {

bool isBlankCharacter(QChar c)
{
    return c == u' ' || c == u'\t';
}

// A line as mail quoting sees it: its quote prefix, each ">" with at most one
// blank after it (so "> " before a line that starts with blanks takes only one
// of them), and whether anything but blanks follows.
struct QuotedLine
{
    enum Kind { Blank, QuoteOnly, Text };
    Kind kind;
    qsizetype prefixLength;
};

QuotedLine quotedLine(QStringView line)
{
    const qsizetype size = line.size();
    qsizetype at = 0;
    while (at < size && line[at] == u'>') {
        ++at;
        if (at < size && line[at] == u' ')
            ++at;
    }
    const qsizetype prefixLength = at;
    while (at < size && isBlankCharacter(line[at]))
        ++at;
    if (at < size)
        return {QuotedLine::Text, prefixLength};
    return {prefixLength == 0 ? QuotedLine::Blank : QuotedLine::QuoteOnly, prefixLength};
}

// The position of the first CR or LF at or after `from`; the text's size when there is none.
qsizetype nextLineBreak(QStringView text, qsizetype from)
{
    const char16_t *const data = text.utf16();
    const qsizetype size = text.size();
    qsizetype at = from;
#ifdef __SSE2__
    // Eight units at a time: lines are long, breaks are few.
    const __m128i lf = _mm_set1_epi16(u'\n');
    const __m128i cr = _mm_set1_epi16(u'\r');
    for (; size - at >= 8; at += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
        const int breaks = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(units, lf), _mm_cmpeq_epi16(units, cr)));
        if (breaks != 0)
            return at + qCountTrailingZeroBits(quint32(breaks)) / 2;
    }
#endif
    for (; at < size; ++at) {
        if (data[at] == u'\n' || data[at] == u'\r')
            return at;
    }
    return size;
}

// Calls `take(line, lineBreak)` for every line of the text; a line break is
// CR LF, a lone CR or a lone LF, and an empty last line is not counted.
template<typename Take>
void forEachLine(QStringView text, Take &&take)
{
    const qsizetype size = text.size();
    qsizetype start = 0;
    while (start < size) {
        const qsizetype at = nextLineBreak(text, start);
        if (at == size) {
            take(text.sliced(start), QStringView());
            return;
        }
        const qsizetype breakLength = text[at] == u'\r' && at + 1 < size && text[at + 1] == u'\n' ? 2 : 1;
        take(text.sliced(start, at - start), text.sliced(at, breakLength));
        start = at + breakLength;
    }
}

} // namespace

LogShape LogShape::ofLastRun(const AnalysisRun &run)
{
    return {run.SkipLines(), run.DataLines(), run.lineWidths()};
}

QString DamageFinding::description() const
{
    switch (kind) {
    case DamageKind::QuotePrefix:
        return messages::quotePrefixOnEveryLine(quotePrefix);
    case DamageKind::BlankLinesBeforeHeader:
        return messages::blankLinesBeforeHeader(lines);
    case DamageKind::BlankLinesBetweenRecords:
        return messages::blankLinesBetweenRecords(lines);
    case DamageKind::UnevenLineLengths:
        return messages::recordLinesDifferInLength();
    }
    return QString();
}

namespace detail {

RecordTracker::RecordTracker(const LogShape &shape)
    : m_dataLines(qMax<qint64>(shape.dataLines, 1))
    , m_firstMeasured(qint64(shape.lineWidths.size()))
    , m_measuring(m_firstMeasured < m_dataLines - 1)
    , m_headerLeft(qMax<qint64>(shape.skipLines, 0))
    // With a negative count of header lines the text starts inside a record.
    , m_lineInRecord(shape.skipLines < 0 ? -shape.skipLines % m_dataLines : 0)
{
}

RecordTracker::Place RecordTracker::addLine(bool blank, qsizetype length)
{
    if (!m_started) {
        if (blank) {
            ++m_pendingBlank;
            return Place::BeforeHeader;
        }
        m_started = true;
        m_blankBeforeHeader = m_pendingBlank;
        m_pendingBlank = 0;
    } else if (m_headerLeft == 0 && m_lineInRecord == 0) {
        // Blank lines at the end of the text do no harm: they count only once text follows.
        if (blank) {
            ++m_pendingBlank;
            return Place::Boundary;
        }
        m_blankBetweenRecords += m_pendingBlank;
        m_pendingBlank = 0;
    }
    if (m_headerLeft > 0) {
        --m_headerLeft;
        return Place::Kept;
    }
    if (m_measuring)
        measure(m_lineInRecord, blank, length);
    if (++m_lineInRecord == m_dataLines)
        m_lineInRecord = 0;
    return Place::Kept;
}

void RecordTracker::measure(qint64 lineInRecord, bool blank, qsizetype length)
{
    if (lineInRecord == 0) {
        m_lengths.clear();
        m_recordComplete = true;
    }
    if (!m_recordComplete)
        return;
    if (lineInRecord < m_firstMeasured) {
        // A line with a width is padded: its length does not matter.
    } else if (lineInRecord < m_dataLines - 1) {
        // A blank line is no record line of the layout (a trailer's record, a stray line).
        if (blank)
            m_recordComplete = false;
        else
            m_lengths.push_back(length);
        return;
    }
    if (lineInRecord != m_dataLines - 1)
        return;
    // The record is complete: the last line has come. Only now, since the
    // text's last line (a trailer) may stand where a record begins.
    if (m_reference.empty()) {
        m_reference = m_lengths;
        return;
    }
    for (size_t i = 0; i < m_lengths.size(); ++i) {
        if (m_lengths[i] != m_reference[i])
            ++m_unevenLines;
    }
}

} // namespace detail

LogDamageInspector::LogDamageInspector(const LogShape &shape)
    : m_plain(shape)
    , m_asQuoted(shape)
{
}

void LogDamageInspector::addLine(QStringView line)
{
    const QuotedLine quoted = quotedLine(line);
    m_plain.addLine(quoted.kind == QuotedLine::Blank, line.size());
    if (!m_quoted)
        return;
    if (quoted.kind == QuotedLine::Text) {
        if (quoted.prefixLength == 0) {
            m_quoted = false;
            return;
        }
        if (!m_anyContent) {
            m_anyContent = true;
            m_prefix = line.first(quoted.prefixLength).toString();
            m_prefixLength = quoted.prefixLength;
        } else {
            qsizetype common = 0;
            const qsizetype limit = qMin(m_prefixLength, quoted.prefixLength);
            while (common < limit && line[common] == m_prefix[common])
                ++common;
            m_prefixLength = common;
            // Prefixes start with ">", so they share at least that.
        }
    }
    if (quoted.kind != QuotedLine::Blank)
        ++m_quotedLines;
    // Seen as quoted, a line of quote marks alone is a quoted empty line. Its
    // length counts as it is: every line of text loses the same prefix.
    m_asQuoted.addLine(quoted.kind != QuotedLine::Text, line.size());
}

DamageFindings LogDamageInspector::findings() const
{
    DamageFindings found;
    const bool quoted = m_quoted && m_anyContent && m_prefixLength > 0;
    if (quoted)
        found.append({DamageKind::QuotePrefix, m_quotedLines, m_prefix.first(m_prefixLength)});
    const detail::RecordTracker &tracker = quoted ? m_asQuoted : m_plain;
    if (const qint64 count = tracker.blankLinesBeforeHeader())
        found.append({DamageKind::BlankLinesBeforeHeader, count, QString()});
    if (const qint64 count = tracker.blankLinesBetweenRecords())
        found.append({DamageKind::BlankLinesBetweenRecords, count, QString()});
    if (const qint64 count = tracker.unevenLines())
        found.append({DamageKind::UnevenLineLengths, count, QString()});
    return found;
}

LogDamageRepairer::LogDamageRepairer(const LogShape &shape, const DamageFindings &findings)
    : m_tracker(shape)
{
    for (const DamageFinding &finding : findings) {
        switch (finding.kind) {
        case DamageKind::QuotePrefix:
            m_prefix = finding.quotePrefix;
            break;
        case DamageKind::BlankLinesBeforeHeader:
            m_dropBeforeHeader = finding.lines;
            break;
        case DamageKind::BlankLinesBetweenRecords:
            m_dropBetweenRecords = finding.lines;
            break;
        case DamageKind::UnevenLineLengths:
            break;
        }
    }
}

std::optional<QStringView> LogDamageRepairer::repairedLine(QStringView line)
{
    QStringView kept = line;
    bool blank;
    const QuotedLine quoted = quotedLine(line);
    if (m_prefix.isEmpty()) {
        blank = quoted.kind == QuotedLine::Blank;
    } else if (quoted.kind == QuotedLine::Text) {
        if (line.startsWith(m_prefix))
            kept = line.sliced(m_prefix.size());
        blank = false;
    } else {
        // A quoted empty line loses all its quote marks, whatever its depth.
        kept = line.sliced(quoted.prefixLength);
        blank = true;
    }
    switch (m_tracker.addLine(blank, kept.size())) {
    case detail::RecordTracker::Place::BeforeHeader:
        if (m_dropBeforeHeader > 0) {
            --m_dropBeforeHeader;
            return std::nullopt;
        }
        break;
    case detail::RecordTracker::Place::Boundary:
        if (m_dropBetweenRecords > 0) {
            --m_dropBetweenRecords;
            return std::nullopt;
        }
        break;
    case detail::RecordTracker::Place::Kept:
        break;
    }
    return kept;
}

DamageFindings inspectLogDamage(QStringView text, const LogShape &shape)
{
    LogDamageInspector inspector(shape);
    forEachLine(text, [&inspector](QStringView line, QStringView) { inspector.addLine(line); });
    return inspector.findings();
}

DamageFindings inspectLogDamage(LineSource &lines, const LogShape &shape)
{
    LogDamageInspector inspector(shape);
    for (qint64 index = 0; lines.hasLineAfter(index - 1); ++index)
        inspector.addLine(lines.line(index));
    return inspector.findings();
}

QString repairedLogText(QStringView text, const LogShape &shape, const DamageFindings &findings)
{
    LogDamageRepairer repairer(shape, findings);
    // A repair only takes away: the text's size is enough.
    QString repaired(text.size(), Qt::Uninitialized);
    QChar *const out = repaired.data();
    qsizetype size = 0;
    forEachLine(text, [&](QStringView line, QStringView lineBreak) {
        if (const std::optional<QStringView> kept = repairer.repairedLine(line)) {
            std::copy_n(kept->data(), kept->size(), out + size);
            size += kept->size();
            std::copy_n(lineBreak.data(), lineBreak.size(), out + size);
            size += lineBreak.size();
        }
    });
    repaired.truncate(size);
    return repaired;
}

} // namespace lornet
