/*
 * Summarises a column of the shown rows by how often its values occur, and the rows' dates and
 * times by how many fall into each stretch of time. For values, summarizeValues() feeds every row
 * to a ValueTally, which finds or makes the row's group and counts it; summary() then ranks the
 * groups and keeps the top ones. For times, summarizeTimes() turns date and time cells into
 * seconds since 1970-01-01, picks a bucket size from their range and counts the rows in each
 * bucket. Both ways share the date and time parsers, and the remaining functions turn results back
 * into text or filter terms.
 */
#include "lornet/answers/ColumnSummary.h"

#include "lornet/answers/ShownRows.h"
#include "lornet/answers/SortKey.h"
#include "lornet/answers/ValueKind.h"
#include "lornet/simd/Latin1.h"

#include "BytesWord.h"

#include <QHash>

#include <QDate>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

// Julian day of 1970-01-01.
constexpr qint64 EpochJulianDay = 2440588;
constexpr qint64 SecondsPerDay = 86400;
// Beyond this many slots the buckets are counted by sorting instead of in an array.
constexpr qint64 MaxCountingSlots = qint64(1) << 20;

// Rounds down where C++ rounds toward zero, so that moments before 1970 fall on the right day: -1
// / 86400 is 0, but the second before the epoch belongs to day -1. The divisor must be positive.
qint64 floorDivide(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

// The number of `digits` decimal digits at `at`, or -1.
template<typename Char>
int digitsAt(std::span<const Char> text, size_t at, int digits)
{
    // The caller has already checked that at + digits lies within the text. A sign or a blank is
    // no digit, so -1 can only mean failure.
    int value = 0;
    for (size_t i = at; i < at + size_t(digits); ++i) {
        const char16_t c = text[i];
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The text without blanks around it; quick for a text that has none.
CellText withoutBlanks(CellText text, qsizetype expectedSize)
{
    // A text of just the expected size that does have blanks may skip the trimming: trimmed it
    // would be too short, untrimmed it fails the digit and separator checks, so it is turned down
    // either way.
    return text.size() == expectedSize ? text : text.trimmed();
}

// Days from 1970-01-01 of a date yyyy-MM-dd.
std::optional<qint64> dayOf(CellText date)
{
    return withoutBlanks(date, 10).visit([](auto units) -> std::optional<qint64> {
        if (units.size() != 10 || units[4] != u'-' || units[7] != u'-')
            return std::nullopt;
        const int year = digitsAt(units, 0, 4);
        const int month = digitsAt(units, 5, 2);
        const int day = digitsAt(units, 8, 2);
        // A -1 from digitsAt() ends here too: the first test catches it in the year, and QDate
        // accepts no month or day below 1. Days that do not exist, such as 2023-02-29, are also
        // turned down.
        if (year < 1 || !QDate::isValid(year, month, day))
            return std::nullopt;
        return QDate(year, month, day).toJulianDay() - EpochJulianDay;
    });
}

// Seconds from midnight of a time HH:mm:ss.
std::optional<int> secondOfDay(CellText time)
{
    return withoutBlanks(time, 8).visit([](auto units) -> std::optional<int> {
        if (units.size() != 8 || units[2] != u':' || units[5] != u':')
            return std::nullopt;
        const int hours = digitsAt(units, 0, 2);
        const int minutes = digitsAt(units, 3, 2);
        const int seconds = digitsAt(units, 6, 2);
        // The lower bounds catch the -1 of digitsAt(). A leap second written 23:59:60 counts as
        // unreadable.
        if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59)
            return std::nullopt;
        return hours * 3600 + minutes * 60 + seconds;
    });
}

// `start` may be any second of the day: it is rounded down to its day before the shift to Julian
// days.
QString dayText(qint64 start)
{
    return QDate::fromJulianDay(floorDivide(start, SecondsPerDay) + EpochJulianDay).toString(u"yyyy-MM-dd"_s);
}

QString twoDigits(qint64 value)
{
    return QString::number(value).rightJustified(2, u'0');
}

// A cell's group in a grouping by address: what of the address it keeps.
struct AddressGroup
{
    // Whatever a grouping ignores keeps its default, so that == and qHash() bring together cells
    // that differ only there.
    quint64 high = 0;
    quint64 low = 0;
    quint32 extra = 0; // the port + 1 (0: none) or the network's prefix length
    bool isV6 = false;

    friend bool operator==(const AddressGroup &, const AddressGroup &) = default;
};

size_t qHash(const AddressGroup &group, size_t seed = 0)
{
    return qHashMulti(seed, group.high, group.low, group.extra, group.isV6);
}

// Gives nothing for a cell that is no address; add() then counts the cell by its text.
std::optional<AddressGroup> addressGroupOf(SummaryGrouping grouping, CellText cell)
{
    const std::optional<ParsedAddress> address = parseAddress(cell);
    if (!address)
        return std::nullopt;
    AddressGroup group;
    group.isV6 = address->isV6;
    switch (grouping) {
        case SummaryGrouping::AddressAndPort:
            group.extra = address->port ? quint32(*address->port) + 1 : 0;
            [[fallthrough]];
        case SummaryGrouping::Address:
            group.high = address->high;
            group.low = address->low;
            break;
        case SummaryGrouping::Port:
            group.isV6 = false;
            group.extra = address->port ? quint32(*address->port) + 1 : 0;
            break;
        case SummaryGrouping::Network:
            if (address->isV6) {
                // The low half stays zero, so all addresses of one /64 share a group.
                group.high = address->high;
                group.extra = 64;
            } else {
                group.low = address->low & 0xFFFFFF00u;
                group.extra = 24;
            }
            break;
        case SummaryGrouping::Value:
            return std::nullopt;
    }
    return group;
}

QString ipv4Text(quint32 address)
{
    return u"%1.%2.%3.%4"_s.arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

// The shortest form: lower-case groups without leading zeros, the longest run
// of two or more zero groups (the first of equal ones) written "::".
QString ipv6Text(quint64 high, quint64 low)
{
    std::array<quint16, 8> groups;
    for (int i = 0; i < 4; ++i) {
        // Takes sixteen bits at a time from the top of each half, with shifts of 48, 32, 16 and 0;
        // the cast drops the bits above them.
        groups[size_t(i)] = quint16(high >> (48 - 16 * i));
        groups[size_t(i + 4)] = quint16(low >> (48 - 16 * i));
    }
    int bestStart = -1;
    // Starting from 1 and asking for more leaves a lone zero group written as 0, and lets the
    // first of equally long runs win.
    int bestLength = 1;
    for (int i = 0; i < 8;) {
        if (groups[size_t(i)] != 0) {
            ++i;
            continue;
        }
        int end = i;
        while (end < 8 && groups[size_t(end)] == 0)
            ++end;
        if (end - i > bestLength) {
            bestStart = i;
            bestLength = end - i;
        }
        i = end;
    }
    QString text;
    for (int i = 0; i < 8; ++i) {
        if (i == bestStart) {
            text += u"::"_s;
            // Jumps to the last group of the run, and the loop steps past it. For 2001:db8::5 the
            // run starts at 2 and is 5 long, so i becomes 6 and then 7; group 7 gets no colon of
            // its own, as "::" has already separated it.
            i += bestLength - 1;
            continue;
        }
        if (i > 0 && i != bestStart + bestLength)
            text += u':';
        text += QString::number(groups[size_t(i)], 16);
    }
    return text;
}

QString addressGroupText(SummaryGrouping grouping, const AddressGroup &group)
{
    if (grouping == SummaryGrouping::Port)
        return group.extra == 0 ? QString() : QString::number(group.extra - 1);
    const QString address = group.isV6 ? ipv6Text(group.high, group.low) : ipv4Text(quint32(group.low));
    if (grouping == SummaryGrouping::Network)
        return address + u'/' + QString::number(group.extra);
    if (grouping == SummaryGrouping::AddressAndPort && group.extra != 0) {
        const QString port = QString::number(group.extra - 1);
        // The brackets keep the port apart from the colons of an IPv6 address.
        return group.isV6 ? u'[' + address + u"]:"_s + port : address + u':' + port;
    }
    return address;
}

SortKey addressGroupKey(SummaryGrouping grouping, const AddressGroup &group)
{
    SortKey key;
    if (grouping == SummaryGrouping::Port) {
        if (group.extra != 0)
            key = sortKey(ValueKind::Number, QString::number(group.extra - 1));
        return key;
    }
    key.rank = group.isV6 ? 2 : 1;
    key.high = group.high;
    key.low = group.low;
    key.tail = group.extra;
    return key;
}

// The text hashes' final mix, as in MurmurHash3's finaliser.
quint64 mixHash(quint64 h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    return h ^ (h >> 33);
}

// One word into one of the text hashes' lanes.
quint64 hashStep(quint64 lane, quint64 word)
{
    // A multiplication carries bits only upwards; the rotation brings the high ones back down, so
    // that the next word is mixed with them too.
    lane = (lane ^ word) * 0x9E3779B97F4A7C15ull;
    return (lane << 29) | (lane >> 35);
}

// A hash of a text's units, all below U+0100, one byte each: sixteen at a
// time in two independent lanes.
template<typename Char>
quint32 bytesHash(const Char *at, qsizetype left)
{
    // The length goes in first: the last words are filled up with zeros, and without it a text and
    // the same text with a U+0000 at its end would hash alike.
    quint64 first = quint64(left) * 0x9E3779B97F4A7C15ull;
    quint64 second = 0x2545F4914F6CDD1Dull;
    for (; left >= 16; left -= 16, at += 16) {
        first = hashStep(first, bytesWord(at));
        second = hashStep(second, bytesWord(at + 8));
    }
    // Up to fifteen characters are left, the first eight for `low` and the rest for `high`. Of
    // twenty characters, sixteen go through the loop and four end up in `low`. Nothing past the
    // text is read.
    const quint64 low = bytesWord(at, std::min<qsizetype>(left, 8));
    const quint64 high = left > 8 ? bytesWord(at + 8, left - 8) : 0;
    const quint64 hash = hashStep(hashStep(first, low), high) ^ second;
    // 32 bits are kept because the hash shares a 64-bit slot with the group's number.
    return quint32(mixHash(hash) >> 32);
}

// The same over UTF-16 code units, two bytes each, for texts that hold a
// unit beyond U+00FF and so equal no text of one byte a character.
quint32 utf16Hash(std::span<const char16_t> text)
{
    const char16_t *at = text.data();
    qsizetype left = qsizetype(text.size());
    quint64 first = quint64(left) * 0x9E3779B97F4A7C15ull;
    quint64 second = 0x2545F4914F6CDD1Dull;
    quint64 words[2];
    for (; left >= 8; left -= 8, at += 8) {
        std::memcpy(words, at, sizeof words);
        first = hashStep(first, words[0]);
        second = hashStep(second, words[1]);
    }
    words[0] = words[1] = 0;
    if (left > 0)
        std::memcpy(words, at, size_t(left) * sizeof(char16_t));
    const quint64 hash = hashStep(hashStep(first, words[0]), words[1]) ^ second;
    return quint32(mixHash(hash) >> 32);
}

// The same for the same units in either form.
quint32 textHash(CellText text)
{
    if (text.isLatin1())
        return bytesHash(text.latin1(), text.size());
    // A Latin-1 text equals the same characters in UTF-16, so both must hash alike: UTF-16 that
    // fits into bytes takes the byte path. Otherwise one value could end up in two groups.
    if (simd::fitsLatin1(text.utf16(), text.size()))
        return bytesHash(text.utf16(), text.size());
    return utf16Hash(std::span<const char16_t>(text.utf16(), size_t(text.size())));
}

} // namespace

// Groups live in one vector; a hash finds a group by its text or its address.
// Texts that do not stay are copied into chunks that never move, so that the
// views in the hash stay good.
struct ValueTally::Groups
{
    struct Group
    {
        CellText text; // for a group of a text
        AddressGroup address;
        bool isAddress = false;
        qint64 count = 0;
        // Both stay NoTime until a row with a time is counted, and are then set together.
        qint64 first = NoTime;
        qint64 last = NoTime;
    };

    SummaryGrouping grouping;
    // When true, the caller promises that the texts added outlive the tally, which then holds
    // views of them instead of copies.
    bool textsStay;
    qint64 rows = 0;
    // Groups are only ever added, so a group's place here is fixed and can serve as its number. A
    // reference to a group, though, lasts only until the next one is added.
    std::vector<Group> groups;
    // Open addressing over group numbers: each slot holds a text's hash (upper
    // half) and its group's number from 1 (0: free), so that a probe mostly
    // touches only the slots.
    std::vector<quint64> textSlots;
    // Counts text groups alone, since only they take up slots; address groups lie in the same
    // vector but are found through byAddress.
    size_t textGroups = 0;
    QHash<AddressGroup, int> byAddress;
    std::vector<std::unique_ptr<char[]>> chunks;
    // The unused end of the newest chunk; earlier chunks are not written to again.
    char *chunkFree = nullptr;
    qsizetype chunkLeft = 0;

    // The text itself when texts stay, else a copy in its own form.
    CellText kept(CellText text)
    {
        if (textsStay || text.isEmpty())
            return text;
        constexpr qsizetype ChunkSize = 128 * 1024;
        // UTF-16 at an even place; chunks begin at one.
        const qsizetype padding = text.isLatin1() ? 0 : (quintptr(chunkFree) & 1);
        // When the text does not fit, the rest of the old chunk is given up. A text longer than
        // ChunkSize gets a chunk of its own length. As chunkLeft starts at 0, the first text that
        // is not empty makes the first chunk.
        if (padding + text.sizeInBytes() > chunkLeft) {
            const qsizetype size = std::max(ChunkSize, text.sizeInBytes());
            chunks.push_back(std::make_unique<char[]>(size_t(size)));
            chunkFree = chunks.back().get();
            chunkLeft = size;
        } else {
            chunkFree += padding;
            chunkLeft -= padding;
        }
        char *at = chunkFree;
        std::memcpy(at, text.data(), size_t(text.sizeInBytes()));
        chunkFree += text.sizeInBytes();
        chunkLeft -= text.sizeInBytes();
        if (text.isLatin1())
            return QLatin1StringView(at, text.size());
        return QStringView(reinterpret_cast<const char16_t *>(at), text.size());
    }

    // The group of a text, made when new.
    Group &textGroup(CellText text)
    {
        // At least half the slots stay free, so the probe below always comes to an end. Sizes are
        // powers of two, which the mask needs. Growing must come before the probe, as it moves the
        // slots.
        if (2 * (textGroups + 1) > textSlots.size())
            growTextSlots(std::max<size_t>(1024, 2 * textSlots.size()));
        const quint32 hash = textHash(text);
        const size_t mask = textSlots.size() - 1;
        for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const quint64 held = textSlots[slot];
            if (held == 0) {
                Group group;
                group.text = kept(text);
                groups.push_back(group);
                ++textGroups;
                // The group has been added by now, so the size is its number counted from 1, and a
                // taken slot is never 0.
                textSlots[slot] = (quint64(hash) << 32) | quint64(groups.size());
                return groups.back();
            }
            // The stored hashes are compared first, so the group and its text are read only when
            // all 32 bits agree; the full comparison then tells apart different texts with the
            // same hash.
            if (quint32(held >> 32) == hash) {
                Group &group = groups[size_t(quint32(held)) - 1];
                if (group.text == text)
                    return group;
            }
        }
    }

    // Only a hint: it changes no state, and if the slots grow before the text is added, merely the
    // fetch is wasted.
    void prefetchPlace(CellText text) const
    {
        if (!textSlots.empty())
            __builtin_prefetch(&textSlots[textHash(text) & (textSlots.size() - 1)]);
    }

    void prefetchGroup(CellText text) const
    {
        if (textSlots.empty())
            return;
        // Looks at the first slot without probing on. It may hold the group of another text, which
        // again costs no more than a useless fetch.
        if (const quint64 held = textSlots[textHash(text) & (textSlots.size() - 1)]) {
            const Group &group = groups[size_t(quint32(held)) - 1];
            __builtin_prefetch(&group);
            __builtin_prefetch(group.text.data());
        }
    }

    // `size` must be a power of two greater than the number of taken slots. The hashes are in the
    // slots, so no text is read again, and since all held texts differ, the first free slot will
    // do.
    void growTextSlots(size_t size)
    {
        std::vector<quint64> grown(size, 0);
        const size_t mask = size - 1;
        for (const quint64 held : textSlots) {
            if (held == 0)
                continue;
            size_t slot = size_t(held >> 32) & mask;
            while (grown[slot] != 0)
                slot = (slot + 1) & mask;
            grown[slot] = held;
        }
        textSlots = std::move(grown);
    }

    // A row without a time is counted but leaves first and last as they are.
    static void count(Group &group, qint64 time)
    {
        ++group.count;
        if (time != NoTime) {
            if (group.first == NoTime || time < group.first)
                group.first = time;
            if (group.last == NoTime || time > group.last)
                group.last = time;
        }
    }
};

ValueTally::ValueTally(SummaryGrouping grouping, bool textsStay)
    : m_groups(std::make_unique<Groups>())
{
    m_groups->grouping = grouping;
    m_groups->textsStay = textsStay;
}

// Defined here because destroying the unique_ptr needs the complete Groups type.
ValueTally::~ValueTally() = default;

// Makes at least two slots for each expected group, so that textGroup() need not grow them up to
// that number: 1000 groups lead to 2048 slots. A table that is already larger is left alone.
void ValueTally::reserve(qsizetype groups)
{
    m_groups->groups.reserve(size_t(groups));
    size_t slotCount = 1024;
    while (slotCount < 2 * size_t(groups))
        slotCount *= 2;
    if (slotCount > m_groups->textSlots.size())
        m_groups->growTextSlots(slotCount);
}

qint64 ValueTally::rows() const
{
    return m_groups->rows;
}

void ValueTally::add(CellText cell, qint64 time)
{
    Groups &g = *m_groups;
    ++g.rows;
    if (g.grouping != SummaryGrouping::Value) {
        std::optional<AddressGroup> address = addressGroupOf(g.grouping, cell);
        // By port, an address without one is shown as the empty text: it
        // goes with the empty cells rather than into a second "" group.
        if (address && g.grouping == SummaryGrouping::Port && address->extra == 0) {
            address.reset();
            cell = CellText();
        }
        if (address) {
            auto at = g.byAddress.constFind(*address);
            if (at == g.byAddress.cend()) {
                Groups::Group group;
                group.address = *address;
                group.isAddress = true;
                // The number is taken before the group is added, while the size is still the index
                // it is going to have.
                at = g.byAddress.insert(*address, int(g.groups.size()));
                g.groups.push_back(group);
            }
            Groups::count(g.groups[size_t(*at)], time);
            return;
        }
    }
    // Reached by every cell when grouping by value, and otherwise by cells without a usable
    // address. Each row so lands in exactly one group, and the counts add up to rows().
    Groups::count(g.textGroup(cell), time);
}

void ValueTally::prefetchPlace(CellText cell) const
{
    // The other groupings look for a parsed address first, where the slot of a text is of no use.
    if (m_groups->grouping == SummaryGrouping::Value)
        m_groups->prefetchPlace(cell);
}

void ValueTally::prefetchGroup(CellText cell) const
{
    if (m_groups->grouping == SummaryGrouping::Value)
        m_groups->prefetchGroup(cell);
}

ValueSummary ValueTally::summary(int topCount) const
{
    const Groups &g = *m_groups;
    ValueSummary summary;
    summary.grouping = g.grouping;
    summary.rows = g.rows;
    summary.distinct = qint64(g.groups.size());
    // A negative topCount keeps all groups; 0 keeps none but still gives the totals.
    const size_t kept = topCount < 0 ? g.groups.size() : std::min(g.groups.size(), size_t(topCount));

    // Only groups as frequent as the last one kept can be among the top: the
    // others need no sort key.
    qint64 threshold = 0;
    if (kept > 0 && kept < g.groups.size()) {
        std::vector<qint64> counts;
        counts.reserve(g.groups.size());
        for (const Groups::Group &group : g.groups)
            counts.push_back(group.count);
        // Finds the lowest count that can still be kept without sorting them all. With counts 9,
        // 5, 5 and 2 and two to keep, the threshold is 5: three groups become candidates, and the
        // order below picks two of them.
        std::nth_element(counts.begin(), counts.begin() + qsizetype(kept - 1), counts.end(), std::greater<>());
        threshold = counts[kept - 1];
    }
    // Texts order as the column's kind orders them; in a grouping by
    // address, texts that are no address come after the addresses.
    ValueKind textKind = ValueKind::Address;
    if (g.grouping == SummaryGrouping::Value) {
        // The distinct texts are enough to tell the kind, as a repeated text cannot change it.
        KindDetector detector;
        for (size_t i = 0; i < g.groups.size() && !detector.isText(); ++i)
            detector.add(g.groups[i].text);
        textKind = detector.kind();
    }
    // Points into the groups, which stay unchanged here. The key is made once for each candidate
    // and not at every comparison.
    struct Candidate
    {
        const Groups::Group *group;
        SortKey key;
    };
    std::vector<Candidate> candidates;
    for (const Groups::Group &group : g.groups) {
        if (kept == 0 || group.count < threshold)
            continue;
        candidates.push_back(
            {&group, group.isAddress ? addressGroupKey(g.grouping, group.address) : sortKey(textKind, group.text)});
    }
    const auto before = [](const Candidate &a, const Candidate &b) {
        if (a.group->count != b.group->count)
            return a.group->count > b.group->count;
        if (const int byKey = compareKeys(a.key, b.key); byKey != 0)
            return byKey < 0;
        // Different texts may have equal keys; where the rank marks the key as one by text, the
        // texts themselves decide.
        return (a.key.rank & SortKey::ByText) && compareText(a.group->text, b.group->text) < 0;
    };
    const size_t sorted = std::min(kept, candidates.size());
    // Only the part that is returned needs to be in order.
    std::partial_sort(candidates.begin(), candidates.begin() + qsizetype(sorted), candidates.end(), before);

    summary.top.reserve(sorted);
    qint64 keptRows = 0;
    for (size_t i = 0; i < sorted; ++i) {
        const Groups::Group &group = *candidates[i].group;
        summary.top.push_back({group.isAddress ? addressGroupText(g.grouping, group.address) : group.text.toString(),
                               group.count, group.first, group.last});
        keptRows += group.count;
    }
    // Goes through all groups and not just the top ones, so that hasTimes does not depend on
    // topCount.
    for (const Groups::Group &group : g.groups) {
        if (group.first != NoTime) {
            summary.hasTimes = true;
            break;
        }
    }
    // What the top leaves out, in rows and in distinct values; both are 0 when every group is
    // kept.
    summary.otherRows = summary.rows - keptRows;
    summary.otherValues = summary.distinct - qint64(sorted);
    return summary;
}

QString groupingName(SummaryGrouping grouping)
{
    switch (grouping) {
        case SummaryGrouping::Address:
            return u"address"_s;
        case SummaryGrouping::AddressAndPort:
            return u"address-port"_s;
        case SummaryGrouping::Port:
            return u"port"_s;
        case SummaryGrouping::Network:
            return u"network"_s;
        case SummaryGrouping::Value:
            break;
    }
    return u"value"_s;
}

std::optional<SummaryGrouping> groupingNamed(QStringView name)
{
    // Compares with the names groupingName() gives, so the two cannot drift apart. A grouping
    // missing from this list could not be found by its name.
    for (const SummaryGrouping grouping :
         {SummaryGrouping::Value, SummaryGrouping::Address, SummaryGrouping::AddressAndPort, SummaryGrouping::Port,
          SummaryGrouping::Network}) {
        if (name.compare(groupingName(grouping), Qt::CaseInsensitive) == 0)
            return grouping;
    }
    return std::nullopt;
}

RecordTimes RecordTimes::forCaptions(const QStringList &captions)
{
    return RecordTimes(columnCaptioned(captions, u"Date"), columnCaptioned(captions, u"Time"));
}

qint64 RecordTimes::at(CellText date, CellText time)
{
    // A view of m_lastDate's own buffer, not to be used once that is resized below. The buffer
    // holds the date's raw bytes in the form it came in, hence half the size for UTF-16.
    const CellText lastDate = m_lastDateLatin1
        ? CellText(QLatin1StringView(m_lastDate))
        : CellText(QStringView(reinterpret_cast<const char16_t *>(m_lastDate.constData()), m_lastDate.size() / 2));
    // The flag tells "no date yet" from a remembered empty date. An unreadable date is remembered
    // as well, with no day, so that a run of them is parsed only once.
    if (!m_hasLastDate || date != lastDate) {
        m_lastDate.resize(date.sizeInBytes());
        if (!date.isEmpty())
            std::memcpy(m_lastDate.data(), date.data(), size_t(date.sizeInBytes()));
        m_lastDateLatin1 = date.isLatin1();
        m_lastDay = dayOf(date);
        m_hasLastDate = true;
    }
    if (!m_lastDay)
        return NoTime;
    const std::optional<int> second = secondOfDay(time);
    return second ? *m_lastDay * SecondsPerDay + *second : NoTime;
}

QString timeText(qint64 seconds)
{
    if (seconds == NoTime)
        return {};
    // From 0 to 86399 even before 1970: for -1 the day is -1, which leaves -1 + 86400 = 86399,
    // shown as 1969-12-31 23:59:59.
    const qint64 ofDay = seconds - floorDivide(seconds, SecondsPerDay) * SecondsPerDay;
    return dayText(seconds) + u' ' + twoDigits(ofDay / 3600) + u':' + twoDigits(ofDay / 60 % 60) + u':'
        + twoDigits(ofDay % 60);
}

QString summaryTableText(const ValueSummary &summary, const QString &caption)
{
    QString text = caption + u"\tRecords\tShare\tFirst\tLast\n"_s;
    for (const ValueCount &value : summary.top) {
        // The share is of all rows, those outside the top included, so the column need not add up
        // to 100: 3 of 8 rows give 37.5%.
        const double share = summary.rows > 0 ? 100.0 * double(value.count) / double(summary.rows) : 0.0;
        text += value.text + u'\t' + QString::number(value.count) + u'\t' + QString::number(share, 'f', 1) + u"%\t"_s
            + timeText(value.first) + u'\t' + timeText(value.last) + u'\n';
    }
    return text;
}

ValueSummary summarizeValues(const ShownRows &shownRows, int column, int topCount, SummaryGrouping grouping)
{
    // The stored rows keep their texts while the tally lives, so it need not copy them; summary()
    // makes strings of those it returns.
    ValueTally tally(grouping, true);
    // Makes room for the worst case, a different value in every row, so that the slots never grow
    // during the loop.
    if (grouping == SummaryGrouping::Value)
        tally.reserve(shownRows.count);
    RecordTimes times = RecordTimes::forCaptions(shownRows.captions);
    const bool timed = times.isAvailable();
    // Each row's text mostly lies far from the last one's: it is fetched
    // some rows ahead, so that the wait overlaps the counting.
    constexpr int Ahead = 16;
    // Each fetch relies on the one before it: the text 16 rows ahead, its slot 8 rows ahead, for
    // which the text is read and hashed, and its group 4 rows ahead, for which the slot is read.
    for (int shown = 0; shown < shownRows.count; ++shown) {
        if (shown + Ahead < shownRows.count)
            __builtin_prefetch(shownRows.cell(shown + Ahead, column).data());
        if (shown + Ahead / 2 < shownRows.count)
            tally.prefetchPlace(shownRows.cell(shown + Ahead / 2, column));
        if (shown + Ahead / 4 < shownRows.count)
            tally.prefetchGroup(shownRows.cell(shown + Ahead / 4, column));
        const int row = shownRows.storedRow(shown);
        const CellText cell = shownRows.stored->cell(row, column);
        tally.add(cell,
                  timed ? times.at(shownRows.stored->cell(row, times.dateColumn()),
                                   shownRows.stored->cell(row, times.timeColumn()))
                        : NoTime);
    }
    return tally.summary(topCount);
}

// Gives nothing unless both cells can be read: 1970-01-02 with 00:00:10 gives 86410.
std::optional<qint64> secondsOf(CellText date, CellText time)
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
        // A size's value is its length in seconds. Slots are counted with both ends included:
        // 10:59:50 to 11:00:10 is only 20 seconds but touches two minutes and also two hours.
        if (floorDivide(last, length) - floorDivide(first, length) + 1 <= maxBars)
            return size;
    }
    // Days are the coarsest size, so here there may be more slots than maxBars.
    return TimeBucketSize::Day;
}

