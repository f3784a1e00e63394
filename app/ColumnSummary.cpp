/*
 * Turns the shown rows of a result table into two kinds of figures: how often each text occurs in
 * a column, and how many rows fall into each slot of time. For times, secondsOf() makes a number
 * from the date and time cells of a row, fittingBucketSize() picks the slot length from the
 * earliest and latest of them, and the rows are counted per slot. A slot is known by its start in
 * seconds from 1970-01-01, which bucketLabel() and bucketTerms() turn back into text.
 */
#include "ColumnSummary.h"

#include "ResultTableModel.h"

#include <QDate>
#include <QHash>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

// Julian day of 1970-01-01.
constexpr qint64 EpochJulianDay = 2440588;
constexpr qint64 SecondsPerDay = 86400;
// Beyond this many slots the buckets are counted by sorting instead of in an array.
constexpr qint64 MaxCountingSlots = qint64(1) << 20;

// Rounds down where plain division rounds towards zero, so that times before 1970 fall into the
// right slot: -1 / 60 leaves quotient 0 and a remainder, which gives -1. The divisor must be
// positive.
qint64 floorDivide(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

// The number of `digits` decimal digits at `at`, or -1.
int digitsAt(QStringView text, qsizetype at, int digits)
{
    // The text must reach to at + digits; secondsOf() checks both sizes before it calls.
    int value = 0;
    for (qsizetype i = at; i < at + digits; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// Ignores case and takes the leftmost match; -1 when no caption matches.
int columnCaptioned(const ResultTableModel &model, QStringView caption)
{
    for (int column = 0; column < model.columnCount(); ++column) {
        if (QStringView(model.columnCaption(column)).compare(caption, Qt::CaseInsensitive) == 0)
            return column;
    }
    return -1;
}

QString dayText(qint64 start)
{
    return QDate::fromJulianDay(floorDivide(start, SecondsPerDay) + EpochJulianDay).toString(u"yyyy-MM-dd"_s);
}

QString twoDigits(qint64 value)
{
    return QString::number(value).rightJustified(2, u'0');
}

} // namespace

ValueSummary summarizeValues(const ResultTableModel &model, int column, int topCount)
{
    struct Entry
    {
        qint64 count = 0;
        qint64 firstShown = 0;
    };
    ValueSummary summary;
    const int rows = model.rowCount();
    summary.rows = rows;
    // The keys are views into the model's storage: no cell is copied.
    QHash<QStringView, Entry> entries;
    for (int shown = 0; shown < rows; ++shown) {
        // A text met for the first time gets an entry with count 0, which is how the next line
        // knows to note its first shown row.
        Entry &entry = entries[model.cell(model.logRow(shown), column)];
        if (entry.count++ == 0)
            entry.firstShown = shown;
    }
    summary.distinct = entries.size();

    struct Ranked
    {
        QStringView text;
        Entry entry;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(size_t(entries.size()));
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        ranked.push_back({it.key(), it.value()});
    // A negative topCount counts as 0: nothing is listed and all rows go to the others.
    const size_t kept = std::min(ranked.size(), size_t(std::max(topCount, 0)));
    // Only the kept entries need sorting. The hash has no fixed order, so equal counts are settled
    // by which text is shown first, which makes the result repeatable.
    std::partial_sort(ranked.begin(), ranked.begin() + qsizetype(kept), ranked.end(), [](const Ranked &a, const Ranked &b) {
        return a.entry.count != b.entry.count ? a.entry.count > b.entry.count : a.entry.firstShown < b.entry.firstShown;
    });
    summary.top.reserve(kept);
    qint64 keptRows = 0;
    for (size_t i = 0; i < kept; ++i) {
        // The text is copied here, as the hash keys are only views into the model.
        summary.top.push_back({ranked[i].text.toString(), ranked[i].entry.count});
        keptRows += ranked[i].entry.count;
    }
    summary.otherRows = summary.rows - keptRows;
    summary.otherValues = summary.distinct - qint64(kept);
    return summary;
}

// Accepts only the shapes 0000-00-00 and 00:00:00, spaces around them aside. 1970-01-02 with
// 00:01:05 gives 86400 + 65 = 86465.
std::optional<qint64> secondsOf(QStringView date, QStringView time)
{
    date = date.trimmed();
    time = time.trimmed();
    if (date.size() != 10 || date[4] != u'-' || date[7] != u'-' || time.size() != 8 || time[2] != u':'
        || time[5] != u':')
        return std::nullopt;
    const int year = digitsAt(date, 0, 4);
    const int month = digitsAt(date, 5, 2);
    const int day = digitsAt(date, 8, 2);
    const int hours = digitsAt(time, 0, 2);
    const int minutes = digitsAt(time, 3, 2);
    const int seconds = digitsAt(time, 6, 2);
    // A part that is not all digits came back as -1 and is refused here as well, by the range
    // checks or by isValid().
    if (year < 1 || !QDate::isValid(year, month, day) || hours < 0 || hours > 23 || minutes < 0 || minutes > 59
        || seconds < 0 || seconds > 59)
        return std::nullopt;
    const qint64 days = QDate(year, month, day).toJulianDay() - EpochJulianDay;
    return days * SecondsPerDay + hours * 3600 + minutes * 60 + seconds;
}

// Takes the finest size whose slots, counted from that of first to that of last, number at most
// maxBars. With maxBars 60, two full hours need 120 minute slots but 2 hour slots, so hours are
// chosen. Days are the last resort and may exceed maxBars.
TimeBucketSize fittingBucketSize(qint64 first, qint64 last, int maxBars)
{
    for (const TimeBucketSize size : {TimeBucketSize::Minute, TimeBucketSize::Hour}) {
        const qint64 length = qint64(size);
        if (floorDivide(last, length) - floorDivide(first, length) + 1 <= maxBars)
            return size;
    }
    return TimeBucketSize::Day;
}

TimeSummary summarizeTimes(const ResultTableModel &model, int maxBars)
{
    TimeSummary summary;
    summary.dateColumn = columnCaptioned(model, u"Date");
    summary.timeColumn = columnCaptioned(model, u"Time");
    if (summary.dateColumn < 0 || summary.timeColumn < 0)
        return summary;
    summary.dateCaption = model.columnCaption(summary.dateColumn);
    summary.timeCaption = model.columnCaption(summary.timeColumn);

    const int rows = model.rowCount();
    std::vector<qint64> seconds;
    seconds.reserve(size_t(rows));
    // Starting at the opposite extremes lets the first parsed time set both; they are used only
    // once some time has parsed.
    qint64 earliest = std::numeric_limits<qint64>::max();
    qint64 latest = std::numeric_limits<qint64>::min();
    for (int shown = 0; shown < rows; ++shown) {
        const int row = model.logRow(shown);
        const std::optional<qint64> at = secondsOf(model.cell(row, summary.dateColumn), model.cell(row, summary.timeColumn));
        if (!at) {
            ++summary.unparsed;
            continue;
        }
        seconds.push_back(*at);
        earliest = std::min(earliest, *at);
        latest = std::max(latest, *at);
    }
    summary.parsed = qint64(seconds.size());
    if (seconds.empty())
        return summary;

    summary.size = fittingBucketSize(earliest, latest, maxBars);
    const qint64 length = qint64(summary.size);
    // The start is moved down to a slot boundary, so at - first is never negative and plain
    // division finds the slot below.
    summary.first = floorDivide(earliest, length) * length;
    summary.slotCount = floorDivide(latest, length) - floorDivide(earliest, length) + 1;
    if (summary.slotCount <= MaxCountingSlots) {
        std::vector<qint64> counts(size_t(summary.slotCount), 0);
        for (const qint64 at : seconds)
            ++counts[size_t((at - summary.first) / length)];
        // Slots without rows are left out of the buckets; slotCount still tells the whole span.
        for (size_t slot = 0; slot < counts.size(); ++slot) {
            if (counts[slot] > 0)
                summary.buckets.push_back({summary.first + qint64(slot) * length, counts[slot]});
        }
    } else {
        // Dates centuries apart: only the days that occur are kept.
        for (qint64 &at : seconds)
            at = (at - summary.first) / length;
        // Sorting brings equal slot numbers together, so each run becomes one bucket, in rising
        // order as in the branch above.
        std::sort(seconds.begin(), seconds.end());
        for (size_t i = 0; i < seconds.size();) {
            size_t end = i;
            while (end < seconds.size() && seconds[end] == seconds[i])
                ++end;
            summary.buckets.push_back({summary.first + seconds[i] * length, qint64(end - i)});
            i = end;
        }
    }
    return summary;
}

QString bucketLabel(qint64 start, TimeBucketSize size)
{
    const QString day = dayText(start);
    if (size == TimeBucketSize::Day)
        return day;
    // Seconds since midnight, also before 1970: -3600 lies in day -1, leaving 82800, so the label
    // ends in 23:00.
    const qint64 ofDay = start - floorDivide(start, SecondsPerDay) * SecondsPerDay;
    return day + u' ' + twoDigits(ofDay / 3600) + u':' + twoDigits(ofDay / 60 % 60);
}

// Builds filter terms that pick out the rows of one slot: the day, and for finer slots the start
// of the time text. For an hour slot at 14:00 that is "14:", for a minute slot at 14:05 "14:05".
FilterTerms bucketTerms(const TimeSummary &summary, qint64 start)
{
    FilterTerms terms{{summary.dateCaption, dayText(start)}};
    const qint64 ofDay = start - floorDivide(start, SecondsPerDay) * SecondsPerDay;
    if (summary.size == TimeBucketSize::Hour)
        terms.append({summary.timeCaption, twoDigits(ofDay / 3600) + u':'});
    else if (summary.size == TimeBucketSize::Minute)
        terms.append({summary.timeCaption, twoDigits(ofDay / 3600) + u':' + twoDigits(ofDay / 60 % 60)});
    return terms;
}

} // namespace lornet
