#include "lornet/answers/StoredRows.h"

#include "lornet/simd/Latin1.h"
#include "lornet/simd/Vector.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include <sys/mman.h>

namespace lornet {

namespace {

// Bytes per chunk: a huge page of memory, so that filling a big table for the
// first time takes one page fault per 2 MiB rather than per 4 KiB; the unused
// end of the last one costs little.
constexpr qsizetype HugePage = 2 * 1024 * 1024;
constexpr qsizetype ChunkBytes = HugePage;
// The longest row whose ends fit one entry each.
constexpr qsizetype MaxShortRow = 0xFFFF;

// Room for `bytes` bytes on whole huge pages, which the kernel is asked to
// back with huge pages where it does so on request. Left uninitialised:
// zeroing would touch every page of a big chunk for nothing.
char *allocateChunk(qsizetype bytes)
{
    // A small chunk is no huge page: its unused end would be memory too.
    if (bytes < HugePage) {
        void *memory = std::malloc(size_t(bytes));
        if (!memory)
            throw std::bad_alloc();
        return static_cast<char *>(memory);
    }
    const size_t rounded = (size_t(bytes) + HugePage - 1) / HugePage * HugePage;
    void *memory = std::aligned_alloc(HugePage, rounded);
    if (!memory)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    (void)madvise(memory, rounded, MADV_HUGEPAGE);
#endif
    return static_cast<char *>(memory);
}

// Copies the cells' units one after the other as bytes, which is right only
// when all are below U+0100; returns the units or'ed together, by which the
// caller tells.
char16_t packCells(const QStringView *cells, qsizetype count, char *out)
{
    char16_t any = 0;
#ifdef LORNET_SSE2
    __m128i seen = _mm_setzero_si128();
#endif
    for (qsizetype cell = 0; cell < count; ++cell) {
        const char16_t *units = cells[cell].utf16();
        const qsizetype size = cells[cell].size();
        qsizetype i = 0;
#ifdef LORNET_SSE2
        if (size >= 8) {
            for (; i + 16 <= size; i += 16) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i + 8));
                seen = _mm_or_si128(seen, _mm_or_si128(a, b));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(a, b));
            }
            if (i + 8 <= size) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
                seen = _mm_or_si128(seen, a);
                _mm_storel_epi64(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(a, a));
                i += 8;
            }
            if (i < size) {
                // The last eight once more, overlapping what is done.
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + size - 8));
                seen = _mm_or_si128(seen, a);
                _mm_storel_epi64(reinterpret_cast<__m128i *>(out + size - 8), _mm_packus_epi16(a, a));
            }
            i = size;
        } else if (size >= 4) {
            // Four and the last four, overlapping: most cells are short.
            const __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(units));
            const __m128i last = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(units + size - 4));
            const qint32 firstBytes = _mm_cvtsi128_si32(_mm_packus_epi16(first, first));
            const qint32 lastBytes = _mm_cvtsi128_si32(_mm_packus_epi16(last, last));
            std::memcpy(out, &firstBytes, 4);
            std::memcpy(out + size - 4, &lastBytes, 4);
            seen = _mm_or_si128(seen, _mm_or_si128(first, last));
            i = size;
        }
#endif
        for (; i < size; ++i) {
            any |= units[i];
            out[i] = char(units[i]);
        }
        out += size;
    }
#ifdef LORNET_SSE2
    seen = _mm_or_si128(seen, _mm_srli_si128(seen, 8));
    seen = _mm_or_si128(seen, _mm_srli_si128(seen, 4));
    seen = _mm_or_si128(seen, _mm_srli_si128(seen, 2));
    any |= char16_t(_mm_cvtsi128_si32(seen));
#endif
    return any;
}

// Widens `size` Latin-1 characters where they stand into the UTF-16 units
// that take twice their room, from the back so that none is written over
// before it is read.
void widenInPlace(char *text, qsizetype size)
{
    for (qsizetype i = size - 1; i >= 0; --i) {
        const char16_t unit = static_cast<uchar>(text[i]);
        std::memcpy(text + 2 * i, &unit, sizeof unit);
    }
}

} // namespace

void StoredRows::FreeChunk::operator()(char *bytes) const
{
    std::free(bytes);
}

