/*
 * Forwards lines and rows between a run and its real source and sink, recording a first line for
 * each row on the way. Rows added directly get it computed from the last line fetched through
 * line(). Rows cut in parts get it from beginRecord() instead, and join the list when appendPart()
 * is called.
 */
#include "RecordStarts.h"

#include "lornet/analysis/AnalysisRun.h"

namespace lornet {

RecordStarts::RecordStarts(const AnalysisRun &run, LineSource &lines, RowSink &rows)
    : m_run(run)
    , m_lines(lines)
    , m_rows(rows)
{
}

qint64 RecordStarts::lineCount() const
{
    return m_lines.lineCount();
}

QStringView RecordStarts::line(qint64 index)
{
    // Only line() updates this; readLine() and latin1Line() do not, so they must not be what a
    // directly added row relies on.
    m_lastLineRead = index;
    return m_lines.line(index);
}

bool RecordStarts::hasLineAfter(qint64 index)
{
    return m_lines.hasLineAfter(index);
}

void RecordStarts::clear()
{
    m_firstLines.clear();
    // One row per record at most as a rule: room for them at once, not by doubling.
    const qint64 dataLines = qMax<qint64>(1, m_run.DataLines());
    // With 1000 lines, 3 skipped and 3 per record this gives 997 / 3 + 1 = 333.
    const qint64 records = (m_lines.lineCount() - qMax<qint64>(0, m_run.SkipLines())) / dataLines + 1;
    // The bounds matter for odd settings: skipping more lines than there are can make the estimate
    // negative, and a negative skip can make it too large.
    m_firstLines.reserve(size_t(qBound<qint64>(0, records, m_lines.lineCount() + 1)));
    m_cleared = true;
    m_rows.clear();
}

void RecordStarts::addRow()
{
    noteRecordStart();
    m_rows.addRow();
}

void RecordStarts::addRowWithCells(const QStringView *cells, qsizetype count)
{
    noteRecordStart();
    m_rows.addRowWithCells(cells, count);
}

void RecordStarts::noteRecordStart()
{
    const qint64 skip = m_run.SkipLines();
    // At least 1, so the division below cannot be by zero.
    const qint64 dataLines = qMax<qint64>(1, m_run.DataLines());
    const qint64 intoRecords = m_lastLineRead - skip;
    // Floor division: a record may begin before the text.
    const qint64 record = intoRecords >= 0 ? intoRecords / dataLines : -((-intoRecords + dataLines - 1) / dataLines);
    m_firstLines.push_back(skip + record * dataLines);
}

namespace {

// Rows cut in a part, with the first line of each row's record.
class RecordStartsPart final : public RowSink
{
public:
    explicit RecordStartsPart(std::unique_ptr<RowSink> rows)
        : rows(std::move(rows))
    {
    }
    void clear() override { }
    void beginRecord(qint64 firstLine) override
    {
        // Kept for the rows that follow; several rows from one record all note the same line.
        m_recordStart = firstLine;
        rows->beginRecord(firstLine);
    }
    void addRow() override
    {
        firstLines.push_back(m_recordStart);
        rows->addRow();
    }
    void setRowCaption(QStringView text) override { rows->setRowCaption(text); }
    void addSubItem(QStringView text) override { rows->addSubItem(text); }
    void addRowWithCells(const QStringView *cells, qsizetype count) override
    {
        firstLines.push_back(m_recordStart);
        rows->addRowWithCells(cells, count);
    }
    void addRowWithLatin1Cells(const QLatin1StringView *cells, qsizetype count) override
    {
        firstLines.push_back(m_recordStart);
        rows->addRowWithLatin1Cells(cells, count);
    }

    std::unique_ptr<RowSink> rows;
    std::vector<qint64> firstLines;

private:
    qint64 m_recordStart = 0;
};

} // namespace

std::unique_ptr<RowSink> RecordStarts::makePart()
{
    // A null part from the wrapped sink is handed on as null.
    std::unique_ptr<RowSink> rows = m_rows.makePart();
    if (!rows)
        return nullptr;
    return std::make_unique<RecordStartsPart>(std::move(rows));
}

void RecordStarts::appendPart(RowSink &part)
{
    // The cast is unchecked: the part must come from makePart() of this class.
    auto &rows = static_cast<RecordStartsPart &>(part);
    // Parts have to be appended in record order, or the noted lines no longer match the rows.
    m_firstLines.insert(m_firstLines.end(), rows.firstLines.begin(), rows.firstLines.end());
    rows.firstLines = {};
    // The wrapped sink gets back its own part, not the wrapper around it.
    m_rows.appendPart(*rows.rows);
}

void RecordStarts::setRowCaption(QStringView text)
{
    m_rows.setRowCaption(text);
}

void RecordStarts::addSubItem(QStringView text)
{
    m_rows.addSubItem(text);
}

} // namespace lornet
