#include "StoredRows.h"

#include <algorithm>
#include <cstring>

namespace lornet {

namespace {

// Characters per chunk: large enough that a chunk holds many rows, small
// enough that the unused end of the last one costs little.
constexpr qsizetype ChunkCharacters = 256 * 1024;

// Gives back a vector's room when it holds far less than it is likely to need.
template<typename T>
void shrinkWhenMostlyUnused(std::vector<T> &values, size_t wanted)
{
    constexpr size_t Slack = 4096;
    if (values.capacity() > 2 * std::max(values.size(), wanted) + Slack)
        values.shrink_to_fit();
}

} // namespace

StoredRows::StoredRows() = default;
StoredRows::~StoredRows() = default;

size_t StoredRows::usedChunks() const
{
    // A row without text may name the chunk after the last one.
    return m_rows.empty() ? 0 : std::min(m_chunks.size(), size_t(m_rows.back().chunk) + 1);
}

void StoredRows::clear()
{
    m_chunks.resize(std::max<size_t>(usedChunks(), std::min<size_t>(m_chunks.size(), 1)));
    m_rows.clear();
    m_cellEnds.clear();
}

void StoredRows::releaseUnusedStorage()
{
    // The chunks a fill did not reach, kept since the clear for reuse.
    const size_t used = std::max<size_t>(usedChunks(), std::min<size_t>(m_chunks.size(), 1));
    if (m_chunks.size() > used) {
        m_chunks.resize(used);
        m_chunks.shrink_to_fit();
    }
    shrinkWhenMostlyUnused(m_rows, m_rowsHandedOver);
    shrinkWhenMostlyUnused(m_cellEnds, m_cellsHandedOver);
    m_rowsHandedOver = m_cellsHandedOver = 0;
}

qsizetype StoredRows::endCellOfRow(int row) const
{
    return row + 1 < int(m_rows.size()) ? m_rows[size_t(row) + 1].firstCell : qsizetype(m_cellEnds.size());
}

qsizetype StoredRows::lastRowEnd() const
{
    const Row &row = m_rows.back();
    return row.offset + m_cellEnds.back();
}

void StoredRows::appendRow()
{
    Row added{qsizetype(m_cellEnds.size()), 0, 0};
    if (!m_rows.empty()) {
        added.chunk = m_rows.back().chunk;
        added.offset = quint32(lastRowEnd());
    }
    m_rows.push_back(added);
    m_cellEnds.push_back(0);
}

void StoredRows::reserveInLastRow(qsizetype more)
{
    Row &row = m_rows.back();
    const qsizetype rowLength = m_cellEnds.back();
    if (row.chunk < m_chunks.size() && row.offset + rowLength + more <= m_chunks[row.chunk].capacity)
        return;
    // The row moves to the next chunk, which is reused when it is big enough.
    const quint32 next = m_chunks.empty() ? 0 : (row.chunk < m_chunks.size() ? row.chunk + 1 : row.chunk);
    const qsizetype needed = rowLength + more;
    if (next >= m_chunks.size())
        m_chunks.resize(next + 1);
    Chunk &target = m_chunks[next];
    if (target.capacity < needed) {
        target.capacity = std::max(ChunkCharacters, 2 * needed);
        // Left uninitialised: zeroing would touch every page of a big chunk for nothing.
        target.characters.reset(new char16_t[size_t(target.capacity)]);
    }
    if (rowLength > 0 && row.chunk < m_chunks.size() && row.chunk != next)
        std::memcpy(target.characters.get(), m_chunks[row.chunk].characters.get() + row.offset,
                    size_t(rowLength) * sizeof(char16_t));
    row.chunk = next;
    row.offset = 0;
}

void StoredRows::setLastRowCaption(QStringView text)
{
    if (m_rows.empty())
        return;
    const qsizetype first = m_rows.back().firstCell;
    const qsizetype oldLength = m_cellEnds[size_t(first)];
    const qsizetype shift = text.size() - oldLength;
    reserveInLastRow(qMax<qsizetype>(shift, 0));
    const Row &row = m_rows.back();
    // Only with characters to move or copy: a row without text may have no
    // chunk yet, and a null text has no characters.
    const qsizetype further = m_cellEnds.back() - oldLength;
    if (further > 0 || !text.isEmpty()) {
        char16_t *begin = m_chunks[row.chunk].characters.get() + row.offset;
        // The row's further cells follow its caption: move them by the change in length.
        if (further > 0)
            std::memmove(begin + text.size(), begin + oldLength, size_t(further) * sizeof(char16_t));
        if (!text.isEmpty())
            std::memcpy(begin, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    }
    for (size_t i = size_t(first); i < m_cellEnds.size(); ++i)
        m_cellEnds[i] = quint32(m_cellEnds[i] + shift);
}

void StoredRows::appendLastRowCell(QStringView text)
{
    if (m_rows.empty())
        return;
    reserveInLastRow(text.size());
    const Row &row = m_rows.back();
    const qsizetype end = m_cellEnds.back();
    if (!text.isEmpty())
        std::memcpy(m_chunks[row.chunk].characters.get() + row.offset + end, text.utf16(),
                    size_t(text.size()) * sizeof(char16_t));
    m_cellEnds.push_back(quint32(end + text.size()));
}

int StoredRows::cellCount(int row) const
{
    if (row < 0 || row >= size())
        return 0;
    return int(endCellOfRow(row) - m_rows[size_t(row)].firstCell);
}

QStringView StoredRows::cell(int row, int column) const
{
    if (column < 0 || column >= cellCount(row))
        return {};
    const Row &at = m_rows[size_t(row)];
    const size_t index = size_t(at.firstCell + column);
    const qsizetype begin = column == 0 ? 0 : m_cellEnds[index - 1];
    if (m_cellEnds[index] == begin)
        return {};
    const char16_t *characters = m_chunks[at.chunk].characters.get() + at.offset;
    return QStringView(characters + begin, m_cellEnds[index] - begin);
}

QStringView StoredRows::rowText(int row) const
{
    const int cells = cellCount(row);
    const Row &at = m_rows[size_t(row)];
    const quint32 length = cells > 0 ? m_cellEnds[size_t(at.firstCell + cells - 1)] : 0;
    if (length == 0)
        return {};
    return QStringView(m_chunks[at.chunk].characters.get() + at.offset, length);
}

void StoredRows::lendChunks(StoredRows &other, size_t count)
{
    const size_t spare = m_chunks.size() - std::min(m_chunks.size(), std::max<size_t>(usedChunks(), 1));
    count = std::min(count, spare);
    other.m_chunks.reserve(other.m_chunks.size() + count);
    for (size_t i = m_chunks.size() - count; i < m_chunks.size(); ++i)
        other.m_chunks.push_back(std::move(m_chunks[i]));
    m_chunks.resize(m_chunks.size() - count);
}

void StoredRows::append(StoredRows &later)
{
    // This store's spare chunks go: rows appended later follow the taken-over ones.
    m_chunks.resize(usedChunks());
    const quint32 chunkShift = quint32(m_chunks.size());
    const qsizetype cellShift = qsizetype(m_cellEnds.size());
    const size_t taken = later.usedChunks();
    m_chunks.reserve(m_chunks.size() + taken);
    for (size_t i = 0; i < taken; ++i)
        m_chunks.push_back(std::move(later.m_chunks[i]));
    m_rows.reserve(m_rows.size() + later.m_rows.size());
    for (const Row &row : later.m_rows)
        m_rows.push_back({row.firstCell + cellShift, row.chunk + chunkShift, row.offset});
    m_cellEnds.insert(m_cellEnds.end(), later.m_cellEnds.begin(), later.m_cellEnds.end());

    later.m_rowsHandedOver = later.m_rows.size();
    later.m_cellsHandedOver = later.m_cellEnds.size();
    later.m_chunks.clear();
    later.m_rows.clear();
    later.m_cellEnds.clear();
}

} // namespace lornet
