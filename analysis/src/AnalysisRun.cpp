#include "lornet/analysis/AnalysisRun.h"

#include "lornet/analysis/Error.h"
#include "lornet/analysis/IntegerConversion.h"
#include "lornet/analysis/Messages.h"
#include "lornet/simd/Vector.h"

#include <QHash>
#include <QtAlgorithms>

#include <algorithm>

namespace lornet {

#ifdef LORNET_SSE2
namespace {

// One bit for every unit of the sixteen at `at` above 32.
inline quint32 visibleUnits16(const char16_t *at)
{
    const auto atMost32 = [](const char16_t *units) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units));
        return _mm_cmpeq_epi16(_mm_subs_epu16(v, _mm_set1_epi16(32)), _mm_setzero_si128());
    };
    return quint32(_mm_movemask_epi8(_mm_packs_epi16(atMost32(at), atMost32(at + 8)))) ^ 0xFFFFu;
}

// Two bits for every unit of the eight at `at` above 32.
inline quint32 visibleUnits8(const char16_t *at)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
    const __m128i atMost32 = _mm_cmpeq_epi16(_mm_subs_epu16(v, _mm_set1_epi16(32)), _mm_setzero_si128());
    return quint32(_mm_movemask_epi8(atMost32)) ^ 0xFFFFu;
}

} // namespace
#endif

QStringView trimControls(QStringView text)
{
    const char16_t *begin = text.utf16();
    const char16_t *end = begin + text.size();
#ifdef LORNET_SSE2
    // Fixed-column fields are padded with runs of blanks whose length changes
    // from record to record. Up to 64 units, one mask of the visible units is
    // built in steps that depend only on the length (the same for a column in
    // every record), so no branch depends on where the blanks end.
    const qsizetype length = end - begin;
    if (length >= 16 && length <= 64) {
        quint64 visible = 0;
        qsizetype at = 0;
        for (; at + 16 <= length; at += 16)
            visible |= quint64(visibleUnits16(begin + at)) << at;
        if (at < length)
            visible |= quint64(visibleUnits16(end - 16)) << (length - 16);
        if (visible == 0)
            return QStringView(begin, qsizetype(0));
        const int first = qCountTrailingZeroBits(visible);
        const int last = 63 - qCountLeadingZeroBits(visible);
        return QStringView(begin + first, begin + last + 1);
    }
    for (; end - begin >= 8; begin += 8) {
        if (const quint32 visible = visibleUnits8(begin)) {
            begin += qCountTrailingZeroBits(visible) / 2;
            break;
        }
    }
    for (; end - begin >= 8; end -= 8) {
        if (const quint32 visible = visibleUnits8(end - 8)) {
            end -= 8 - (31 - qCountLeadingZeroBits(visible)) / 2 - 1;
            break;
        }
    }
#endif
    while (begin < end && *begin <= 32)
        ++begin;
    while (end > begin && end[-1] <= 32)
        --end;
    return QStringView(begin, end);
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

// Columns of rows that nothing shows: no drawing, no widths, any number of columns.
class NoPresentation final : public ResultPresentation
{
public:
    void suspendDrawing() override { }
    void resumeDrawing() override { }
    int columnMinWidth(int) const override { return 0; }
    void setColumnWidth(int, int) override { }
    void setColumnCaption(int, const QString &) override { }
};

} // namespace

// The run's lines: a source that holds all its lines is counted once instead
// of being asked at every line whether another follows.
class AnalysisRun::LineReader
{
public:
    explicit LineReader(LineSource &lines)
        : m_lines(lines)
        , m_count(lines.holdsAllLines() ? lines.lineCount() : -1)
    {
    }
    QStringView line(qint64 index) { return m_lines.line(index); }
    bool hasLineAfter(qint64 index) { return m_count >= 0 ? index < m_count - 1 : m_lines.hasLineAfter(index); }

private:
    LineSource &m_lines;
    const qint64 m_count;
};

void AnalysisRun::run(const Inputs &inputs, LineSource &lines, RowSink &rows)
{
    NoPresentation noList;
    run(inputs, lines, rows, noList);
}

