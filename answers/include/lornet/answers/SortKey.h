#pragma once

#include "lornet/answers/CellText.h"
#include "lornet/answers/ValueKind.h"

#include <QtGlobal>

#include <functional>
#include <span>
#include <vector>

namespace lornet {

// Texts ignoring letter case first (case-folded UTF-16 code units, shorter
// first on a common start), then with it, so that the order is total.
int compareText(CellText a, CellText b);

// A cell's place in the order of its column, cheap to compare: by rank, then
// high, then low, then tail. Keys of values decide alone: equal keys are equal
// values. A key whose rank has ByText holds only the start of its text, and
// never contradicts compareText; sortedRows decides equal such keys by the
// rest of the texts.
//
// By kind:
// - empty cell: all zero, before every value;
// - address: rank 1 for IPv4 (address in low), 2 for IPv6 (high:low); tail 0
//   without a port, else the port + 1;
// - number: rank 1; high the value as a double in an order-keeping bit
//   pattern, low the integer part, exact for integers up to 18 digits;
// - date: rank 1, high yyyyMMdd; time: rank 1, high the seconds of the day;
// - date and time together: rank 1, high yyyyMMdd (0 without a date), low the
//   seconds + 1 (0 without a time);
// - text, and a cell not of its column's kind (after all values, rank 3):
//   ByText, the first seven case-folded code units (each + 1, 0 past the
//   end) in high, low and tail.
struct SortKey
{
    static constexpr quint32 ByText = 1u << 31;

    quint64 high = 0;
    quint64 low = 0;
    quint32 rank = 0;
    quint32 tail = 0;

    bool operator==(const SortKey &) const = default;
};

inline int compareKeys(const SortKey &a, const SortKey &b)
{
    if (a.rank != b.rank)
        return a.rank < b.rank ? -1 : 1;
    if (a.high != b.high)
        return a.high < b.high ? -1 : 1;
    if (a.low != b.low)
        return a.low < b.low ? -1 : 1;
    if (a.tail != b.tail)
        return a.tail < b.tail ? -1 : 1;
    return 0;
}

SortKey textKey(CellText text);
// The key of a cell in a column of the kind.
SortKey sortKey(ValueKind kind, CellText text);
// Date and time of one record, ordered together.
SortKey dateTimeKey(CellText date, CellText time);
// Record numbers: whole numbers (as QStringView::toLongLong reads them) by
// value first (rank 0), then the other cells as text.
SortKey recordNumberKey(CellText text);

// Runs work(part) for every part 0 .. parts - 1, in any order and perhaps on
// several threads at once, and returns when all are done.
using PartRunner = std::function<void(qsizetype parts, const std::function<void(qsizetype part)> &work)>;

// The rank of each text among the distinct texts, in compareText's order:
// equal texts share a rank, and a lower rank sorts first; the ranks are
// 0 .. distinct - 1. Cheap when few texts are distinct, as in most columns of
// a log. Its steps run in parts through the runner; without a runner, one
// after the other.
std::vector<quint32> textRanks(std::span<const CellText> texts, const PartRunner &runner = {});
// A key that orders by a rank alone; never ByText.
inline SortKey rankKey(quint32 rank)
{
    SortKey key;
    key.high = rank;
    return key;
}

// The rows 0..ranks.size()-1 by rank, ascending or not; rows of one rank
// keep their order, in either direction. Ranks need not be dense.
std::vector<int> rowsByRank(std::span<const quint32> ranks, bool descending);

// The keys of a column of cells, one a cell.
std::vector<SortKey> sortKeys(ValueKind kind, std::span<const CellText> cells);

// The rows 0..keys.size()-1 in the order of their keys, ascending or not;
// keys with ByText that are equal go on as compareText orders texts[row]
// (texts may be empty when no key has ByText). Rows that compare equal keep
// their order, in either direction.
// Big tables sort in parts through the runner.
std::vector<int> sortedRows(std::span<const SortKey> keys, std::span<const CellText> texts, bool descending,
                            const PartRunner &runner = {});

} // namespace lornet
