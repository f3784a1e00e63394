#include "CharWidthCache.h"
#include "ColumnWidthTracker.h"
#include "ResultTableModel.h"

#include <QRandomGenerator>
#include <QTest>

#include <iterator>
#include <vector>

using namespace Qt::StringLiterals;
using lornet::ColumnWidthTracker;
using lornet::ResultTableModel;

namespace {

// A size in pixels does not depend on the screen's resolution. The font may still be substituted
// where it is not installed, so the tests compare widths with each other or with rough bounds, not
// with exact pixel counts.
QFont cellFont(int pixelSize = 11)
{
    QFont font(u"Tahoma"_s);
    font.setPixelSize(pixelSize);
    return font;
}

// Fills a model and notes each change, as the result list does.
struct NotingFill
{
    // Both are references and have to outlive this object, and the tracker has to be the one made
    // for this model.
    ResultTableModel &model;
    ColumnWidthTracker &tracker;

    void clear()
    {
        model.clearRows();
        tracker.noteRowsCleared();
    }
    void addRow()
    {
        model.appendRow();
        tracker.noteRowAdded();
    }
    void setCaption(const QString &text)
    {
        // This has to be read before the caption is written; afterwards the old text is gone.
        const bool replacesText = !model.cell(model.rowCount() - 1, 0).isEmpty();
        model.setLastRowCaption(text);
        // The replaced text may have been the widest of its column. A note can only add a width,
        // not take one back, so the widths are dropped and measured again.
        if (replacesText)
            tracker.forgetWidths();
        else
            tracker.noteCell(0, text);
    }
    void addCell(const QString &text)
    {
        // The count before the append is the column of the new cell. The caption's cell counts
        // too, so the first cell added to a row is column 1.
        const int column = model.cellCount(model.rowCount() - 1);
        model.appendLastRowCell(text);
        tracker.noteCell(column, text);
    }
    void addWholeRow(const std::vector<QString> &texts)
    {
        // The views point into the caller's strings, which have to stay unchanged until both calls
        // are done.
        const std::vector<QStringView> cells(texts.begin(), texts.end());
        model.appendRowWithCells(cells.data(), qsizetype(cells.size()));
        tracker.noteRowWithCells(cells.data(), qsizetype(cells.size()));
    }
};

// The widest cell of each column measured directly, -1 where no row has the cell.
std::vector<int> widestCells(const ResultTableModel &model, const QFont &font)
{
    lornet::CharWidthCache widths(font);
    // -1 sets a column without cells apart from one with only empty cells, whose width is 0.
    std::vector<int> widest(size_t(model.columnCount()), -1);
    for (int row = 0; row < model.rowCount(); ++row) {
        // Rows can have more cells than the table has columns; those beyond would index past the
        // end of the vector.
        for (int column = 0; column < qMin(model.cellCount(row), model.columnCount()); ++column)
            widest[size_t(column)] = qMax(widest[size_t(column)], widths.textWidth(model.cell(row, column)));
    }
    return widest;
}

std::vector<int> trackedWidths(ColumnWidthTracker &tracker, int columns)
{
    std::vector<int> widest;
    for (int column = 0; column < columns; ++column)
        widest.push_back(tracker.widestCell(column));
    return widest;
}

} // namespace

class TestColumnWidthTracker : public QObject
{
    Q_OBJECT

private slots:
    void notedCellsGiveTheWidestCell();
    void notedCellsAreNotMeasuredAgain();
    void manyRowsAreMeasuredInParts_data();
    void manyRowsAreMeasuredInParts();
    void unnotedChangeIsMeasured();
    void overwrittenCaptionCanNarrow();
    void newFontMeasuresAnew();
    void fittedWidth_data();
    void fittedWidth();
};

