#include "lornet/answers/SortKey.h"

#include <QHash>

#include <QChar>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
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

int compareIgnoringCase(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        char32_t x = a[i].unicode();
        char32_t y = b[i].unicode();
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
quint64 foldedUnits(QStringView text, qsizetype from, int count)
{
    quint64 packed = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype at = from + i;
        const quint64 unit = at < text.size() ? (quint64(folded(text[at].unicode())) & 0x1FFFFF) + 1 : 0;
        packed = (packed << 21) | unit;
    }
    return packed;
}

// Seven case-folded units from `from` on, in high, low and tail.
void setFoldedChunk(SortKey &key, QStringView text, qsizetype from)
{
    key.high = foldedUnits(text, from, 3);
    key.low = foldedUnits(text, from + 3, 3);
    key.tail = quint32(foldedUnits(text, from + 6, 1));
}

// Eight code units as they are from `from` on, in high and low: for texts of
// one length that are equal ignoring case.
void setExactChunk(SortKey &key, QStringView text, qsizetype from)
{
    quint64 packed[2] = {};
    for (int i = 0; i < 8; ++i) {
        const qsizetype at = from + i;
        packed[i / 4] = (packed[i / 4] << 16) | (at < text.size() ? text[at].unicode() : 0);
    }
    key.high = packed[0];
    key.low = packed[1];
    key.tail = 0;
}

constexpr qsizetype FoldedChunk = 7;
constexpr qsizetype ExactChunk = 8;

SortKey textKeyOfRank(QStringView text, quint32 rank)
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
SortKey numberKey(QStringView text)
{
    SortKey key;
    key.rank = 1;
    const bool negative = text.startsWith(u'-');
    const QStringView unsignedText = (negative || text.startsWith(u'+')) ? text.sliced(1) : text;
    if (!unsignedText.contains(u'.') && unsignedText.size() <= 18) {
        qint64 value = 0;
        for (const QChar c : unsignedText)
            value = value * 10 + (c.unicode() - u'0');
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
    for (const QChar c : text) {
        if (c != u'+')
            digits[length++] = char(c.unicode());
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

int compareText(QStringView a, QStringView b)
{
    if (const int folded = compareIgnoringCase(a, b))
        return folded;
    return a.compare(b, Qt::CaseSensitive);
}

SortKey textKey(QStringView text)
{
    return textKeyOfRank(text, 0);
}

SortKey sortKey(ValueKind kind, QStringView text)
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

SortKey dateTimeKey(QStringView date, QStringView time)
{
    SortKey key;
    if (date.isEmpty() && time.isEmpty())
        return key;
    key.rank = 1;
    key.high = dateValue(date);
    key.low = quint64(timeValue(time) + 1);
    return key;
}

SortKey recordNumberKey(QStringView text)
{
    // Plain digits directly; signs and blanks as toLongLong reads them.
    if (!text.isEmpty() && text.size() <= 18
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        qint64 value = 0;
        for (const QChar c : text)
            value = value * 10 + (c.unicode() - u'0');
        SortKey key;
        key.high = orderedInteger(value);
        return key;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok)
        return textKeyOfRank(text, 1);
    SortKey key;
    key.high = orderedInteger(value);
    return key;
}

std::vector<SortKey> sortKeys(ValueKind kind, std::span<const QStringView> cells)
{
    std::vector<SortKey> keys(cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
        keys[i] = sortKey(kind, cells[i]);
    return keys;
}

std::vector<quint32> textRanks(std::span<const QStringView> texts)
{
    // Each distinct text once, numbered as first met.
    QHash<QStringView, quint32> numbers;
    numbers.reserve(qsizetype(std::min<size_t>(texts.size(), 1u << 16)));
    std::vector<QStringView> distinct;
    std::vector<quint32> numberOf(texts.size());
    for (size_t row = 0; row < texts.size(); ++row) {
        const auto at = numbers.constFind(texts[row]);
        if (at != numbers.cend()) {
            numberOf[row] = *at;
            continue;
        }
        const quint32 number = quint32(distinct.size());
        numbers.insert(texts[row], number);
        distinct.push_back(texts[row]);
        numberOf[row] = number;
    }
    // The distinct texts in order, by chunks of 24 case-folded units held
    // in each entry, so that comparing mostly reads the entries alone: all by
    // their first chunk, then each run of equal chunks by its next one. Texts
    // whose chunks are equal to their end are equal ignoring case and of one
    // length; those go on as compareText orders them, by their units as they are.
    constexpr qsizetype ChunkUnits = 24;
    struct Entry
    {
        std::array<quint64, 8> chunk;
        quint32 number;
    };
    const auto setChunk = [&distinct](Entry &entry, qsizetype from) {
        const QStringView text = distinct[entry.number];
        for (int word = 0; word < 8; ++word)
            entry.chunk[size_t(word)] = foldedUnits(text, from + 3 * word, 3);
    };
    std::vector<Entry> entries(distinct.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].number = quint32(i);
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
            if (distinct[begin->number].size() < next) {
                std::sort(begin, end, [&distinct](const Entry &a, const Entry &b) {
                    return distinct[a.number].compare(distinct[b.number], Qt::CaseSensitive) < 0;
                });
                continue;
            }
            for (auto entry = begin; entry != end; ++entry)
                setChunk(*entry, next);
            std::sort(begin, end, byChunk);
            pending.push_back({from, last, next});
        }
    }
    std::vector<quint32> order(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        order[i] = entries[i].number;
    std::vector<quint32> rankOf(distinct.size());
    for (size_t i = 0; i < order.size(); ++i)
        rankOf[order[i]] = quint32(i);
    for (quint32 &number : numberOf)
        number = rankOf[number];
    return numberOf;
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

std::vector<int> sortedRows(std::span<const SortKey> keys, std::span<const QStringView> texts, bool descending)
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
    std::sort(entries.begin(), entries.end(), before);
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
            const QStringView text = texts[size_t(entries[from].row)];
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
                const QStringView cell = texts[size_t(entries[i].row)];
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
