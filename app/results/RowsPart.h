#pragma once

#include "CharWidthCache.h"

#include "lornet/analysis/RowSink.h"
#include "lornet/answers/StoredRows.h"

#include <QFont>

#include <algorithm>
#include <memory>
#include <vector>

namespace lornet {

// Rows stored as the table stores them, their cells measured as the table
// would measure them: the widest cell of each column (-1 where no row has
// it), unknown after a caption written over another, which may have been the
// widest. The widths come from the cache of the thread that adds the rows.
class MeasuredRows
{
public:
    // Rows in the table's own large chunks, or in chunks of `chunkBytes`.
    explicit MeasuredRows(int columns)
        : widest(size_t(columns), -1)
    {
    }
    MeasuredRows(int columns, qsizetype chunkBytes)
        : rows(chunkBytes)
        , widest(size_t(columns), -1)
    {
    }

    void clear()
    {
        rows.clear();
        std::fill(widest.begin(), widest.end(), -1);
        widestKnown = true;
    }
    void addRow(CharWidthCache &widths)
    {
        rows.appendRow();
        noteWidth(0, {}, widths);
    }
    void setRowCaption(QStringView text, CharWidthCache &widths)
    {
        const int row = rows.size() - 1;
        const bool replacesText = row >= 0 && !rows.cell(row, 0).isEmpty();
        rows.setLastRowCaption(text);
        if (replacesText)
            widestKnown = false;
        else
            noteWidth(0, text, widths);
    }
    void addSubItem(QStringView text, CharWidthCache &widths)
    {
        const int column = rows.cellCount(rows.size() - 1);
        rows.appendLastRowCell(text);
        if (!rows.empty())
            noteWidth(column, text, widths);
    }
    void addRowWithCells(const QStringView *cells, qsizetype count, CharWidthCache &widths)
    {
        rows.appendRowWithCells(cells, count);
        const qsizetype columns = std::min(count, qsizetype(widest.size()));
        if (columns == 0) {
            noteWidth(0, {}, widths);
            return;
        }
        m_rowWidths.resize(size_t(columns));
        widths.textWidths(cells, columns, m_rowWidths.data());
        for (qsizetype column = 0; column < columns; ++column)
            widest[size_t(column)] = std::max(widest[size_t(column)], m_rowWidths[size_t(column)]);
    }
    void addRowWithLatin1Cells(const QLatin1StringView *cells, qsizetype count, CharWidthCache &widths)
    {
        rows.appendRowWithLatin1Cells(cells, count);
        const qsizetype columns = std::min(count, qsizetype(widest.size()));
        if (columns == 0) {
            noteWidth(0, {}, widths);
            return;
        }
        for (qsizetype column = 0; column < columns; ++column)
            widest[size_t(column)] = std::max(widest[size_t(column)], widths.textWidth(cells[column]));
    }
    // The rows of `part` after these, taken over whole, and what was measured of them.
    void append(MeasuredRows &&part)
    {
        rows.appendRows(std::move(part.rows));
        for (size_t column = 0; column < widest.size() && column < part.widest.size(); ++column)
            widest[column] = std::max(widest[column], part.widest[column]);
        widestKnown = widestKnown && part.widestKnown;
    }

    StoredRows rows;
    std::vector<int> widest;
    bool widestKnown = true;

private:
    void noteWidth(int column, QStringView text, CharWidthCache &widths)
    {
        if (column >= 0 && size_t(column) < widest.size())
            widest[size_t(column)] = std::max(widest[size_t(column)], widths.textWidth(text));
    }

    std::vector<int> m_rowWidths;
};

// A part of the rows, cut on another thread, stored and measured there for
// the table to take over whole. Its chunks are small, so that the unused end
// of a part's last one costs little.
class MeasuredRowsPart final : public RowSink
{
public:
    static constexpr qsizetype ChunkBytes = 256 * 1024;

    MeasuredRowsPart(const QFont &font, int columns)
        : measured(columns, ChunkBytes)
        , m_font(font)
    {
    }

    void clear() override { measured.clear(); }
    void addRow() override { measured.addRow(widths()); }
    void setRowCaption(QStringView text) override { measured.setRowCaption(text, widths()); }
    void addSubItem(QStringView text) override { measured.addSubItem(text, widths()); }
    void addRowWithCells(const QStringView *cells, qsizetype count) override
    {
        measured.addRowWithCells(cells, count, widths());
    }
    void addRowWithLatin1Cells(const QLatin1StringView *cells, qsizetype count) override
    {
        measured.addRowWithLatin1Cells(cells, count, widths());
    }

    MeasuredRows measured;

private:
    // One cache a thread, kept while the font stays: a part is too small to
    // fill a cache of its own.
    CharWidthCache &widths()
    {
        thread_local std::unique_ptr<CharWidthCache> cache;
        thread_local QFont cachedFont;
        if (!cache || cachedFont != m_font) {
            cache = std::make_unique<CharWidthCache>(m_font);
            cachedFont = m_font;
        }
        return *cache;
    }

    QFont m_font;
};

} // namespace lornet
