/*
 * Fills a ResultTableModel cell by cell or with whole rows and checks what it gives back: the
 * texts, the signals it sends to views and the order after a sort. Each test builds its own model,
 * so no state passes between them. A row is either begun with appendRow() and completed by the
 * calls on the last row, or handed over at once as an array of views, and both ways must store the
 * same cells. The sort test takes its cases from sortsByKind_data() and its rows from
 * fillKindsLog(), and compares the record numbers from top to bottom.
 */
#include "ResultTableModel.h"

#include <QSignalSpy>
#include <QTest>

#include <vector>

using namespace Qt::StringLiterals;
using lornet::ResultTableModel;

class TestResultTableModel : public QObject
{
    Q_OBJECT

private slots:
    void modelKeepsCellsOfEachRow();
    void modelRowsSpanManyChunks();
    void modelBatchResetsOnce();
    void modelTakesNullTexts();
    void sortsByKind_data();
    void sortsByKind();
};

namespace {

// A small log, out of time order: No., Date, Time, Source, Destination,
// Priority, Note. The notes beyond U+00FF keep rows 2 and 10 in UTF-16, the
// others one byte a character.
void fillKindsLog(ResultTableModel &model)
{
    const QStringList captions{u"No."_s, u"Date"_s, u"Time"_s, u"Source"_s, u"Destination"_s, u"Priority"_s, u"Note"_s};
    for (int column = 0; column < int(captions.size()); ++column)
        model.setColumnCaption(column, captions.at(column));
    const QList<QStringList> rows{
        {u"1"_s, u"2024-03-02"_s, u"00:00:05"_s, u"10.0.0.10:5000"_s, u"2001:db8::10"_s, u"info"_s, u"b"_s},
        {u"2"_s, u"2024-03-01"_s, u"23:59:59"_s, u"10.0.0.9:80"_s, u"10.0.0.1"_s, u"Warning"_s, u"\u03a9mega"_s},
        {u"3"_s, u"2024-03-02"_s, u"00:00:01"_s, u"10.0.0.9:443"_s, u"[2001:db8::9]:53"_s, u"info"_s, u"B"_s},
        {u"4"_s, u"2024-03-01"_s, u"08:00:00"_s, u"9.1.1.1:22"_s, u"10.0.0.2"_s, u"alert"_s, u"\u00e4"_s},
        {u"10"_s, u"2024-03-02"_s, u"00:00:05"_s, u"10.0.0.10"_s, u"2001:db8::9"_s, u"Info"_s, u"\u03c9mega"_s},
    };
    for (const QStringList &row : rows) {
        // The views point into the strings of `row`, which must live until the call returns.
        const std::vector<QStringView> cells(row.begin(), row.end());
        model.appendRowWithCells(cells.data(), qsizetype(cells.size()));
    }
}

} // namespace

// Rows that compare equal keep log order in both directions. Rows 1 and 10 share date and time, so
// 1 stands before 10 in the ascending and in the descending list, and one list is not simply the
// other reversed.
void TestResultTableModel::sortsByKind_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("ascending"); // the "No." cells shown
    QTest::addColumn<QStringList>("descending");

    QTest::newRow("record numbers by value") << 0 << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"10"_s}
                                             << QStringList{u"10"_s, u"4"_s, u"3"_s, u"2"_s, u"1"_s};
    QTest::newRow("date, with the time") << 1 << QStringList{u"4"_s, u"2"_s, u"3"_s, u"1"_s, u"10"_s}
                                         << QStringList{u"1"_s, u"10"_s, u"3"_s, u"2"_s, u"4"_s};
    QTest::newRow("time, after the date") << 2 << QStringList{u"4"_s, u"2"_s, u"3"_s, u"1"_s, u"10"_s}
                                          << QStringList{u"1"_s, u"10"_s, u"3"_s, u"2"_s, u"4"_s};
    QTest::newRow("sources by address, then port") << 3 << QStringList{u"4"_s, u"2"_s, u"3"_s, u"10"_s, u"1"_s}
                                                   << QStringList{u"1"_s, u"10"_s, u"3"_s, u"2"_s, u"4"_s};
    // The parts of an IPv6 address are hexadecimal numbers, so ::9 is before ::10. The brackets in
    // row 3 only set off the port: its address equals that of row 10, which has no port and goes
    // first.
    QTest::newRow("destinations, IPv4 before IPv6") << 4 << QStringList{u"2"_s, u"4"_s, u"10"_s, u"3"_s, u"1"_s}
                                                    << QStringList{u"1"_s, u"3"_s, u"10"_s, u"4"_s, u"2"_s};
    // Case decides only between texts that are otherwise equal: "Info" of row 10 goes before
    // "info" of rows 1 and 3, as capitals have the lower codes. Rows 1 and 3 are the same text and
    // keep log order.
    QTest::newRow("text ignoring case first") << 5 << QStringList{u"4"_s, u"10"_s, u"1"_s, u"3"_s, u"2"_s}
                                              << QStringList{u"2"_s, u"1"_s, u"3"_s, u"10"_s, u"4"_s};
    // Here one-byte rows are compared with UTF-16 rows. The capital omega of row 2 and the small
    // one of row 10 are equal when case is ignored, so the capital goes first, as "B" does before
    // "b".
    QTest::newRow("text of both forms, ignoring case first")
        << 6 << QStringList{u"3"_s, u"1"_s, u"4"_s, u"2"_s, u"10"_s}
        << QStringList{u"10"_s, u"2"_s, u"4"_s, u"1"_s, u"3"_s};
}

