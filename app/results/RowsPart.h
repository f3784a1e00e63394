#pragma once

#include "CharWidthCache.h"

#include "lornet/analysis/RowSink.h"
#include "lornet/answers/StoredRows.h"

#include <QFont>

#include <algorithm>
#include <memory>
#include <vector>

namespace lornet {

// The rows of a part of a run, cut on another thread and stored as the table
// stores them, for the table to take over whole. Its chunks are small, so
// that the unused end of a part's last one costs little.
class RowsPart : public RowSink
{
public:
    static constexpr qsizetype ChunkBytes = 256 * 1024;

    void clear() override { rows.clear(); }
    void addRow() override { rows.appendRow(); }
    void setRowCaption(QStringView text) override { rows.setLastRowCaption(text); }
    void addSubItem(QStringView text) override { rows.appendLastRowCell(text); }
    void addRowWithCells(const QStringView *cells, qsizetype count) override { rows.appendRowWithCells(cells, count); }
    void addRowWithLatin1Cells(const QLatin1StringView *cells, qsizetype count) override
    {
        rows.appendRowWithLatin1Cells(cells, count);
    }

    StoredRows rows{ChunkBytes};
};

// A part of the rows, cut on another thread: stored as the table stores its
// own, and its cells measured there, as the table would measure them: the
// widest cell of each column (-1 where no row has it), unknown after a
// caption written over another.
class MeasuredRowsPart final : public RowsPart
{
public:
    MeasuredRowsPart(const QFont &font, int columns)
        : widest(size_t(columns), -1)
        , m_font(font)
    {
    }

    void addRow() override
    {
        rows.appendRow();
        noteWidth(0, {});
    }
    void setRowCaption(QStringView text) override
    {
        const int row = rows.size() - 1;
        const bool replacesText = row >= 0 && !rows.cell(row, 0).isEmpty();
        rows.setLastRowCaption(text);
        if (replacesText)
            widestKnown = false;
        else
            noteWidth(0, text);
    }
    void addSubItem(QStringView text) override
    {
        const int column = rows.cellCount(rows.size() - 1);
        rows.appendLastRowCell(text);
        if (!rows.empty())
            noteWidth(column, text);
    }
    void addRowWithCells(const QStringView *cells, qsizetype count) override
    {
        rows.appendRowWithCells(cells, count);
        const qsizetype columns = std::min(count, qsizetype(widest.size()));
        if (columns == 0) {
            noteWidth(0, {});
            return;
        }
        m_rowWidths.resize(size_t(columns));
        widths().textWidths(cells, columns, m_rowWidths.data());
        for (qsizetype column = 0; column < columns; ++column)
            widest[size_t(column)] = std::max(widest[size_t(column)], m_rowWidths[size_t(column)]);
    }

    void addRowWithLatin1Cells(const QLatin1StringView *cells, qsizetype count) override
    {
        rows.appendRowWithLatin1Cells(cells, count);
        const qsizetype columns = std::min(count, qsizetype(widest.size()));
        if (columns == 0) {
            noteWidth(0, {});
            return;
        }
        CharWidthCache &cache = widths();
        for (qsizetype column = 0; column < columns; ++column)
            widest[size_t(column)] = std::max(widest[size_t(column)], cache.textWidth(cells[column]));
    }

    std::vector<int> widest;
    bool widestKnown = true;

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
    void noteWidth(int column, QStringView text)
    {
        if (column >= 0 && size_t(column) < widest.size())
            widest[size_t(column)] = std::max(widest[size_t(column)], widths().textWidth(text));
    }

    QFont m_font;
    std::vector<int> m_rowWidths;
};

} // namespace lornet
