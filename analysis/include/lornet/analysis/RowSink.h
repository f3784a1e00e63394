#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <memory>

namespace lornet {

// Where the analysis run puts its rows: a list in the window, a file writer,
// a counter in a benchmark.
class RowSink
{
public:
    virtual ~RowSink() = default;

    virtual void clear() = 0;
    // Appends an empty row; the two calls below fill the row added last.
    virtual void addRow() = 0;
    virtual void setRowCaption(QStringView text) = 0;
    virtual void addSubItem(QStringView text) = 0;

    // Appends a row with these cells, the caption first: what addRow, then
    // setRowCaption and one addSubItem per further cell do, in one call.
    virtual void addRowWithCells(const QStringView *cells, qsizetype count)
    {
        addRow();
        if (count > 0)
            setRowCaption(cells[0]);
        for (qsizetype cell = 1; cell < count; ++cell)
            addSubItem(cells[cell]);
    }

    // The same for cells one byte a character (Latin-1), which a sink that
    // keeps them so takes as they are; by default they are widened.
    virtual void addRowWithLatin1Cells(const QLatin1StringView *cells, qsizetype count)
    {
        QVarLengthArray<QString, 16> texts;
        for (qsizetype cell = 0; cell < count; ++cell)
            texts.append(QString(cells[cell]));
        QVarLengthArray<QStringView, 16> views;
        for (const QString &text : texts)
            views.append(text);
        addRowWithCells(views.data(), count);
    }

    // Rows made in parts on other threads. A sink that returns a part here
    // takes the rows of a run's records cut on several threads: each part is
    // filled as a sink of its own (never cleared), by one thread at a time,
    // and the parts are appended in the order of their records, each once.
    // Null: the rows come one by one.
    virtual std::unique_ptr<RowSink> makePart() { return nullptr; }
    // Appends the rows of a part that makePart() made, as if they had been
    // added here one by one; the part may be left empty.
    virtual void appendPart(RowSink &part) { Q_UNUSED(part); }
    // Told before a record is cut in a part: the line it begins at.
    virtual void beginRecord(qint64 firstLine) { Q_UNUSED(firstLine); }
};

} // namespace lornet
