#include "lornet/answers/StoredRows.h"

#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

class TestStoredRows : public QObject
{
    Q_OBJECT

private slots:
    void rowsAfterChunksMadeAhead_data();
    void rowsAfterChunksMadeAhead();
};

namespace {

// The cells of row `row`: short ones, and now and then one longer than a chunk.
QStringList cellsOf(int row)
{
    QStringList cells;
    for (int cell = 0; cell < 1 + row % 5; ++cell)
        cells << QString(row % 37 + cell, QChar(u'a' + (row + cell) % 26));
    if (row % 40000 == 39999)
        cells << QString(1500 * 1000, QChar(u'L'));
    return cells;
}

void appendRows(lornet::StoredRows &rows, int first, int end)
{
    for (int row = first; row < end; ++row) {
        const QStringList cells = cellsOf(row);
        std::vector<QStringView> views(cells.cbegin(), cells.cend());
        rows.appendRowWithCells(views.data(), qsizetype(views.size()));
    }
}

} // namespace

void TestStoredRows::rowsAfterChunksMadeAhead_data()
{
    QTest::addColumn<int>("rowsBefore");
    QTest::addColumn<qsizetype>("characters");
    QTest::addColumn<bool>("filledBefore");
    QTest::newRow("ahead of the first row") << 0 << qsizetype(4 * 1024 * 1024) << false;
    QTest::newRow("after rows, in the middle of a chunk") << 5000 << qsizetype(3 * 1024 * 1024) << false;
    QTest::newRow("less than the rows take") << 100 << qsizetype(1000) << false;
    QTest::newRow("nothing") << 100 << qsizetype(0) << false;
    QTest::newRow("after a bigger table was cleared") << 0 << qsizetype(8 * 1024 * 1024) << true;
}

void TestStoredRows::rowsAfterChunksMadeAhead()
{
    QFETCH(int, rowsBefore);
    QFETCH(qsizetype, characters);
    QFETCH(bool, filledBefore);
    constexpr int Rows = 90000;

    lornet::StoredRows rows;
    if (filledBefore) {
        appendRows(rows, 0, Rows);
        rows.clear();
    }
    appendRows(rows, 0, rowsBefore);
    const std::vector<std::span<char16_t>> chunks = rows.reserveChunks(characters);
    qsizetype made = 0;
    for (const std::span<char16_t> &chunk : chunks) {
        // What a caller writes into the memory made ahead never shows in a row.
        std::fill(chunk.begin(), chunk.end(), u'#');
        made += qsizetype(chunk.size());
    }
    if (!filledBefore)
        QVERIFY(made >= characters);
    appendRows(rows, rowsBefore, Rows);

    QCOMPARE(rows.size(), Rows);
    for (int row = 0; row < Rows; ++row) {
        const QStringList cells = cellsOf(row);
        QCOMPARE(rows.cellCount(row), cells.size());
        for (int cell = 0; cell < int(cells.size()); ++cell) {
            if (rows.cell(row, cell) != cells.at(cell))
                QFAIL(qPrintable(u"row %1, cell %2 differs"_s.arg(row).arg(cell)));
        }
    }
    rows.releaseUnusedStorage();
    QCOMPARE(rows.cell(Rows - 1, 0), cellsOf(Rows - 1).at(0));
}

QTEST_MAIN(TestStoredRows)
#include "TestStoredRows.moc"
