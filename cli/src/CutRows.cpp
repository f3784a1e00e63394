#include "CutRows.h"

#include "lornet/analysis/Error.h"
#include "lornet/answers/ColumnSummary.h"
#include "lornet/answers/RowFilter.h"
#include "lornet/answers/ShownRows.h"
#include "lornet/answers/ValueKind.h"
#include "lornet/tableformat/RowWriter.h"

#include <QString>

#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

// A row given cell by cell (addRow, then setRowCaption and addSubItem).
struct HeldRow
{
    bool open = false;
    bool captionSet = false;
    std::vector<QString> cells; // the caption first

    void start()
    {
        open = true;
        captionSet = false;
        cells.assign(1, QString());
    }
    std::vector<QStringView> views() const { return {cells.cbegin(), cells.cend()}; }
    // Gives the row to `sink` the way it was given here.
    void replay(RowSink &sink) const
    {
        sink.addRow();
        if (captionSet)
            sink.setRowCaption(cells.front());
        for (size_t cell = 1; cell < cells.size(); ++cell)
            sink.addSubItem(cells[cell]);
    }
};

// Takes the rows of a run one complete row at a time: a row given in one
// call at once, a row given cell by cell only when the next row begins (or
// at completeLastRow()), as a run that fails may leave its last row unfinished.
class CompleteRows : public RowSink
{
public:
    void clear() final
    {
        m_held.open = false;
        restart();
    }
    void addRow() final
    {
        completeLastRow();
        m_held.start();
    }
    void setRowCaption(QStringView text) final
    {
        if (!m_held.open)
            return;
        m_held.cells.front() = text.toString();
        m_held.captionSet = true;
    }
    void addSubItem(QStringView text) final
    {
        if (m_held.open)
            m_held.cells.push_back(text.toString());
    }
    void addRowWithCells(const QStringView *cells, qsizetype count) final
    {
        completeLastRow();
        take(cells, count, nullptr);
    }
    void completeLastRow()
    {
        if (!m_held.open)
            return;
        m_held.open = false;
        const std::vector<QStringView> cells = m_held.views();
        take(cells.data(), qsizetype(cells.size()), &m_held);
    }

protected:
    // The rows start again (a run begins).
    virtual void restart() = 0;
    // A complete row; `held` is the row as it was given cell by cell, or
    // nullptr when it came in one call.
    virtual void take(const QStringView *cells, qsizetype count, const HeldRow *held) = 0;

private:
    HeldRow m_held;
};

bool passes(const std::optional<RowFilter> &filter, const QStringView *cells, qsizetype count)
{
    return !filter || filter->matches(int(count), [cells](int column) { return cells[column]; });
}

} // namespace

// Hands on the rows that pass the filter, as they were given.
class CutRows::Filtering final : public CompleteRows
{
public:
    Filtering(RowFilter filter, RowSink &next)
        : m_filter(std::move(filter))
        , m_next(next)
    {
    }

private:
    void restart() override { m_next.clear(); }
    void take(const QStringView *cells, qsizetype count, const HeldRow *held) override
    {
        if (!passes(m_filter, cells, count))
            return;
        if (held)
            held->replay(m_next);
        else
            m_next.addRowWithCells(cells, count);
    }

    std::optional<RowFilter> m_filter;
    RowSink &m_next;
};

// Counts one column's values over the rows that pass the filter; keeps no
// row, only the groups. Without a grouping given, the first non-empty cell
// decides it: by address when it is one, else by value. Empty cells before it
// are counted once it is known (an empty cell is the empty text in every
// grouping).
class CutRows::Summarizing final : public CompleteRows
{
public:
    Summarizing(std::optional<RowFilter> filter, int column, RecordTimes times, std::optional<SummaryGrouping> grouping)
        : m_filter(std::move(filter))
        , m_column(column)
        , m_times(times)
        , m_grouping(grouping)
    {
        restart();
    }

