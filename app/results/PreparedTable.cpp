/*
 * Stands in for a ResultListView while a run fills it on another thread. Rows are stored and
 * measured in m_measured as they come, while column changes and drawing suspensions are only noted
 * as steps in m_changes. applyTo() replays the steps on the list in their order and hands the rows
 * over at the place of the first clear. For a big run, expectRunOver() has to come before clear(),
 * which estimates the row count; the first rows appended whole then tell how much memory to make
 * ahead.
 */
#include "PreparedTable.h"

#include "ResultListView.h"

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
    // The cast needs a part that makePart() made. Its rows are moved out, so the part is spent
    // afterwards.
    m_measured.append(std::move(static_cast<MeasuredRowsPart &>(part).measured));
}

PreparedTable::PreparedTable(const ResultListView &list)
    : m_columns(list.resultModel().columnCount())
    , m_font(list.measuringFont())
    , m_measured(m_columns)
{
    // Copied now, so that columnMinWidth() can answer on the run's thread without touching the
    // widget.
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
    // Noted as given: raising it to the minimum or fitting it to the content is left to the list
    // at the replay.
    m_changes.push_back({Step::Width, column, width});
}

void PreparedTable::setColumnCaption(int column, const QString &caption)
{
    checkColumn(column);
    m_changes.push_back({Step::Caption, column, 0, caption});
}

CharWidthCache &PreparedTable::widths()
{
    if (!m_widths)
        m_widths = std::make_unique<CharWidthCache>(m_font);
    return *m_widths;
}

void PreparedTable::expectRunOver(const AnalysisRun &run, qint64 lineCount)
{
    m_run = &run;
    m_lineCount = lineCount;
}

void PreparedTable::reserveForExpectedRows()
{
    const qint64 rows = m_measured.rows.size();
    // Rounded up: 1,700,000 bytes in 16,384 rows give 104 a row. The caller comes here at
    // SampleRows rows, so the divisor is not zero.
    const qint64 perRow = (m_rowBytes + rows - 1) / rows;
    // A little more than the rows so far foretell: what is left over goes with the hand-over.
    const qint64 remaining = (m_expectedRows - rows) * perRow;
    const std::vector<std::span<char>> chunks = m_measured.rows.reserveChunks(remaining + remaining / 64);
    runInParts(qsizetype(chunks.size()), [&chunks](qsizetype part) {
        const std::span<char> chunk = chunks[size_t(part)];
        std::fill(chunk.begin(), chunk.end(), char(0));
    });
}

void PreparedTable::clear()
{
    m_measured.clear();
    m_rowBytes = 0;
    m_expectedRows = 0;
    if (m_run) {
        // One row per record as a rule, as the run's counts now stand.
        const qint64 dataLines = qMax<qint64>(1, m_run->DataLines());
        // With 100,001 lines, 1 skipped and 2 lines a record this gives 50,001, below the 65,536
        // from which memory is made ahead; with 1 line a record it gives 100,001, which is enough.
        const qint64 records = (m_lineCount - qMax<qint64>(0, m_run->SkipLines())) / dataLines + 1;
        if (records >= 4 * SampleRows)
            m_expectedRows = records;
    }
    // One step, however often the run clears: takeRows() swaps, so a second one would give the
    // list its old rows back.
    if (!m_cleared)
        m_changes.push_back({Step::Clear});
    m_cleared = true;
}

void PreparedTable::addRow()
{
    m_measured.addRow(widths());
}

void PreparedTable::setRowCaption(QStringView text)
{
    m_measured.setRowCaption(text, widths());
}

void PreparedTable::addSubItem(QStringView text)
{
    m_measured.addSubItem(text, widths());
}

void PreparedTable::addRowWithCells(const QStringView *cells, qsizetype count)
{
    m_measured.addRowWithCells(cells, count, widths());
    if (m_expectedRows > 0) {
        const StoredRows &rows = m_measured.rows;
        m_rowBytes += rows.rowText(rows.size() - 1).sizeInBytes();
        if (rows.size() == SampleRows)
            reserveForExpectedRows();
    }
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
                // The rows are complete by now, so a fitting step noted after the clear sees them
                // all. Afterwards m_measured.rows holds what the list showed before.
                list.takeRows(m_measured.rows, m_measured.widestKnown ? &m_measured.widest : nullptr);
                break;
        }
    }
}

} // namespace lornet
