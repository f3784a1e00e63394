#include "lornet/answers/SortKey.h"

#include "BytesWord.h"

#include "lornet/simd/Latin1.h"

#include <QHash>

#include <QChar>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace lornet {

namespace {

// Case-folded UTF-16 code unit, with a quick path for ASCII: a sort compares
// millions of cells, most of them plain ASCII.
char32_t folded(char32_t unit)
{
    if (unit < 128)
        return (unit >= u'A' && unit <= u'Z') ? unit + (u'a' - u'A') : unit;
    return QChar::toCaseFolded(unit);
}

int compareIgnoringCase(CellText a, CellText b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        char32_t x = a[i];
        char32_t y = b[i];
        if (x == y)
            continue;
        x = folded(x);
        y = folded(y);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Case-folded units fit 21 bits; each is stored + 1, so that 0 marks the end
// of the text and a shorter text orders first.
quint64 foldedUnits(CellText text, qsizetype from, int count)
{
    quint64 packed = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype at = from + i;
        const quint64 unit = at < text.size() ? (quint64(folded(text[at])) & 0x1FFFFF) + 1 : 0;
        packed = (packed << 21) | unit;
    }
    return packed;
}

// Seven case-folded units from `from` on, in high, low and tail.
void setFoldedChunk(SortKey &key, CellText text, qsizetype from)
{
    key.high = foldedUnits(text, from, 3);
    key.low = foldedUnits(text, from + 3, 3);
    key.tail = quint32(foldedUnits(text, from + 6, 1));
}

// Eight code units as they are from `from` on, in high and low: for texts of
// one length that are equal ignoring case.
void setExactChunk(SortKey &key, CellText text, qsizetype from)
{
    quint64 packed[2] = {};
    for (int i = 0; i < 8; ++i) {
        const qsizetype at = from + i;
        packed[i / 4] = (packed[i / 4] << 16) | (at < text.size() ? text[at] : 0);
    }
    key.high = packed[0];
    key.low = packed[1];
    key.tail = 0;
}

constexpr qsizetype FoldedChunk = 7;
constexpr qsizetype ExactChunk = 8;

SortKey textKeyOfRank(CellText text, quint32 rank)
{
    SortKey key;
    key.rank = rank | SortKey::ByText;
    setFoldedChunk(key, text, 0);
    return key;
}

// Integers in the order of their values as unsigned numbers.
quint64 orderedInteger(qint64 value)
{
    return quint64(value) ^ (quint64(1) << 63);
}

quint64 orderedDouble(double value)
{
    if (value == 0)
        value = 0; // -0 and 0 are one value
    const quint64 bits = std::bit_cast<quint64>(value);
    return (bits & (quint64(1) << 63)) ? ~bits : bits | (quint64(1) << 63);
}

// A cell that isNumber() accepted: its value, exact for integers up to 18 digits.
SortKey numberKey(CellText text)
{
    SortKey key;
    key.rank = 1;
    const bool negative = text.startsWith(u'-');
    const CellText unsignedText = (negative || text.startsWith(u'+')) ? text.sliced(1) : text;
    if (!unsignedText.contains(u'.') && unsignedText.size() <= 18) {
        qint64 value = 0;
        for (qsizetype i = 0; i < unsignedText.size(); ++i)
            value = value * 10 + (unsignedText[i] - u'0');
        if (negative)
            value = -value;
        key.high = orderedDouble(double(value));
        key.low = orderedInteger(value);
        return key;
    }
    char digits[400];
    if (text.size() >= qsizetype(sizeof digits))
        return textKeyOfRank(text, 3);
    qsizetype length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'+')
            digits[length++] = char(text[i]);
    }
    double value = 0;
    const auto parsed = std::from_chars(digits, digits + length, value);
    if (parsed.ec == std::errc::result_out_of_range)
        value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    key.high = orderedDouble(value);
    const double whole = std::trunc(value);
    constexpr double Limit = 9.2e18;
    key.low = orderedInteger(whole >= Limit        ? std::numeric_limits<qint64>::max()
                                 : whole <= -Limit ? std::numeric_limits<qint64>::min()
                                                   : qint64(whole));
    return key;
}

} // namespace

