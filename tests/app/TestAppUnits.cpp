/*
 * Checks the application's helper functions, its line buffer, the result table's model and view,
 * and the character width cache in one Qt Test program. Table-driven cases come in pairs: the slot
 * ending in _data fills a table, and the slot of the same name runs once per row and fetches the
 * columns by name. Tests share no state, as each builds the objects it needs. The larger ones
 * compare against a simpler twin, such as a plain QString edited alongside EditableLines. Where
 * rows are put into a ResultListView, drawing is suspended first, and widths are read after it
 * resumes.
 */
#include "ApplicationTitle.h"
#include "CharWidthCache.h"
#include "EditableLines.h"
#include "FileFilterList.h"
#include "InfoText.h"
#include "ResultListView.h"
#include "ResultTableModel.h"
#include "StepButtons.h"

#include "lornet/analysis/Error.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;
using lornet::ResultTableModel;

// Qt Test finds these slots through the meta-object and runs them in the order declared here. A
// new test must be declared under private slots, and its _data slot must carry exactly the same
// name before the suffix.
class TestAppUnits : public QObject
{
    Q_OBJECT

private slots:
    void applicationTitle_data();
    void applicationTitle();
    void infoText();
    void infoTextLineLengths_data();
    void infoTextLineLengths();
    void nameFilters_data();
    void nameFilters();
    void steppedPosition_data();
    void steppedPosition();
    void linesFromText_data();
    void linesFromText();
    void linesFollowEdits();
    void modelKeepsCellsOfEachRow();
    void modelRowsSpanManyChunks();
    void modelBatchResetsOnce();
    void fittingMeasuresTheWidestCell();
    void widthsNeverBelowMinimum();
    void columnOutsideTheListFails_data();
    void columnOutsideTheListFails();
    void widthsSurviveARefill();
    void charWidthCacheMatchesTheFont_data();
    void charWidthCacheMatchesTheFont();
};

void TestAppUnits::applicationTitle_data()
{
    // Columns must be added before the first row, and each row streams one value per column in
    // this order and of this exact type, because QFETCH looks values up by name and type.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("title");
    QTest::newRow("lower case name keeps its first letter") << u"lornet"_s << u"lornet"_s;
    // The cut at the dot leaves LORNET; the L stays as typed and ORNET becomes ornet.
    QTest::newRow("extension dropped, rest lowered") << u"LORNET.EXE"_s << u"Lornet"_s;
    QTest::newRow("cut at the first dot") << u"Log.Cutter.exe"_s << u"Log"_s;
    QTest::newRow("non-ASCII letters lowered too") << u"ÄRGER.BIN"_s << u"Ärger"_s;
    QTest::newRow("nothing before the dot") << u".lornet"_s << QString();
}

void TestAppUnits::applicationTitle()
{
    QFETCH(QString, fileName);
    QFETCH(QString, title);
    QCOMPARE(lornet::applicationTitleFromFileName(fileName), title);
}

void TestAppUnits::infoText()
{
    const QStringList lines = lornet::infoTextLines();
    QCOMPARE(lines.size(), 33);
    QCOMPARE(lines.at(2), QString(119, u'-'));
    QCOMPARE(lines.at(23), lines.at(2));
    for (int line : {11, 18, 21})
        QCOMPARE(lines.at(line - 1), lines.at(7));
    QCOMPARE(lines.at(11), lines.at(8));
    QCOMPARE(lines.at(21), lines.at(18));
    for (int line = 13; line <= 16; ++line)
        QCOMPARE(lines.at(line - 1), u"     ."_s);
    QVERIFY(lines.at(31).isEmpty());
    QCOMPARE(lines.at(32), u"v1.0/2013.08.26"_s);

    // Records 511 and 512 are laid out like records 1 and 2, with one public address.
    for (int line : {17, 20}) {
        // A record has fixed columns: the number at 0 to 4, the date from 5, the time from 16, the
        // source at 25 to 47 and the destination from 48. A shifted column therefore fails here
        // even if the values themselves are right.
        const QString text = lines.at(line - 1);
        QCOMPARE(text.mid(5, 10), u"2013-06-11"_s);
        QCOMPARE(text.mid(16, 8), u"15:28:32"_s);
        // The source field is 23 characters wide with padding, so it is trimmed before the
        // comparison. Only the first two digits of the port are fixed.
        QVERIFY(text.mid(25, 23).trimmed().startsWith(u"192.168.1.33:29"_s));
        QVERIFY(text.mid(48).endsWith(u":80"_s));
    }
    QCOMPARE(lines.at(16).left(5), u"511  "_s);
    QCOMPARE(lines.at(19).left(5), u"512  "_s);
    QCOMPARE(lines.at(16).mid(48), lines.at(19).mid(48));
}