void TestResultTableModel::sortsByKind()
{
    QFETCH(int, column);
    QFETCH(QStringList, ascending);
    QFETCH(QStringList, descending);

    ResultTableModel model;
    fillKindsLog(model);
    const auto shownNumbers = [&model] {
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown.append(model.index(row, 0).data().toString());
        return shown;
    };
    model.sortRows(column, Qt::AscendingOrder);
    QCOMPARE(shownNumbers(), ascending);
    // This sort starts from the ascending order, not from a new model, so ties must be settled by
    // the log and not by the rows' present places.
    model.sortRows(column, Qt::DescendingOrder);
    QCOMPARE(shownNumbers(), descending);

    const QList<lornet::ValueKind> kinds{
        lornet::ValueKind::Number,  lornet::ValueKind::Date, lornet::ValueKind::Time, lornet::ValueKind::Address,
        lornet::ValueKind::Address, lornet::ValueKind::Text, lornet::ValueKind::Text};
    // The list has one kind for each column of fillKindsLog(), in the same order.
    QCOMPARE(model.columnKind(column), kinds.at(column));
}

void TestResultTableModel::modelKeepsCellsOfEachRow()
{
    ResultTableModel model;
    model.appendRow();
    model.setLastRowCaption(u"1");
    model.appendLastRowCell(u"a");
    model.appendLastRowCell(u"");
    model.appendRow(); // an empty row stays a row
    model.appendRow();
    // Cells added before the caption start at column 1, because column 0 is kept for the caption
    // even while it is not set.
    model.appendLastRowCell(u"first cell");
    model.appendLastRowCell(u"second");
    model.setLastRowCaption(u"caption after the cells"); // rewrites the row in place
    model.appendLastRowCell(u"third");

    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.cellCount(0), 3);
    QCOMPARE(model.cell(0, 0), u"1");
    QCOMPARE(model.cell(0, 1), u"a");
    QCOMPARE(model.cell(0, 2), u"");
    // The caption counts as a cell, so a row that was given nothing still has one. That cell reads
    // as an empty string, while a column past the row's cells gives an invalid QVariant.
    QCOMPARE(model.cellCount(1), 1);
    QCOMPARE(model.data(model.index(1, 0)).toString(), QString());
    QCOMPARE(model.data(model.index(1, 5)), QVariant());
    QCOMPARE(model.cellCount(2), 4);
    QCOMPARE(model.cell(2, 0), u"caption after the cells");
    QCOMPARE(model.cell(2, 1), u"first cell");
    QCOMPARE(model.cell(2, 2), u"second");
    QCOMPARE(model.data(model.index(2, 3)).toString(), u"third"_s);

    model.clearRows();
    QCOMPARE(model.rowCount(), 0);
    model.appendRow();
    model.setLastRowCaption(u"again");
    QCOMPARE(model.cell(0, 0), u"again");
}

