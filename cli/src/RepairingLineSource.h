#pragma once

#include "lornet/analysis/LineSource.h"
#include "lornet/analysis/LogDamage.h"
#include "lornet/logfile/TextLines.h"

#include <QString>
#include <QStringView>

#include <deque>
#include <functional>
#include <optional>

namespace lornet {

// Hands out the lines of another source with the mail damage repaired, as
// repairedLogText() would repair the whole text, while the run reads through
// it: the quote prefix comes off every line, and the blank lines that stand
// before the header or between records, with text after them, are left out.
// The lines below are asked for once each, in increasing order, as a
// streaming source needs; only the lines the run may still ask for are held.
// As in repairedLogText(), a last line that the repair leaves empty is no line
// when the text does not end with a line break.
//
// Given the findings of an inspection of the whole text (a first pass), it
// repairs what they say. Without them it finds the damage as it reads: blank
// lines are held back until a line that is not blank shows that they were set
// aside, or the text ends and they stay; the first few thousand lines are read
// ahead, as they tell whether blank lines set aside go at all (not where tabs
// or wrapped lines break the records). That is exact for a text whose first
// line that is not blank does not start with ">": such a text is not quoted.
// Whether a text is quoted, and by which prefix, is known only at its end, so
// a text that may be quoted is read whole into memory and repaired as
// repairedLogText() does, unless the caller reads it in two passes (see
// startsQuoted()).
class RepairingLineSource final : public LineSource
{
public:
    // Asked once the lines below have ended: whether the text's last line
    // ends with a line break. Without it, it does.
    using EndsWithLineBreak = std::function<bool()>;

    // Finds the damage as it reads.
    RepairingLineSource(LineSource &lines, const LogShape &shape, EndsWithLineBreak endsWithLineBreak = {});
    // Repairs the damage that an inspection of the same lines found.
    RepairingLineSource(LineSource &lines, const LogShape &shape, const DamageFindings &findings,
                        EndsWithLineBreak endsWithLineBreak = {});

    // Reads the blank lines at the start and the first line after them; true
    // when that line starts with ">". Asking for lines then reads the whole
    // text into memory; findings() alone reads on without holding any. False
    // when the findings were given.
    bool startsQuoted();

    // The damage in the lines below, from the first to the last, as
    // inspectLogDamage() finds it in the original text (the given findings,
    // when they were given). Reads the lines the run did not; ask for no line
    // after this.
    DamageFindings findings();

    // Reads to the end and holds the lines not asked for yet, to count: use hasLineAfter() to stream.
    qint64 lineCount() const override;
    QStringView line(qint64 index) override;
    bool hasLineAfter(qint64 index) override;

private:
    // A line handed out: the end of line `source` below from `from` on, or,
    // once that line is let go of below, a copy.
    struct Kept
    {
        qint64 source = 0;
        qsizetype from = 0;
        bool copied = false;
        QString copy;
    };

    // Blank lines held back, in order; a run of equal lines is held once.
    class HeldLines
    {
    public:
        void append(QStringView line);
        QString takeFirst();
        void clear();
        bool isEmpty() const { return m_runs.empty(); }
        template<typename Take>
        void forEach(Take &&take) const
        {
            for (const Run &run : m_runs) {
                for (qint64 i = 0; i < run.count; ++i)
                    take(QStringView(run.line));
            }
        }

    private:
        struct Run
        {
            QString line;
            qint64 count = 0;
        };
        std::deque<Run> m_runs;
    };

    enum class Mode {
        // Finding the damage as it reads: the text is not quoted, as far as known.
        AsRead,
        // The text may be quoted: nothing handed out yet, m_next is its first line that is not blank.
        MaybeQuoted,
        // Repairing what m_repairer was given.
        ByFindings,
        // The whole text, read and repaired in memory.
        Whole,
    };

    // Hands out one more line (or more at once); false when none is left, or the text may be quoted.
    bool keepOne();
    // AsRead: reads the blank lines at the start and the first line after
    // them; false when that line starts with ">" (MaybeQuoted then).
    bool decideQuoting();
    // AsRead: reads lines ahead until the findings tell whether the blank lines set aside go.
    void readAhead();
    bool keepAsRead();
    // Hands out lines up to `index`, as far as there are; false when the text
    // may be quoted and is held whole instead.
    bool keepUpTo(qint64 index);
    // Reads line m_next below, when there is one, after copying the kept lines it lets go of.
    bool readNext();
    void letGoBefore(qint64 index);
    bool endsWithLineBreak() const { return !m_endsWithLineBreak || m_endsWithLineBreak(); }
    // Shows `take` the lines from m_next, which exists, to the end.
    template<typename Take>
    void readRest(Take &&take);
    // Reads the rest of the text into memory and repairs it there.
    void holdWholeText();
    qint64 keptEnd() const { return m_firstKept + qint64(m_kept.size()); }

    LineSource &m_lines;
    LogShape m_shape;
    EndsWithLineBreak m_endsWithLineBreak;
    Mode m_mode;
    DamageFindings m_findings;                      // ByFindings, Whole: the damage of the whole text
    std::optional<LogDamageRepairer> m_repairer;    // ByFindings
    std::optional<detail::RecordTracker> m_tracker; // AsRead: where each line falls
    // AsRead, MaybeQuoted: the damage in the lines read so far, as inspectLogDamage() finds it.
    std::optional<LogDamageInspector> m_inspector;
    bool m_decided = false; // AsRead: the first line that is not blank was read
    HeldLines m_held;       // AsRead: blank lines set aside so far, at the start or between records
    // AsRead: the lines read ahead, with where each falls.
    struct Ahead
    {
        QString line;
        detail::RecordTracker::Place place;
    };
    std::deque<Ahead> m_ahead;
    bool m_readAhead = false;
    bool m_dropSetAside = true; // once m_readAhead
    TextLines m_whole;          // Whole

    std::deque<Kept> m_kept; // lines m_firstKept, m_firstKept + 1, ... handed out
    qint64 m_firstKept = 0;
    qint64 m_next = 0;    // the next line below to read
    bool m_ended = false; // no line m_next below
};

} // namespace lornet
