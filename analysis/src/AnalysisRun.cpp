#include "lornet/analysis/AnalysisRun.h"

#include "lornet/analysis/Error.h"
#include "lornet/analysis/IntegerConversion.h"
#include "lornet/analysis/Messages.h"
#include "lornet/analysis/Parallel.h"
#include "lornet/simd/Vector.h"

#include <QHash>
#include <QtAlgorithms>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <limits>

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

#ifdef LORNET_SSE2
namespace {

// One bit for every byte of the sixteen at `at` above 32.
inline quint32 visibleBytes16(__m128i bytes)
{
    const __m128i atMost32 = _mm_cmpeq_epi8(_mm_subs_epu8(bytes, _mm_set1_epi8(32)), _mm_setzero_si128());
    return quint32(_mm_movemask_epi8(atMost32)) ^ 0xFFFFu;
}

inline quint32 visibleBytes16(const char *at)
{
    return visibleBytes16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(at)));
}

} // namespace
#endif

namespace {

// Whether Latin-1 text has no character above 32 (or none at all).
Q_ALWAYS_INLINE bool isBlank(QLatin1StringView text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) > 32)
            return false;
    }
    return true;
}

// trimControls() of Latin-1 text, inline where records are cut.
Q_ALWAYS_INLINE QLatin1StringView trimLatin1(QLatin1StringView text)
{
    const char *begin = text.data();
    const char *end = begin + text.size();
#ifdef LORNET_SSE2
    // As for UTF-16: one mask of the visible bytes for up to 64 of them, in
    // steps that depend only on the length.
    // Up to 32 bytes, whose blanks vary from record to record, take no
    // branch that depends on them.
    const qsizetype length = end - begin;
    if (length > 32) {
        // Most often something visible lies among both the first and the last sixteen.
        const quint32 front = visibleBytes16(begin);
        const quint32 back = visibleBytes16(end - 16);
        if (front != 0 && back != 0)
            return QLatin1StringView(begin + qCountTrailingZeroBits(front),
                                     end - 16 + (31 - qCountLeadingZeroBits(back)) + 1);
    }
    if (length >= 4 && length <= 64) {
        quint64 visible = 0;
        if (length < 8) {
            // The first four and the last four bytes, overlapping when fewer than eight.
            qint32 first;
            qint32 last;
            std::memcpy(&first, begin, 4);
            std::memcpy(&last, end - 4, 4);
            const quint32 halves
                = visibleBytes16(_mm_unpacklo_epi32(_mm_cvtsi32_si128(first), _mm_cvtsi32_si128(last)));
            visible = quint64(halves & 0xFu) | (quint64((halves >> 4) & 0xFu) << (length - 4));
        } else if (length < 16) {
            // The first eight and the last eight bytes, overlapping when fewer than sixteen.
            const quint32 halves
                = visibleBytes16(_mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(begin)),
                                                    _mm_loadl_epi64(reinterpret_cast<const __m128i *>(end - 8))));
            visible = quint64(halves & 0xFFu) | (quint64(halves >> 8) << (length - 8));
        } else {
            qsizetype at = 0;
            for (; at + 16 <= length; at += 16)
                visible |= quint64(visibleBytes16(begin + at)) << at;
            if (at < length)
                visible |= quint64(visibleBytes16(end - 16)) << (length - 16);
        }
        if (visible == 0)
            return QLatin1StringView(begin, qsizetype(0));
        const int first = qCountTrailingZeroBits(visible);
        const int last = 63 - qCountLeadingZeroBits(visible);
        return QLatin1StringView(begin + first, begin + last + 1);
    }
    for (; end - begin >= 16; begin += 16) {
        if (const quint32 visible = visibleBytes16(begin)) {
            begin += qCountTrailingZeroBits(visible);
            break;
        }
    }
    for (; end - begin >= 16; end -= 16) {
        if (const quint32 visible = visibleBytes16(end - 16)) {
            end -= 16 - (31 - qCountLeadingZeroBits(visible)) - 1;
            break;
        }
    }
#endif
    while (begin < end && static_cast<unsigned char>(*begin) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(end[-1]) <= 32)
        --end;
    return QLatin1StringView(begin, end);
}

} // namespace

