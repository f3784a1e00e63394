/*
 * Checks a table of captions and start positions, held as "caption=start" texts, through its
 * reads, writes, insertions and deletions. Row 0 is the title row, so entry i of Strings() is row
 * i + 1. The write, insert and delete tests build a layout from a list of entries, make one call,
 * and compare both the failure text and the entries left behind, so a refused call must leave the
 * table as it was. Captions are matched without regard to letter case, a rule that the closing
 * tests follow through a chain of changes and a large table.
 */
#include "AnalysisFakes.h"

#include <QTest>

using lornet::InsertPlacement;
using lornet::TColumnLayout;

namespace {

// The number is the 0-based entry index, not the row: row 10 of a table with nine entries reports
// 9, and row -1 reports -2.
const QString OutOfBounds = u"List index out of bounds (%1)"_s;
const QString GridIndex = u"Grid index out of range"_s;
// Quotes the caption as the caller wrote it: "tIME" clashing with "Time" is reported as "tIME".
const QString Duplicate = u"A key with the name of \"%1\" already exists"_s;

// The order matters, since the tests address these entries by position: Date is index 1 here and
// row 2 in the table.
QStringList defaultEntries()
{
    return {u"No.=1"_s,       u"Date=5"_s,      u"Time=17"_s,  u"Source=26"_s,  u"Destination=49"_s,
            u"Priority=76"_s, u"Category=96"_s, u"Note=119"_s, u"Message=172"_s};
}

QStringList defaultsWith(const QStringList &more)
{
    return defaultEntries() + more;
}

} // namespace

// QTest runs the private slots as tests; one with a partner named _data runs once for each row
// added there. QFETCH finds a column by name, so name and type must be the same in both slots.
class TestColumnLayout : public QObject
{
    Q_OBJECT

private slots:
    void defaultTable();
    void readCell_data();
    void readCell();
    void values_data();
    void values();
    void writeCell_data();
    void writeCell();
    void insertRow_data();
    void insertRow();
    void deleteRow_data();
    void deleteRow();
    void currentRowAfterDelete_data();
    void currentRowAfterDelete();
    void captionsFreedByChangesCanBeUsedAgain();
    void manyRowsStayQuick();
};

void TestColumnLayout::defaultTable()
{
    const TColumnLayout layout = TColumnLayout::withDefaultRows();
    QCOMPARE(layout.Strings(), defaultEntries());
    // Nine entries and the title row.
    QCOMPARE(layout.RowCount(), 10);
    QCOMPARE(layout.currentRow(), 1);
    // A table without entries still counts a blank row 1 below the title, hence 2 and not 1.
    QCOMPARE(TColumnLayout().RowCount(), 2);
}

void TestColumnLayout::readCell_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("failure");

    const QStringList defaults = defaultEntries();
    QTest::newRow("first caption") << defaults << 0 << 1 << u"No."_s << QString();
    QTest::newRow("last start") << defaults << 1 << 9 << u"172"_s << QString();
    QTest::newRow("title, caption column") << defaults << 0 << 0 << u"Column Header"_s << QString();
    QTest::newRow("title, start column") << defaults << 1 << 0 << u"Startposition of Item"_s << QString();
    // Nine entries have indexes 0 to 8, so row 10, index 9, is the first to fail.
    QTest::newRow("row past the end") << defaults << 0 << 10 << QString() << OutOfBounds.arg(9);
    QTest::newRow("start past the end") << defaults << 1 << 10 << QString() << OutOfBounds.arg(9);
    QTest::newRow("negative row") << defaults << 0 << -1 << QString() << OutOfBounds.arg(-2);
    // An empty table reads as blank at row 5 as well as at row 1, without the error that a filled
    // table gives past its end.
    QTest::newRow("empty table, row 1") << QStringList() << 0 << 1 << QString() << QString();
    QTest::newRow("empty table, row 5") << QStringList() << 0 << 5 << QString() << QString();
    QTest::newRow("empty table, start of row 5") << QStringList() << 1 << 5 << QString() << QString();
    QTest::newRow("empty table, title") << QStringList() << 0 << 0 << u"Column Header"_s << QString();
    // "Msg=1=2" is parted at its first equals sign only: caption "Msg", start "1=2".
    QTest::newRow("caption ends at the first equals sign")
        << QStringList{u"Msg=1=2"_s} << 0 << 1 << u"Msg"_s << QString();
    QTest::newRow("start keeps further equals signs") << QStringList{u"Msg=1=2"_s} << 1 << 1 << u"1=2"_s << QString();
}

