#include "ResultTableExport.h"

#include "ResultTableModel.h"

#include "lornet/logfile/OutputFile.h"
#include "lornet/logfile/OutputFileSink.h"
#include "lornet/tableformat/RowWriter.h"

#include <QStringList>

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

void appendTabSeparatedCell(QString &text, QStringView cell)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const char16_t c = cell[i].unicode();
        if (c == u'\t' || c == u'\n' || c == u'\r') {
            text.append(cell.sliced(start, i - start));
            text.append(u' ');
            start = i + 1;
        }
    }
    text.append(cell.sliced(start));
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
    OutputFile file(path);
    OutputFileSink sink(file);
    RowWriter writer(OutputFormat::Csv, captions(model, columns), sink);
    const int rows = model.rowCount();
    for (int shown = 0; shown < rows; ++shown) {
        const int row = model.logRow(shown);
        writer.addRow();
        if (columns == 0)
            continue;
        writer.setRowCaption(model.cell(row, 0));
        for (int column = 1; column < columns; ++column)
            writer.addSubItem(model.cell(row, column));
    }
    writer.finish();
    file.commit();
}

} // namespace lornet