TimeSummary summarizeTimes(const ShownRows &shownRows, int maxBars)
{
    TimeSummary summary;
    summary.dateColumn = shownRows.columnCaptioned(u"Date");
    summary.timeColumn = shownRows.columnCaptioned(u"Time");
    // Without both columns the result stays empty, and its captions are not set.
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
    CellText lastDate;
    std::optional<qint64> lastDay;
    constexpr int Ahead = 16;
    for (int shown = 0; shown < rows; ++shown) {
        // The row's text lies far from the last one's: fetched ahead of time.
        if (shown + Ahead < rows)
            __builtin_prefetch(shownRows.cell(shown + Ahead, summary.dateColumn).data());
        const CellText date = shownRows.cell(shown, summary.dateColumn);
        if (shown == 0 || date != lastDate) {
            lastDate = date;
            lastDay = dayOf(date);
        }
        const std::optional<int> second
            = lastDay ? secondOfDay(shownRows.cell(shown, summary.timeColumn)) : std::nullopt;
        // When the date cannot be read, the time is not even parsed. Such a row goes into no
        // bucket and shows up only in this count.
        if (!second) {
            ++summary.unparsed;
            continue;
        }
        const qint64 at = *lastDay * SecondsPerDay + *second;
        // The moments are collected first, because the bucket size depends on the earliest and the
        // latest of them.
        seconds.push_back(at);
        earliest = std::min(earliest, at);
        latest = std::max(latest, at);
    }
    summary.parsed = qint64(seconds.size());
    if (seconds.empty())
        return summary;

    summary.size = fittingBucketSize(earliest, latest, maxBars);
    const qint64 length = qint64(summary.size);
    // Rounded down to a whole bucket, so 10:59:50 starts at 10:00:00 with hours. No moment lies
    // before it, so the plain divisions below cannot go negative.
    summary.first = floorDivide(earliest, length) * length;
    summary.slotCount = floorDivide(latest, length) - floorDivide(earliest, length) + 1;
    // The array takes eight bytes a slot however few rows there are; the limit bounds it at 8 MiB.
    // Both ways give the same buckets, in rising order and without empty ones.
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
        // By now `seconds` holds slot numbers; sorting brings equal ones together, so that the
        // length of each run is the count of its bucket.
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

// Labels name the start of the bucket: an hour reads like "2024-03-05 14:00", a day has no time.
QString bucketLabel(qint64 start, TimeBucketSize size)
{
    const QString day = dayText(start);
    if (size == TimeBucketSize::Day)
        return day;
    const qint64 ofDay = start - floorDivide(start, SecondsPerDay) * SecondsPerDay;
    return day + u' ' + twoDigits(ofDay / 3600) + u':' + twoDigits(ofDay / 60 % 60);
}

// The bucket from 14:07 on 2024-03-05 gives the date and the time "14:07"; an hour from 14:00
// gives the date and "14:", with the colon; a day gives the date alone. The captions are those
// summarizeTimes() found.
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