void TestColumnLayout::readCell()
{
    QFETCH(QStringList, entries);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(QString, failure);

    const TColumnLayout layout = layoutOf(entries);
    QString read;
    // When the call throws, the assignment does not happen and the text read stays empty, as the
    // failing rows expect.
    QCOMPARE(failureOf([&] { read = layout.Cells(column, row); }), failure);
    QCOMPARE(read, text);
    // Keys has to agree with the caption column in text and in failure, for the title row and rows
    // out of range too.
    if (column == 0) {
        QString key;
        QCOMPARE(failureOf([&] { key = layout.Keys(row); }), failure);
        QCOMPARE(key, text);
    }
}

void TestColumnLayout::values_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("start");

    QTest::newRow("lower case") << defaultEntries() << u"date"_s << u"5"_s;
    QTest::newRow("upper case") << defaultEntries() << u"MESSAGE"_s << u"172"_s;
    // "Dat" is only the beginning of "Date": a lookup needs the whole caption, and without a match
    // it gives empty text, not an error.
    QTest::newRow("unknown caption") << defaultEntries() << u"Dat"_s << QString();
    QTest::newRow("empty caption, none empty") << defaultEntries() << QString() << QString();
    QTest::newRow("empty caption, first empty one wins")
        << QStringList{u"A=1"_s, u"=4"_s, u"=9"_s} << QString() << u"4"_s;
    QTest::newRow("start keeps further equals signs") << QStringList{u"Msg=1=2"_s} << u"msg"_s << u"1=2"_s;
    QTest::newRow("empty table") << QStringList() << u"No."_s << QString();
}

void TestColumnLayout::values()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, caption);
    QFETCH(QString, start);

    QCOMPARE(layoutOf(entries).Values(caption), start);
}

void TestColumnLayout::writeCell_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("failure");

    const QStringList defaults = defaultEntries();
    QStringList changed = defaults;

    changed[1] = u"Date=7"_s;
    QTest::newRow("start text") << defaults << 1 << 2 << u"7"_s << changed << QString();
    changed = defaults;
    // The entry is joined as text, so caption "A=B" with start "1" is stored as "A=B=1", which
    // reads back as caption "A".
    changed[0] = u"A=B=1"_s;
    QTest::newRow("caption with equals sign splits at it") << defaults << 0 << 1 << u"A=B"_s << changed << QString();
    QTest::newRow("another entry's caption") << defaults << 0 << 1 << u"Time"_s << defaults << Duplicate.arg(u"Time"_s);
    QTest::newRow("another entry's caption, other case")
        << defaults << 0 << 1 << u"tIME"_s << defaults << Duplicate.arg(u"tIME"_s);
    // An entry does not clash with itself: its own caption may be written again, also in other
    // letter case.
    QTest::newRow("own caption") << defaults << 0 << 1 << u"No."_s << defaults << QString();
    changed = defaults;
    changed[0] = u"NO.=1"_s;
    QTest::newRow("own caption, other case") << defaults << 0 << 1 << u"NO."_s << changed << QString();
    QTest::newRow("caption past the end") << defaults << 0 << 10 << u"X"_s << defaults << OutOfBounds.arg(9);
    QTest::newRow("start past the end") << defaults << 1 << 10 << u"1"_s << defaults << OutOfBounds.arg(9);
    // Empty captions are exempt from the duplicate rule, so two entries may both have none.
    QTest::newRow("empty caption may repeat")
        << QStringList{u"=1"_s, u"B=2"_s} << 0 << 2 << QString() << QStringList{u"=1"_s, u"=2"_s} << QString();
    QTest::newRow("one entry, caption emptied")
        << QStringList{u"No.=1"_s} << 0 << 1 << QString() << QStringList{u"=1"_s} << QString();
    // An entry with both parts empty stays in the table as "="; clearing its texts does not remove
    // the row.
    QTest::newRow("one entry, start emptied too")
        << QStringList{u"=1"_s} << 1 << 1 << QString() << QStringList{u"="_s} << QString();
    // The row number is not used when there are no entries: writing to row 5 creates the first
    // entry, which is row 1.
    QTest::newRow("empty table, any row appends")
        << QStringList() << 0 << 5 << u"X"_s << QStringList{u"X="_s} << QString();
    QTest::newRow("empty table, empty text appends")
        << QStringList() << 0 << 1 << QString() << QStringList{u"="_s} << QString();
}

