#pragma once

#include "lornet/analysis/LineSource.h"
#include "lornet/analysis/LogShape.h"
#include "lornet/logfile/CompactText.h"
#include "lornet/logfile/TextLines.h"

#include <QString>
#include <QStringView>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace lornet {

// Several logs (files, or the messages of a mailbox) become one log: the
// first log's header lines, the records of every log in order, then the last
// log's trailer. Each later log's own header lines are left out, and so is a
// single line after a log's last whole record (a trailer such as "End of
// Logs", which the run never reads) in every log but the last. Two or more
// lines there are an incomplete record, which the run would read: it is
// filled up with empty lines, so that the records of the next log stay
// aligned. The combined log thus gives the rows of every log, in order.

// The counts the rule needs, as the analysis run reads them from the
// Settings page; nothing when either text is no count the run would take.
struct LogLineCounts
{
    qint64 skipLines = 0;
    qint64 dataLines = 1;
};
std::optional<LogLineCounts> logLineCounts(QStringView skipLinesText, QStringView dataLinesText);

// The shape the run will read a text in, from the same texts and the line
// widths; nothing when a count is not valid. Widths that are not valid count
// as none here (the run reports them), so that logs still combine by the counts.
std::optional<LogShape> logShape(QStringView skipLinesText, QStringView dataLinesText, QStringView lineWidthsText);
// The counts of a valid shape, as logLineCounts gives them.
LogLineCounts countsOf(const LogShape &shape);

// The lines of one log that the combined log takes: [first, end), then
// `padding` empty lines.
struct CombinedPartLines
{
    qint64 first = 0;
    qint64 end = 0;
    qint64 padding = 0;

    qint64 size() const { return end - first + padding; }
};
// Without counts every line of every log is taken.
CombinedPartLines combinedPartLines(qint64 lineCount, std::optional<LogLineCounts> counts, bool isFirst, bool isLast);

// The combined text, CR LF after each line. One log is returned unchanged.
QString combineLogTexts(const std::vector<QString> &texts, std::optional<LogLineCounts> counts);
// The same, letting go of each log once its lines are taken, so that the logs
// and the combined text are not all held at once.
QString combineLogTexts(std::vector<QString> &&texts, std::optional<LogLineCounts> counts);
// The same for texts in either form: one byte a character when every log is.
CompactText combineLogTexts(std::vector<CompactText> &&texts, std::optional<LogLineCounts> counts);

// The lines of the combined log, taken from logs handed out one at a time,
// so that no more than two of them are held at once. Lines are asked for in
// increasing order, as from a stream.
class CombinedLineSource final : public LineSource
{
public:
    // Returns the next log's text, or nothing after the last one.
    using NextLog = std::function<std::optional<QString>()>;
    CombinedLineSource(NextLog nextLog, std::optional<LogLineCounts> counts);

    // Reads every log to count: use hasLineAfter() to stream.
    qint64 lineCount() const override;
    QStringView line(qint64 index) override;
    bool hasLineAfter(qint64 index) override;

    // How many logs were read so far.
    qint64 logsRead() const { return m_logsRead; }

private:
    struct Part
    {
        TextLines lines;
        CombinedPartLines taken;
        qint64 start = 0; // index in the combined log of its first taken line
    };
    // Reads logs until one holds line `index` or none is left; false then.
    bool reach(qint64 index);
    // Loads the next log that gives lines, if any.
    bool loadNext();
    std::optional<QString> fetch();

    NextLog m_nextLog;
    std::optional<LogLineCounts> m_counts;
    std::deque<Part> m_parts;
    std::optional<QString> m_pending; // the log after the newest part, read ahead to know the last one
    bool m_pendingKnown = false;
    bool m_started = false;
    qint64 m_end = 0; // index after the last line of the newest part
    qint64 m_logsRead = 0;
};

} // namespace lornet