void TestAppUnits::infoTextLineLengths_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("leadingSpaces");
    const int table[][3] = {{1, 99, 0},  {2, 32, 0},   {4, 59, 0},   {5, 52, 5},   {6, 12, 5},   {7, 65, 0},
                            {8, 62, 5},  {9, 66, 5},   {10, 65, 0},  {19, 62, 5},  {23, 11, 0},  {25, 108, 0},
                            {26, 134, 0}, {27, 127, 6}, {28, 84, 6}, {29, 138, 6}, {30, 109, 6}, {31, 127, 0}};
    for (const auto &row : table)
        QTest::addRow("line %d", row[0]) << row[0] << row[1] << row[2];
}

void TestAppUnits::infoTextLineLengths()
{
    QFETCH(int, line);
    QFETCH(int, length);
    QFETCH(int, leadingSpaces);
    const QString text = lornet::infoTextLines().at(line - 1);
    QCOMPARE(text.size(), length);
    int spaces = 0;
    // The size is tested first, so a line of nothing but spaces ends the loop at its length
    // instead of reading past the end.
    while (spaces < text.size() && text.at(spaces) == u' ')
        ++spaces;
    QCOMPARE(spaces, leadingSpaces);
}

void TestAppUnits::nameFilters_data()
{
    QTest::addColumn<QString>("pipeList");
    QTest::addColumn<QStringList>("filters");
    // The input alternates descriptions and patterns, so six parts make three filters. A
    // description that already shows its patterns does not get them twice, and *.* turns into *,
    // since as a plain wildcard *.* would demand a dot in the name.
    QTest::newRow("log file list")
        << u"Textfile (*.txt)|*.txt|Logfile (*.log)|*.log|All Files (*.*)|*.*"_s
        << QStringList{u"Textfile (*.txt)"_s, u"Logfile (*.log)"_s, u"All Files (*)"_s};
    QTest::newRow("description without patterns")
        << u"XML-File|*.xml"_s << QStringList{u"XML-File (*.xml)"_s};
    // Semicolons separate patterns in the input, but Qt expects spaces between them inside the
    // parentheses.
    QTest::newRow("several patterns") << u"Logs|*.txt;*.log"_s << QStringList{u"Logs (*.txt *.log)"_s};
    QTest::newRow("pair without pattern dropped") << u"Text|*.txt|Lonely"_s << QStringList{u"Text (*.txt)"_s};
}

void TestAppUnits::nameFilters()
{
    QFETCH(QString, pipeList);
    QFETCH(QStringList, filters);
    QCOMPARE(lornet::qtNameFilters(pipeList), filters);
}

void TestAppUnits::steppedPosition_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lastPosition");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("position");
    // The typed text wins over the last position: 7 + 1 gives 8, where stepping from 3 would give
    // 4.
    QTest::newRow("up from the typed number") << u"7"_s << 3 << 1 << 8;
    QTest::newRow("down from the typed number") << u"7"_s << 3 << -1 << 6;
    QTest::newRow("stops at the minimum") << u"0"_s << 0 << -1 << 0;
    QTest::newRow("stops at the maximum, no wrap") << u"100"_s << 100 << 1 << 100;
    QTest::newRow("text that is no number steps from the last position") << u"abc"_s << 3 << 1 << 4;
    // The limit applies before the step as well: 500 becomes 100, and one down gives 99. Limiting
    // only the result would turn 499 into 100, and the step would seem to do nothing.
    QTest::newRow("number past the range is taken at the range's end") << u"500"_s << 3 << -1 << 99;
    QTest::newRow("blanks around the number") << u" 12 "_s << 3 << 1 << 13;
}

