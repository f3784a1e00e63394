/*
 * Cuts the same big log twice, once straight into a ResultListView and once into a PreparedTable
 * that is then applied to a second list. Both lists must end with the same rows, cells and column
 * widths. The data rows vary the skipped lines, the lines per record and the line widths, so that
 * both ways are compared under different cuts.
 */
#include "ColumnWidthTracker.h"
#include "PreparedTable.h"
#include "ResultListView.h"
#include "WindowFixture.h"

#include "lornet/analysis/AnalysisRun.h"
#include "lornet/analysis/ColumnLayout.h"
#include "lornet/logfile/TextLines.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestPreparedTable : public QObject
{
    Q_OBJECT

private slots:
    void bigFillEndsAsRunIntoList_data();
    void bigFillEndsAsRunIntoList();
};

void TestPreparedTable::bigFillEndsAsRunIntoList_data()
{
    QTest::addColumn<QString>("skipLines");
    QTest::addColumn<QString>("dataLines");
    QTest::addColumn<QString>("lineWidths");
    QTest::newRow("default layout") << u"3"_s << u"3"_s << u"70, 96"_s;
    QTest::newRow("no line widths") << u"3"_s << u"3"_s << u""_s;
    QTest::newRow("two-line records") << u"0"_s << u"2"_s << u""_s;
}

void TestPreparedTable::bigFillEndsAsRunIntoList()
{
    QFETCH(QString, skipLines);
    QFETCH(QString, dataLines);
    QFETCH(QString, lineWidths);
    // Enough records that the memory for the rows is made ahead after the
    // first ones; the widest cells come last.
    QString log = sampleLog(90000);
    log.chop(1);
    // The wide text stands at the very end, so widths measured on the early rows alone would miss
    // it.
    log += QString(80, QChar(u'W')) + u"\n"_s;
    const lornet::TColumnLayout layout = lornet::TColumnLayout::withDefaultRows();

    lornet::ResultListView direct;
    lornet::AnalysisRun directRun;
    lornet::TextLines directLines(log);
    directRun.run({skipLines, dataLines, layout, lineWidths}, directLines, direct, direct);

    lornet::ResultListView list;
    lornet::PreparedTable table(list);
    lornet::AnalysisRun run;
    lornet::TextLines lines(log);
    // The table has to know the run and its number of lines before the rows arrive.
    table.expectRunOver(run, lines.lineCount());
    run.run({skipLines, dataLines, layout, lineWidths}, lines, table, table);
    table.applyTo(list);

    const lornet::ResultTableModel &expected = direct.resultModel();
    const lornet::ResultTableModel &model = list.resultModel();
    // Guards the test itself: with few rows the preparation for big fills might not be reached.
    QVERIFY(expected.rowCount() > 60000);
    QCOMPARE(model.rowCount(), expected.rowCount());
    for (int column = 0; column < expected.columnCount(); ++column) {
        QCOMPARE(list.columnWidths().widestCell(column), direct.columnWidths().widestCell(column));
        QCOMPARE(list.columnWidth(column), direct.columnWidth(column));
    }
    for (int row = 0; row < expected.rowCount(); ++row) {
        // Checked first, so that the loop below reads only cells both models have.
        QCOMPARE(model.cellCount(row), expected.cellCount(row));
        for (int column = 0; column < expected.cellCount(row); ++column) {
            if (model.cell(row, column) != expected.cell(row, column))
                QFAIL(qPrintable(u"row %1, column %2 differs"_s.arg(row).arg(column)));
        }
    }
}

QTEST_MAIN(TestPreparedTable)
#include "TestPreparedTable.moc"
