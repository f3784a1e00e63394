#pragma once

#include "lornet/analysis/RowSink.h"
#include "lornet/answers/StoredRows.h"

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

} // namespace lornet
