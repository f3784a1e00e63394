#include "ColumnWidthTracker.h"

#include "CharWidthCache.h"
#include "ResultTableModel.h"

#include <QThread>

#include <algorithm>
#include <exception>
#include <thread>

namespace lornet {

namespace {

// Rows appended whole before this one are measured as they come, while their
// text is at hand; later ones wait for the next query, which shares them out.
constexpr int MeasuredAsTheyCome = 200000;
// Fewer new rows than this are measured on the calling thread alone.
constexpr int RowsPerThread = 50000;
constexpr int MaxThreads = 4;

} // namespace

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
    m_helperWidths.clear();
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
    m_unmeasuredFrom = -1;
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
    const int row = m_model.storedRowCount() - 1;
    if (row >= MeasuredAsTheyCome || m_unmeasuredFrom >= 0) {
        // The appended row is the last stored one; it is measured with the rows after it at the next query.
        if (m_unmeasuredFrom < 0)
            m_unmeasuredFrom = row;
        m_measuredRevision = m_model.revision();
        return;
    }
    // While its text is at hand.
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
    m_unmeasuredFrom = -1;
    m_measuredRevision = m_model.revision();
}

void ColumnWidthTracker::noteRowsAppended(int firstRow, const std::vector<int> *widestCells)
{
    if (m_measuredRevision + 1 != m_model.revision()) {
        forgetWidths();
        return;
    }
    if (widestCells && m_unmeasuredFrom < 0) {
        for (size_t column = 0; column < m_widestCell.size() && column < widestCells->size(); ++column)
            m_widestCell[column] = std::max(m_widestCell[column], (*widestCells)[column]);
    } else if (m_unmeasuredFrom < 0) {
        m_unmeasuredFrom = firstRow;
    }
    m_measuredRevision = m_model.revision();
}

int ColumnWidthTracker::widestCell(int column)
{
    if (m_measuredRevision != m_model.revision())
        measureAllCells();
    else if (m_unmeasuredFrom >= 0)
        measureRowsFrom(m_unmeasuredFrom);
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
    measureRowsFrom(0);
    m_measuredRevision = m_model.revision();
}

void ColumnWidthTracker::measureRows(CharWidthCache &cache, int first, int end, std::vector<int> &widest) const
{
    const int columns = int(widest.size());
    for (int row = first; row < end; ++row) {
        const RowCells stored = m_model.rowCells(row);
        const int cells = std::min(stored.count(), columns);
        // A row without cells has an empty caption.
        if (cells == 0 && columns > 0)
            widest[0] = std::max(widest[0], 0);
        for (int column = 0; column < cells; ++column)
            widest[size_t(column)] = std::max(widest[size_t(column)], cache.textWidth(stored.cell(column)));
    }
}

void ColumnWidthTracker::measureRowsFrom(int first)
{
    m_unmeasuredFrom = -1;
    // Every stored row, whatever a filter shows: cell() reads by stored row.
    const int end = m_model.storedRowCount();
    const int threads = std::clamp(std::min((end - first) / RowsPerThread, QThread::idealThreadCount()), 1, MaxThreads);
    CharWidthCache &own = widths();
    if (threads == 1) {
        measureRows(own, first, end, m_widestCell);
        return;
    }
    // The rows in equal parts: the first here, each other one on a thread of
    // its own with a cache of its own. They only read the stored rows.
    while (int(m_helperWidths.size()) < threads - 1)
        m_helperWidths.push_back(std::make_unique<CharWidthCache>(m_font));
    const qint64 rows = end - first;
    const auto partStart = [&](int part) { return first + int(rows * part / threads); };
    std::vector<std::vector<int>> partWidest(size_t(threads), m_widestCell);
    std::vector<std::exception_ptr> failures(static_cast<size_t>(threads));
    std::vector<std::thread> helpers;
    for (int part = 1; part < threads; ++part) {
        helpers.emplace_back([&, part] {
            try {
                measureRows(*m_helperWidths[size_t(part - 1)], partStart(part), partStart(part + 1),
                            partWidest[size_t(part)]);
            } catch (...) {
                failures[size_t(part)] = std::current_exception();
            }
        });
    }
    measureRows(own, first, partStart(1), partWidest[0]);
    for (std::thread &helper : helpers)
        helper.join();
    for (int part = 0; part < threads; ++part) {
        if (failures[size_t(part)]) {
            m_widestCell.assign(m_widestCell.size(), -1);
            forgetWidths();
            std::rethrow_exception(failures[size_t(part)]);
        }
        for (size_t column = 0; column < m_widestCell.size(); ++column)
            m_widestCell[column] = std::max(m_widestCell[column], partWidest[size_t(part)][column]);
    }
}

} // namespace lornet