QLatin1StringView trimControls(QLatin1StringView text)
{
    return trimLatin1(text);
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
    const bool cutInParts = cutRecordsInParts(lines, layout, rows, paddedLines);
    for (qint64 first = m_skipLines; !cutInParts && reader.hasLineAfter(first); first += dataLines) {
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

bool AnalysisRun::cutRecordsInParts(LineSource &lines, const TColumnLayout &layout, RowSink &rows,
                                    qsizetype paddedLines) const
{
    // Parts of records as many as a thread cuts in about a millisecond.
    constexpr qint64 PartRecords = 1 << 13;
    if (m_skipLines < 0 || !lines.holdsAllLines() || !lines.readsInParallel())
        return false;
    const qint64 lineCount = lines.lineCount();
    const qint64 dataLines = m_dataLines;
    // A record begins at every dataLines-th line from the skip count on that another line follows.
    const qint64 records = lineCount - 1 > m_skipLines ? (lineCount - 1 - m_skipLines + dataLines - 1) / dataLines : 0;
    if (records < 4 * PartRecords)
        return false;
    std::unique_ptr<RowSink> first = rows.makePart();
    if (!first)
        return false;
    const qint64 partCount = (records + PartRecords - 1) / PartRecords;
    std::vector<std::unique_ptr<RowSink>> parts(static_cast<size_t>(partCount));
    parts[0] = std::move(first);
    for (size_t part = 1; part < parts.size(); ++part)
        parts[part] = rows.makePart();
    std::vector<std::exception_ptr> failures(parts.size());
    // Parts after one that failed are never appended: they are not cut.
    std::atomic<qint64> firstFailed{partCount};
    const auto noteFailure = [&](qsizetype part) {
        failures[size_t(part)] = std::current_exception();
        qint64 known = firstFailed.load(std::memory_order_relaxed);
        while (part < known && !firstFailed.compare_exchange_weak(known, part))
            ;
    };

    // Lines kept one byte a character are cut as they are, into cells of
    // their bytes, when the layout's starts are known good.
    const std::optional<Latin1RecordCut> byteCut
        = lines.keepsLatin1() ? Latin1RecordCut::forLayout(layout, m_dataLines, m_lineWidths) : std::nullopt;
    const auto cutBytes = [&](qsizetype part) {
        Latin1RecordCut cut = *byteCut;
        RowSink &partRows = *parts[size_t(part)];
        std::vector<QLatin1StringView> recordLines(static_cast<size_t>(dataLines));
        const qint64 end = qMin(records, (part + 1) * PartRecords);
        for (qint64 k = part * PartRecords; k < end; ++k) {
            const qint64 firstLine = m_skipLines + k * dataLines;
            qsizetype count = 0;
            for (qint64 index = firstLine; index < firstLine + dataLines; ++index) {
                recordLines[size_t(count++)] = lines.latin1Line(index).left(MaxLineLength);
                if (index >= lineCount - 1)
                    break; // lines past the end add nothing
            }
            if (cut.cut(recordLines.data(), count)) {
                partRows.beginRecord(firstLine);
                partRows.addRowWithLatin1Cells(cut.cells(), cut.cellCount());
            }
        }
    };

    runInParts(partCount, [&](qsizetype part) {
        if (part > firstFailed.load(std::memory_order_relaxed))
            return;
        if (byteCut) {
            try {
                cutBytes(part);
            } catch (...) {
                noteFailure(part);
            }
            return;
        }
        // Each part cuts as a run of its own does from its first record on.
        AnalysisRun cutter = *this;
        cutter.m_startsKnown = false;
        RowSink &partRows = *parts[size_t(part)];
        QString record;
        QString buffer;
        const qint64 end = qMin(records, (part + 1) * PartRecords);
        try {
            for (qint64 k = part * PartRecords; k < end; ++k) {
                const qint64 firstLine = m_skipLines + k * dataLines;
                record.resize(0);
                bool anyText = false;
                for (qint64 index = firstLine; index < firstLine + dataLines; ++index) {
                    const QStringView line = lines.readLine(index, buffer).left(MaxLineLength);
                    anyText = anyText || !line.isEmpty();
                    record.append(line);
                    const qint64 lineInRecord = index - firstLine;
                    if (lineInRecord < paddedLines) {
                        const qint32 width = m_lineWidths[size_t(lineInRecord)];
                        if (line.size() < width)
                            record.resize(record.size() + (width - line.size()), u' ');
                    }
                    if (index >= lineCount - 1)
                        break; // lines past the end add nothing
                }
                // With padding, a record whose lines are all empty stays empty and makes no row.
                if (paddedLines > 0 && !anyText)
                    record.resize(0);
                partRows.beginRecord(firstLine);
                cutter.examineRecord(record, layout, partRows);
            }
        } catch (...) {
            noteFailure(part);
        }
    });

    // The rows in record order, up to the first failure, which then ends the run as it would have there.
    for (size_t part = 0; part < parts.size(); ++part) {
        rows.appendPart(*parts[part]);
        parts[part].reset();
        if (failures[part])
            std::rethrow_exception(failures[part]);
    }
    return true;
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

std::vector<qint32> AnalysisRun::startPositions(const TColumnLayout &layout, int columns,
                                                std::optional<QString> &badStartText)
{
    // Converted in the order the cutting first needs them: S(2), S(3), ..., S(n),
    // up to the first start text that is no integer.
    std::vector<qint32> starts;
    badStartText.reset();
    const int last = qMax(2, columns);
    // One pass finds each caption's first start text, as Values() would, so a
    // layout of many rows costs no scan of the layout per row.
    const QHash<QString, QString> firstStartText = layout.valuesByFoldedCaption();
    for (int row = 2; row <= last; ++row) {
        QString text = firstStartText.value(layout.Keys(row).toCaseFolded());
        const std::optional<qint32> start = parseInteger(text);
        if (!start) {
            badStartText = std::move(text);
            break;
        }
        starts.push_back(*start);
    }
    return starts;
}

void AnalysisRun::computeStartPositions(const TColumnLayout &layout)
{
    m_starts = startPositions(layout, m_arraySize, m_badStartText);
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

std::optional<Latin1RecordCut> Latin1RecordCut::forLayout(const TColumnLayout &layout, qint32 dataLines,
                                                          const LineWidths &lineWidths)
{
    Latin1RecordCut cut;
    cut.m_columns = layout.RowCount() - 1;
    std::optional<QString> badStartText;
    try {
        cut.m_starts = AnalysisRun::startPositions(layout, cut.m_columns, badStartText);
    } catch (const Error &) {
        return std::nullopt; // a layout of one column: the run fails when it reads the missing start
    }
    if (badStartText)
        return std::nullopt;
    // The last line of a record is never padded, as in the run.
    const size_t padded = size_t(qBound<qint64>(0, qint64(dataLines) - 1, qint64(lineWidths.size())));
    cut.m_widths.assign(lineWidths.begin(), lineWidths.begin() + qsizetype(padded));
    return cut;
}

qsizetype Latin1RecordCut::segmentOf(qsizetype at) const
{
    // The last line that begins at or before `at`; lines are few.
    qsizetype segment = 0;
    while (segment + 1 < m_lineCount && m_offsets[size_t(segment + 1)] <= at)
        ++segment;
    return segment;
}

Q_ALWAYS_INLINE QLatin1StringView Latin1RecordCut::pieceText(const Piece &piece) const
{
    const QLatin1StringView line = m_lines[piece.segment];
    const qsizetype to = piece.lastLine ? qMin(piece.to, line.size()) : piece.to;
    return piece.from < to ? QLatin1StringView(line.data() + piece.from, to - piece.from) : QLatin1StringView();
}

void Latin1RecordCut::cutPieces(size_t cell, const Piece *begin, const Piece *end)
{
    const auto text = [this](const Piece &piece) { return pieceText(piece); };
    // Padding is blanks: the first and the last visible character lie in the
    // text of some line. The last line with one, from the end:
    const Piece *last = end;
    QLatin1StringView lastText;
    while (last > begin && lastText.isEmpty())
        lastText = trimLatin1(text(*--last));
    if (lastText.isEmpty()) {
        m_cells[cell] = QLatin1StringView();
        return;
    }
    // Then the first line with one, up to that.
    for (const Piece *piece = begin; piece < last; ++piece) {
        const QLatin1StringView firstText = trimLatin1(text(*piece));
        if (!firstText.isEmpty()) {
            const auto positionOf = [this](qsizetype line, const char *at) {
                return m_offsets[size_t(line)] + (at - m_lines[line].data());
            };
            m_joined.push_back({cell, positionOf(piece->segment, firstText.data()),
                                positionOf(last->segment, lastText.data() + lastText.size())});
            return;
        }
    }
    m_cells[cell] = lastText; // within one line
}

void Latin1RecordCut::plan(qsizetype count)
{
    // The cells of AnalysisRun::cutRecord as record positions, before they are
    // clamped to the record's length: cutText(record, start, length) is
    // [min(b, L), min(e, L)) of b = max(start, 1) - 1, e = b + max(length, 0),
    // and the last cell runs to the end.
    m_plan.clear();
    const auto addCut = [this](qint64 start, qint64 length) {
        const qint64 begin = qMax<qint64>(start, 1) - 1;
        m_plan.push_back({qsizetype(begin), qsizetype(begin + qMax<qint64>(length, 0)), Planned::Empty, 0, 0});
    };
    const int known = int(m_starts.size());
    if (known > 0) {
        const auto start = [this](int row) -> qint64 { return m_starts[size_t(row - 2)]; };
        addCut(1, start(2));
        const int n = m_columns;
        const int lastCell = known >= n - 1 ? n : known;
        for (int k = 2; k <= lastCell; ++k) {
            if (k < n)
                addCut(start(k), start(k + 1) - start(k));
            else
                m_plan.push_back({qsizetype(qMax<qint64>(start(k), 1) - 1), std::numeric_limits<qsizetype>::max(),
                                  Planned::Empty, 0, 0});
        }
    }
    // Where each cell lies for records whose lines but the last are as long as
    // this one's: within the text of one line, or across padding or a join.
    const qsizetype last = count - 1;
    const qsizetype lastOffset = m_offsets[size_t(last)];
    const bool lastPadded = size_t(last) < m_widths.size();
    m_pieces.clear();
    for (Planned &cell : m_plan) {
        if (cell.begin >= cell.end) {
            cell.kind = Planned::Empty;
            continue;
        }
        const qsizetype first = segmentOf(cell.begin);
        if (cell.end <= lastOffset && cell.end <= m_offsets[size_t(first)] + m_lines[first].size()) {
            cell.kind = Planned::InLine;
            cell.segment = first;
            cell.offset = m_offsets[size_t(first)];
            continue;
        }
        if (cell.begin >= lastOffset && !lastPadded) {
            cell.kind = Planned::InLine;
            cell.segment = last;
            cell.offset = lastOffset;
            continue;
        }
        if (first < last && cell.end <= m_offsets[size_t(first) + 1]) {
            // Within a line and the padding after it, which trims away: within
            // the line's text, as long as the plan holds.
            const qsizetype textEnd = m_offsets[size_t(first)] + m_lines[first].size();
            if (cell.begin >= textEnd) {
                cell.kind = Planned::Empty;
                continue;
            }
            cell.kind = Planned::InLine;
            cell.end = textEnd;
            cell.segment = first;
            cell.offset = m_offsets[size_t(first)];
            continue;
        }
        // The text of each line the cell covers; the last line's ends where that line does.
        cell.kind = Planned::Pieces;
        cell.segment = qsizetype(m_pieces.size());
        for (qsizetype segment = first; segment < count && m_offsets[size_t(segment)] < cell.end; ++segment) {
            const qsizetype offset = m_offsets[size_t(segment)];
            const qsizetype from = qMax(cell.begin, offset) - offset;
            if (segment == last) {
                m_pieces.push_back({segment, from, cell.end - offset, true});
            } else {
                const qsizetype to = qMin(cell.end - offset, m_lines[segment].size());
                if (from < to)
                    m_pieces.push_back({segment, from, to, false});
            }
        }
        cell.offset = qsizetype(m_pieces.size());
    }
    m_planLengths.resize(size_t(last));
    for (qsizetype line = 0; line < last; ++line)
        m_planLengths[size_t(line)] = m_lines[line].size();
    m_planCount = count;
}

bool Latin1RecordCut::cut(const QLatin1StringView *lines, qsizetype count)
{
    m_joined.clear();
    m_lines = lines;
    m_lineCount = count;
    bool planned = count == m_planCount;
    for (qsizetype line = 0; planned && line < count - 1; ++line)
        planned = lines[line].size() == m_planLengths[size_t(line)];
    qsizetype length;
    if (planned) [[likely]] {
        // The lines but the last are as long as before: so are their offsets.
        const qsizetype last = count - 1;
        const qsizetype size = lines[last].size();
        // A record of empty lines is empty, its padding aside, and makes no row.
        if (!m_planHasText && size == 0)
            return false;
        length = m_offsets[size_t(last)]
            + (size_t(last) < m_widths.size() ? qMax<qsizetype>(size, m_widths[size_t(last)]) : size);
        m_offsets[size_t(count)] = length;
    } else {
        m_offsets.resize(size_t(count) + 1);
        length = 0;
        bool anyText = false;
        for (qsizetype line = 0; line < count; ++line) {
            m_offsets[size_t(line)] = length;
            const qsizetype size = lines[line].size();
            anyText = anyText || size > 0;
            length += size_t(line) < m_widths.size() ? qMax<qsizetype>(size, m_widths[size_t(line)]) : size;
        }
        m_offsets[size_t(count)] = length;
        m_planHasText = false;
        for (qsizetype line = 0; line < count - 1; ++line)
            m_planHasText = m_planHasText || lines[line].size() > 0;
        plan(count);
        if (!anyText)
            return false;
    }

    m_cells.resize(m_plan.size());
    // Through plain pointers: the cells written do not make the plan be read again.
    const Planned *const plan = m_plan.data();
    const size_t cellCount = m_plan.size();
    QLatin1StringView *const cells = m_cells.data();
    for (size_t index = 0; index < cellCount; ++index) {
        const Planned &cell = plan[index];
        switch (cell.kind) {
            case Planned::Empty:
                cells[index] = QLatin1StringView();
                break;
            case Planned::InLine: {
                const qsizetype begin = qMin(cell.begin, length);
                const qsizetype end = qMin(cell.end, length);
                cells[index]
                    = trimLatin1(QLatin1StringView(lines[cell.segment].data() + (begin - cell.offset), end - begin));
                break;
            }
            case Planned::Pieces: {
                const Piece *const pieces = m_pieces.data() + cell.segment;
                const Piece *const piecesEnd = m_pieces.data() + cell.offset;
                // Most often a cell across a join has text on one side only,
                // the other side blanks (such as the indent of the next
                // line): it is then that side's text, trimmed.
                if (piecesEnd - pieces == 2) {
                    const QLatin1StringView first = pieceText(pieces[0]);
                    const QLatin1StringView second = pieceText(pieces[1]);
                    const QLatin1StringView text = isBlank(second) ? first
                        : isBlank(first)                           ? second
                                                                   : QLatin1StringView();
                    if (!text.isNull()) {
                        const QLatin1StringView trimmed = trimLatin1(text);
                        cells[index] = trimmed.isEmpty() ? QLatin1StringView() : trimmed;
                        break;
                    }
                }
                cutPieces(index, pieces, piecesEnd);
                break;
            }
        }
    }
    if (m_joined.empty())
        return true;

    // The cells across joins, put together from their lines and padding.
    qsizetype room = 0;
    for (const Joined &joined : m_joined)
        room += joined.end - joined.begin;
    if (m_room.size() < size_t(room))
        m_room.resize(size_t(room));
    char *out = m_room.data();
    for (const Joined &joined : m_joined) {
        char *const cellStart = out;
        for (qsizetype segment = segmentOf(joined.begin); segment < count; ++segment) {
            const qsizetype offset = m_offsets[size_t(segment)];
            if (offset >= joined.end)
                break;
            const qsizetype size = lines[segment].size();
            const qsizetype from = qMax(joined.begin, offset);
            const qsizetype textEnd = qMin(joined.end, offset + size);
            if (from < textEnd) {
                std::memcpy(out, lines[segment].data() + (from - offset), size_t(textEnd - from));
                out += textEnd - from;
            }
            const qsizetype padFrom = qMax(joined.begin, offset + size);
            const qsizetype padEnd = qMin(joined.end, m_offsets[size_t(segment) + 1]);
            if (padFrom < padEnd) {
                std::memset(out, ' ', size_t(padEnd - padFrom));
                out += padEnd - padFrom;
            }
        }
        m_cells[joined.cell] = QLatin1StringView(cellStart, out);
    }
    return true;
}

} // namespace lornet
