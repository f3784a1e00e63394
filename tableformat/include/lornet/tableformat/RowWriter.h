#pragma once

#include "lornet/analysis/RowSink.h"
#include "lornet/tableformat/ByteSink.h"
#include "lornet/tableformat/OutputFormat.h"

#include <QLatin1StringView>
#include <QStringList>

#include <memory>

namespace lornet {

// A row sink that streams the rows to a byte sink in one of the output
// formats, with no limit on the number of columns. A row is written only once
// it is complete (when the next row begins, or at finish()); the header row of
// captions goes just before the first row, or at finish() when there is none.
// So a run that fails before finishing its first row writes nothing at all.
// Rows are gathered in a large block that is handed to the sink whenever it
// fills.
class RowWriter final : public RowSink
{
public:
    // The captions are known up front: the header row must precede the rows.
    RowWriter(OutputFormat format, const QStringList &captions, ByteSink &sink);
    // Writes the rows alone, with no header row: one part of a table whose
    // header row another writer puts first.
    RowWriter(OutputFormat format, ByteSink &sink);
    ~RowWriter() override;
    RowWriter(const RowWriter &) = delete;
    RowWriter &operator=(const RowWriter &) = delete;

    // Completes the last row and hands everything still held to the sink.
    void finish();
    qint64 rowsWritten() const { return m_rows; }

    // Drops a row that is not complete; rows already handed on stay written.
    void clear() override;
    void addRow() override;
    void setRowCaption(QStringView text) override;
    void addSubItem(QStringView text) override;
    // The whole row at once: room made once, the format chosen once.
    void addRowWithCells(const QStringView *cells, qsizetype count) override;
    // The same for cells of Latin-1 text (such as ASCII bytes cut from a
    // file), written without widening them first.
    void addLatin1Row(const QLatin1StringView *cells, qsizetype count);
    // The same for cells the caller knows to hold no byte below 0x20 or of
    // 0x80 and up, no backslash and no double quote: a TSV or JSON cell
    // takes them as they are, without looking at each byte.
    void addPlainLatin1Row(const QLatin1StringView *cells, qsizetype count);

private:
    template<bool plain, typename View>
    void addWholeRow(const View *cells, qsizetype count);
    void appendCell(QStringView text);
    void completeRow();
    void flush();
    // Room for `bytes` more bytes; returns where they go.
    char *reserve(qsizetype bytes)
    {
        if (m_size + bytes > m_capacity) [[unlikely]]
            grow(bytes);
        return m_buffer.get() + m_size;
    }
    void grow(qsizetype bytes);

    OutputFormat m_format;
    ByteSink &m_sink;
    QByteArray m_header;
    bool m_headerWritten = false;
    bool m_rowOpen = false;
    qsizetype m_cellsInRow = 0;
    qint64 m_rows = 0;

    // Complete rows in [0, m_rowStart), the open row in [m_rowStart, m_size).
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_capacity = 0;
    qsizetype m_size = 0;
    qsizetype m_rowStart = 0;
};

// One row in the given format, with its line end: the header row's bytes.
QByteArray encodeRow(OutputFormat format, const QStringList &cells);

} // namespace lornet