    // Completes the last row and writes a row per value, most records first.
    void writeTo(RowWriter &writer)
    {
        completeLastRow();
        if (!m_tally)
            startTally(SummaryGrouping::Value);
        const ValueSummary summary = m_tally->summary(-1);
        for (const ValueCount &value : summary.top) {
            const QString count = QString::number(value.count);
            const QString first = timeText(value.first);
            const QString last = timeText(value.last);
            const QStringView cells[] = {value.text, count, first, last};
            writer.addRowWithCells(cells, 4);
        }
    }

private:
    void restart() override
    {
        m_tally.reset();
        m_emptyRows = 0;
        m_emptyFirst = NoTime;
        m_emptyLast = NoTime;
        if (m_grouping)
            startTally(*m_grouping);
    }

    void startTally(SummaryGrouping grouping)
    {
        m_tally = std::make_unique<ValueTally>(grouping);
        // The empty cells counted before: their earliest and latest times, then the others.
        if (m_emptyRows > 0)
            m_tally->add(QStringView(), m_emptyFirst);
        if (m_emptyRows > 1)
            m_tally->add(QStringView(), m_emptyLast);
        for (qint64 row = 2; row < m_emptyRows; ++row)
            m_tally->add(QStringView(), NoTime);
        m_emptyRows = 0;
    }

    void take(const QStringView *cells, qsizetype count, const HeldRow *) override
    {
        if (!passes(m_filter, cells, count))
            return;
        const auto cellAt
            = [cells, count](int column) { return column >= 0 && column < count ? cells[column] : QStringView(); };
        const QStringView cell = cellAt(m_column);
        const qint64 time
            = m_times.isAvailable() ? m_times.at(cellAt(m_times.dateColumn()), cellAt(m_times.timeColumn())) : NoTime;
        if (!m_tally) {
            if (cell.isEmpty()) {
                ++m_emptyRows;
                if (time != NoTime) {
                    if (m_emptyFirst == NoTime || time < m_emptyFirst)
                        m_emptyFirst = time;
                    if (m_emptyLast == NoTime || time > m_emptyLast)
                        m_emptyLast = time;
                }
                return;
            }
            startTally(isAddress(cell) ? SummaryGrouping::Address : SummaryGrouping::Value);
        }
        m_tally->add(cell, time);
    }

    std::optional<RowFilter> m_filter;
    int m_column;
    RecordTimes m_times;
    std::optional<SummaryGrouping> m_grouping;
    std::unique_ptr<ValueTally> m_tally;
    qint64 m_emptyRows = 0;
    qint64 m_emptyFirst = NoTime;
    qint64 m_emptyLast = NoTime;
};

CutRows::CutRows(const CutOptions &options, const SettingsValues &settings, ByteSink &output, bool withHeader)
{
    const QStringList captions = captionsOf(settings.layout);
    std::optional<RowFilter> filter;
    if (options.filterText)
        filter = RowFilter::parse(*options.filterText, captions);
    if (filter && filter->isEmpty())
        filter.reset();

    if (options.summaryCaption) {
        const int column = columnCaptioned(captions, *options.summaryCaption);
        if (column < 0)
            throw Error(summaryCaptionError(options, captions));
        m_writer = std::make_unique<RowWriter>(
            options.format, QStringList{captions.at(column), u"Records"_s, u"First"_s, u"Last"_s}, output);
        m_summarizing = std::make_unique<Summarizing>(std::move(filter), column, RecordTimes::forCaptions(captions),
                                                      options.summaryGrouping);
        return;
    }
    m_writer = withHeader ? std::make_unique<RowWriter>(options.format, captions, output)
                          : std::make_unique<RowWriter>(options.format, output);
    if (filter)
        m_filtering = std::make_unique<Filtering>(std::move(*filter), *m_writer);
}

CutRows::~CutRows() = default;

RowSink &CutRows::rows()
{
    if (m_summarizing)
        return *m_summarizing;
    if (m_filtering)
        return *m_filtering;
    return *m_writer;
}

void CutRows::finish()
{
    if (m_summarizing)
        m_summarizing->writeTo(*m_writer);
    else if (m_filtering)
        m_filtering->completeLastRow();
    m_writer->finish();
}

} // namespace lornet