StoredRows::StoredRows()
    : StoredRows(ChunkBytes)
{
}

StoredRows::StoredRows(qsizetype chunkBytes)
    : m_chunkBytes(chunkBytes)
{
}

StoredRows::~StoredRows() = default;

void StoredRows::appendRows(StoredRows &&other)
{
    if (other.m_rows.empty())
        return;
    // The rows of `other` follow in its own chunks, after the last chunk that holds a row here.
    const size_t kept = m_rows.empty() ? 0 : std::min(usedChunks(), m_chunks.size());
    m_chunks.resize(kept);
    const quint32 chunkShift = quint32(kept);
    const quint64 endShift = m_ends.size();
    m_chunks.insert(m_chunks.end(), std::make_move_iterator(other.m_chunks.begin()),
                    std::make_move_iterator(other.m_chunks.end()));
    // Grown as a vector grows, not to the exact size: parts come one after the other.
    for (Row row : other.m_rows) {
        row.chunk += chunkShift;
        row.firstEnd += endShift;
        m_rows.push_back(row);
    }
    m_ends.insert(m_ends.end(), other.m_ends.begin(), other.m_ends.end());
    other.m_chunks.clear();
    other.m_rows.clear();
    other.m_ends.clear();
}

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
    m_ends.clear();
}

void StoredRows::swap(StoredRows &other) noexcept
{
    std::swap(m_chunkBytes, other.m_chunkBytes);
    m_chunks.swap(other.m_chunks);
    m_rows.swap(other.m_rows);
    m_ends.swap(other.m_ends);
}

void StoredRows::releaseKeptChunks()
{
    if (m_chunks.size() > usedChunks()) {
        m_chunks.resize(usedChunks());
        m_chunks.shrink_to_fit();
    }
}

void StoredRows::releaseUnusedStorage()
{
    // The chunks a fill did not reach, kept since the clear for reuse.
    if (m_chunks.size() > usedChunks()) {
        m_chunks.resize(usedChunks());
        m_chunks.shrink_to_fit();
    }
    shrinkWhenMostlyUnused(m_rows);
    shrinkWhenMostlyUnused(m_ends);
}

std::vector<std::span<char>> StoredRows::reserveChunks(qsizetype bytes)
{
    std::vector<std::span<char>> made;
    const size_t first = m_rows.empty() ? 0 : usedChunks();
    const size_t wanted = first + size_t((qMax<qsizetype>(0, bytes) + ChunkBytes - 1) / ChunkBytes);
    if (m_chunks.size() < wanted)
        m_chunks.resize(wanted);
    for (size_t index = first; index < wanted; ++index) {
        Chunk &chunk = m_chunks[index];
        if (chunk.capacity >= ChunkBytes)
            continue;
        chunk.bytes.reset(allocateChunk(ChunkBytes));
        chunk.capacity = ChunkBytes;
        made.emplace_back(chunk.bytes.get(), size_t(ChunkBytes));
    }
    return made;
}

size_t StoredRows::endOfRowEnds(int row) const
{
    return row + 1 < int(m_rows.size()) ? size_t(m_rows[size_t(row) + 1].firstEnd) : m_ends.size();
}

void StoredRows::appendRow()
{
    Row added{};
    added.firstEnd = m_ends.size();
    if (!m_rows.empty()) {
        added.chunk = m_rows.back().chunk;
        // Rows begin at even bytes, where UTF-16 may stand.
        added.offset = quint32((lastRowEnd() + 1) & ~qsizetype(1));
    }
    m_rows.push_back(added);
    m_ends.push_back(0);
}

void StoredRows::pushEnd(qsizetype end)
{
    if (m_rows.back().longEnds) {
        m_ends.push_back(quint16(end));
        m_ends.push_back(quint16(end >> 16));
    } else {
        m_ends.push_back(quint16(end));
    }
}

void StoredRows::lengthenLastRowEnds()
{
    Row &row = m_rows.back();
    const size_t first = row.firstEnd;
    const size_t count = m_ends.size() - first;
    m_ends.resize(first + 2 * count);
    // From the back, so that no entry is written over before it is read.
    for (size_t i = count; i-- > 0;) {
        const quint16 end = m_ends[first + i];
        m_ends[first + 2 * i] = end;
        m_ends[first + 2 * i + 1] = 0;
    }
    row.longEnds = 1;
}