void TestColumnWidthTracker::notedCellsGiveTheWidestCell()
{
    // Random fills with rows short of the columns, rows past them, captions
    // written before and after the cells and over other captions.
    QRandomGenerator random(1234);
    const QString texts[]
        = {QString(), u"a"_s, u"WWW"_s, u"10.1.2.3:80"_s, u"iii"_s, u"ACCESS BLOCK, TCP"_s, u"Größe"_s};
    const auto someText = [&] { return texts[random.bounded(int(std::size(texts)))]; };
    const QFont font = cellFont();
    ResultTableModel model;
    ColumnWidthTracker tracker(model);
    tracker.setFont(font);
    NotingFill fill{model, tracker};
    for (int round = 0; round < 30; ++round) {
        if (round % 10 == 0)
            fill.clear();
        const int rows = random.bounded(1, 6);
        for (int row = 0; row < rows; ++row) {
            if (random.bounded(3) == 0) {
                // A whole row at once, as a run adds them: none to more cells than columns.
                std::vector<QString> cells(size_t(random.bounded(12)));
                for (QString &cell : cells)
                    cell = someText();
                fill.addWholeRow(cells);
                continue;
            }
            fill.addRow();
            const bool captionFirst = random.bounded(2) == 0;
            if (captionFirst)
                fill.setCaption(someText());
            for (int cells = random.bounded(12); cells > 0; --cells)
                fill.addCell(someText());
            if (!captionFirst || random.bounded(4) == 0)
                fill.setCaption(someText());
        }
        QCOMPARE(trackedWidths(tracker, model.columnCount()), widestCells(model, font));
    }
}

void TestColumnWidthTracker::manyRowsAreMeasuredInParts_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("wideRow");
    QTest::addColumn<QString>("wideText");

    // Enough rows for the later ones to wait for the query and be split over
    // threads; the widest cells in one row only: before, at and after the
    // first row that waits, at the ends and where parts begin (two or four).
    const QString wide = u"WWWWWWWWWWWWWWWWWWWW"_s;
    QTest::newRow("the first row") << 420000 << 0 << wide;
    QTest::newRow("the last row measured as it comes") << 420000 << 199999 << wide;
    QTest::newRow("the first row that waits") << 420000 << 200000 << wide;
    QTest::newRow("a later part's first row") << 420000 << 255000 << u"MMMMMMMMMMMMMMMMMMMMMMMMM"_s;
    QTest::newRow("the middle, beyond ASCII") << 420000 << 310000 << u"ÆÆÆÆÆÆÆÆÆÆÆÆÆÆ\u4E2D\u6587"_s;
    QTest::newRow("the last row") << 420000 << 419999 << wide;
    QTest::newRow("few rows") << 40 << 39 << wide;
}

void TestColumnWidthTracker::manyRowsAreMeasuredInParts()
{
    QFETCH(int, rows);
    QFETCH(int, wideRow);
    QFETCH(QString, wideText);
    const QFont font = cellFont();
    ResultTableModel model;
    ColumnWidthTracker tracker(model);
    tracker.setFont(font);
    NotingFill fill{model, tracker};
    fill.clear();
    const std::vector<QString> usual{u"1"_s, u"2013-06-11"_s, u"14:47:48"_s, u"10.0.0.1:53"_s};
    for (int row = 0; row < rows; ++row) {
        if (row == wideRow) {
            // The wide text in a column of its own and in one of the usual ones.
            fill.addWholeRow({wideText, u"x"_s, wideText, u"y"_s, u"z"_s, wideText});
        } else if (row % 1000 == 7) {
            // A row without cells, and one with more cells than columns.
            fill.addWholeRow({});
            fill.addWholeRow(std::vector<QString>(12, u"i"_s));
            ++row;
        } else {
            fill.addWholeRow(usual);
        }
    }
    QCOMPARE(trackedWidths(tracker, model.columnCount()), widestCells(model, font));
    // Rows appended after a query are measured at the next one.
    fill.addWholeRow({u"1"_s, wideText + wideText});
    QCOMPARE(trackedWidths(tracker, model.columnCount()), widestCells(model, font));
}

void TestColumnWidthTracker::notedCellsAreNotMeasuredAgain()
{
    // What keeps fitting a big table fast: a noted cell is measured once, from
    // the noted text. A note of a text other than the cell's shows it.
    ResultTableModel model;
    ColumnWidthTracker tracker(model);
    tracker.setFont(cellFont());
    model.clearRows();
    // Every change is noted here, so that the tracker has no cause to measure the cells itself, as
    // it does after a missed change.
    tracker.noteRowsCleared();
    model.appendRow();
    tracker.noteRowAdded();
    model.appendLastRowCell(u"i"_s);
    tracker.noteCell(1, u"a much wider text than the cell's"_s);
    // "i" is only a few pixels wide, so a width over 100 can only stem from the noted text.
    QVERIFY(tracker.widestCell(1) > 100);

    // Measuring all cells replaces the noted widths by those of the texts in the model.
    tracker.measureAllCells();
    QVERIFY(tracker.widestCell(1) < 20);
}

