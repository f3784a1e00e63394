#include "ColumnWidthTracker.h"

#include "CharWidthCache.h"
#include "ResultTableModel.h"

#include <algorithm>

namespace lornet {

ColumnWidthTracker::ColumnWidthTracker(const ResultTableModel &model)
    : m_model(model)
    , m_widestCell(size_t(model.columnCount()), -1)
{
}

ColumnWidthTracker::~ColumnWidthTracker() = default;

void ColumnWidthTracker::setFont(const QFont &font)
{
    m_font = font;
    // Built at the first measurement: fonts change several times while a window is built.
    m_widths.reset();
    forgetWidths();
}

CharWidthCache &ColumnWidthTracker::widths()
{
    if (!m_widths)
        m_widths = std::make_unique<CharWidthCache>(m_font);
    return *m_widths;
}

void ColumnWidthTracker::noteRowsCleared()
{
    std::fill(m_widestCell.begin(), m_widestCell.end(), -1);
    m_measuredRevision = m_model.revision();
}

void ColumnWidthTracker::noteCell(int column, QStringView text)
{
    // Only while every change so far has been noted; else the next query measures all cells anew.
    if (m_measuredRevision + 1 != m_model.revision()) {
        forgetWidths();
        return;
    }
    if (column >= 0 && size_t(column) < m_widestCell.size())
        m_widestCell[size_t(column)] = std::max(m_widestCell[size_t(column)], widths().textWidth(text));
    m_measuredRevision = m_model.revision();
}

void ColumnWidthTracker::noteRowWithCells(const QStringView *cells, qsizetype count)
{
    if (m_measuredRevision + 1 != m_model.revision()) {
        forgetWidths();
        return;
    }
    CharWidthCache &cache = widths();
    const qsizetype columns = std::min(count, qsizetype(m_widestCell.size()));
    // A row without cells has an empty caption.
    if (columns == 0 && !m_widestCell.empty())
        m_widestCell[0] = std::max(m_widestCell[0], 0);
    m_rowWidths.resize(size_t(columns));
    cache.textWidths(cells, columns, m_rowWidths.data());
    for (qsizetype column = 0; column < columns; ++column)
        m_widestCell[size_t(column)] = std::max(m_widestCell[size_t(column)], m_rowWidths[size_t(column)]);
    m_measuredRevision = m_model.revision();
}

void ColumnWidthTracker::noteRowsReplaced(const std::vector<int> &widestCells)
{
    if (widestCells.size() != m_widestCell.size()) {
        forgetWidths();
        return;
    }
    m_widestCell = widestCells;
    m_measuredRevision = m_model.revision();
}

int ColumnWidthTracker::widestCell(int column)
{
    if (m_measuredRevision != m_model.revision())
        measureAllCells();
    return m_widestCell.at(size_t(column));
}

int ColumnWidthTracker::fittedWidth(int column, int cellMargins, int minimum)
{
    const int widest = widestCell(column);
    return widest < 0 ? minimum : std::max(widest + cellMargins, minimum);
}

void ColumnWidthTracker::measureAllCells()
{
    std::fill(m_widestCell.begin(), m_widestCell.end(), -1);
    CharWidthCache &cache = widths();
    const int columns = int(m_widestCell.size());
    // Every stored row, whatever a filter shows: cell() reads by stored row.
    const int rows = m_model.storedRowCount();
    for (int row = 0; row < rows; ++row) {
        const int cells = std::min(m_model.cellCount(row), columns);
        for (int column = 0; column < cells; ++column)
            m_widestCell[size_t(column)]
                = std::max(m_widestCell[size_t(column)], cache.textWidth(m_model.cell(row, column)));
    }
    m_measuredRevision = m_model.revision();
}

} // namespace lornet
