#include "lornet/answers/StoredRows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace lornet {

namespace {

// Characters per chunk: a huge page of memory, so that filling a big table
// for the first time takes one page fault per 2 MiB rather than per 4 KiB;
// the unused end of the last one costs little.
constexpr qsizetype HugePage = 2 * 1024 * 1024;
constexpr qsizetype ChunkCharacters = HugePage / qsizetype(sizeof(char16_t));

// Room for `characters` characters on whole huge pages, which the kernel is
// asked to back with huge pages where it does so on request. Left
// uninitialised: zeroing would touch every page of a big chunk for nothing.
char16_t *allocateChunk(qsizetype characters)
{
    const size_t bytes = (size_t(characters) * sizeof(char16_t) + HugePage - 1) / HugePage * HugePage;
    void *memory = std::aligned_alloc(HugePage, bytes);
    if (!memory)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    (void)madvise(memory, bytes, MADV_HUGEPAGE);
#endif
    return static_cast<char16_t *>(memory);
}

} // namespace

void StoredRows::FreeChunk::operator()(char16_t *characters) const
{
    std::free(characters);
}

StoredRows::StoredRows() = default;
StoredRows::~StoredRows() = default;

size_t StoredRows::usedChunks() const
{
    // Without rows, the first chunk is kept for the next fill.
    return m_rows.empty() ? 1 : size_t(m_rows.back().chunk) + 1;
}

void StoredRows::clear()
{
    if (m_chunks.size() > usedChunks())
        m_chunks.resize(usedChunks());
    m_rows.clear();
    m_cellEnds.clear();
}

void StoredRows::swap(StoredRows &other) noexcept
{
    m_chunks.swap(other.m_chunks);
    m_rows.swap(other.m_rows);
    m_cellEnds.swap(other.m_cellEnds);
}

void StoredRows::releaseUnusedStorage()
{
    // The chunks a fill did not reach, kept since the clear for reuse.
    if (m_chunks.size() > usedChunks()) {
        m_chunks.resize(usedChunks());
        m_chunks.shrink_to_fit();
    }
    shrinkWhenMostlyUnused(m_rows);
    shrinkWhenMostlyUnused(m_cellEnds);
}

std::vector<std::span<char16_t>> StoredRows::reserveChunks(qsizetype characters)
{
    std::vector<std::span<char16_t>> made;
    const size_t first = m_rows.empty() ? 0 : usedChunks();
    const size_t wanted = first + size_t((qMax<qsizetype>(0, characters) + ChunkCharacters - 1) / ChunkCharacters);
    if (m_chunks.size() < wanted)
        m_chunks.resize(wanted);
    for (size_t index = first; index < wanted; ++index) {
        Chunk &chunk = m_chunks[index];
        if (chunk.capacity >= ChunkCharacters)
            continue;
        chunk.characters.reset(allocateChunk(ChunkCharacters));
        chunk.capacity = ChunkCharacters;
        made.emplace_back(chunk.characters.get(), size_t(ChunkCharacters));
    }
    return made;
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
        target.characters.reset(allocateChunk(target.capacity));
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

void StoredRows::appendRowWithCells(const QStringView *cells, qsizetype count)
{
    appendRow();
    if (count == 0)
        return;
    qsizetype length = 0;
    for (qsizetype cell = 0; cell < count; ++cell)
        length += cells[cell].size();
    if (length > 0)
        reserveInLastRow(length);
    const Row &row = m_rows.back();
    char16_t *out = length > 0 ? m_chunks[row.chunk].characters.get() + row.offset : nullptr;
    qsizetype end = 0;
    for (qsizetype cell = 0; cell < count; ++cell) {
        const QStringView text = cells[cell];
        if (!text.isEmpty())
            std::memcpy(out + end, text.utf16(), size_t(text.size()) * sizeof(char16_t));
        end += text.size();
        // The caption's end is the one the row was appended with.
        if (cell == 0)
            m_cellEnds.back() = quint32(end);
        else
            m_cellEnds.push_back(quint32(end));
    }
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

} // namespace lornet