int compareText(CellText a, CellText b)
{
    if (const int folded = compareIgnoringCase(a, b))
        return folded;
    return compareUnits(a, b);
}

SortKey textKey(CellText text)
{
    return textKeyOfRank(text, 0);
}

SortKey sortKey(ValueKind kind, CellText text)
{
    if (kind == ValueKind::Text)
        return textKey(text);
    if (text.isEmpty())
        return {};
    SortKey key;
    key.rank = 1;
    switch (kind) {
        case ValueKind::Address:
            if (const std::optional<ParsedAddress> address = parseAddress(text)) {
                key.rank = address->isV6 ? 2 : 1;
                key.high = address->high;
                key.low = address->low;
                key.tail = address->port ? quint32(*address->port) + 1 : 0;
                return key;
            }
            break;
        case ValueKind::Number:
            if (isNumber(text))
                return numberKey(text);
            break;
        case ValueKind::Date:
            if (const quint32 date = dateValue(text)) {
                key.high = date;
                return key;
            }
            break;
        case ValueKind::Time:
            if (const qint32 time = timeValue(text); time >= 0) {
                key.high = quint64(time);
                return key;
            }
            break;
        case ValueKind::Text:
            break;
    }
    return textKeyOfRank(text, 3);
}

SortKey dateTimeKey(CellText date, CellText time)
{
    SortKey key;
    if (date.isEmpty() && time.isEmpty())
        return key;
    key.rank = 1;
    key.high = dateValue(date);
    key.low = quint64(timeValue(time) + 1);
    return key;
}

SortKey recordNumberKey(CellText text)
{
    // Plain digits directly; signs and blanks as toLongLong reads them.
    bool digitsOnly = !text.isEmpty() && text.size() <= 18;
    for (qsizetype i = 0; i < text.size() && digitsOnly; ++i)
        digitsOnly = text[i] >= u'0' && text[i] <= u'9';
    if (digitsOnly) {
        qint64 value = 0;
        for (qsizetype i = 0; i < text.size(); ++i)
            value = value * 10 + (text[i] - u'0');
        SortKey key;
        key.high = orderedInteger(value);
        return key;
    }
    // Widened into one buffer a thread, which a column's cells share.
    thread_local QVarLengthArray<char16_t, 64> wide;
    bool ok = false;
    const qint64 value = text.toUtf16(wide).toLongLong(&ok);
    if (!ok)
        return textKeyOfRank(text, 1);
    SortKey key;
    key.high = orderedInteger(value);
    return key;
}

