#include "PreparedTable.h"

#include "ResultListView.h"
#include "RowsPart.h"

#include "lornet/analysis/AnalysisRun.h"
#include "lornet/analysis/Error.h"
#include "lornet/analysis/Messages.h"
#include "lornet/analysis/Parallel.h"

#include <algorithm>

namespace lornet {

namespace {

// The rows whose characters tell what the rest will take.
constexpr qint64 SampleRows = 16384;

} // namespace

std::unique_ptr<RowSink> PreparedTable::makePart()
{
    return std::make_unique<MeasuredRowsPart>(m_font, m_columns);
}

void PreparedTable::appendPart(RowSink &part)
{
    auto &rows = static_cast<MeasuredRowsPart &>(part);
    m_rows.appendRows(std::move(rows.rows));
    for (size_t column = 0; column < m_widest.size(); ++column)
        m_widest[column] = std::max(m_widest[column], rows.widest[column]);
    m_widestKnown = m_widestKnown && rows.widestKnown;
}

PreparedTable::PreparedTable(const ResultListView &list)
    : m_columns(list.resultModel().columnCount())
    , m_font(list.measuringFont())
    , m_widest(size_t(m_columns), -1)
{
    for (int column = 0; column < m_columns; ++column)
        m_minWidths[size_t(column)] = list.columnMinWidth(column);
}

PreparedTable::~PreparedTable() = default;

void PreparedTable::checkColumn(int column) const
{
    if (column < 0 || column >= m_columns)
        throw Error(messages::argumentOutOfRange());
}

void PreparedTable::suspendDrawing()
{
    m_changes.push_back({Step::Suspend});
}

void PreparedTable::resumeDrawing()
{
    m_changes.push_back({Step::Resume});
}

int PreparedTable::columnMinWidth(int column) const
{
    checkColumn(column);
    return m_minWidths[size_t(column)];
}

void PreparedTable::setColumnWidth(int column, int width)
{
    checkColumn(column);
    m_changes.push_back({Step::Width, column, width});
}

void PreparedTable::setColumnCaption(int column, const QString &caption)
{
    checkColumn(column);
    m_changes.push_back({Step::Caption, column, 0, caption});
}

void PreparedTable::noteWidth(int column, QStringView text)
{
    if (column < 0 || column >= m_columns)
        return;
    if (!m_widths)
        m_widths = std::make_unique<CharWidthCache>(m_font);
    int &widest = m_widest[size_t(column)];
    widest = std::max(widest, m_widths->textWidth(text));
}

void PreparedTable::expectRunOver(const AnalysisRun &run, qint64 lineCount)
{
    m_run = &run;
    m_lineCount = lineCount;
}

void PreparedTable::reserveForExpectedRows()
{
    const qint64 rows = m_rows.size();
    const qint64 perRow = (m_rowBytes + rows - 1) / rows;
    // A little more than the rows so far foretell: what is left over goes with the hand-over.
    const qint64 remaining = (m_expectedRows - rows) * perRow;
    const std::vector<std::span<char>> chunks = m_rows.reserveChunks(remaining + remaining / 64);
    runInParts(qsizetype(chunks.size()), [&chunks](qsizetype part) {
        const std::span<char> chunk = chunks[size_t(part)];
        std::fill(chunk.begin(), chunk.end(), char(0));
    });
}

void PreparedTable::clear()
{
    m_rows.clear();
    m_rowBytes = 0;
    m_expectedRows = 0;
    if (m_run) {
        // One row per record as a rule, as the run's counts now stand.
        const qint64 dataLines = qMax<qint64>(1, m_run->DataLines());
        const qint64 records = (m_lineCount - qMax<qint64>(0, m_run->SkipLines())) / dataLines + 1;
        if (records >= 4 * SampleRows)
            m_expectedRows = records;
    }
    std::fill(m_widest.begin(), m_widest.end(), -1);
    m_widestKnown = true;
    if (!m_cleared)
        m_changes.push_back({Step::Clear});
    m_cleared = true;
}

void PreparedTable::addRow()
{
    m_rows.appendRow();
    noteWidth(0, {});
}

void PreparedTable::setRowCaption(QStringView text)
{
    const int row = m_rows.size() - 1;
    const bool replacesText = row >= 0 && !m_rows.cell(row, 0).isEmpty();
    m_rows.setLastRowCaption(text);
    if (replacesText)
        m_widestKnown = false;
    else
        noteWidth(0, text);
}

void PreparedTable::addSubItem(QStringView text)
{
    const int column = m_rows.cellCount(m_rows.size() - 1);
    m_rows.appendLastRowCell(text);
    if (!m_rows.empty())
        noteWidth(column, text);
}

void PreparedTable::addRowWithCells(const QStringView *cells, qsizetype count)
{
    m_rows.appendRowWithCells(cells, count);
    if (m_expectedRows > 0) {
        m_rowBytes += m_rows.rowText(m_rows.size() - 1).sizeInBytes();
        if (m_rows.size() == SampleRows)
            reserveForExpectedRows();
    }
    const qsizetype columns = std::min(count, qsizetype(m_columns));
    if (columns == 0) {
        noteWidth(0, {});
        return;
    }
    if (!m_widths)
        m_widths = std::make_unique<CharWidthCache>(m_font);
    m_rowWidths.resize(size_t(columns));
    m_widths->textWidths(cells, columns, m_rowWidths.data());
    for (qsizetype column = 0; column < columns; ++column)
        m_widest[size_t(column)] = std::max(m_widest[size_t(column)], m_rowWidths[size_t(column)]);
}

void PreparedTable::applyTo(ResultListView &list)
{
    std::vector<Change> changes = std::move(m_changes);
    m_changes.clear();
    for (const Change &change : changes) {
        switch (change.step) {
            case Step::Suspend:
                list.suspendDrawing();
                break;
            case Step::Resume:
                list.resumeDrawing();
                break;
            case Step::Width:
                list.setColumnWidth(change.column, change.width);
                break;
            case Step::Caption:
                list.setColumnCaption(change.column, change.caption);
                break;
            case Step::Clear:
                list.takeRows(m_rows, m_widestKnown ? &m_widest : nullptr);
                break;
        }
    }
}

} // namespace lornet
