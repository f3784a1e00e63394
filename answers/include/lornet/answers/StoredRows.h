#pragma once

#include "lornet/answers/CellText.h"

#include <QStringView>

#include <memory>
#include <span>
#include <vector>

namespace lornet {

// Gives back a vector's room when it holds far less than it once did.
template<typename T>
void shrinkWhenMostlyUnused(std::vector<T> &values)
{
    constexpr size_t Slack = 4096;
    if (values.capacity() > 2 * values.size() + Slack)
        values.shrink_to_fit();
}

// One stored row as it lies: its cells' texts one after the other, and where
// each cell ends in them. Good until the rows change.
class RowCells
{
public:
    int count() const { return m_count; }
    // Where cell `cell` ends in text(); it begins where the one before ends.
    qsizetype end(int cell) const
    {
        return m_longEnds ? qsizetype(m_ends[2 * cell] | quint32(m_ends[2 * cell + 1]) << 16) : m_ends[cell];
    }
    CellText text() const { return textBetween(0, m_count > 0 ? end(m_count - 1) : 0); }
    CellText cell(int cell) const { return textBetween(cell == 0 ? 0 : end(cell - 1), end(cell)); }

private:
    friend class StoredRows;
    CellText textBetween(qsizetype begin, qsizetype end) const
    {
        if (end == begin)
            return {};
        if (m_latin1)
            return QLatin1StringView(static_cast<const char *>(m_text) + begin, end - begin);
        return QStringView(static_cast<const char16_t *>(m_text) + begin, end - begin);
    }

    const void *m_text = nullptr;
    const quint16 *m_ends = nullptr;
    int m_count = 0;
    bool m_latin1 = true;
    bool m_longEnds = false;
};

// Rows of cell texts, stored compactly: the texts of a row's cells lie one
// after the other in a large chunk of bytes, one byte a character when every
// character of the row is below U+0100 (the usual case), else in UTF-16; a
// row is where its text begins, a cell is where it ends. Chunks never move, so
// filling a big table copies no text twice; after a clear, the next fill
// reuses them. Only the row added last can change; a character beyond U+00FF
// added to it turns it into UTF-16.
class StoredRows
{
public:
    StoredRows();
    // Rows kept in chunks of about `chunkBytes` bytes, such as a part of a
    // table filled on another thread, whose last chunk is partly empty.
    explicit StoredRows(qsizetype chunkBytes);
    ~StoredRows();
    StoredRows(const StoredRows &) = delete;
    StoredRows &operator=(const StoredRows &) = delete;

    int size() const { return int(m_rows.size()); }
    bool empty() const { return m_rows.empty(); }

    // Keeps the chunks the rows used, for the next fill; lets go of the rest.
    void clear();
    // Appends a row whose caption is empty and which has no further cells.
    void appendRow();
    // These two change the row added last; without rows they do nothing.
    void setLastRowCaption(QStringView text);
    void appendLastRowCell(QStringView text);
    // Appends a row with these cells, the caption first.
    void appendRowWithCells(const QStringView *cells, qsizetype count);
    // The same for cells one byte a character: the row is kept so.
    void appendRowWithLatin1Cells(const QLatin1StringView *cells, qsizetype count);

    // Cells in a row: the caption and the further cells; 0 for a row that does not exist.
    int cellCount(int row) const;
    // Empty past the row's last cell.
    CellText cell(int row, int column) const;
    // The texts of the row's cells one after the other.
    CellText rowText(int row) const { return cells(row).text(); }
    // The row's cells as they lie; the row must exist.
    RowCells cells(int row) const;

    // Appends the rows of `other`, taking over its chunks instead of copying
    // their text; `other` is left empty. Chunks after this table's last row
    // are let go of.
    void appendRows(StoredRows &&other);

    // Exchanges the rows, and the chunks holding them, with those of `other`.
    void swap(StoredRows &other) noexcept;

    // Lets go of the chunks after the last row's, which a clear kept for the
    // next fill, when the rows to come bring their own (appendRows).
    void releaseKeptChunks();
    // Lets go of the chunks after the last row's and of vector room far beyond
    // the rows, so that a small table after a big one is small.
    void releaseUnusedStorage();

    // Makes the chunks for about `bytes` bytes of rows after the last row
    // ahead of time and returns their memory, which the caller may write
    // before the next change (on several threads at once), so that a big fill
    // finds its pages already there.
    std::vector<std::span<char>> reserveChunks(qsizetype bytes);

private:
    struct FreeChunk
    {
        void operator()(char *bytes) const;
    };
    struct Chunk
    {
        std::unique_ptr<char[], FreeChunk> bytes;
        qsizetype capacity = 0;
    };
    struct Row
    {
        quint64 firstEnd : 62; // index into m_ends
        quint64 wide : 1;      // UTF-16; else Latin-1
        quint64 longEnds : 1;  // each end in two entries, the low half first
        quint32 chunk;
        quint32 offset; // where the row's text begins in its chunk, in bytes; even
    };

    size_t endOfRowEnds(int row) const;
    static qsizetype endAt(const quint16 *ends, bool longEnds, int cell)
    {
        return longEnds ? qsizetype(ends[2 * cell] | quint32(ends[2 * cell + 1]) << 16) : ends[cell];
    }
    // The last row's length in characters, and where its text ends in its chunk.
    qsizetype lastRowLength() const
    {
        return m_rows.back().longEnds ? qsizetype(m_ends[m_ends.size() - 2] | quint32(m_ends.back()) << 16)
                                      : m_ends.back();
    }
    qsizetype lastRowEnd() const { return m_rows.back().offset + lastRowLength() * (m_rows.back().wide ? 2 : 1); }
    char *lastRowText() { return m_chunks[m_rows.back().chunk].bytes.get() + m_rows.back().offset; }
    // The chunks up to the last row's, which a clear keeps.
    size_t usedChunks() const;
    // Makes room for `length` characters of the last row in its chunk, in
    // UTF-16 when `wide` (widening what it holds), moving the row to the next
    // chunk when its own has no room, and gives it ends of two entries when
    // `length` needs them.
    void placeLastRow(qsizetype length, bool wide);
    void lengthenLastRowEnds();
    // Room for `length` characters one byte each in the last row, which has
    // none yet; where they go.
    char *latin1RoomInLastRow(qsizetype length);
    // The ends of the last row's cells, appended with these cells whole.
    template<typename Cell>
    void setLastRowEnds(const Cell *cells, qsizetype count);
    void pushEnd(qsizetype end);
    // Writes `text` at character `at` of the last row, in the row's form.
    void writeInLastRow(qsizetype at, QStringView text);

    qsizetype m_chunkBytes;
    std::vector<Chunk> m_chunks;
    std::vector<Row> m_rows;
    // The end of each cell, counted in characters from the start of its row's
    // text: one entry a cell, or two in a row of more than 65,535 characters.
    std::vector<quint16> m_ends;
};

} // namespace lornet
