/*
 * Turns the rows a ResultTableModel shows into text, either as one tab-separated string or as a
 * CSV file. Both functions put the column captions first, then map each shown row to its stored
 * row with logRow() and read that row's cells with cell(). The model's filter and sort order
 * therefore carry over, although cell() itself knows only stored rows.
 */
#include "ResultTableExport.h"

#include "ResultTableModel.h"

#include "lornet/logfile/OutputFile.h"
#include "lornet/logfile/OutputFileSink.h"
#include "lornet/tableformat/RowWriter.h"

#include <QStringList>

#include <vector>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

QStringList captions(const ResultTableModel &model, int columns)
{
    QStringList result;
    for (int column = 0; column < columns; ++column)
        result.append(model.columnCaption(column));
    return result;
}

// Appends the cell in runs: the text since the last replaced character goes over in one piece,
// then a space for the character itself. Each replaced character gives its own space, so a CR LF
// pair between "a" and "b" becomes two spaces.
void appendTabSeparatedCell(QString &text, CellText cell)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const char16_t c = cell[i];
        if (c == u'\t' || c == u'\n' || c == u'\r') {
            cell.sliced(start, i - start).appendTo(text);
            text.append(u' ');
            start = i + 1;
        }
    }
    cell.sliced(start).appendTo(text);
}

} // namespace

QString rowsAsTabSeparatedText(const ResultTableModel &model, const std::vector<int> &shownRows, int columns)
{
    QString text;
    const QStringList header = captions(model, columns);
    for (int column = 0; column < columns; ++column) {
        if (column > 0)
            text.append(u'\t');
        appendTabSeparatedCell(text, header.at(column));
    }
    text.append(u'\n');
    // Entries must be from 0 to below rowCount(), because logRow() indexes the model's vectors
    // with them unchecked.
    for (const int shown : shownRows) {
        const int row = model.logRow(shown);
        for (int column = 0; column < columns; ++column) {
            if (column > 0)
                text.append(u'\t');
            appendTabSeparatedCell(text, model.cell(row, column));
        }
        text.append(u'\n');
    }
    return text;
}

void exportRowsAsCsv(const ResultTableModel &model, int columns, const QString &path)
{
    // Each object is built on the one before it, and destruction in reverse order lets the writer
    // go before the sink and the sink before the file.
    OutputFile file(path);
    OutputFileSink sink(file);
    RowWriter writer(OutputFormat::Csv, captions(model, columns), sink);
    const int rows = model.rowCount();
    // A row's cells as they are stored: Latin-1 goes to the writer without
    // being widened first.
    std::vector<QLatin1StringView> latin1(static_cast<size_t>(columns));
    std::vector<QStringView> utf16(static_cast<size_t>(columns));
    for (int shown = 0; shown < rows; ++shown) {
        const int row = model.logRow(shown);
        if (columns == 0) {
            writer.addRow();
            continue;
        }
        bool wide = false;
        for (int column = 0; column < columns; ++column) {
            const CellText cell = model.cell(row, column);
            wide = wide || (!cell.isEmpty() && !cell.isLatin1());
            latin1[size_t(column)] = cell.isLatin1() ? cell.asLatin1() : QLatin1StringView();
            utf16[size_t(column)] = cell.isLatin1() ? QStringView() : cell.asUtf16();
        }
        if (wide)
            writer.addRowWithCells(utf16.data(), columns);
        else
            writer.addLatin1Row(latin1.data(), columns);
    }
    // The writer has to end its output before commit() puts the file in its place.
    writer.finish();
    file.commit();
}

} // namespace lornet
