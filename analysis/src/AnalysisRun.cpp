#include "lornet/analysis/AnalysisRun.h"

#include "lornet/analysis/Error.h"
#include "lornet/analysis/IntegerConversion.h"
#include "lornet/analysis/Messages.h"

namespace lornet {

QStringView cutText(QStringView text, qint64 start, qint64 length)
{
    const qint64 size = text.size();
    start = qBound<qint64>(1, start, size + 1);
    length = qMax<qint64>(0, length);
    const qint64 end = qMin(size, start - 1 + length);
    return text.sliced(start - 1, end - (start - 1));
}

QStringView trimControls(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.sliced(begin, end - begin);
}

namespace {

// Resumes drawing of the list when the run leaves early, so a failed run never
// leaves the list frozen.
class DrawingSuspension
{
public:
    explicit DrawingSuspension(ResultPresentation &list)
        : m_list(list)
    {
        m_list.suspendDrawing();
    }
    ~DrawingSuspension()
    {
        if (m_suspended)
            m_list.resumeDrawing();
    }
    void resume()
    {
        m_suspended = false;
        m_list.resumeDrawing();
    }
    DrawingSuspension(const DrawingSuspension &) = delete;
    DrawingSuspension &operator=(const DrawingSuspension &) = delete;

private:
    ResultPresentation &m_list;
    bool m_suspended = true;
};

} // namespace

void AnalysisRun::run(const Inputs &inputs, LineSource &lines, ResultPresentation &list)
{
    m_skipLines = toInteger(inputs.skipLinesText);
    m_dataLines = toInteger(inputs.dataLinesText);
    // With fewer than one line per record the record loop would never advance.
    if (m_dataLines < 1)
        throw Error(messages::dataRecordNeedsOneLine());
    const TColumnLayout &layout = inputs.layout;
    m_arraySize = layout.RowCount() - 1;
    const int columns = m_arraySize;

    DrawingSuspension suspension(list);
    for (int column = 1; column < columns; ++column)
        list.setColumnWidth(column, list.columnMinWidth(column));
    list.clear();

    m_startsKnown = false;
    const qint64 dataLines = m_dataLines;
    QString record;
    for (qint64 first = m_skipLines; lines.hasLineAfter(first); first += dataLines) {
        if (first + dataLines <= 0) {
            // Whole records before the first line are empty and make no rows: skip them at once.
            first += (-first / dataLines) * dataLines - dataLines;
            continue;
        }
        record.resize(0);
        for (qint64 index = qMax<qint64>(first, 0); index < first + dataLines; ++index) {
            record.append(lines.line(index).left(MaxLineLength));
            if (!lines.hasLineAfter(index))
                break; // lines past the end add nothing
        }
        examineRecord(record, layout, list);
    }

    for (int column = 0; column < columns; ++column)
        RI_AutoSizeListviewColumnWidth(list, column);
    suspension.resume();

    for (int row = 1; row <= columns; ++row)
        list.setColumnCaption(row - 1, layout.Keys(row));
}

void AnalysisRun::RI_AutoSizeListviewColumnWidth(ResultPresentation &list, int column)
{
    list.setColumnWidth(column, ResultPresentation::FitToContent);
}

void AnalysisRun::RI_examineLine(QStringView aLine, const TColumnLayout &layout, ResultPresentation &list)
{
    m_arraySize = layout.RowCount() - 1;
    m_startsKnown = false;
    examineRecord(aLine, layout, list);
}

void AnalysisRun::computeStartPositions(const TColumnLayout &layout)
{
    // Converted in the order the cutting first needs them: S(2), S(3), ..., S(n).
    m_starts.clear();
    const int last = qMax(2, int(m_arraySize));
    for (int row = 2; row <= last; ++row)
        m_starts.push_back(toInteger(layout.Values(layout.Keys(row))));
    m_startsKnown = true;
}

void AnalysisRun::examineRecord(QStringView aLine, const TColumnLayout &layout, ResultPresentation &list)
{
    if (aLine.isEmpty())
        return;
    list.addRow();
    if (!m_startsKnown)
        computeStartPositions(layout);

    // Column 1 always starts at position 1 and is S(2) characters long.
    const auto start = [this](int row) -> qint64 { return m_starts[row - 2]; };
    list.setRowCaption(trimControls(cutText(aLine, 1, start(2))));

    const int n = m_arraySize;
    for (int k = 2; k <= n; ++k) {
        const qint64 length = k < n ? start(k + 1) - start(k) : aLine.size() - start(k) + 1;
        list.addSubItem(trimControls(cutText(aLine, start(k), length)));
    }
}

} // namespace lornet