void TestResultTableModel::modelRowsSpanManyChunks()
{
    // Enough text for several chunks, a cell longer than a chunk, and a
    // caption rewritten after its row's cells; then a second, smaller fill.
    // Every other row comes whole, as a run adds them.
    ResultTableModel model;
    // The text depends on row and column and its length varies, so a cell read from a wrong place
    // shows up. Row 5, column 4 gives 9 % 7 = 2 and thus "r5c4" three times. The long cell is in
    // rows 700 and 701, one even and one odd, so both ways of adding a row meet it.
    const auto cellText = [](int row, int column) {
        if ((row == 700 || row == 701) && column == 3)
            return QString(1100000, u'L'); // longer than a chunk
        return u"r%1c%2"_s.arg(row).arg(column).repeated(1 + (row + column) % 7);
    };
    for (int fill : {0, 1}) {
        const int rows = fill == 0 ? 5000 : 800;
        model.clearRows();
        for (int row = 0; row < rows; ++row) {
            if (row % 2 == 1) {
                std::vector<QString> texts;
                for (int column = 0; column < 9; ++column)
                    texts.push_back(cellText(row, column));
                const std::vector<QStringView> cells(texts.begin(), texts.end());
                model.appendRowWithCells(cells.data(), qsizetype(cells.size()));
                continue;
            }
            model.appendRow();
            for (int column = 1; column < 9; ++column)
                model.appendLastRowCell(cellText(row, column));
            // Coming last, the caption has to be put in front of eight cells already stored, in
            // row 700 with the long one among them.
            model.setLastRowCaption(cellText(row, 0));
        }
        QCOMPARE(model.rowCount(), rows);
        // Read back only after the whole fill, so that early rows must have survived all later
        // growth. The strings passed in are gone by now, so the model needs its own copies.
        for (int row = 0; row < rows; ++row) {
            QCOMPARE(model.cellCount(row), 9);
            for (int column = 0; column < 9; ++column)
                QCOMPARE(model.cell(row, column), cellText(row, column));
        }
    }
}

void TestResultTableModel::modelBatchResetsOnce()
{
    ResultTableModel model;
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    // Clearing and filling inside the batch are reported together as one reset at endBatch().
    // Inserts or data changes on top of it would tell views about the same rows twice.
    model.beginBatch();
    model.clearRows();
    for (int row = 0; row < 100; ++row) {
        model.appendRow();
        model.setLastRowCaption(QString::number(row));
        model.appendLastRowCell(u"cell");
    }
    model.endBatch();
    QCOMPARE(resets.size(), 1);
    QCOMPARE(inserts.size(), 0);
    QCOMPARE(changes.size(), 0);
    QCOMPARE(model.rowCount(), 100);

    model.appendRow(); // outside a batch views hear of every row
    QCOMPARE(inserts.size(), 1);
}

void TestResultTableModel::modelTakesNullTexts()
{
    // Null texts are empty cells, also as a row's first texts, before the
    // model has any characters. The sanitizer build reports a copy from or
    // into a null pointer.
    ResultTableModel model;
    model.appendRow();
    model.setLastRowCaption(QStringView());
    model.appendLastRowCell(QStringView());
    model.appendLastRowCell(u"x");
    // Rewrites the caption with another null text while a real cell stands behind it, and "x" must
    // stay at column 2.
    model.setLastRowCaption(QStringView(QString()));
    QCOMPARE(model.cellCount(0), 3);
    QVERIFY(model.cell(0, 0).isEmpty());
    QVERIFY(model.cell(0, 1).isEmpty());
    QCOMPARE(model.cell(0, 2), u"x");

    // Whole rows: without cells, with null and empty cells only, then text.
    model.appendRowWithCells(nullptr, 0);
    const QStringView cells[] = {QStringView(), QStringView(u""), QStringView(u"y")};
    model.appendRowWithCells(cells, 2);
    model.appendRowWithCells(cells, 3);
    // Row 0 was built above, so the three whole rows are 1 to 3. The one without cells still
    // counts its empty caption as a cell.
    QCOMPARE(model.cellCount(1), 1);
    QVERIFY(model.cell(1, 0).isEmpty());
    QCOMPARE(model.cellCount(2), 2);
    QVERIFY(model.cell(2, 1).isEmpty());
    QCOMPARE(model.cellCount(3), 3);
    QCOMPARE(model.cell(3, 2), u"y");
}

QTEST_MAIN(TestResultTableModel)
#include "TestResultTableModel.moc"
