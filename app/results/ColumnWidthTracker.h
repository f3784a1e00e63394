#pragma once

#include <QFont>
#include <QStringView>

#include <memory>
#include <vector>

namespace lornet {

class CharWidthCache;
class ResultTableModel;

// The widest cell text of each column of a ResultTableModel, for fitting
// columns to their content, measured with a per-character width cache. Each
// note follows exactly one change of the rows; after a change that was not
// noted (the model's revision tells), the next query measures every cell
// anew. Of a big number of rows appended whole, those past the first
// 200,000 are measured at the next query, split over several threads.
class ColumnWidthTracker
{
public:
    explicit ColumnWidthTracker(const ResultTableModel &model);
    ~ColumnWidthTracker();
    ColumnWidthTracker(const ColumnWidthTracker &) = delete;
    ColumnWidthTracker &operator=(const ColumnWidthTracker &) = delete;

    // The font the cells are drawn in; what was measured in another is forgotten.
    void setFont(const QFont &font);
    const QFont &font() const { return m_font; }

    // After the rows were cleared.
    void noteRowsCleared();
    // After an empty row was appended.
    void noteRowAdded() { noteCell(0, {}); }
    // After a cell got this text. Columns past the model's are ignored.
    void noteCell(int column, QStringView text);
    // After a row with these cells (the caption first) was appended in one change.
    void noteRowWithCells(const QStringView *cells, qsizetype count);
    // Rows appended at once from stored row `firstRow` on, with the widest
    // cell of each column among them when they were measured, else null:
    // the next query measures them.
    void noteRowsAppended(int firstRow, const std::vector<int> *widestCells = nullptr);
    // After the rows were replaced in one change by rows whose widest cells
    // were measured elsewhere in this font (-1 for a column no row has).
    void noteRowsReplaced(const std::vector<int> &widestCells);
    // Forgets what was measured, for a change that may have made a column
    // narrower (a caption written over another).
    void forgetWidths() { m_measuredRevision = Unmeasured; }

    // The widest cell text of the column in pixels; -1 when no row has that cell.
    int widestCell(int column);
    // The widest cell text plus the cell's margins, at least `minimum`;
    // `minimum` when no row has that cell.
    int fittedWidth(int column, int cellMargins, int minimum);
    // Measures every cell anew. The queries do so by themselves when needed.
    void measureAllCells();

private:
    static constexpr quint64 Unmeasured = ~quint64(0);

    CharWidthCache &widths();
    // Takes the widths of the stored rows from `first` on into m_widestCell.
    void measureRowsFrom(int first);
    // Takes the cells of the rows [first, end) into `widest`.
    void measureRows(CharWidthCache &cache, int first, int end, std::vector<int> &widest) const;

    const ResultTableModel &m_model;
    QFont m_font;
    std::unique_ptr<CharWidthCache> m_widths;
    // Valid while the model's revision is the one noted here.
    std::vector<int> m_widestCell;
    std::vector<int> m_rowWidths; // room for one row's widths
    // The first stored row appended whole and not yet measured; -1: none.
    int m_unmeasuredFrom = -1;
    // Caches for the threads that measure rows besides the calling one.
    std::vector<std::unique_ptr<CharWidthCache>> m_helperWidths;
    quint64 m_measuredRevision = Unmeasured;
};

} // namespace lornet