void TestColumnLayout::writeCell()
{
    QFETCH(QStringList, entries);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(QStringList, after);
    QFETCH(QString, failure);

    TColumnLayout layout = layoutOf(entries);
    QCOMPARE(failureOf([&] { layout.setCells(column, row, text); }), failure);
    // Compared after a failure too, so a refused write may not leave a partial change.
    QCOMPARE(layout.Strings(), after);
}

void TestColumnLayout::insertRow_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("currentRow");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("append");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QString>("failure");

    const QStringList defaults = defaultEntries();
    QTest::newRow("duplicate caption") << defaults << 1 << u"Date"_s << u"7"_s << true << 0 << defaults << 10
                                       << Duplicate.arg(u"Date"_s);
    QTest::newRow("duplicate caption, other case")
        << defaults << 1 << u"date"_s << u"7"_s << true << 0 << defaults << 10 << Duplicate.arg(u"date"_s);
    QTest::newRow("duplicate caption, insert before")
        << defaults << 3 << u"TIME"_s << u"7"_s << false << 0 << defaults << 10 << Duplicate.arg(u"TIME"_s);
    // With nine entries in rows 1 to 9, the appended one is row 10 and the count becomes 11.
    QTest::newRow("empty row appended") << defaults << 1 << QString() << QString() << true << 10
                                        << defaultsWith({u"="_s}) << 11 << QString();
    // The blank entry in row 10 is not reused, because the current row is 1: only a blank current
    // row is.
    QTest::newRow("second empty row appended") << defaultsWith({u"="_s}) << 1 << QString() << QString() << true << 11
                                               << defaultsWith({u"="_s, u"="_s}) << 12 << QString();
    QTest::newRow("current row empty: nothing added") << defaultsWith({u"="_s}) << 10 << QString() << QString() << true
                                                      << 10 << defaultsWith({u"="_s}) << 11 << QString();
    // A blank current row takes the new texts itself, even though the placement asks for a row
    // before it, so the count stays 11.
    QTest::newRow("current row empty: filled in place")
        << defaultsWith({u"="_s}) << 10 << u"Extra"_s << u"200"_s << false << 10 << defaultsWith({u"Extra=200"_s}) << 11
        << QString();
    // Filling a blank row still goes through the duplicate check, and a refusal leaves it blank.
    QTest::newRow("current row empty: duplicate refused")
        << defaultsWith({u"="_s}) << 10 << u"no."_s << u"200"_s << true << 0 << defaultsWith({u"="_s}) << 11
        << Duplicate.arg(u"no."_s);
    QTest::newRow("empty table, append") << QStringList() << 1 << u"No."_s << u"1"_s << true << 1
                                         << QStringList{u"No.=1"_s} << 2 << QString();
    QTest::newRow("empty table, insert before")
        << QStringList() << 1 << u"No."_s << u"1"_s << false << 1 << QStringList{u"No.=1"_s} << 2 << QString();
    QTest::newRow("empty table, empty row")
        << QStringList() << 1 << QString() << QString() << true << 1 << QStringList{u"="_s} << 2 << QString();
    // X takes the number of the current row, 2, and B and C move down to rows 3 and 4.
    QTest::newRow("insert before current row")
        << QStringList{u"A=1"_s, u"B=2"_s, u"C=3"_s} << 2 << u"X"_s << u"9"_s << false << 2
        << QStringList{u"A=1"_s, u"X=9"_s, u"B=2"_s, u"C=3"_s} << 5 << QString();
    QTest::newRow("insert before last row") << QStringList{u"A=1"_s, u"B=2"_s} << 2 << u"X"_s << u"9"_s << false << 2
                                            << QStringList{u"A=1"_s, u"X=9"_s, u"B=2"_s} << 4 << QString();
    QTest::newRow("caption with equals sign splits at it") << QStringList{u"A=1"_s} << 1 << u"B=2"_s << u"3"_s << true
                                                           << 2 << QStringList{u"A=1"_s, u"B=2=3"_s} << 3 << QString();
    // Only the part before the first equals sign is checked and reported: "a=2" counts as "a",
    // which clashes with "A".
    QTest::newRow("caption with equals sign, duplicate part")
        << QStringList{u"A=1"_s} << 1 << u"a=2"_s << u"3"_s << true << 0 << QStringList{u"A=1"_s} << 2
        << Duplicate.arg(u"a"_s);
}

