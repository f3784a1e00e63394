#include "lornet/answers/ColumnSummary.h"

#include "lornet/answers/ShownRows.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <limits>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

// Julian day of 1970-01-01.
constexpr qint64 EpochJulianDay = 2440588;
constexpr qint64 SecondsPerDay = 86400;
// Beyond this many slots the buckets are counted by sorting instead of in an array.
constexpr qint64 MaxCountingSlots = qint64(1) << 20;

qint64 floorDivide(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

// The number of `digits` decimal digits at `at`, or -1.
int digitsAt(QStringView text, qsizetype at, int digits)
{
    int value = 0;
    for (qsizetype i = at; i < at + digits; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// Equality of the code units; an empty text may have no characters at all.
bool sameText(QStringView a, QStringView b)
{
    return a.size() == b.size()
           && (a.isEmpty() || std::memcmp(a.utf16(), b.utf16(), size_t(a.size()) * sizeof(char16_t)) == 0);
}

// The text without blanks around it; quick for a text that has none.
QStringView withoutBlanks(QStringView text, qsizetype expectedSize)
{
    return text.size() == expectedSize ? text : text.trimmed();
}

// Days from 1970-01-01 of a date yyyy-MM-dd.
std::optional<qint64> dayOf(QStringView date)
{
    date = withoutBlanks(date, 10);
    if (date.size() != 10 || date[4] != u'-' || date[7] != u'-')
        return std::nullopt;
    const int year = digitsAt(date, 0, 4);
    const int month = digitsAt(date, 5, 2);
    const int day = digitsAt(date, 8, 2);
    if (year < 1 || !QDate::isValid(year, month, day))
        return std::nullopt;
    return QDate(year, month, day).toJulianDay() - EpochJulianDay;
}

// Seconds from midnight of a time HH:mm:ss.
std::optional<int> secondOfDay(QStringView time)
{
    time = withoutBlanks(time, 8);
    if (time.size() != 8 || time[2] != u':' || time[5] != u':')
        return std::nullopt;
    const int hours = digitsAt(time, 0, 2);
    const int minutes = digitsAt(time, 3, 2);
    const int seconds = digitsAt(time, 6, 2);
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59)
        return std::nullopt;
    return hours * 3600 + minutes * 60 + seconds;
}

QString dayText(qint64 start)
{
    return QDate::fromJulianDay(floorDivide(start, SecondsPerDay) + EpochJulianDay).toString(u"yyyy-MM-dd"_s);
}

QString twoDigits(qint64 value)
{
    return QString::number(value).rightJustified(2, u'0');
}

// Asks the processor to fetch a text, up to its first four cache lines.
void prefetchText(QStringView text)
{
    const char *bytes = reinterpret_cast<const char *>(text.utf16());
    const qsizetype length = std::min<qsizetype>(text.size() * qsizetype(sizeof(char16_t)), 256);
    for (qsizetype offset = 0; offset < length; offset += 64)
        __builtin_prefetch(bytes + offset);
}

// Counts texts by their content, keeping views into the stored rows: no
// text is copied. Open addressing over a table of entry numbers, each with
// its hash, so that a probe mostly touches only the table.
class ValueCounter
{
public:
    struct Entry
    {
        const char16_t *characters;
        int size;
        int count;
        int firstShown;
        quint32 hash;

        QStringView text() const { return QStringView(characters, size); }
    };

    // Room for `texts` distinct texts without growing. The table's memory is
    // taken zeroed from the system, so the parts never reached cost nothing.
    explicit ValueCounter(qsizetype texts)
    {
        size_t tableSize = 1024;
        while (tableSize < 2 * size_t(texts))
            tableSize *= 2;
        m_slots.reset(static_cast<quint64 *>(std::calloc(tableSize, sizeof(quint64))));
        if (!m_slots)
            throw std::bad_alloc();
        m_mask = tableSize - 1;
        m_entries.reserve(size_t(texts));
    }

    // Adds a text whose hash is hashOf(text).
    void add(QStringView text, quint32 hash, int shown)
    {
        for (size_t slot = hash & m_mask;; slot = (slot + 1) & m_mask) {
            const quint64 held = m_slots[slot];
            if (held == 0) {
                m_entries.push_back({text.utf16(), int(text.size()), 1, shown, hash});
                m_slots[slot] = (quint64(hash) << 32) | quint64(m_entries.size());
                return;
            }
            if (quint32(held >> 32) == hash) {
                Entry &entry = m_entries[size_t(quint32(held)) - 1];
                if (sameText(entry.text(), text)) {
                    ++entry.count;
                    return;
                }
            }
        }
    }

    // Ask the processor to fetch what counting a text of this hash reads, in
    // three steps, each after the last one's fetch has arrived: the slot
    // where the search begins, the entry it holds, and that entry's text.
    void prefetchSlot(quint32 hash) const { __builtin_prefetch(&m_slots[hash & m_mask]); }
    void prefetchEntry(quint32 hash) const
    {
        if (const quint64 held = m_slots[hash & m_mask])
            __builtin_prefetch(&m_entries[size_t(quint32(held)) - 1]);
    }
    void prefetchEntryText(quint32 hash) const
    {
        if (const quint64 held = m_slots[hash & m_mask])
            prefetchText(m_entries[size_t(quint32(held)) - 1].text());
    }

    std::vector<Entry> takeEntries() { return std::move(m_entries); }

    static quint32 hashOf(QStringView text)
    {
        // Sixteen bytes at a time in two independent lanes, mixed as in MurmurHash3's finaliser.
        const auto mix = [](quint64 h) {
            h ^= h >> 33;
            h *= 0xff51afd7ed558ccdull;
            h ^= h >> 33;
            h *= 0xc4ceb9fe1a85ec53ull;
            return h ^ (h >> 33);
        };
        const auto step = [](quint64 lane, quint64 word) {
            lane = (lane ^ word) * 0x9E3779B97F4A7C15ull;
            return (lane << 29) | (lane >> 35);
        };
        const char16_t *at = text.utf16();
        qsizetype left = text.size();
        quint64 first = quint64(left) * 0x9E3779B97F4A7C15ull;
        quint64 second = 0x2545F4914F6CDD1Dull;
        quint64 words[2];
        for (; left >= 8; left -= 8, at += 8) {
            std::memcpy(words, at, sizeof words);
            first = step(first, words[0]);
            second = step(second, words[1]);
        }
        words[0] = words[1] = 0;
        if (left > 0)
            std::memcpy(words, at, size_t(left) * sizeof(char16_t));
        const quint64 hash = step(step(first, words[0]), words[1]) ^ second;
        return quint32(mix(hash) >> 32);
    }

private:
    std::vector<Entry> m_entries;
    // 0: free; else the hash (upper half) and the entry's number from 1.
    std::unique_ptr<quint64[], decltype(&std::free)> m_slots{nullptr, &std::free};
    size_t m_mask = 0;
};

} // namespace

ValueSummary summarizeValues(const ShownRows &shownRows, int column, int topCount)
{
    ValueSummary summary;
    const int rows = shownRows.count;
    summary.rows = rows;
    ValueCounter counter(rows);
    // A pipeline over the rows, as each row's text and what it is compared
    // with mostly lie far from the last ones: the text of the row Ahead rows
    // on is fetched; the hash of the row half as far on is taken and its slot
    // fetched; then the entry in that slot and its text; then a row is counted.
    constexpr int Ahead = 16;
    constexpr int Ring = 2 * Ahead;
    std::array<QStringView, Ring> texts;
    std::array<quint32, Ring> hashes{};
    const auto fetchText = [&](int shown) {
        const QStringView text = shownRows.cell(shown, column);
        prefetchText(text);
        texts[size_t(shown % Ring)] = text;
    };
    const auto hashText = [&](int shown) {
        const quint32 hash = ValueCounter::hashOf(texts[size_t(shown % Ring)]);
        counter.prefetchSlot(hash);
        hashes[size_t(shown % Ring)] = hash;
    };
    for (int shown = 0; shown < std::min(rows, Ahead); ++shown)
        fetchText(shown);
    for (int shown = 0; shown < std::min(rows, Ahead / 2); ++shown)
        hashText(shown);
    for (int shown = 0; shown < rows; ++shown) {
        if (shown + Ahead < rows)
            fetchText(shown + Ahead);
        if (shown + Ahead / 2 < rows)
            hashText(shown + Ahead / 2);
        if (shown + Ahead / 4 < rows)
            counter.prefetchEntry(hashes[size_t((shown + Ahead / 4) % Ring)]);
        if (shown + Ahead / 8 < rows)
            counter.prefetchEntryText(hashes[size_t((shown + Ahead / 8) % Ring)]);
        counter.add(texts[size_t(shown % Ring)], hashes[size_t(shown % Ring)], shown);
    }
    std::vector<ValueCounter::Entry> ranked = counter.takeEntries();
    summary.distinct = qint64(ranked.size());

    const size_t kept = std::min(ranked.size(), size_t(std::max(topCount, 0)));
    std::partial_sort(ranked.begin(), ranked.begin() + qsizetype(kept), ranked.end(),
                      [](const ValueCounter::Entry &a, const ValueCounter::Entry &b) {
                          return a.count != b.count ? a.count > b.count : a.firstShown < b.firstShown;
                      });
    summary.top.reserve(kept);
    qint64 keptRows = 0;
    for (size_t i = 0; i < kept; ++i) {
        summary.top.push_back({ranked[i].text().toString(), ranked[i].count});
        keptRows += ranked[i].count;
    }
    summary.otherRows = summary.rows - keptRows;
    summary.otherValues = summary.distinct - qint64(kept);
    return summary;
}

std::optional<qint64> secondsOf(QStringView date, QStringView time)
{
    const std::optional<qint64> day = dayOf(date);
    const std::optional<int> second = secondOfDay(time);
    if (!day || !second)
        return std::nullopt;
    return *day * SecondsPerDay + *second;
}

TimeBucketSize fittingBucketSize(qint64 first, qint64 last, int maxBars)
{
    for (const TimeBucketSize size : {TimeBucketSize::Minute, TimeBucketSize::Hour}) {
        const qint64 length = qint64(size);
        if (floorDivide(last, length) - floorDivide(first, length) + 1 <= maxBars)
            return size;
    }
    return TimeBucketSize::Day;
}

TimeSummary summarizeTimes(const ShownRows &shownRows, int maxBars)
{
    TimeSummary summary;
    summary.dateColumn = shownRows.columnCaptioned(u"Date");
    summary.timeColumn = shownRows.columnCaptioned(u"Time");
    if (summary.dateColumn < 0 || summary.timeColumn < 0)
        return summary;
    summary.dateCaption = shownRows.caption(summary.dateColumn);
    summary.timeCaption = shownRows.caption(summary.timeColumn);

    const int rows = shownRows.count;
    std::vector<qint64> seconds;
    seconds.reserve(size_t(rows));
    qint64 earliest = std::numeric_limits<qint64>::max();
    qint64 latest = std::numeric_limits<qint64>::min();
    // Neighbouring rows mostly share their date: it is parsed again only when it changes.
    QStringView lastDate;
    std::optional<qint64> lastDay;
    constexpr int Ahead = 16;
    for (int shown = 0; shown < rows; ++shown) {
        // The row's text lies far from the last one's: fetched ahead of time.
        if (shown + Ahead < rows)
            __builtin_prefetch(shownRows.cell(shown + Ahead, summary.dateColumn).utf16());
        const QStringView date = shownRows.cell(shown, summary.dateColumn);
        if (shown == 0 || !sameText(date, lastDate)) {
            lastDate = date;
            lastDay = dayOf(date);
        }
        const std::optional<int> second = lastDay ? secondOfDay(shownRows.cell(shown, summary.timeColumn)) : std::nullopt;
        if (!second) {
            ++summary.unparsed;
            continue;
        }
        const qint64 at = *lastDay * SecondsPerDay + *second;
        seconds.push_back(at);
        earliest = std::min(earliest, at);
        latest = std::max(latest, at);
    }
    summary.parsed = qint64(seconds.size());
    if (seconds.empty())
        return summary;

    summary.size = fittingBucketSize(earliest, latest, maxBars);
    const qint64 length = qint64(summary.size);
    summary.first = floorDivide(earliest, length) * length;
    summary.slotCount = floorDivide(latest, length) - floorDivide(earliest, length) + 1;
    if (summary.slotCount <= MaxCountingSlots) {
        std::vector<qint64> counts(size_t(summary.slotCount), 0);
        for (const qint64 at : seconds)
            ++counts[size_t((at - summary.first) / length)];
        for (size_t slot = 0; slot < counts.size(); ++slot) {
            if (counts[slot] > 0)
                summary.buckets.push_back({summary.first + qint64(slot) * length, counts[slot]});
        }
    } else {
        // Dates centuries apart: only the days that occur are kept.
        for (qint64 &at : seconds)
            at = (at - summary.first) / length;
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
    const qint64 ofDay = start - floorDivide(start, SecondsPerDay) * SecondsPerDay;
    return day + u' ' + twoDigits(ofDay / 3600) + u':' + twoDigits(ofDay / 60 % 60);
}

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