std::vector<SortKey> sortKeys(ValueKind kind, std::span<const CellText> cells)
{
    std::vector<SortKey> keys(cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
        keys[i] = sortKey(kind, cells[i]);
    return keys;
}

namespace {

void runParts(const PartRunner &runner, qsizetype parts, const std::function<void(qsizetype)> &work)
{
    if (runner) {
        runner(parts, work);
        return;
    }
    for (qsizetype part = 0; part < parts; ++part)
        work(part);
}

constexpr quint64 Multiplier = 0x9E3779B97F4A7C15ull;

inline void mixInto(quint64 &hash, quint64 word)
{
    hash = (hash ^ word) * Multiplier;
    hash ^= hash >> 32;
}

// A quick hash of units all below U+0100, eight at a time as bytes.
template<typename Char>
quint64 bytesHash(const Char *units, qsizetype left)
{
    const Char *const begin = units;
    const qsizetype size = left;
    quint64 hash = quint64(left) * Multiplier;
    for (; left >= 8; left -= 8, units += 8)
        mixInto(hash, bytesWord(units));
    if (left > 0)
        mixInto(hash, lastBytesWord(begin, size));
    return hash * Multiplier;
}

// The same over UTF-16 code units, four at a time, for texts that hold a
// unit beyond U+00FF and so equal no text of one byte a character.
quint64 utf16Hash(const char16_t *units, qsizetype size)
{
    const char *bytes = reinterpret_cast<const char *>(units);
    size_t left = size_t(size) * sizeof(char16_t);
    quint64 hash = quint64(left) * Multiplier;
    for (; left >= 8; left -= 8, bytes += 8) {
        quint64 word;
        std::memcpy(&word, bytes, 8);
        mixInto(hash, word);
    }
    if (left > 0) {
        quint64 word = 0;
        std::memcpy(&word, bytes, left);
        mixInto(hash, word);
    }
    return hash * Multiplier;
}

// The same for the same units in either form.
quint64 hashOfText(CellText text)
{
    if (text.isLatin1())
        return bytesHash(text.latin1(), text.size());
    if (simd::fitsLatin1(text.utf16(), text.size()))
        return bytesHash(text.utf16(), text.size());
    return utf16Hash(text.utf16(), text.size());
}

// One distinct text: its case-folded units (held in its part's buffer) and
// the text itself, for texts equal ignoring case.
struct DistinctText
{
    const char16_t *folded;
    qsizetype length;
    CellText text;
    quint32 group;
    quint32 number; // among the group's distinct texts
};

int compareDistinct(const DistinctText &a, const DistinctText &b)
{
    const qsizetype common = std::min(a.length, b.length);
    for (qsizetype i = 0; i < common; ++i) {
        if (a.folded[i] != b.folded[i])
            return a.folded[i] < b.folded[i] ? -1 : 1;
    }
    if (a.length != b.length)
        return a.length < b.length ? -1 : 1;
    return compareUnits(a.text, b.text);
}

// Three folded units from `from` on, each + 1, 0 past the end.
quint64 packedFolded(const DistinctText &text, qsizetype from)
{
    quint64 packed = 0;
    for (int i = 0; i < 3; ++i) {
        const qsizetype at = from + i;
        packed = (packed << 21) | (at < text.length ? quint64(text.folded[at]) + 1 : 0);
    }
    return packed;
}

// Sorts distinct texts as compareDistinct orders them, by chunks of 24 folded
// units held in each entry, so that comparing mostly reads the entries alone:
// all by their first chunk, then each run of equal chunks by its next one.
// Texts whose chunks are equal to their end are equal ignoring case and of
// one length; those go on by their units as they are.
void sortDistinct(std::vector<const DistinctText *> &texts)
{
    constexpr qsizetype ChunkUnits = 24;
    struct Entry
    {
        std::array<quint64, 8> chunk;
        const DistinctText *text;
    };
    const auto setChunk = [](Entry &entry, qsizetype from) {
        for (int word = 0; word < 8; ++word)
            entry.chunk[size_t(word)] = packedFolded(*entry.text, from + 3 * word);
    };
    std::vector<Entry> entries(texts.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].text = texts[i];
        setChunk(entries[i], 0);
    }
    const auto byChunk = [](const Entry &a, const Entry &b) { return a.chunk < b.chunk; };
    std::sort(entries.begin(), entries.end(), byChunk);
    struct Run
    {
        size_t begin;
        size_t end;
        qsizetype offset; // where the chunk the run was sorted by begins
    };
    std::vector<Run> pending{{0, entries.size(), 0}};
    while (!pending.empty()) {
        const Run run = pending.back();
        pending.pop_back();
        for (size_t first = run.begin; first < run.end;) {
            size_t last = first + 1;
            while (last < run.end && entries[last].chunk == entries[first].chunk)
                ++last;
            const size_t from = first;
            first = last;
            if (last - from < 2)
                continue;
            const auto begin = entries.begin() + qsizetype(from);
            const auto end = entries.begin() + qsizetype(last);
            const qsizetype next = run.offset + ChunkUnits;
            if (begin->text->length < next) {
                std::sort(begin, end,
                          [](const Entry &a, const Entry &b) { return compareUnits(a.text->text, b.text->text) < 0; });
                continue;
            }
            for (auto entry = begin; entry != end; ++entry)
                setChunk(*entry, next);
            std::sort(begin, end, byChunk);
            pending.push_back({from, last, next});
        }
    }
    for (size_t i = 0; i < entries.size(); ++i)
        texts[i] = entries[i].text;
}

} // namespace