void TestAppUnits::steppedPosition()
{
    QFETCH(QString, text);
    QFETCH(int, lastPosition);
    QFETCH(int, steps);
    QFETCH(int, position);
    QCOMPARE(lornet::StepButtons::steppedPosition(text, lastPosition, steps, 0, 100), position);
}

void TestAppUnits::linesFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("crLfText");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << QString() << QString() << QStringList();
    QTest::newRow("CR LF kept") << u"a\r\nb"_s << u"a\r\nb"_s << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("final break ends no line") << u"a\r\n"_s << u"a\r\n"_s << QStringList{u"a"_s};
    // LF followed by CR is two breaks, unlike CR LF. The LF ends line c and the CR ends an empty
    // fourth line, so the text closes with two CR LF pairs.
    QTest::newRow("lone CR and LF") << u"a\rb\nc\n\r"_s << u"a\r\nb\r\nc\r\n\r\n"_s
                                   << QStringList{u"a"_s, u"b"_s, u"c"_s, QString()};
    // U+2029 and U+FDD0 both count as line breaks and come back as CR LF, whereas U+2028 in the
    // next row is ordinary text.
    QTest::newRow("document separators") << u"a\u2029b\uFDD0c"_s << u"a\r\nb\r\nc"_s
                                         << QStringList{u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("line separator stays in its line") << u"a\u2028b"_s << u"a\u2028b"_s << QStringList{u"a\u2028b"_s};
}