void StoredRows::placeLastRow(qsizetype length, bool wide)
{
    const qsizetype held = lastRowLength();
    if (length > MaxShortRow && !m_rows.back().longEnds)
        lengthenLastRowEnds();
    Row &row = m_rows.back();
    const bool widen = wide && !row.wide;
    // What it holds must fit too, while it is widened.
    const qsizetype bytes = std::max(length, held) * ((row.wide || wide) ? 2 : 1);
    if (row.chunk < m_chunks.size() && row.offset + bytes <= m_chunks[row.chunk].capacity) {
        if (widen)
            widenInPlace(lastRowText(), held);
        row.wide = row.wide || wide;
        return;
    }
    // The row moves to the next chunk, which is reused when it is big enough.
    const quint32 next = m_chunks.empty() ? 0 : (row.chunk < m_chunks.size() ? row.chunk + 1 : row.chunk);
    if (next >= m_chunks.size())
        m_chunks.resize(next + 1);
    Chunk &target = m_chunks[next];
    if (target.capacity < bytes) {
        target.capacity = std::max(m_chunkBytes, 2 * bytes);
        target.bytes.reset(allocateChunk(target.capacity));
    }
    if (held > 0 && row.chunk < m_chunks.size() && row.chunk != next) {
        const char *from = m_chunks[row.chunk].bytes.get() + row.offset;
        if (widen) {
            simd::widenLatin1(from, held, reinterpret_cast<char16_t *>(target.bytes.get()));
        } else {
            std::memcpy(target.bytes.get(), from, size_t(held) * (row.wide ? 2 : 1));
        }
    }
    row.chunk = next;
    row.offset = 0;
    row.wide = row.wide || wide;
}