void TestColumnLayout::insertRow()
{
    QFETCH(QStringList, entries);
    QFETCH(int, currentRow);
    QFETCH(QString, caption);
    QFETCH(QString, start);
    QFETCH(bool, append);
    QFETCH(int, result);
    QFETCH(QStringList, after);
    QFETCH(int, rowCount);
    QFETCH(QString, failure);

    TColumnLayout layout = layoutOf(entries);
    // Has to come before the insertion, which uses the current row both for its placement and to
    // see whether a blank row can be filled.
    layout.setCurrentRow(currentRow);
    QCOMPARE(layout.currentRow(), currentRow);
    // No entry has row 0, so this value remains as the sign of a call that threw instead of
    // returning a row.
    int row = 0;
    QCOMPARE(failureOf([&] {
                 row = layout.InsertRow(caption, start,
                                        append ? InsertPlacement::AtEnd : InsertPlacement::BeforeCurrentRow);
             }),
             failure);
    QCOMPARE(row, result);
    QCOMPARE(layout.Strings(), after);
    QCOMPARE(layout.RowCount(), rowCount);
}

void TestColumnLayout::deleteRow_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("failure");

    const QStringList defaults = defaultEntries();
    QTest::newRow("first row") << defaults << 1 << defaults.mid(1) << QString();
    QTest::newRow("last row") << defaults << 9 << defaults.first(8) << QString();
    QTest::newRow("only row") << QStringList{u"A=1"_s} << 1 << QStringList() << QString();
    QTest::newRow("title row") << defaults << 0 << defaults << GridIndex;
    QTest::newRow("past the end") << defaults << 10 << defaults << GridIndex;
    QTest::newRow("negative") << defaults << -1 << defaults << GridIndex;
    // The blank row of an empty table has no entry behind it, so it cannot be deleted.
    QTest::newRow("empty table, blank row") << QStringList() << 1 << QStringList() << GridIndex;
}

void TestColumnLayout::deleteRow()
{
    QFETCH(QStringList, entries);
    QFETCH(int, row);
    QFETCH(QStringList, after);
    QFETCH(QString, failure);

    TColumnLayout layout = layoutOf(entries);
    QCOMPARE(failureOf([&] { layout.DeleteRow(row); }), failure);
    QCOMPARE(layout.Strings(), after);
    // Reads through the row lookup as well, which must follow the shift: once "No." is deleted,
    // row 1 reads "Date".
    if (!after.isEmpty())
        QCOMPARE(layout.Keys(1), lornet::captionOfEntry(after.first()));
}

