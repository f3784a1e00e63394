#pragma once

#include "lornet/answers/CellText.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <QStringList>

#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace lornet {

struct ShownRows;

// A caption and a value for each word of a filter text.
using FilterTerms = QList<std::pair<QString, QString>>;

// How a summary groups a column's cells.
// - Value: by the cell's text.
// - Address: an address by its address, the port left out ("10.0.0.5",
//   "2001:db8::5"); other cells by their text.
// - AddressAndPort: an address by address and port ("10.0.0.5:443",
//   "[2001:db8::5]:443"); other cells by their text.
// - Port: an address by its port ("443"; "" without one); other cells by
//   their text.
// - Network: an address by its network, /24 for IPv4 and /64 for IPv6
//   ("10.0.0.0/24", "2001:db8::/64"); other cells by their text.
// Addresses are written in one form, whatever form the cell had.
enum class SummaryGrouping : quint8 { Value, Address, AddressAndPort, Port, Network };

// "value", "address", "address-port", "port", "network".
QString groupingName(SummaryGrouping grouping);
std::optional<SummaryGrouping> groupingNamed(QStringView name);

// Seconds from 1970-01-01 00:00:00 of the log's own clock; no time zone.
inline constexpr qint64 NoTime = std::numeric_limits<qint64>::min();

struct ValueCount
{
    QString text;
    qint64 count = 0;
    // The earliest and latest time of a record holding the value; NoTime when
    // none of them has a date and time that parse.
    qint64 first = NoTime;
    qint64 last = NoTime;

    friend bool operator==(const ValueCount &, const ValueCount &) = default;
};

// The distinct values (groups) of one column over some rows.
struct ValueSummary
{
    SummaryGrouping grouping = SummaryGrouping::Value;
    qint64 rows = 0;
    qint64 distinct = 0;
    // The most frequent values, largest count first; equal counts in the
    // order of the values (as the sort of their kind orders them). An empty
    // cell counts as the empty text.
    std::vector<ValueCount> top;
    // The rows whose value is not among the top ones, and how many values those are.
    qint64 otherRows = 0;
    qint64 otherValues = 0;
    // Whether any row had a date and time that parse.
    bool hasTimes = false;
};

// Counts the values of one column row by row, for rows that stream past
// (lornet-cut) or rows that are stored (the window). Memory grows with the
// number of groups, not of rows.
class ValueTally
{
public:
    // With `textsStay`, the texts given to add() outlive the tally and are not
    // copied.
    explicit ValueTally(SummaryGrouping grouping, bool textsStay = false);
    ~ValueTally();
    ValueTally(const ValueTally &) = delete;
    ValueTally &operator=(const ValueTally &) = delete;

    // Room for this many groups without growing.
    void reserve(qsizetype groups);
    // One row: its cell in the column, and its time (NoTime when it has none).
    void add(CellText cell, qint64 time = NoTime);
    // Optional hints for a caller that knows the cells to come: asks the
    // processor to fetch what counting `cell` will read, in two steps some
    // rows apart (the place in the table first, then the group it holds).
    void prefetchPlace(CellText cell) const;
    void prefetchGroup(CellText cell) const;
    qint64 rows() const;
    // The `topCount` largest groups (all of them when negative) and the rest counted.
    ValueSummary summary(int topCount) const;

private:
    struct Groups;
    std::unique_ptr<Groups> m_groups;
};

// The time of each row from the columns captioned "Date" and "Time" (letter
// case ignored): a date yyyy-MM-dd and a time HH:mm:ss, both valid, blanks
// around either ignored.
class RecordTimes
{
public:
    // -1 for a column that does not exist: then no row has a time.
    RecordTimes(int dateColumn, int timeColumn)
        : m_dateColumn(dateColumn)
        , m_timeColumn(timeColumn)
    {
    }
    static RecordTimes forCaptions(const QStringList &captions);

    bool isAvailable() const { return m_dateColumn >= 0 && m_timeColumn >= 0; }
    int dateColumn() const { return m_dateColumn; }
    int timeColumn() const { return m_timeColumn; }
    // NoTime when the cells do not parse.
    qint64 at(CellText date, CellText time);

private:
    int m_dateColumn;
    int m_timeColumn;
    // Neighbouring rows mostly share their date: it is parsed again only when it changes.
    // The last date's characters in the form it came in, so that comparing
    // it with the next is mostly one memcmp.
    QByteArray m_lastDate;
    bool m_lastDateLatin1 = false;
    std::optional<qint64> m_lastDay;
    bool m_hasLastDate = false;
};

// "yyyy-MM-dd HH:mm:ss"; empty for NoTime.
QString timeText(qint64 seconds);

// A summary as tab-separated text: a header (the caption, "Records",
// "Share", "First", "Last") and a line per value, each line ended by "\n".
QString summaryTableText(const ValueSummary &summary, const QString &caption);

enum class TimeBucketSize : int { Minute = 60, Hour = 3600, Day = 86400 };

struct TimeBucket
{
    // Seconds from 1970-01-01 00:00:00 of the log's own clock; no time zone.
    qint64 start = 0;
    qint64 count = 0;

    friend bool operator==(const TimeBucket &, const TimeBucket &) = default;
};

// The rows per minute, hour or day, from the columns captioned "Date" and
// "Time" (letter case ignored). A row counts when its date is yyyy-MM-dd and
// its time HH:mm:ss, both valid (years 0001 to 9999, seconds up to 59),
// blanks around either ignored; every other row counts as unparsed.
struct TimeSummary
{
    int dateColumn = -1;
    int timeColumn = -1;
    QString dateCaption;
    QString timeCaption;
    TimeBucketSize size = TimeBucketSize::Minute;
    // The start of the first bucket and the number of buckets from it to the
    // last one, empty ones included.
    qint64 first = 0;
    qint64 slotCount = 0;
    // The buckets that hold rows, oldest first.
    std::vector<TimeBucket> buckets;
    qint64 parsed = 0;
    qint64 unparsed = 0;

    bool isAvailable() const { return !buckets.empty(); }
    int slotOf(qint64 start) const { return int((start - first) / qint64(size)); }
};

// At most this many bars of values (besides the rest) and of times, unless
// only days can hold the span.
inline constexpr int TopValueCount = 20;
inline constexpr int MaxTimeBars = 60;

// Over the shown rows, in their order. The texts of the top
// values are copies; nothing refers into the model afterwards.
ValueSummary summarizeValues(const ShownRows &rows, int column, int topCount = TopValueCount,
                             SummaryGrouping grouping = SummaryGrouping::Value);
TimeSummary summarizeTimes(const ShownRows &rows, int maxBars = MaxTimeBars);

// The finest bucket size of which at most maxBars cover first..last (seconds); Day otherwise.
TimeBucketSize fittingBucketSize(qint64 first, qint64 last, int maxBars);

// Seconds from 1970-01-01 00:00:00 of a date yyyy-MM-dd and a time HH:mm:ss.
std::optional<qint64> secondsOf(CellText date, CellText time);

// "2013-06-11", "2013-06-11 14:00" or "2013-06-11 14:47" for a bucket.
QString bucketLabel(qint64 start, TimeBucketSize size);

// The filter terms that select a bucket's rows: the date, and for hours and
// minutes the start of the time ("14:" or "14:47").
FilterTerms bucketTerms(const TimeSummary &summary, qint64 start);

} // namespace lornet