std::vector<quint32> textRanks(std::span<const CellText> texts, const PartRunner &runner)
{
    // Rows in blocks, for the steps that go over every row.
    constexpr size_t RowsABlock = 1 << 15;
    const size_t rowCount = texts.size();
    const qsizetype blocks = qsizetype((rowCount + RowsABlock - 1) / RowsABlock);
    const auto forEachBlock = [&](const std::function<void(size_t begin, size_t end)> &work) {
        runParts(runner, blocks, [&](qsizetype block) {
            work(size_t(block) * RowsABlock, std::min(rowCount, size_t(block + 1) * RowsABlock));
        });
    };

    // The texts are hashed, and the hash sends each to a group whose distinct
    // texts are found apart from the others'.
    std::vector<quint64> hashes(rowCount);
    forEachBlock([&](size_t begin, size_t end) {
        for (size_t row = begin; row < end; ++row)
            hashes[row] = hashOfText(texts[row]);
    });
    const int groupBits = rowCount >= 4 * RowsABlock ? 5 : (rowCount >= RowsABlock / 2 ? 2 : 0);
    const size_t groupCount = size_t(1) << groupBits;
    const auto groupOf
        = [groupBits](quint64 hash) { return groupBits == 0 ? size_t(0) : size_t(hash >> (64 - groupBits)); };
    std::vector<size_t> groupBegin(groupCount + 1, 0);
    for (const quint64 hash : hashes)
        ++groupBegin[groupOf(hash) + 1];
    for (size_t group = 1; group <= groupCount; ++group)
        groupBegin[group] += groupBegin[group - 1];
    std::vector<quint32> rowsByGroup(rowCount);
    {
        std::vector<size_t> next(groupBegin.begin(), groupBegin.end() - 1);
        for (size_t row = 0; row < rowCount; ++row)
            rowsByGroup[next[groupOf(hashes[row])]++] = quint32(row);
    }

    // Each group: its distinct texts as first met, their folded units one
    // after the other, and each row's number among them.
    struct Group
    {
        std::vector<char16_t> folded;
        std::vector<DistinctText> distinct;
        std::vector<quint32> rankOf; // by number
    };
    std::vector<Group> groups(groupCount);
    std::vector<quint32> numberOf(rowCount);
    runParts(runner, qsizetype(groupCount), [&](qsizetype index) {
        Group &group = groups[size_t(index)];
        const size_t begin = groupBegin[size_t(index)];
        const size_t end = groupBegin[size_t(index) + 1];
        // Open addressing: the slot holds number + 1, 0 when free.
        size_t capacity = 16;
        while (capacity < 2 * (end - begin))
            capacity *= 2;
        std::vector<quint32> table(capacity, 0);
        std::vector<quint32> firstRow;
        const size_t mask = capacity - 1;
        for (size_t i = begin; i < end; ++i) {
            const quint32 row = rowsByGroup[i];
            const quint64 hash = hashes[row];
            const CellText text = texts[row];
            for (size_t slot = size_t(hash) & mask;; slot = (slot + 1) & mask) {
                const quint32 held = table[slot];
                if (held == 0) {
                    table[slot] = quint32(firstRow.size()) + 1;
                    numberOf[row] = quint32(firstRow.size());
                    firstRow.push_back(row);
                    break;
                }
                const quint32 other = firstRow[held - 1];
                if (hashes[other] == hash && texts[other] == text) {
                    numberOf[row] = held - 1;
                    break;
                }
            }
        }
        size_t units = 0;
        for (const quint32 row : firstRow)
            units += size_t(texts[row].size());
        group.folded.resize(units);
        group.distinct.reserve(firstRow.size());
        size_t at = 0;
        for (const quint32 row : firstRow) {
            const CellText text = texts[row];
            char16_t *out = group.folded.data() + at;
            text.visit([out](auto units) {
                for (size_t i = 0; i < units.size(); ++i)
                    out[i] = char16_t(folded(units[i]));
            });
            group.distinct.push_back({out, text.size(), text, quint32(index), quint32(group.distinct.size())});
            at += size_t(text.size());
        }
        group.rankOf.resize(firstRow.size());
    });

    // The distinct texts in order: split by a sample's texts into buckets of
    // about equal size, each sorted apart.
    std::vector<const DistinctText *> all;
    for (const Group &group : groups) {
        for (const DistinctText &text : group.distinct)
            all.push_back(&text);
    }
    const auto less = [](const DistinctText *a, const DistinctText *b) { return compareDistinct(*a, *b) < 0; };
    constexpr size_t TextsABucket = 2048;
    const size_t bucketCount = std::clamp<size_t>(all.size() / TextsABucket, 1, 64);
    std::vector<const DistinctText *> splitters;
    if (bucketCount > 1) {
        // The groups mix the texts by hash, so every so many is a fair sample.
        constexpr size_t SampleABucket = 32;
        std::vector<const DistinctText *> sample;
        const size_t step = std::max<size_t>(1, all.size() / (bucketCount * SampleABucket));
        for (size_t i = 0; i < all.size(); i += step)
            sample.push_back(all[i]);
        std::sort(sample.begin(), sample.end(), less);
        for (size_t bucket = 1; bucket < bucketCount; ++bucket)
            splitters.push_back(sample[bucket * sample.size() / bucketCount]);
    }
    std::vector<quint8> bucketOf(all.size(), 0);
    if (!splitters.empty()) {
        const size_t textsAPart = 4096;
        runParts(runner, qsizetype((all.size() + textsAPart - 1) / textsAPart), [&](qsizetype part) {
            const size_t end = std::min(all.size(), size_t(part + 1) * textsAPart);
            for (size_t i = size_t(part) * textsAPart; i < end; ++i)
                bucketOf[i]
                    = quint8(std::upper_bound(splitters.begin(), splitters.end(), all[i], less) - splitters.begin());
        });
    }
    std::vector<std::vector<const DistinctText *>> buckets(bucketCount);
    for (size_t i = 0; i < all.size(); ++i)
        buckets[bucketOf[i]].push_back(all[i]);
    std::vector<quint32> bucketBase(bucketCount, 0);
    for (size_t bucket = 1; bucket < bucketCount; ++bucket)
        bucketBase[bucket] = bucketBase[bucket - 1] + quint32(buckets[bucket - 1].size());
    runParts(runner, qsizetype(bucketCount), [&](qsizetype bucket) {
        std::vector<const DistinctText *> &inBucket = buckets[size_t(bucket)];
        sortDistinct(inBucket);
        for (size_t i = 0; i < inBucket.size(); ++i) {
            const DistinctText *text = inBucket[i];
            groups[text->group].rankOf[text->number] = bucketBase[size_t(bucket)] + quint32(i);
        }
    });
    std::vector<quint32> ranks(rowCount);
    forEachBlock([&](size_t begin, size_t end) {
        for (size_t row = begin; row < end; ++row)
            ranks[row] = groups[groupOf(hashes[row])].rankOf[numberOf[row]];
    });
    return ranks;
}

