/*
 * Encodes rows as CSV, TSV or JSON Lines into one growing buffer and passes complete rows to a
 * byte sink in blocks. A row stays open after its cells are written; completeRow() adds the line
 * end when the next row begins or finish() is called. Cells are written through a raw pointer into
 * worst-case room made beforehand, and m_size is then set from where that pointer ended. finish()
 * must be called at the end, as the destructor sends nothing.
 */
#include "lornet/tableformat/RowWriter.h"

#include "CellEncoders.h"

#include <cstring>

namespace lornet {

using namespace cells;

namespace {

// Rows are handed to the sink in blocks of about this size.
constexpr qsizetype FlushThreshold = 512 * 1024;

} // namespace

QByteArray encodeRow(OutputFormat format, const QStringList &cells)
{
    QByteArray out;
    if (format == OutputFormat::Json)
        out += '[';
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const qsizetype used = out.size();
        // Room for the worst case, cut back below to what was written: a cell of 3 units gets 3 *
        // 6 + 11 = 29 bytes.
        out.resize(used + cells[i].size() * MaxBytesPerUnit + CellFrame);
        char *p = out.data() + used;
        if (i > 0)
            *p++ = separatorOf(format);
        p = encodeCell(format, cells[i], p);
        out.truncate(p - out.constData());
    }
    out += rowEndOf(format);
    return out;
}

RowWriter::RowWriter(OutputFormat format, const QStringList &captions, ByteSink &sink)
    : m_format(format)
    , m_sink(sink)
    , m_header(encodeRow(format, captions))
{
}

RowWriter::RowWriter(OutputFormat format, ByteSink &sink)
    : m_format(format)
    , m_sink(sink)
    , m_headerWritten(true)
{
}

RowWriter::~RowWriter() = default;

void RowWriter::grow(qsizetype bytes)
{
    // The first block is 576 KiB, 64 KiB above the flush threshold, and later ones at least
    // double. A longer row still fits, as the capacity is never less than m_size + bytes.
    const qsizetype capacity = qMax(qMax(2 * m_capacity, m_size + bytes), FlushThreshold + 64 * 1024);
    auto grown = std::make_unique_for_overwrite<char[]>(size_t(capacity));
    if (m_size > 0)
        std::memcpy(grown.get(), m_buffer.get(), size_t(m_size));
    m_buffer = std::move(grown);
    m_capacity = capacity;
}

void RowWriter::appendCell(QStringView text)
{
    char *out = reserve(text.size() * MaxBytesPerUnit + CellFrame);
    if (m_cellsInRow > 0)
        *out++ = separatorOf(m_format);
    out = encodeCell(m_format, text, out);
    m_size = out - m_buffer.get();
    ++m_cellsInRow;
}

void RowWriter::addRow()
{
    if (m_rowOpen)
        completeRow();
    m_rowOpen = true;
    m_cellsInRow = 0;
    if (m_format == OutputFormat::Json) {
        *reserve(1) = '[';
        ++m_size;
    }
}

void RowWriter::setRowCaption(QStringView text)
{
    // The run sets a row's caption before its further cells.
    Q_ASSERT(m_rowOpen && m_cellsInRow == 0);
    appendCell(text);
}

void RowWriter::addSubItem(QStringView text)
{
    Q_ASSERT(m_rowOpen && m_cellsInRow > 0);
    appendCell(text);
}

template<typename View, char *(*encode)(View, char *)>
char *encodeCells(const View *cells, qsizetype count, char separator, char *out)
{
    for (qsizetype cell = 0; cell < count; ++cell) {
        if (cell > 0)
            *out++ = separator;
        out = encode(cells[cell], out);
    }
    return out;
}

template<bool plain, typename View>
void RowWriter::addWholeRow(const View *cells, qsizetype count)
{
    // Must come before reserve(): completing a row moves m_size and may flush, which would leave
    // `out` pointing at the wrong place.
    if (m_rowOpen)
        completeRow();
    // The one extra byte is for the opening bracket of a JSON row.
    qsizetype room = 1;
    for (qsizetype cell = 0; cell < count; ++cell)
        room += cells[cell].size() * MaxBytesPerUnit + CellFrame;
    char *out = reserve(room);
    const char separator = separatorOf(m_format);
    switch (m_format) {
        case OutputFormat::Csv:
            out = encodeCells<View, encodeCsvCell>(cells, count, separator, out);
            break;
        case OutputFormat::Tsv:
            if constexpr (plain)
                out = encodeCells<View, encodePlainCell>(cells, count, separator, out);
            else
                out = encodeCells<View, encodeTsvCell>(cells, count, separator, out);
            break;
        case OutputFormat::Json:
            *out++ = '[';
            if constexpr (plain)
                out = encodeCells<View, encodePlainJsonCell>(cells, count, separator, out);
            else
                out = encodeCells<View, encodeJsonCell>(cells, count, separator, out);
            break;
    }
    m_size = out - m_buffer.get();
    // Complete like a row given cell by cell: when the next row begins, or at finish().
    m_rowOpen = true;
    m_cellsInRow = count;
}

void RowWriter::addRowWithCells(const QStringView *cells, qsizetype count)
{
    addWholeRow<false>(cells, count);
}

void RowWriter::addLatin1Row(const QLatin1StringView *cells, qsizetype count)
{
    addWholeRow<false>(cells, count);
}

void RowWriter::addPlainLatin1Row(const QLatin1StringView *cells, qsizetype count)
{
    addWholeRow<true>(cells, count);
}

void RowWriter::completeRow()
{
    // Every format's row end is two bytes or one: both are copied, the count says how many are kept.
    const char *const rowEnd = rowEndOf(m_format);
    // For TSV the second byte is the string's terminator; it is copied but not counted, so the
    // next write covers it.
    const qsizetype rowEndLength = rowEnd[1] == '\0' ? 1 : 2;
    std::memcpy(reserve(2), rowEnd, 2);
    m_size += rowEndLength;
    m_rowOpen = false;
    if (!m_headerWritten) {
        // Nothing has gone to the sink yet, so the header still comes first.
        m_sink.write(m_header);
        m_headerWritten = true;
    }
    // From here the row counts as complete, so flush() may send it and clear() no longer drops it.
    m_rowStart = m_size;
    ++m_rows;
    if (m_size >= FlushThreshold)
        flush();
}

void RowWriter::flush()
{
    // Without a complete row there is nothing to send, as at the end of a table with no rows.
    if (m_rowStart == 0)
        return;
    m_sink.write(QByteArrayView(m_buffer.get(), m_rowStart));
    const qsizetype open = m_size - m_rowStart;
    // An open row moves to the front; the two ranges may overlap, hence memmove.
    if (open > 0)
        std::memmove(m_buffer.get(), m_buffer.get() + m_rowStart, size_t(open));
    m_size = open;
    m_rowStart = 0;
}

void RowWriter::clear()
{
    // Steps back to the end of the last complete row, which stays buffered for the next flush.
    m_size = m_rowStart;
    m_rowOpen = false;
    m_cellsInRow = 0;
}

void RowWriter::finish()
{
    if (m_rowOpen)
        completeRow();
    if (!m_headerWritten) {
        m_sink.write(m_header);
        m_headerWritten = true;
    }
    flush();
}

} // namespace lornet