void TestColumnWidthTracker::unnotedChangeIsMeasured()
{
    ResultTableModel model;
    ColumnWidthTracker tracker(model);
    tracker.setFont(cellFont());
    NotingFill fill{model, tracker};
    fill.clear();
    fill.addRow();
    fill.addCell(u"short"_s);
    // Asking now settles the widths before the change that is not noted.
    const int shortWidth = tracker.widestCell(1);

    model.appendRow(); // not noted
    model.appendLastRowCell(u"a cell that nobody told the tracker of"_s);
    // The second row already has its caption cell and one more, so "x" goes to column 2. The wide
    // text in column 1 reaches the tracker only if it notices the missed row in spite of this
    // note.
    fill.addCell(u"x"_s); // noted, but after a change that was not
    QVERIFY(tracker.widestCell(1) > 2 * shortWidth);
    QCOMPARE(trackedWidths(tracker, model.columnCount()), widestCells(model, cellFont()));
}

void TestColumnWidthTracker::overwrittenCaptionCanNarrow()
{
    ResultTableModel model;
    ColumnWidthTracker tracker(model);
    tracker.setFont(cellFont());
    NotingFill fill{model, tracker};
    fill.clear();
    fill.addRow();
    fill.setCaption(u"a long caption, the widest of its column"_s);
    // The wide caption has to be measured before it is overwritten, or there would be no old width
    // to keep by mistake.
    const int wide = tracker.widestCell(0);
    fill.setCaption(u"12"_s);
    QVERIFY(tracker.widestCell(0) < wide / 4);
    QCOMPARE(tracker.widestCell(0), lornet::CharWidthCache(cellFont()).textWidth(u"12"));
}

void TestColumnWidthTracker::newFontMeasuresAnew()
{
    ResultTableModel model;
    ColumnWidthTracker tracker(model);
    tracker.setFont(cellFont(11));
    NotingFill fill{model, tracker};
    fill.clear();
    fill.addRow();
    fill.setCaption(u"2013-06-11 15:28:32"_s);
    const int small = tracker.widestCell(0);
    // The text stays the same and nothing is noted, so only the change of font can make the
    // tracker drop its widths. Three times the pixel size should at least double the width; the
    // bound leaves room for rounding.
    tracker.setFont(cellFont(33));
    QVERIFY2(tracker.widestCell(0) >= 2 * small, qPrintable(u"%1 and %2"_s.arg(small).arg(tracker.widestCell(0))));
}

void TestColumnWidthTracker::fittedWidth_data()
{
    QTest::addColumn<QStringList>("cells"); // of column 1, one per row; empty list: no rows
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("extra"); // over the widest text; -1: the minimum exactly

    QTest::newRow("no rows: the minimum") << QStringList() << 45 << -1;
    // An empty text is 0 wide, and with the margins of 7 it stays below the minimum of 45.
    QTest::newRow("empty cells: the minimum") << QStringList{QString(), QString()} << 45 << -1;
    QTest::newRow("wide text: text and margins") << QStringList{u"a"_s, u"ACCESS BLOCK, from WAN to LAN"_s} << 45 << 7;
    QTest::newRow("narrow text: the minimum") << QStringList{u"ab"_s} << 45 << -1;
}

void TestColumnWidthTracker::fittedWidth()
{
    QFETCH(QStringList, cells);
    QFETCH(int, minimum);
    QFETCH(int, extra);

    ResultTableModel model;
    ColumnWidthTracker tracker(model);
    tracker.setFont(cellFont());
    NotingFill fill{model, tracker};
    fill.clear();
    for (const QString &cell : cells) {
        fill.addRow();
        fill.addCell(cell);
    }
    const int fitted = tracker.fittedWidth(1, 7, minimum);
    QCOMPARE(fitted, extra < 0 ? minimum : tracker.widestCell(1) + extra);
    // A column that no row reaches has no widest cell, and its margins must not count either.
    QCOMPARE(tracker.fittedWidth(5, 7, minimum), minimum); // no row has that cell
}

// Measuring text needs fonts, and with them a GUI application.
QTEST_MAIN(TestColumnWidthTracker)
#include "TestColumnWidthTracker.moc"
