#include "ColumnWidthTracker.h"

#include "CharWidthCache.h"
#include "ResultTableModel.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace lornet {

// The column count is read once, here; -1 stands for a column in which no cell was seen.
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

// Needs no revision check: without rows the maxima are -1, whatever went unnoted before.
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

int ColumnWidthTracker::widestCell(int column)
{
    if (m_measuredRevision != m_model.revision())
        measureAllCells();
    // at() throws std::out_of_range for a column that does not exist.
    return m_widestCell.at(size_t(column));
}

int ColumnWidthTracker::fittedWidth(int column, int cellMargins, int minimum)
{
    const int widest = widestCell(column);
    // Margins count only when there is a cell: with margins 6 and minimum 50, widest 60 gives 66,
    // widest 40 gives 50 and -1 gives 50.
    return widest < 0 ? minimum : std::max(widest + cellMargins, minimum);
}

void ColumnWidthTracker::measureAllCells()
{
    std::fill(m_widestCell.begin(), m_widestCell.end(), -1);
    CharWidthCache &cache = widths();
    const int columns = int(m_widestCell.size());
    const int rows = m_model.storedRowCount();
    const auto measureRow = [this, columns](int row, std::vector<int> &widest, const auto &width) {
        const int cells = std::min(m_model.cellCount(row), columns);
        for (int column = 0; column < cells; ++column)
            widest[size_t(column)] = std::max(widest[size_t(column)], width(row, column, m_model.cell(row, column)));
    };

    // Big tables in two halves at once: the later half on a second thread,
    // from the advances known now. Its cells with a character not known yet
    // are measured here afterwards, so the widths are the same either way.
    const int half = rows >= ParallelRows ? rows / 2 : rows;
    std::vector<int> laterWidest(size_t(columns), -1);
    std::vector<std::pair<int, int>> unknownCells;
    std::thread later;
    std::vector<quint16> known;
    if (half < rows) {
        known = cache.knownAdvances();
        later = std::thread([&] {
            const auto knownWidth = [&](int row, int column, QStringView text) {
                const int width = CharWidthCache::knownTextWidth(known, text);
                if (width < 0)
                    unknownCells.emplace_back(row, column);
                return width;
            };
            for (int row = half; row < rows; ++row)
                measureRow(row, laterWidest, knownWidth);
        });
    }
    const auto measuredWidth = [&cache](int, int, QStringView text) { return cache.textWidth(text); };
    for (int row = 0; row < half; ++row)
        measureRow(row, m_widestCell, measuredWidth);
    if (later.joinable())
        later.join();
    for (size_t column = 0; column < m_widestCell.size(); ++column)
        m_widestCell[column] = std::max(m_widestCell[column], laterWidest[column]);
    for (const auto &[row, column] : unknownCells)
        m_widestCell[size_t(column)] = std::max(m_widestCell[size_t(column)], cache.textWidth(m_model.cell(row, column)));
    m_measuredRevision = m_model.revision();
}

} // namespace lornet
