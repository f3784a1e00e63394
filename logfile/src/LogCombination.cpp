/*
 * Joins several logs into one text in which every log after the first starts at a record boundary.
 * combinedPartLines decides which lines of a log are taken and how many empty ones follow; the
 * eager combineLogTexts overloads and the lazy CombinedLineSource all go by it. The overloads
 * build the whole text at once, in UTF-16 or one byte a character, while the source pulls logs on
 * demand and numbers their lines as one sequence. Without line counts, all lines of all logs are
 * taken.
 */
#include "lornet/logfile/LogCombination.h"

#include "lornet/analysis/Error.h"
#include "lornet/analysis/IntegerConversion.h"
#include "lornet/analysis/LineWidths.h"

#include <algorithm>
#include <cstring>
#include <utility>

using namespace Qt::StringLiterals;

namespace lornet {

std::optional<LogLineCounts> logLineCounts(QStringView skipLinesText, QStringView dataLinesText)
{
    const std::optional<qint32> skip = parseInteger(skipLinesText);
    const std::optional<qint32> data = parseInteger(dataLinesText);
    if (!skip || !data || *data < 1)
        return std::nullopt;
    // A negative skip reads from the first line, as the run does.
    return LogLineCounts{qMax<qint64>(*skip, 0), *data};
}

// Keeps a negative skip as given, unlike logLineCounts; countsOf raises it to 0. Widths that
// cannot be parsed leave the shape without widths instead of discarding the two counts.
std::optional<LogShape> logShape(QStringView skipLinesText, QStringView dataLinesText, QStringView lineWidthsText)
{
    const std::optional<qint32> skip = parseInteger(skipLinesText);
    const std::optional<qint32> data = parseInteger(dataLinesText);
    if (!skip || !data || *data < 1)
        return std::nullopt;
    try {
        return LogShape{*skip, *data, parseLineWidths(lineWidthsText)};
    } catch (const Error &) {
        return LogShape{*skip, *data, {}};
    }
}

// At least one data line, because combinedPartLines divides by this count.
LogLineCounts countsOf(const LogShape &shape)
{
    return {qMax<qint64>(shape.skipLines, 0), qMax<qint64>(shape.dataLines, 1)};
}

CombinedPartLines combinedPartLines(qint64 lineCount, std::optional<LogLineCounts> counts, bool isFirst, bool isLast)
{
    if (!counts)
        return {0, lineCount, 0};
    // Only the first log keeps its skipped lines. The minimum keeps the range from starting past
    // its end when a log is shorter than the skip.
    CombinedPartLines taken{isFirst ? 0 : qMin(counts->skipLines, lineCount), lineCount, 0};
    // Nothing follows the last log, so an incomplete record at its end needs no filling up.
    if (isLast)
        return taken;
    // Records are counted from after the skipped lines, in the first log too. With skip 2 and 3
    // data lines, 9 lines leave 7, rest 1, so the end becomes 8; 10 lines leave 8, rest 2, so one
    // empty line is added.
    const qint64 recordLines = qMax<qint64>(lineCount - counts->skipLines, 0);
    const qint64 rest = recordLines % counts->dataLines;
    if (rest == 1)
        taken.end -= 1;
    else if (rest > 1)
        taken.padding = counts->dataLines - rest;
    return taken;
}

namespace {

// With Release, each text is dropped once its lines are copied, so the inputs and the result are
// not all held whole together.
template<bool Release, typename Texts>
QString combinedText(Texts &texts, std::optional<LogLineCounts> counts)
{
    // A single text is returned as it is: its line breaks are not rewritten and none is added at
    // its end.
    if (texts.size() == 1)
        return texts.front();
    QString combined;
    qsizetype size = 0;
    for (const QString &text : texts)
        size += text.size() + 2;
    combined.reserve(size);
    for (size_t i = 0; i < texts.size(); ++i) {
        TextLines lines(texts[i]);
        const CombinedPartLines taken = combinedPartLines(lines.lineCount(), counts, i == 0, i + 1 == texts.size());
        for (qint64 line = taken.first; line < taken.end; ++line) {
            combined += lines.fullLine(line);
            combined += u"\r\n"_s;
        }
        for (qint64 pad = 0; pad < taken.padding; ++pad)
            combined += u"\r\n"_s;
        if constexpr (Release)
            texts[i] = QString();
    }
    return combined;
}

} // namespace

QString combineLogTexts(const std::vector<QString> &texts, std::optional<LogLineCounts> counts)
{
    return combinedText<false>(texts, counts);
}

QString combineLogTexts(std::vector<QString> &&texts, std::optional<LogLineCounts> counts)
{
    if (texts.size() == 1)
        return std::move(texts.front());
    return combinedText<true>(texts, counts);
}

namespace {

// Where each line of a Latin-1 text begins, and one entry more for its end,
// when its only line breaks are CR LF; nothing when it has another.
std::optional<std::vector<qsizetype>> crLfLineStarts(QByteArrayView text)
{
    const char *in = text.data();
    const qsizetype size = text.size();
    std::vector<qsizetype> starts{0};
    for (qsizetype line = 0; line < size;) {
        const void *found = std::memchr(in + line, '\n', size_t(size - line));
        const qsizetype lf = found ? static_cast<const char *>(found) - in : size;
        // A CR anywhere but right before the LF stands alone.
        const qsizetype crFree = found ? lf - 1 : size;
        // The test for an LF at the line's start comes before the look at the byte in front of it,
        // which at offset 0 would lie outside the text.
        if (!found || lf == line || in[lf - 1] != '\r') {
            if (found)
                return std::nullopt; // a lone LF
            if (std::memchr(in + line, '\r', size_t(size - line)))
                return std::nullopt;
            break;
        }
        if (crFree > line && std::memchr(in + line, '\r', size_t(crFree - line)))
            return std::nullopt;
        line = lf + 1;
        starts.push_back(line);
    }
    // A last line without a break still needs its end: "ab\r\ncd" gives 0, 4, 6 for two lines,
    // "ab\r\n" gives 0, 4 for one, and an empty text gives only 0 for none.
    if (starts.back() != size)
        starts.push_back(size);
    return starts;
}

} // namespace

CompactText combineLogTexts(std::vector<CompactText> &&texts, std::optional<LogLineCounts> counts)
{
    if (texts.size() == 1)
        return std::move(texts.front());
    const bool latin1
        = std::all_of(texts.begin(), texts.end(), [](const CompactText &text) { return text.isLatin1(); });
    // One text beyond Latin-1 makes the result UTF-16, so all of them are widened and joined
    // there.
    if (!latin1) {
        std::vector<QString> wide;
        wide.reserve(texts.size());
        for (CompactText &text : texts)
            wide.push_back(text.takeString());
        return CompactText(combineLogTexts(std::move(wide), counts));
    }
    QByteArray combined;
    qsizetype size = 0;
    for (const CompactText &text : texts)
        size += text.size() + 2;
    combined.reserve(size);
    for (size_t i = 0; i < texts.size(); ++i) {
        const bool isLast = i + 1 == texts.size();
        // Taken out of the vector, so that this log is released at the end of its turn.
        const CompactText text = std::exchange(texts[i], CompactText());
        // A log of CR LF breaks only, as a mail's log is, is taken as its
        // bytes: its lines with their breaks lie one after the other.
        if (const std::optional<std::vector<qsizetype>> starts = crLfLineStarts(text.latin1())) {
            const QByteArray &bytes = text.latin1();
            const bool lastLineBroken = bytes.endsWith("\r\n") || bytes.isEmpty();
            const qint64 lineCount = qint64(starts->size()) - 1;
            const CombinedPartLines taken = combinedPartLines(lineCount, counts, i == 0, isLast);
            if (taken.end > taken.first) {
                // The entry for the end always exists, as the starts hold one more than there are
                // lines.
                const qsizetype from = (*starts)[size_t(taken.first)];
                const qsizetype to = (*starts)[size_t(taken.end)];
                combined.append(bytes.constData() + from, to - from);
                // Only the log's very last line can lack a break. If that line was dropped, the
                // bytes copied already end with one.
                if (taken.end == lineCount && !lastLineBroken)
                    combined += "\r\n";
            }
            for (qint64 pad = 0; pad < taken.padding; ++pad)
                combined += "\r\n";
            continue;
        }
        // Each other log is widened on its own to be split into lines as the
        // UTF-16 combination splits it, and its lines taken one byte a character.
        const QString wide = text.toString();
        TextLines lines(wide);
        const CombinedPartLines taken = combinedPartLines(lines.lineCount(), counts, i == 0, isLast);
        for (qint64 line = taken.first; line < taken.end; ++line) {
            appendAsLatin1(combined, lines.fullLine(line));
            combined += "\r\n";
        }
        for (qint64 pad = 0; pad < taken.padding; ++pad)
            combined += "\r\n";
    }
    return CompactText::fromLatin1(std::move(combined));
}

CombinedLineSource::CombinedLineSource(NextLog nextLog, std::optional<LogLineCounts> counts)
    : m_nextLog(std::move(nextLog))
    , m_counts(counts)
{
}

// Counts the log read ahead too, so the count can be one beyond the log whose lines are being
// added.
std::optional<QString> CombinedLineSource::fetch()
{
    std::optional<QString> text = m_nextLog();
    if (text)
        ++m_logsRead;
    return text;
}

bool CombinedLineSource::loadNext()
{
    for (;;) {
        std::optional<QString> text;
        if (m_pendingKnown) {
            text = std::move(m_pending);
            m_pending.reset();
        } else {
            text = fetch();
        }
        if (!text) {
            // The end is remembered as a known but empty pending log, so later calls return false
            // without asking m_nextLog again.
            m_pendingKnown = true;
            return false;
        }
        // One log is read ahead because combinedPartLines must know whether the current one is the
        // last.
        m_pending = fetch();
        m_pendingKnown = true;
        // The first log counts as started even if it gives no lines, so the one after it still
        // loses its skipped lines.
        const bool isFirst = !m_started;
        m_started = true;
        Part part;
        part.lines.setText(std::move(*text));
        part.taken = combinedPartLines(part.lines.lineCount(), m_counts, isFirst, !m_pending);
        if (part.taken.size() == 0)
            continue;
        part.start = m_end;
        m_end += part.taken.size();
        m_parts.push_back(std::move(part));
        return true;
    }
}

bool CombinedLineSource::reach(qint64 index)
{
    while (index >= m_end) {
        if (!loadNext())
            return false;
    }
    return true;
}

// Loads all remaining logs to know the total, and keeps them in m_parts, although the method is
// const.
qint64 CombinedLineSource::lineCount() const
{
    auto *self = const_cast<CombinedLineSource *>(this);
    while (self->loadNext()) {
    }
    return m_end;
}

QStringView CombinedLineSource::line(qint64 index)
{
    if (index < 0 || !reach(index))
        return {};
    // Parts follow each other without gaps, so the first one ending past the index holds it. The
    // index must not lie before the front part, since hasLineAfter lets go of earlier ones.
    for (Part &part : m_parts) {
        if (index < part.start + part.taken.size()) {
            const qint64 local = index - part.start;
            if (local >= part.taken.end - part.taken.first)
                return {}; // a line that fills up an incomplete record
            return part.lines.line(part.taken.first + local);
        }
    }
    return {};
}

// An index of -1 asks whether there is any line at all. Old logs are released before reach may
// load another, and one part is always left in place.
bool CombinedLineSource::hasLineAfter(qint64 index)
{
    // Lines before `index` are not asked for again: let go of the logs that hold only those.
    while (m_parts.size() > 1 && m_parts.front().start + m_parts.front().taken.size() <= index)
        m_parts.pop_front();
    return index + 1 < 0 || reach(index + 1);
}

} // namespace lornet
