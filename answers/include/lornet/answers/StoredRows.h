#pragma once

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

// Rows of cell texts, stored compactly: the texts of a row's cells lie one
// after the other in a large chunk of characters; a row is where its text
// begins, a cell is where it ends. Chunks never move, so filling a big table
// copies no text twice; after a clear, the next fill reuses them. Only the row
// added last can change.
class StoredRows
{
public:
    StoredRows();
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

    // Cells in a row: the caption and the further cells; 0 for a row that does not exist.
    int cellCount(int row) const;
    // Empty past the row's last cell.
    QStringView cell(int row, int column) const;
    // The texts of the row's cells one after the other, and where each cell
    // ends in it (cellCount(row) entries).
    QStringView rowText(int row) const;
    const quint32 *cellEnds(int row) const { return m_cellEnds.data() + m_rows[size_t(row)].firstCell; }

    // Exchanges the rows, and the chunks holding them, with those of `other`.
    void swap(StoredRows &other) noexcept;

    // Lets go of the chunks after the last row's and of vector room far beyond
    // the rows, so that a small table after a big one is small.
    void releaseUnusedStorage();

    // Makes the chunks for about `characters` characters of rows after the
    // last row ahead of time and returns their memory, which the caller may
    // write before the next change (on several threads at once), so that a
    // big fill finds its pages already there.
    std::vector<std::span<char16_t>> reserveChunks(qsizetype characters);

private:
    struct FreeChunk
    {
        void operator()(char16_t *characters) const;
    };
    struct Chunk
    {
        std::unique_ptr<char16_t[], FreeChunk> characters;
        qsizetype capacity = 0;
    };
    struct Row
    {
        qsizetype firstCell; // index into m_cellEnds
        quint32 chunk;
        quint32 offset; // where the row's text begins in its chunk
    };

    qsizetype endCellOfRow(int row) const;
    // Where the last row's text ends in its chunk.
    qsizetype lastRowEnd() const;
    // The chunks up to the last row's, which a clear keeps.
    size_t usedChunks() const;
    // Makes room for `more` characters after the last row's text, moving the
    // row to a fresh chunk if its chunk is full.
    void reserveInLastRow(qsizetype more);

    std::vector<Chunk> m_chunks;
    std::vector<Row> m_rows;
    // The end of each cell, counted from the start of its row's text.
    std::vector<quint32> m_cellEnds;
};

} // namespace lornet