std::vector<int> rowsByRank(std::span<const quint32> ranks, bool descending)
{
    // A counting sort: where each rank's rows begin, then the rows in row order.
    quint32 ranksUsed = 0;
    for (const quint32 rank : ranks)
        ranksUsed = std::max(ranksUsed, rank + 1);
    const auto slot = [descending, ranksUsed](quint32 rank) { return descending ? ranksUsed - 1 - rank : rank; };
    std::vector<size_t> begin(size_t(ranksUsed) + 1, 0);
    for (const quint32 rank : ranks)
        ++begin[size_t(slot(rank)) + 1];
    for (size_t i = 1; i < begin.size(); ++i)
        begin[i] += begin[i - 1];
    std::vector<int> rows(ranks.size());
    for (size_t row = 0; row < ranks.size(); ++row)
        rows[begin[slot(ranks[row])]++] = int(row);
    return rows;
}

std::vector<int> sortedRows(std::span<const SortKey> keys, std::span<const CellText> texts, bool descending,
                            const PartRunner &runner)
{
    struct Entry
    {
        SortKey key;
        int row;
    };
    std::vector<Entry> entries(keys.size());
    for (size_t row = 0; row < keys.size(); ++row)
        entries[row] = {keys[row], int(row)};
    const int direction = descending ? -1 : 1;
    const auto before = [direction](const Entry &a, const Entry &b) {
        const int compared = direction * compareKeys(a.key, b.key);
        return compared != 0 ? compared < 0 : a.row < b.row;
    };
    const auto rowsInOrder = [&entries] {
        std::vector<int> rows(entries.size());
        for (size_t shown = 0; shown < entries.size(); ++shown)
            rows[shown] = entries[shown].row;
        return rows;
    };
    // Big tables in blocks sorted apart, then merged pairwise.
    constexpr size_t EntriesABlock = 1 << 16;
    if (!runner || entries.size() < 2 * EntriesABlock) {
        std::sort(entries.begin(), entries.end(), before);
    } else {
        std::vector<size_t> bounds;
        for (size_t at = 0; at < entries.size(); at += EntriesABlock)
            bounds.push_back(at);
        bounds.push_back(entries.size());
        runner(qsizetype(bounds.size() - 1), [&](qsizetype block) {
            std::sort(entries.begin() + qsizetype(bounds[size_t(block)]),
                      entries.begin() + qsizetype(bounds[size_t(block) + 1]), before);
        });
        std::vector<Entry> merged(entries.size());
        while (bounds.size() > 2) {
            const size_t pairs = (bounds.size() - 1) / 2;
            runner(qsizetype((bounds.size()) / 2), [&](qsizetype pair) {
                const size_t first = bounds[2 * size_t(pair)];
                if (size_t(pair) == pairs) { // a block left without a partner
                    std::copy(entries.begin() + qsizetype(first), entries.end(), merged.begin() + qsizetype(first));
                    return;
                }
                const size_t middle = bounds[2 * size_t(pair) + 1];
                const size_t last = bounds[2 * size_t(pair) + 2];
                std::merge(entries.begin() + qsizetype(first), entries.begin() + qsizetype(middle),
                           entries.begin() + qsizetype(middle), entries.begin() + qsizetype(last),
                           merged.begin() + qsizetype(first), before);
            });
            std::vector<size_t> halved;
            for (size_t i = 0; i < bounds.size(); i += 2)
                halved.push_back(bounds[i]);
            if (halved.back() != entries.size())
                halved.push_back(entries.size());
            bounds = std::move(halved);
            entries.swap(merged);
        }
    }
    if (texts.empty())
        return rowsInOrder();

    // Rows whose text keys tie are sorted again by the next chunk of their
    // texts: the next folded units, then, for texts equal ignoring case, their
    // units as they are. Equal texts end with equal keys, in row order.
    struct Run
    {
        size_t begin;
        size_t end;
        bool exact;       // the chunk sorted by holds units as they are
        qsizetype offset; // where that chunk begins in the texts
    };
    std::vector<Run> pending{{0, entries.size(), false, 0}};
    while (!pending.empty()) {
        const Run run = pending.back();
        pending.pop_back();
        for (size_t first = run.begin; first < run.end;) {
            size_t last = first + 1;
            while (last < run.end && entries[last].key == entries[first].key)
                ++last;
            const SortKey &key = entries[first].key;
            const size_t tied = last - first;
            const size_t from = first;
            first = last;
            if (tied < 2 || !(key.rank & SortKey::ByText))
                continue;
            Run next{from, last, run.exact, run.offset};
            const CellText text = texts[size_t(entries[from].row)];
            if (!run.exact) {
                // A chunk with the end of the text in it: the texts are equal
                // ignoring case, and of one length.
                const bool ended = run.offset + FoldedChunk > text.size();
                next.exact = ended;
                next.offset = ended ? 0 : run.offset + FoldedChunk;
            } else {
                next.offset = run.offset + ExactChunk;
            }
            if (next.exact && next.offset >= text.size())
                continue; // equal texts: already in row order
            bool allEqual = true;
            for (size_t i = from; i < last; ++i) {
                const CellText cell = texts[size_t(entries[i].row)];
                if (next.exact)
                    setExactChunk(entries[i].key, cell, next.offset);
                else
                    setFoldedChunk(entries[i].key, cell, next.offset);
                allEqual = allEqual && entries[i].key == entries[from].key;
            }
            if (!allEqual)
                std::sort(entries.begin() + qsizetype(from), entries.begin() + qsizetype(last), before);
            pending.push_back(next);
        }
    }
    return rowsInOrder();
}

} // namespace lornet