void AnalysisRun::run(const Inputs &inputs, LineSource &lines, RowSink &rows, ResultPresentation &list)
{
    m_skipLines = toInteger(inputs.skipLinesText);
    m_dataLines = toInteger(inputs.dataLinesText);
    // With fewer than one line per record the record loop would never advance.
    if (m_dataLines < 1)
        throw Error(messages::dataRecordNeedsOneLine());
    m_lineWidths = parseLineWidths(inputs.lineWidthsText);
    const TColumnLayout &layout = inputs.layout;
    m_arraySize = layout.RowCount() - 1;
    const int columns = m_arraySize;

    DrawingSuspension suspension(list);
    for (int column = 1; column < columns; ++column)
        list.setColumnWidth(column, list.columnMinWidth(column));
    rows.clear();

    m_startsKnown = false;
    const qint64 dataLines = m_dataLines;
    // The last line of a record is never padded; widths past it are not used.
    const qsizetype paddedLines = qsizetype(qMin<qint64>(qint64(m_lineWidths.size()), dataLines - 1));
    LineReader reader(lines);
    QString record;
    for (qint64 first = m_skipLines; reader.hasLineAfter(first); first += dataLines) {
        if (first + dataLines <= 0) {
            // Whole records before the first line are empty and make no rows: skip them at once.
            first += (-first / dataLines) * dataLines - dataLines;
            continue;
        }
        record.resize(0);
        if (paddedLines == 0) {
            for (qint64 index = qMax<qint64>(first, 0); index < first + dataLines; ++index) {
                record.append(reader.line(index).left(MaxLineLength));
                if (!reader.hasLineAfter(index))
                    break; // lines past the end add nothing
            }
        } else {
            appendPaddedRecord(first, paddedLines, reader, record);
        }
        examineRecord(record, layout, rows);
    }

    for (int column = 0; column < columns; ++column)
        RI_AutoSizeListviewColumnWidth(list, column);
    suspension.resume();

    for (int row = 1; row <= columns; ++row)
        list.setColumnCaption(row - 1, layout.Keys(row));
}

void AnalysisRun::appendPaddedRecord(qint64 first, qsizetype paddedLines, LineReader &lines, QString &record) const
{
    // Lines that do not exist (before the first or past the end) add nothing, not even
    // padding; a record whose lines are all empty stays empty and makes no row.
    bool anyText = false;
    const qint64 end = first + m_dataLines;
    for (qint64 index = qMax<qint64>(first, 0); index < end; ++index) {
        const QStringView line = lines.line(index).left(MaxLineLength);
        anyText = anyText || !line.isEmpty();
        record.append(line);
        const qint64 lineInRecord = index - first;
        if (lineInRecord < paddedLines) {
            const qint32 width = m_lineWidths[size_t(lineInRecord)];
            if (line.size() < width)
                record.resize(record.size() + (width - line.size()), u' ');
        }
        if (!lines.hasLineAfter(index))
            break;
    }
    if (!anyText)
        record.resize(0);
}

void AnalysisRun::RI_AutoSizeListviewColumnWidth(ResultPresentation &list, int column)
{
    list.setColumnWidth(column, ResultPresentation::FitToContent);
}

void AnalysisRun::RI_examineLine(QStringView aLine, const TColumnLayout &layout, RowSink &rows)
{
    m_startsKnown = false;
    examineRecord(aLine, layout, rows);
}

void AnalysisRun::computeStartPositions(const TColumnLayout &layout)
{
    // Converted in the order the cutting first needs them: S(2), S(3), ..., S(n),
    // up to the first start text that is no integer.
    m_starts.clear();
    m_badStartText.reset();
    const int last = qMax(2, int(m_arraySize));
    // One pass finds each caption's first start text, as Values() would, so a
    // layout of many rows costs no scan of the layout per row.
    const QHash<QString, QString> firstStartText = layout.valuesByFoldedCaption();
    for (int row = 2; row <= last; ++row) {
        QString text = firstStartText.value(layout.Keys(row).toCaseFolded());
        const std::optional<qint32> start = parseInteger(text);
        if (!start) {
            m_badStartText = std::move(text);
            break;
        }
        m_starts.push_back(*start);
    }
    m_startsKnown = true;
}

void AnalysisRun::examineRecord(QStringView aLine, const TColumnLayout &layout, RowSink &rows)
{
    if (aLine.isEmpty())
        return;
    if (m_startsKnown) {
        cutRecord(aLine);
        rows.addRowWithCells(m_cells.data(), qsizetype(m_cells.size()));
    } else {
        // The first record's row comes before the start texts are read, which may fail.
        rows.addRow();
        computeStartPositions(layout);
        cutRecord(aLine);
        if (!m_cells.empty())
            rows.setRowCaption(m_cells.front());
        for (size_t cell = 1; cell < m_cells.size(); ++cell)
            rows.addSubItem(m_cells[cell]);
    }
    // The row has the cells cut before a start that is no number; then the run fails.
    if (m_badStartText)
        throw Error(messages::notAValidInteger(*m_badStartText));
}

void AnalysisRun::cutRecord(QStringView aLine)
{
    m_cells.clear();
    const int known = int(m_starts.size());
    if (known == 0)
        return;
    // Column 1 always starts at position 1 and is S(2) characters long.
    const auto start = [this](int row) -> qint64 { return m_starts[row - 2]; };
    m_cells.push_back(trimControls(cutText(aLine, 1, start(2))));

    // Cell k < n needs S(k + 1), the last cell only S(n). When a start is missing the
    // cells stop before the first one that needs it, where a cut that converts each
    // start on use would have failed.
    const int n = m_arraySize;
    const int lastCell = known >= n - 1 ? n : known;
    for (int k = 2; k <= lastCell; ++k) {
        const qint64 length = k < n ? start(k + 1) - start(k) : aLine.size() - start(k) + 1;
        m_cells.push_back(trimControls(cutText(aLine, start(k), length)));
    }
}

} // namespace lornet
