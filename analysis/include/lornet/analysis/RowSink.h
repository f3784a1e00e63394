#pragma once

#include <QStringView>

namespace lornet {

// Where the analysis run puts its rows: a list in the window, a file writer,
// a counter in a benchmark.
class RowSink
{
public:
    virtual ~RowSink() = default;

    virtual void clear() = 0;
    // Appends an empty row; the two calls below fill the row added last.
    virtual void addRow() = 0;
    virtual void setRowCaption(QStringView text) = 0;
    virtual void addSubItem(QStringView text) = 0;

    // Appends a row with these cells, the caption first: what addRow, then
    // setRowCaption and one addSubItem per further cell do, in one call.
    virtual void addRowWithCells(const QStringView *cells, qsizetype count)
    {
        addRow();
        if (count > 0)
            setRowCaption(cells[0]);
        for (qsizetype cell = 1; cell < count; ++cell)
            addSubItem(cells[cell]);
    }
};

} // namespace lornet