void StoredRows::writeInLastRow(qsizetype at, QStringView text)
{
    if (text.isEmpty())
        return;
    char *begin = lastRowText();
    if (m_rows.back().wide)
        std::memcpy(begin + 2 * at, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    else
        simd::narrowToLatin1(text.utf16(), text.size(), begin + at);
}

void StoredRows::setLastRowCaption(QStringView text)
{
    if (m_rows.empty())
        return;
    const qsizetype oldLength = endAt(m_ends.data() + m_rows.back().firstEnd, m_rows.back().longEnds, 0);
    const qsizetype held = lastRowLength();
    const qsizetype further = held - oldLength;
    const qsizetype length = further + text.size();
    const bool wide = !simd::fitsLatin1(text.utf16(), text.size());
    if (length > held || (wide && !m_rows.back().wide))
        placeLastRow(length, wide);
    const Row &row = m_rows.back();
    // The row's further cells follow its caption: they move by the change in
    // length. Only with characters to move: a row without text may have no
    // chunk yet.
    if (further > 0) {
        const qsizetype unit = row.wide ? 2 : 1;
        char *begin = lastRowText();
        std::memmove(begin + text.size() * unit, begin + oldLength * unit, size_t(further * unit));
    }
    writeInLastRow(0, text);
    const qsizetype shift = text.size() - oldLength;
    const size_t first = row.firstEnd;
    if (row.longEnds) {
        for (size_t i = first; i < m_ends.size(); i += 2) {
            const qsizetype end = qsizetype(m_ends[i] | quint32(m_ends[i + 1]) << 16) + shift;
            m_ends[i] = quint16(end);
            m_ends[i + 1] = quint16(end >> 16);
        }
    } else {
        for (size_t i = first; i < m_ends.size(); ++i)
            m_ends[i] = quint16(m_ends[i] + shift);
    }
}

void StoredRows::appendLastRowCell(QStringView text)
{
    if (m_rows.empty())
        return;
    const qsizetype held = lastRowLength();
    const qsizetype length = held + text.size();
    if (!text.isEmpty())
        placeLastRow(length, !simd::fitsLatin1(text.utf16(), text.size()));
    writeInLastRow(held, text);
    pushEnd(length);
}

char *StoredRows::latin1RoomInLastRow(qsizetype length)
{
    const Row &row = m_rows.back();
    if (length > MaxShortRow || row.chunk >= m_chunks.size() || row.offset + length > m_chunks[row.chunk].capacity)
        placeLastRow(length, false);
    return lastRowText();
}

template<typename Cell>
void StoredRows::setLastRowEnds(const Cell *cells, qsizetype count)
{
    // The caption's end takes the place of the one the row was appended with.
    const bool longEnds = m_rows.back().longEnds;
    const size_t first = m_ends.size() - (longEnds ? 2 : 1);
    m_ends.resize(first + size_t(count) * (longEnds ? 2 : 1));
    quint16 *ends = m_ends.data() + first;
    qsizetype end = 0;
    for (qsizetype cell = 0; cell < count; ++cell) {
        end += cells[cell].size();
        if (longEnds) {
            ends[2 * cell] = quint16(end);
            ends[2 * cell + 1] = quint16(end >> 16);
        } else {
            ends[cell] = quint16(end);
        }
    }
}

void StoredRows::appendRowWithCells(const QStringView *cells, qsizetype count)
{
    appendRow();
    if (count == 0)
        return;
    qsizetype length = 0;
    for (qsizetype cell = 0; cell < count; ++cell)
        length += cells[cell].size();
    if (length > 0) {
        // Latin-1 first, as nearly every row is; the rare row with a wider
        // character is written again in UTF-16.
        char *out = latin1RoomInLastRow(length);
        if (packCells(cells, count, out) > 0xFF) {
            placeLastRow(length, true);
            out = lastRowText();
            qsizetype at = 0;
            for (qsizetype cell = 0; cell < count; ++cell) {
                if (!cells[cell].isEmpty())
                    std::memcpy(out + 2 * at, cells[cell].utf16(), size_t(cells[cell].size()) * sizeof(char16_t));
                at += cells[cell].size();
            }
        }
    }
    setLastRowEnds(cells, count);
}

void StoredRows::appendRowWithLatin1Cells(const QLatin1StringView *cells, qsizetype count)
{
    appendRow();
    if (count == 0)
        return;
    qsizetype length = 0;
    for (qsizetype cell = 0; cell < count; ++cell)
        length += cells[cell].size();
    if (length > 0) {
        char *out = latin1RoomInLastRow(length);
        for (qsizetype cell = 0; cell < count; ++cell) {
            if (!cells[cell].isEmpty())
                std::memcpy(out, cells[cell].data(), size_t(cells[cell].size()));
            out += cells[cell].size();
        }
    }
    setLastRowEnds(cells, count);
}

int StoredRows::cellCount(int row) const
{
    if (row < 0 || row >= size())
        return 0;
    const Row &at = m_rows[size_t(row)];
    return int((endOfRowEnds(row) - size_t(at.firstEnd)) >> at.longEnds);
}

RowCells StoredRows::cells(int row) const
{
    const Row &at = m_rows[size_t(row)];
    RowCells cells;
    cells.m_ends = m_ends.data() + at.firstEnd;
    cells.m_count = int((endOfRowEnds(row) - size_t(at.firstEnd)) >> at.longEnds);
    cells.m_latin1 = !at.wide;
    cells.m_longEnds = at.longEnds;
    // A row without text may have no chunk.
    if (at.chunk < m_chunks.size())
        cells.m_text = m_chunks[at.chunk].bytes.get() + at.offset;
    return cells;
}

CellText StoredRows::cell(int row, int column) const
{
    if (row < 0 || row >= size() || column < 0)
        return {};
    const Row &at = m_rows[size_t(row)];
    const quint16 *ends = m_ends.data() + at.firstEnd;
    if (column >= int((endOfRowEnds(row) - size_t(at.firstEnd)) >> at.longEnds))
        return {};
    const qsizetype begin = column == 0 ? 0 : endAt(ends, at.longEnds, column - 1);
    const qsizetype end = endAt(ends, at.longEnds, column);
    if (end == begin)
        return {};
    const char *text = m_chunks[at.chunk].bytes.get() + at.offset;
    if (at.wide)
        return QStringView(reinterpret_cast<const char16_t *>(text) + begin, end - begin);
    return QLatin1StringView(text + begin, end - begin);
}

} // namespace lornet