void TestColumnLayout::currentRowAfterDelete_data()
{
    QTest::addColumn<int>("entryCount");
    QTest::addColumn<int>("currentRow");
    QTest::addColumn<int>("deletedRow");
    QTest::addColumn<int>("currentAfter");

    // The current row keeps its number unless that lies past the new last row: of nine rows the
    // ninth goes, and 9 becomes 8.
    QTest::newRow("current row was the last") << 9 << 9 << 9 << 8;
    QTest::newRow("last row gone, current row above it") << 9 << 5 << 9 << 5;
    // The number stays 5 while the entries move up, so the current row now shows what was in row
    // 6.
    QTest::newRow("row above current removed") << 9 << 5 << 1 << 5;
    QTest::newRow("cut down to one row") << 2 << 2 << 1 << 1;
    // The current row does not fall below 1, even when no entry is left.
    QTest::newRow("cut down to none") << 1 << 1 << 1 << 1;
}

void TestColumnLayout::currentRowAfterDelete()
{
    QFETCH(int, entryCount);
    QFETCH(int, currentRow);
    QFETCH(int, deletedRow);
    QFETCH(int, currentAfter);

    TColumnLayout layout = layoutOf(defaultEntries().first(entryCount));
    layout.setCurrentRow(currentRow);
    layout.DeleteRow(deletedRow);
    QCOMPARE(layout.currentRow(), currentAfter);
}

// A caption that was deleted or renamed away is free again; one still held is not.
void TestColumnLayout::captionsFreedByChangesCanBeUsedAgain()
{
    TColumnLayout layout = TColumnLayout::withDefaultRows();
    layout.DeleteRow(2); // Date
    // Eight entries remain after the deletion, so the appended one is row 9.
    QCOMPARE(layout.InsertRow(u"DATE"_s, u"5"_s, InsertPlacement::AtEnd), 9);
    layout.setCells(0, 1, u"Number"_s); // No. renamed
    layout.setCurrentRow(1);
    // Goes in at row 1 and moves the others down: DATE is now row 10 and Time row 3, as the last
    // calls here expect.
    QCOMPARE(layout.InsertRow(u"no."_s, u"1"_s, InsertPlacement::BeforeCurrentRow), 1);
    QCOMPARE(failureOf([&] { layout.InsertRow(u"number"_s, u"2"_s, InsertPlacement::AtEnd); }),
             Duplicate.arg(u"number"_s));
    QCOMPARE(failureOf([&] { layout.setCells(0, 3, u"date"_s); }), Duplicate.arg(u"date"_s));
    layout.setCells(0, 10, u"Date"_s); // its own caption in other letter case
    QCOMPARE(layout.Keys(10), u"Date"_s);
}

// Adding rows one by one, as loading a settings file does, stays linear.
void TestColumnLayout::manyRowsStayQuick()
{
    TColumnLayout layout;
    // Comparing each new caption with all earlier ones would take about five billion comparisons
    // for this many rows.
    for (int i = 0; i < 100000; ++i)
        layout.InsertRow(u"Column %1"_s.arg(i), QString::number(i + 1), InsertPlacement::AtEnd);
    QCOMPARE(layout.RowCount(), 100001);
    // The last caption in other letter case must still be found among all the rows.
    QCOMPARE(failureOf([&] { layout.InsertRow(u"COLUMN 99999"_s, u"1"_s, InsertPlacement::AtEnd); }),
             Duplicate.arg(u"COLUMN 99999"_s));
}

// Supplies a main function without a GUI; the .moc file is included below because the Q_OBJECT
// class is defined in a source file.
QTEST_GUILESS_MAIN(TestColumnLayout)
#include "TestColumnLayout.moc"
