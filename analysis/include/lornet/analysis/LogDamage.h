#pragma once

#include "lornet/analysis/LineSource.h"
#include "lornet/analysis/LineWidths.h"
#include "lornet/analysis/LogFit.h"
#include "lornet/analysis/LogShape.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace lornet {

// Damage that mail does to a log text and the layout cannot absorb.
enum class DamageKind {
    // Every line carries a reply's quote prefix (">", "> ", "> > ", ">>", ...).
    QuotePrefix,
    // Blank lines before the first line of the text that is not blank.
    BlankLinesBeforeHeader,
    // Blank lines where a record should begin, with more text after them.
    BlankLinesBetweenRecords,
    // Lines of one index in a record differ in length, where the layout has no
    // width for that index: trailing blanks were stripped.
    UnevenLineLengths,
    // The records do not line up, and no line is longer than a mail program
    // wraps text: long lines were broken into pieces.
    WrappedLines,
    // The records do not line up, and their lines hold tab characters: runs of
    // blanks were replaced by tabs.
    TabCharacters,
};

struct DamageFinding
{
    DamageKind kind = DamageKind::QuotePrefix;
    // The lines that show it: quoted, blank, or of a length unlike the first record's.
    qint64 lines = 0;
    // QuotePrefix: the prefix that every line (but blank ones) starts with.
    QString quotePrefix;
    // WrappedLines: the length of the longest line, where the text was wrapped.
    qint64 width = 0;

    // Whether LogDamageRepairer can undo it; uneven lengths want line widths
    // instead, and wrapped or tabbed text cannot be put right by the repair.
    bool isRepairable() const
    {
        return kind == DamageKind::QuotePrefix || kind == DamageKind::BlankLinesBeforeHeader
            || kind == DamageKind::BlankLinesBetweenRecords;
    }
    // Whether the rows are likely wrong even after a repair.
    bool breaksRecords() const { return kind == DamageKind::WrappedLines || kind == DamageKind::TabCharacters; }
    // For the user, in plain words.
    QString description() const;

    friend bool operator==(const DamageFinding &, const DamageFinding &) = default;
};

using DamageFindings = QList<DamageFinding>;

namespace detail {

// The inspector's and the repairer's common part. Follows the records of a
// text line by line as the analysis run will see them once the damage is
// repaired: leading blank lines and blank lines where a record should begin are
// set aside and do not move the record count.
class RecordTracker
{
public:
    explicit RecordTracker(const LogShape &shape);

    enum class Place { BeforeHeader, Boundary, Kept };
    // Where a line falls; `length` counts for the comparison of line lengths.
    Place addLine(bool blank, qsizetype length);

    // Blank lines set aside and followed by a line that is not blank.
    qint64 blankLinesBeforeHeader() const { return m_blankBeforeHeader; }
    qint64 blankLinesBetweenRecords() const { return m_blankBetweenRecords; }
    qint64 unevenLines() const { return m_unevenLines; }

    // Whether the header is behind: each further line is a record's or stands between records.
    bool inRecords() const { return m_started && m_headerLeft == 0; }
    // Follows the source's lines `from` to `to` - 1 as addLine(), a line being
    // blank when it holds only blanks and tabs. Only once inRecords().
    void addUnquotedLines(LineSource &lines, qint64 from, qint64 to);
    // The same for lines of Latin-1 text.
    void addUnquotedLines(const QLatin1StringView *lines, qsizetype count);
    // Whether no line's length is compared: then only blank lines matter.
    bool measuresNoLengths() const { return !m_measuring; }
    // Follows `count` lines as addUnquotedLines(), of which only those at
    // `blank` (ascending, `blankCount` of them) are blank. Only once
    // inRecords() and while measuresNoLengths().
    void addLinesBlankAt(qsizetype count, const qsizetype *blank, qsizetype blankCount);

private:
    Place addRecordLine(bool blank, qsizetype length);
    void measure(qint64 lineInRecord, bool blank, qsizetype length);

    qint64 m_dataLines;
    // Lines m_firstMeasured .. dataLines - 2 of a record have no width: their lengths are compared.
    qint64 m_firstMeasured;
    bool m_measuring;
    bool m_started = false;
    qint64 m_headerLeft;
    qint64 m_lineInRecord;
    qint64 m_pendingBlank = 0;
    qint64 m_blankBeforeHeader = 0;
    qint64 m_blankBetweenRecords = 0;
    // Lengths of the measured lines of the record under way (by their place
    // among them), and of the first complete record (all lines there, none of
    // the measured ones blank).
    std::vector<qsizetype> m_lengths;
    std::vector<qsizetype> m_reference;
    bool m_recordComplete = false;
    qint64 m_unevenLines = 0;
};

} // namespace detail