void TestAppUnits::linesFromText()
{
    QFETCH(QString, text);
    QFETCH(QString, crLfText);
    QFETCH(QStringList, lines);
    lornet::EditableLines editable;
    editable.setText(text);
    QCOMPARE(editable.text(), crLfText);
    QCOMPARE(editable.lineCount(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        QCOMPARE(editable.line(i).toString(), lines.at(i));
    // Asking for the line just past the last one must give an empty result, not a failure.
    QVERIFY(editable.line(lines.size()).isEmpty());
}

// Applies the same edits to a QString and to EditableLines and compares the whole state after each
// step, so a failure points at the edit that caused it. The fixed seed repeats the same sequence
// on each run.
void TestAppUnits::linesFollowEdits()
{
    // Random edits against a plain copy of the document's text, U+2029 between lines.
    QRandomGenerator random(4711);
    const QString pieces[] = {u"x"_s, u"\u2029"_s, u"ab\u2029cd"_s, u"\u2029\u2029"_s, QString(), u"long line text"_s};
    QString document = u"first\u2029second\u2029\u2029third"_s;
    lornet::EditableLines editable;
    editable.setText(document);
    for (int step = 0; step < 2000; ++step) {
        // bounded() excludes its upper limit, so the + 1 lets an edit land at the very end. An
        // empty document gives bounded(1), which is 0.
        const qsizetype position = random.bounded(int(document.size()) + 1);
        // At most four characters go, and no more than remain: at the end of the document the
        // minimum is 0, which makes the edit a pure insertion.
        const qsizetype removed = random.bounded(int(qMin<qsizetype>(4, document.size() - position)) + 1);
        const QString &inserted = pieces[random.bounded(int(std::size(pieces)))];
        document.replace(position, removed, inserted);
        editable.replace(position, removed, inserted);

        QString expected = document;
        // A break is one character in the document but two in text(), so the lengths differ: a,
        // U+2029, b has length 3 as a document and 4 as text. documentLength() must follow the
        // document.
        expected.replace(QChar::ParagraphSeparator, u"\r\n"_s);
        QCOMPARE(editable.text(), expected);
        QCOMPARE(editable.documentLength(), document.size());
        // split() returns one empty string for an empty document, so last() always has an element
        // here. Removing that trailing empty part matches the rule that a final break ends its
        // line without starting another.
        QStringList lines = document.split(QChar::ParagraphSeparator);
        if (lines.last().isEmpty())
            lines.removeLast();
        QCOMPARE(editable.lineCount(), lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            QCOMPARE(editable.line(i).toString(), lines.at(i));
        // The comma joins both resets under the one condition, so copy and buffer start over
        // together. This keeps the documents short and also exercises setText() on a buffer that
        // has been edited.
        if (document.size() > 200)
            document.truncate(0), editable.setText(QString());
    }
}

void TestAppUnits::modelKeepsCellsOfEachRow()
{
    ResultTableModel model;
    model.appendRow();
    // The caption is column 0 and appended cells follow from column 1, whichever of them is set
    // first.
    model.setLastRowCaption(u"1");
    model.appendLastRowCell(u"a");
    model.appendLastRowCell(u"");
    model.appendRow(); // an empty row stays a row
    model.appendRow();
    model.appendLastRowCell(u"first cell");
    model.appendLastRowCell(u"second");
    model.setLastRowCaption(u"caption after the cells"); // rewrites the row in place
    model.appendLastRowCell(u"third");

    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.cellCount(0), 3);
    QCOMPARE(model.cell(0, 0), u"1");
    QCOMPARE(model.cell(0, 1), u"a");
    QCOMPARE(model.cell(0, 2), u"");
    // A row without caption or cells still counts one cell, the empty caption. Beyond a row's own
    // cells, data() returns an invalid QVariant.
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

void TestAppUnits::modelRowsSpanManyChunks()
{
    // Enough text for several chunks, a cell longer than a chunk, and a
    // caption rewritten after its row's cells; then a second, smaller fill.
    ResultTableModel model;
    // Computes a cell's text from its position alone, so filling and checking need no stored copy.
    // Row 5, column 3 repeats 1 + 8 % 7 = 2 times and gives r5c3r5c3.
    const auto cellText = [](int row, int column) {
        if (row == 700 && column == 3)
            return QString(300000, u'L');
        return u"r%1c%2"_s.arg(row).arg(column).repeated(1 + (row + column) % 7);
    };
    for (int fill : {0, 1}) {
        const int rows = fill == 0 ? 5000 : 800;
        model.clearRows();
        for (int row = 0; row < rows; ++row) {
            model.appendRow();
            for (int column = 1; column < 9; ++column)
                model.appendLastRowCell(cellText(row, column));
            model.setLastRowCaption(cellText(row, 0));
        }
        QCOMPARE(model.rowCount(), rows);
        // The comparison starts only after the whole fill, so text stored early must survive all
        // later appends and caption rewrites. The second pass also shows that nothing of the first
        // is left after clearRows().
        for (int row = 0; row < rows; ++row) {
            QCOMPARE(model.cellCount(row), 9);
            for (int column = 0; column < 9; ++column)
                QCOMPARE(model.cell(row, column), cellText(row, column));
        }
    }
}

void TestAppUnits::modelBatchResetsOnce()
{
    ResultTableModel model;
    // The spies are connected before the batch begins, so a signal sent too early would be counted
    // too.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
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

void TestAppUnits::fittingMeasuresTheWidestCell()
{
    lornet::ResultListView view;
    const QString widest = u"priority:3, from WAN to LAN, TCP, service others, BLOCK"_s;
    view.suspendDrawing();
    for (const QString &message : {u"short"_s, widest, u"medium length text"_s}) {
        // The widest message sits in the middle row, so measuring only the first or last row would
        // not pass. Columns 1 to 7 stay empty and the message lands in column 8.
        view.addRow();
        view.setRowCaption(u"1");
        for (int column = 1; column < 8; ++column)
            view.addSubItem(u""_s);
        view.addSubItem(message);
    }
    view.setColumnWidth(8, lornet::ResultPresentation::FitToContent);
    view.setColumnWidth(1, lornet::ResultPresentation::FitToContent);
    view.resumeDrawing();

    const int textWidth = view.fontMetrics().horizontalAdvance(widest);
    const int fitted = view.horizontalHeader()->sectionSize(8);
    // The column must hold the whole text, with at most 16 pixels to spare.
    QVERIFY2(fitted >= textWidth && fitted <= textWidth + 16,
             qPrintable(u"fitted %1 for text %2"_s.arg(fitted).arg(textWidth)));
    // Empty cells fit to the minimum width, and the caption does not count.
    QCOMPARE(view.horizontalHeader()->sectionSize(1), 45);
    QVERIFY(!view.isDrawingSuspended());
    QVERIFY(view.updatesEnabled());
}

void TestAppUnits::widthsNeverBelowMinimum()
{
    lornet::ResultListView view;
    view.setColumnWidth(4, 10);
    QCOMPARE(view.horizontalHeader()->sectionSize(4), 70);
    view.setColumnWidth(4, 200);
    QCOMPARE(view.horizontalHeader()->sectionSize(4), 200);
    // With no rows there is nothing to measure, so fitting falls back to the minimum of 70 instead
    // of keeping the 200 set before.
    view.setColumnWidth(4, lornet::ResultPresentation::FitToContent); // no rows
    QCOMPARE(view.horizontalHeader()->sectionSize(4), 70);
    QCOMPARE(view.columnMinWidth(0), 35);
}

void TestAppUnits::columnOutsideTheListFails_data()
{
    QTest::addColumn<int>("column");
    // Valid columns run from 0 to 8, so 9 is the first index past the end.
    QTest::newRow("tenth column") << 9;
    QTest::newRow("negative") << -1;
}

void TestAppUnits::columnOutsideTheListFails()
{
    QFETCH(int, column);
    lornet::ResultListView view;
    // True only if the call throws lornet::Error with exactly this message. A call that returns
    // normally gives false, and an exception of another type passes through and ends the test.
    const auto fails = [](const std::function<void()> &call) {
        try {
            call();
        } catch (const lornet::Error &error) {
            return error.message() == u"Argument out of range"_s;
        }
        return false;
    };
    QVERIFY(fails([&] { view.columnMinWidth(column); }));
    QVERIFY(fails([&] { view.setColumnWidth(column, 50); }));
    QVERIFY(fails([&] { view.setColumnCaption(column, u"x"_s); }));
}

void TestAppUnits::widthsSurviveARefill()
{
    // Widths set while the rows are replaced must not be lost when the views reset.
    lornet::ResultListView view;
    view.show();
    view.suspendDrawing();
    view.clear();
    // The width is set between clear() and resumeDrawing(), while the row change is still pending,
    // and must hold once drawing resumes.
    view.setColumnWidth(2, 123);
    view.addRow();
    view.resumeDrawing();
    QCOMPARE(view.horizontalHeader()->sectionSize(2), 123);
    QCOMPARE(view.model()->rowCount(), 1);
}

void TestAppUnits::charWidthCacheMatchesTheFont_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("ASCII") << u"10.1.2.254:53  ACCESS BLOCK"_s;
    QTest::newRow("accents") << u"Größe éàü"_s;
    QTest::newRow("outside the basic plane") << u"log \U0001F600 end"_s;
}

void TestAppUnits::charWidthCacheMatchesTheFont()
{
    QFETCH(QString, text);
    // If Tahoma is not installed, Qt substitutes another font. Cache and metrics take the same
    // QFont, so the comparison still holds.
    QFont font(u"Tahoma"_s);
    font.setPixelSize(11);
    lornet::CharWidthCache cache(font);
    // The font reports fractions and the cache whole pixels, so the check allows from 1 pixel
    // below to 3 above instead of asking for equality.
    const qreal exact = QFontMetricsF(font).horizontalAdvance(text);
    const int measured = cache.textWidth(text);
    QVERIFY2(measured >= exact - 1 && measured <= exact + 3,
             qPrintable(u"measured %1, font says %2"_s.arg(measured).arg(exact)));
    QCOMPARE(cache.textWidth(text), measured); // the cached widths give the same again
}

// Widgets and font metrics need an application object, which this main() creates before the tests
// run.
QTEST_MAIN(TestAppUnits)
#include "TestAppUnits.moc"
