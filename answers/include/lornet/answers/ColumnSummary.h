#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <utility>
#include <vector>

namespace lornet {

struct ShownRows;

// A caption and a value for each word of a filter text.
using FilterTerms = QList<std::pair<QString, QString>>;

struct ValueCount
{
    QString text;
    qint64 count = 0;

    friend bool operator==(const ValueCount &, const ValueCount &) = default;
};

// The distinct values of one column over the rows a table shows.
struct ValueSummary
{
    qint64 rows = 0;
    qint64 distinct = 0;
    // The most frequent values, largest count first; equal counts in the
    // order in which the values first appear among the shown rows. An empty
    // cell counts as the empty text.
    std::vector<ValueCount> top;
    // The rows whose value is not among the top ones, and how many values those are.
    qint64 otherRows = 0;
    qint64 otherValues = 0;
};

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
ValueSummary summarizeValues(const ShownRows &rows, int column, int topCount = TopValueCount);
TimeSummary summarizeTimes(const ShownRows &rows, int maxBars = MaxTimeBars);

// The finest bucket size of which at most maxBars cover first..last (seconds); Day otherwise.
TimeBucketSize fittingBucketSize(qint64 first, qint64 last, int maxBars);

// Seconds from 1970-01-01 00:00:00 of a date yyyy-MM-dd and a time HH:mm:ss.
std::optional<qint64> secondsOf(QStringView date, QStringView time);

// "2013-06-11", "2013-06-11 14:00" or "2013-06-11 14:47" for a bucket.
QString bucketLabel(qint64 start, TimeBucketSize size);

// The filter terms that select a bucket's rows: the date, and for hours and
// minutes the start of the time ("14:" or "14:47").
FilterTerms bucketTerms(const TimeSummary &summary, qint64 start);

} // namespace lornet