// Finds mail damage in a text fed line by line (lines without their breaks, in
// order), in constant memory apart from one record's line lengths.
//
// A quote prefix is ">" with at most one blank after it, possibly repeated; the
// text is quoted when every line that holds more than quote marks and blanks
// starts with one, and the prefix is the longest they share. A line of quote
// marks and blanks alone is then a quoted empty line. A line is blank when it
// is empty or holds only blanks and tabs, once any quote prefix is gone. As the
// prefix is known only at the end, the inspector follows the text both as
// quoted and as not quoted.
class LogDamageInspector
{
public:
    explicit LogDamageInspector(const LogShape &shape);

    void addLine(QStringView line);
    // The same for a line of Latin-1 text, such as an ASCII line of a file:
    // widened only while more than the tracker of record lines follows it.
    void addLatin1Line(QLatin1StringView line);
    void addLatin1Lines(const QLatin1StringView *lines, qsizetype count);
    // Whether addLinesBlankAt() may follow the lines from here on: the text is
    // known not to be quoted, the sample is taken, and no line's length is
    // compared, so only where the blank lines are matters. Stays so.
    bool followsBlankLinesOnly() const
    {
        return !m_quoted && m_plain.inRecords() && m_sampleLeft == 0 && m_plain.measuresNoLengths();
    }
    // `count` lines of which only those at `blank` (ascending, `blankCount`
    // of them) are blank (empty, or blanks and tabs alone). Only while
    // followsBlankLinesOnly().
    void addLinesBlankAt(qsizetype count, const qsizetype *blank, qsizetype blankCount)
    {
        m_plain.addLinesBlankAt(count, blank, blankCount);
    }
    // Lines `from` to `to` - 1 of the source, as addLine() one by one; once
    // the text is known not to be quoted and the sample is taken, only the
    // tracker of record lines follows them.
    void addLines(LineSource &lines, qint64 from, qint64 to);
    // The damage found in the lines so far; empty for a sound text.
    DamageFindings findings() const;
    // Whether the first lines, which tell whether the records line up at all,
    // have all been seen. From then on, in a text known not to be quoted,
    // whether the findings speak of blank lines (rather than of tabs or
    // wrapped lines) no longer changes.
    bool sampleTaken() const { return m_sampleLeft == 0; }

private:
    friend DamageFindings inspectLogDamage(LineSource &lines, const LogShape &shape);

    bool isQuoted() const { return m_quoted && m_anyContent && m_prefixLength > 0; }
    // The tracker whose findings count, as the lines so far are quoted or not.
    const detail::RecordTracker &trackerInUse() const { return isQuoted() ? m_asQuoted : m_plain; }

    // The first lines are measured for fit, as kept by each tracker, to tell
    // whether the records line up at all (lengths aside: UnevenLineLengths
    // speaks of those).
    static constexpr qint64 SampleLines = 3000;
    qint64 m_sampleLeft = SampleLines;
    qsizetype m_sampleLongest = 0;
    qint64 m_sampleTabLines = 0;
    LogFitMeter m_plainSample;
    LogFitMeter m_quotedSample;

    bool m_quoted = true; // every line that is neither blank nor quote-only is quoted
    bool m_anyContent = false;
    QString m_prefix; // the common quote prefix is its first m_prefixLength characters
    qsizetype m_prefixLength = 0;
    qint64 m_quotedLines = 0;
    detail::RecordTracker m_plain;
    detail::RecordTracker m_asQuoted;
    QString m_widened; // the Latin-1 line being looked at as text
};

// Repairs, line by line, the damage that an inspection of the same text with
// the same shape found: removes the quote prefix and the blank lines the
// findings count, and nothing else. Findings it cannot repair are ignored.
class LogDamageRepairer
{
public:
    LogDamageRepairer(const LogShape &shape, const DamageFindings &findings);

    // The line as repaired (the end of `line`, from where its quote prefix
    // ends), or nothing when it is removed.
    std::optional<QStringView> repairedLine(QStringView line);

private:
    QString m_prefix;
    qint64 m_dropBeforeHeader = 0;
    qint64 m_dropBetweenRecords = 0;
    detail::RecordTracker m_tracker;
};

// The whole text at once: lines end at CR LF, a lone CR or a lone LF; an empty
// last line is not counted.
DamageFindings inspectLogDamage(QStringView text, const LogShape &shape);
// Reads the source from its first line to its last, as the run would, on the
// calling thread.
DamageFindings inspectLogDamage(LineSource &lines, const LogShape &shape);
// The text with the repairable findings undone; each kept line keeps its break.
QString repairedLogText(QStringView text, const LogShape &shape, const DamageFindings &findings);

} // namespace lornet
