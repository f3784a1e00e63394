#include "lornet/analysis/LogDamage.h"

#include "lornet/analysis/AnalysisRun.h"
#include "lornet/analysis/Messages.h"
#include "lornet/simd/LineBreaks.h"

#include <algorithm>

namespace lornet {

namespace {

bool isBlankCharacter(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Whether a line holds nothing but blanks and tabs.
bool isBlankLine(QStringView line)
{
    const char16_t *const data = line.utf16();
    const qsizetype size = line.size();
    for (qsizetype at = 0; at < size; ++at) {
        if (!isBlankCharacter(data[at]))
            return false;
    }
    return true;
}

bool isBlankLine(QLatin1StringView line)
{
    for (const char c : line) {
        if (c != ' ' && c != '\t')
            return false;
    }
    return true;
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
    const char16_t *const data = line.utf16();
    const qsizetype size = line.size();
    qsizetype at = 0;
    while (at < size && data[at] == u'>') {
        ++at;
        if (at < size && data[at] == u' ')
            ++at;
    }
    const qsizetype prefixLength = at;
    while (at < size && isBlankCharacter(data[at]))
        ++at;
    if (at < size)
        return {QuotedLine::Text, prefixLength};
    return {prefixLength == 0 ? QuotedLine::Blank : QuotedLine::QuoteOnly, prefixLength};
}

// Calls `take(line, lineBreak)` for every line of the text; a line break is
// CR LF, a lone CR or a lone LF, and an empty last line is not counted.
template<typename Take>
void forEachLine(QStringView text, Take &&take)
{
    const qsizetype size = text.size();
    simd::LineBreakScanner breaks(text);
    qsizetype start = 0;
    while (start < size) {
        const qsizetype at = breaks.next(start);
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
        case DamageKind::WrappedLines:
            return messages::textLooksWrapped(width);
        case DamageKind::TabCharacters:
            return messages::recordLinesHoldTabs();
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

inline void RecordTracker::measure(qint64 lineInRecord, bool blank, qsizetype length)
{
    if (lineInRecord == 0)
        m_recordComplete = true;
    else if (!m_recordComplete)
        return;
    if (lineInRecord < m_dataLines - 1) {
        // A line with a width is padded: its length does not matter.
        const qint64 slot = lineInRecord - m_firstMeasured;
        if (slot < 0)
            return;
        // A blank line is no record line of the layout (a trailer's record, a stray line).
        if (blank)
            m_recordComplete = false;
        else if (size_t(slot) < m_lengths.size())
            m_lengths[size_t(slot)] = length;
        else
            m_lengths.push_back(length); // slots fill in order: this is the next
        return;
    }
    // The record is complete: the last line has come. Only now, since the
    // text's last line (a trailer) may stand where a record begins.
    if (m_reference.empty()) {
        m_reference = m_lengths;
        return;
    }
    for (size_t i = 0; i < m_lengths.size(); ++i)
        m_unevenLines += m_lengths[i] != m_reference[i];
}

inline RecordTracker::Place RecordTracker::addRecordLine(bool blank, qsizetype length)
{
    if (m_lineInRecord == 0) {
        // Blank lines at the end of the text do no harm: they count only once text follows.
        if (blank) {
            ++m_pendingBlank;
            return Place::Boundary;
        }
        m_blankBetweenRecords += m_pendingBlank;
        m_pendingBlank = 0;
    }
    if (m_measuring)
        measure(m_lineInRecord, blank, length);
    if (++m_lineInRecord == m_dataLines)
        m_lineInRecord = 0;
    return Place::Kept;
}

RecordTracker::Place RecordTracker::addLine(bool blank, qsizetype length)
{
    if (inRecords()) [[likely]]
        return addRecordLine(blank, length);
    if (!m_started) {
        if (blank) {
            ++m_pendingBlank;
            return Place::BeforeHeader;
        }
        m_started = true;
        m_blankBeforeHeader = m_pendingBlank;
        m_pendingBlank = 0;
    }
    if (m_headerLeft > 0) {
        --m_headerLeft;
        return Place::Kept;
    }
    // The first line of text, and no header: no blank lines are pending.
    return addRecordLine(blank, length);
}

void RecordTracker::addUnquotedLines(const QLatin1StringView *lines, qsizetype count)
{
    for (qsizetype index = 0; index < count; ++index) {
        const QLatin1StringView line = lines[index];
        // Whether a line is blank matters where a record begins, and for lines whose lengths are compared.
        const bool blank = (m_lineInRecord == 0 || m_measuring) && isBlankLine(line);
        addRecordLine(blank, line.size());
    }
}

void RecordTracker::addLinesBlankAt(qsizetype count, const qsizetype *blank, qsizetype blankCount)
{
    // Lines that are not blank matter only where a record begins, and only the first of a run of them.
    const auto addTextLines = [this](qsizetype lines) {
        if (lines == 0)
            return;
        if (m_lineInRecord == 0) {
            m_blankBetweenRecords += m_pendingBlank;
            m_pendingBlank = 0;
        }
        m_lineInRecord = (m_lineInRecord + lines) % m_dataLines;
    };
    qsizetype at = 0;
    for (qsizetype index = 0; index < blankCount; ++index) {
        addTextLines(blank[index] - at);
        addRecordLine(true, 0);
        at = blank[index] + 1;
    }
    addTextLines(count - at);
}

void RecordTracker::addUnquotedLines(LineSource &lines, qint64 from, qint64 to)
{
    for (qint64 index = from; index < to; ++index) {
        const QStringView line = lines.line(index);
        addRecordLine(isBlankLine(line), line.size());
    }
}

} // namespace detail

LogDamageInspector::LogDamageInspector(const LogShape &shape)
    : m_plainSample(shape, LogFitMeter::Lengths::Ignored)
    , m_quotedSample(shape, LogFitMeter::Lengths::Ignored)
    , m_plain(shape)
    , m_asQuoted(shape)
{
}

void LogDamageInspector::addLine(QStringView line)
{
    const QuotedLine quoted = quotedLine(line);
    const bool sampling = m_sampleLeft > 0;
    const detail::RecordTracker::Place place = m_plain.addLine(quoted.kind == QuotedLine::Blank, line.size());
    if (sampling) [[unlikely]] {
        --m_sampleLeft;
        m_sampleLongest = qMax(m_sampleLongest, line.size());
        if (place == detail::RecordTracker::Place::Kept) {
            m_plainSample.addLine(line);
            m_sampleTabLines += line.contains(u'\t');
        }
    }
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
    const detail::RecordTracker::Place quotedPlace = m_asQuoted.addLine(quoted.kind != QuotedLine::Text, line.size());
    if (sampling && quotedPlace == detail::RecordTracker::Place::Kept) [[unlikely]]
        m_quotedSample.addLine(line.sliced(quoted.prefixLength));
}

void LogDamageInspector::addLatin1Line(QLatin1StringView line)
{
    if (!m_quoted && m_plain.inRecords() && m_sampleLeft == 0) [[likely]] {
        m_plain.addUnquotedLines(&line, 1);
        return;
    }
    m_widened.resize(line.size());
    QChar *const units = m_widened.data();
    for (qsizetype at = 0; at < line.size(); ++at)
        units[at] = QChar(char16_t(static_cast<unsigned char>(line[at].toLatin1())));
    addLine(QStringView(m_widened));
}

void LogDamageInspector::addLatin1Lines(const QLatin1StringView *lines, qsizetype count)
{
    qsizetype index = 0;
    for (; index < count && (m_quoted || !m_plain.inRecords() || m_sampleLeft > 0); ++index)
        addLatin1Line(lines[index]);
    if (index < count)
        m_plain.addUnquotedLines(lines + index, count - index);
}

void LogDamageInspector::addLines(LineSource &lines, qint64 from, qint64 to)
{
    qint64 index = from;
    // Once the text is known unquoted, the header is behind and the sample
    // taken, one tracker is left to follow.
    for (; index < to && (m_quoted || !m_plain.inRecords() || m_sampleLeft > 0); ++index)
        addLine(lines.line(index));
    if (index < to)
        m_plain.addUnquotedLines(lines, index, to);
}

DamageFindings LogDamageInspector::findings() const
{
    const detail::RecordTracker &tracker = trackerInUse();
    DamageFindings found;
    if (isQuoted())
        found.append({DamageKind::QuotePrefix, m_quotedLines, m_prefix.first(m_prefixLength)});
    // Records that do not line up in the first lines, even as repaired: when
    // the lines are short or hold tabs, that is what broke them, and blank
    // lines or lengths found among the pieces mean nothing.
    const LogFit sample = (isQuoted() ? m_quotedSample : m_plainSample).fit();
    if (sample.records >= 2 && sample.wholeRecords * 10 < sample.records * 9) {
        if (m_sampleTabLines > 0) {
            found.append({DamageKind::TabCharacters, m_sampleTabLines, QString()});
            return found;
        }
        if (m_sampleLongest >= MinMailWrapWidth && m_sampleLongest <= MaxMailWrapWidth) {
            found.append({DamageKind::WrappedLines, 0, QString(), m_sampleLongest});
            return found;
        }
    }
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
            case DamageKind::WrappedLines:
            case DamageKind::TabCharacters:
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
    if (lines.holdsAllLines() && lines.keepsLatin1()) {
        // Lines one byte a character are followed as they are, a batch at a time.
        constexpr qint64 Batch = 4096;
        const qint64 count = lines.lineCount();
        std::vector<QLatin1StringView> batch;
        batch.reserve(size_t(qMin(Batch, count)));
        for (qint64 first = 0; first < count; first += Batch) {
            batch.clear();
            for (qint64 index = first; index < qMin(count, first + Batch); ++index)
                batch.push_back(lines.latin1Line(index).left(MaxLineLength));
            inspector.addLatin1Lines(batch.data(), qsizetype(batch.size()));
        }
        return inspector.findings();
    }
    if (lines.holdsAllLines()) {
        inspector.addLines(lines, 0, lines.lineCount());
        return inspector.findings();
    }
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
