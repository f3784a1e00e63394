// Getting rows out of the result list: its context menu (Copy Rows, Export
// Table...) and sorting by a header click, driven on the real window.
#include "WindowFixture.h"

#include "LogGenerator.h"
#include "ResultTableExport.h"
#include "TextFileDialog.h"

#include "TestFiles.h"
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>

#include <QTest>

using namespace Qt::StringLiterals;
using lornet::TextFileDialog;

namespace {

// Opens crafted and example logs in the real window and checks what comes out of the result list:
// tab-separated text on the clipboard, a CSV file, and the order shown after header clicks.
// openSortingLog() builds a log from Numbers and Sources and keeps the cells of its records in
// m_sortingRows, in log order, so a test can name the rows it expects by log position while the
// list shows them sorted. File dialogs are answered by functions set before the command runs, and
// the fixture's collected error texts tell whether a command failed. Two tests fill a
// ResultTableModel directly instead of cutting a log.
QString examplePath(const QString &name)
{
    return QDir(qEnvironmentVariable("LORNET_TEST_SOURCE_DIR")).filePath(u"examples/"_s + name);
}

// Record numbers and sources of the log that the sorting tests cut, in log
// order. Numbers sort by value, texts ignoring case first; equal cells keep
// their log order.
const QStringList Numbers{u"10"_s, u"9"_s, u"x"_s, u"2"_s, u"11"_s, u"9"_s};
// Must be as long as Numbers, because openSortingLog() reads both with the same index.
const QStringList Sources{u"b"_s, u"A"_s, u"a"_s, u"C"_s, u"b"_s, u"a"_s};

// Builds the lines that clipboardLines() should return: captions first, then the rows. Cells go in
// unchanged, so it suits rows without tabs or line ends in them.
QStringList tabSeparated(const QStringList &captions, const std::vector<QStringList> &rows)
{
    QStringList lines{captions.join(u'\t')};
    for (const QStringList &row : rows)
        lines.append(row.join(u'\t'));
    return lines;
}

} // namespace

class TestResultList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rightClickOpensTheMenu();
    void menuIsGreyedWithoutRows();
    void copyRows_data();
    void copyRows();
    void copiedCellsStayOnTheirLine();
    void exportWritesWhatTheCutterWrites_data();
    void exportWritesWhatTheCutterWrites();
    void exportProposesTableCsv();
    void exportFailureIsShown();
    void exportSaysWhereAndHowMany_data();
    void exportSaysWhereAndHowMany();
    void headerClicksCycleTheOrder_data();
    void headerClicksCycleTheOrder();
    void foldsCaseBeyondAscii();
    void selectionFollowsItsRowsWhenSorted();
    void newRunShowsLogOrder();
    void editShortcutsStayOnTheLogPane();

private:
    void openLog(const QString &path);
    void loadSettings(const QString &path);
    // The crafted log of Numbers and Sources, opened in the window.
    void openSortingLog();
    void clickHeader(int column);
    // A right click as the window system delivers it: the press, then the menu request.
    void rightClick(const QPoint &position);
    void selectShownRows(const QList<int> &rows);
    QStringList shownColumn(int column) const;
    QStringList clipboardLines() const;
    QAction *menuAction(const QString &objectName) const;
    TextFileDialog *exportDialog() const { return m_fixture.child<TextFileDialog>(u"ExportTableDialog"_s); }

    WindowFixture m_fixture;
    std::unique_ptr<QTemporaryDir> m_folder;
    // Filled by openSortingLog() and indexed by log row; sorting the list does not change it.
    std::vector<QStringList> m_sortingRows;
};

void TestResultList::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QVERIFY(m_fixture.open());
    // The clipboard outlives a test, so text left by an earlier one could otherwise satisfy a
    // check here.
    QApplication::clipboard()->clear();
}

void TestResultList::cleanup()
{
    m_fixture.close();
    m_folder.reset();
}

void TestResultList::openLog(const QString &path)
{
    // The answer must be set before the command is triggered, as that is when the dialog asks.
    // loadSettings() uses the same dialog, so both methods set their own answer each time.
    m_fixture.child<TextFileDialog>(u"OpenTextFileDialog1"_s)->setAnswerer([path](const QFileDialog &) {
        return std::optional(TextFileDialog::Answer{path, -1});
    });
    m_fixture.action(u"Open1"_s)->trigger();
}

void TestResultList::loadSettings(const QString &path)
{
    m_fixture.child<TextFileDialog>(u"OpenTextFileDialog1"_s)->setAnswerer([path](const QFileDialog &) {
        return std::optional(TextFileDialog::Answer{path, -1});
    });
    m_fixture.window().ToolButton3Click();
}

void TestResultList::openSortingLog()
{
    lornet::LogGeneratorOptions options;
    options.records = Numbers.size();
    lornet::LogGenerator generator(options);
    QByteArray log = generator.header();
    m_sortingRows.clear();
    for (qsizetype i = 0; i < Numbers.size(); ++i) {
        // The generator fills the whole record; number and source are then replaced. The cells are
        // taken after that, so m_sortingRows matches what stands in the log.
        lornet::LogRecordFields fields = generator.nextRecord();
        fields.number = Numbers.at(i).toLatin1();
        fields.source = Sources.at(i).toLatin1();
        generator.appendRecord(fields, log);
        m_sortingRows.push_back(fields.cells());
    }
    openLog(writeTestFile(*m_folder, u"log.txt"_s, log));
    // Opening a log also cuts it, so the rows are there without a further command.
    QCOMPARE(m_fixture.rowCount(), int(Numbers.size()));
}

void TestResultList::clickHeader(int column)
{
    QHeaderView *header = m_fixture.list()->horizontalHeader();
    // The position is taken in the viewport, so it holds when the header is scrolled. The middle
    // of the section keeps clear of its edges, where a press would start a resize instead of a
    // sort.
    const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
}

void TestResultList::rightClick(const QPoint &position)
{
    QWidget *viewport = m_fixture.list()->viewport();
    QTest::mousePress(viewport, Qt::RightButton, {}, position);
    QContextMenuEvent request(QContextMenuEvent::Mouse, position, viewport->mapToGlobal(position));
    // sendEvent delivers at once, so the request can live on the stack and arrives between press
    // and release.
    QApplication::sendEvent(viewport, &request);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, position);
}

void TestResultList::selectShownRows(const QList<int> &rows)
{
    lornet::ResultListView *list = m_fixture.list();
    list->clearSelection();
    for (const int row : rows) {
        // The rows are counted as shown, not as in the log. Ctrl+click toggles a row, so naming
        // one twice would deselect it again; an empty list leaves nothing selected.
        const QRect cell = list->visualRect(list->model()->index(row, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
    }
}

QStringList TestResultList::shownColumn(int column) const
{
    QStringList cells;
    // The view's model gives its rows in the order shown, so this follows the sorting.
    const QAbstractItemModel *model = m_fixture.list()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        cells.append(model->index(row, column).data().toString());
    return cells;
}

QStringList TestResultList::clipboardLines() const
{
    QString text = QApplication::clipboard()->text();
    // A missing final line end yields a marker line that contains the text, so the comparison
    // fails and shows what was there.
    if (!text.endsWith(u'\n'))
        return {u"<no line end: "_s + text + u'>'};
    // Takes off just one line end: a surplus empty line stays in the result and is noticed.
    text.chop(1);
    return text.split(u'\n');
}

QAction *TestResultList::menuAction(const QString &objectName) const
{
    return m_fixture.list()->contextMenu()->findChild<QAction *>(objectName);
}

void TestResultList::rightClickOpensTheMenu()
{
    openSortingLog();
    lornet::ResultListView *list = m_fixture.list();
    // The list is not sorted yet, so shown row 3 is also log row 3, the record with number 2.
    const QPoint onRow = list->visualRect(list->model()->index(3, 2)).center();
    rightClick(onRow);

    QMenu *menu = list->contextMenu();
    // Waits while events are handled, since the popup need not be visible as soon as the request
    // returns.
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(QApplication::activePopupWidget(), menu);
    QStringList captions;
    QStringList shortcuts;
    for (const QAction *action : menu->actions()) {
        captions.append(action->text());
        shortcuts.append(action->shortcut().toString(QKeySequence::NativeText));
        QVERIFY(action->isEnabled());
    }
    QCOMPARE(captions, (QStringList{u"Copy Rows"_s, u"Export Table..."_s}));
    QCOMPARE(shortcuts, (QStringList{u"Ctrl+Shift+C"_s, QString()}));
    // No other command of the window has that key.
    for (const QAction *action : m_fixture.window().findChildren<QAction *>()) {
        // Qt runs neither command when two active ones share a key, so a second owner would
        // disable the shortcut.
        if (action->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)))
            QCOMPARE(action->objectName(), u"CopyRows1"_s);
    }

    // The right click selected the row under it, which Copy Rows then takes.
    menuAction(u"CopyRows1"_s)->trigger();
    menu->close();
    QCOMPARE(clipboardLines(), tabSeparated(m_fixture.captions(), {m_sortingRows.at(3)}));
}

void TestResultList::menuIsGreyedWithoutRows()
{
    lornet::ResultListView *list = m_fixture.list();
    // Any point inside the empty list will do: there is no row to aim at, and the menu must open
    // all the same.
    rightClick(QPoint(30, 30));
    QTRY_VERIFY(list->contextMenu()->isVisible());
    QVERIFY(!menuAction(u"CopyRows1"_s)->isEnabled());
    QVERIFY(!menuAction(u"ExportTable1"_s)->isEnabled());
    list->contextMenu()->close();
}

void TestResultList::copyRows_data()
{
    QTest::addColumn<int>("headerClicks");    // on the "#" column first
    QTest::addColumn<QList<int>>("selected"); // shown rows, in the order clicked
    QTest::addColumn<QList<int>>("copied");   // log rows

    QTest::newRow("nothing selected: every row") << 0 << QList<int>{} << QList<int>{0, 1, 2, 3, 4, 5};
    // Rows clicked as 4, then 1 are copied as 1, then 4: the place in the list counts, not the
    // order of the clicks.
    QTest::newRow("selected rows, top to bottom") << 0 << QList<int>{4, 1} << QList<int>{1, 4};
    // Two clicks sort descending: x, 11, 10, 9, 9, 2, which are log rows 2, 4, 0, 1, 5, 3. The two
    // nines keep their log order, 1 before 5, in this direction too.
    QTest::newRow("sorted: in the order shown") << 2 << QList<int>{} << QList<int>{2, 4, 0, 1, 5, 3};
    // One click sorts ascending: 2, 9, 9, 10, 11, x. Shown rows 0 and 5 are therefore 2 and x, log
    // rows 3 and 2.
    QTest::newRow("sorted, selected rows as shown") << 1 << QList<int>{0, 5} << QList<int>{3, 2};
}

void TestResultList::copyRows()
{
    QFETCH(int, headerClicks);
    QFETCH(QList<int>, selected);
    QFETCH(QList<int>, copied);

    openSortingLog();
    // Sorting comes before selecting, because the selected numbers count rows as shown and a
    // selection moves along with its rows.
    for (int i = 0; i < headerClicks; ++i)
        clickHeader(0);
    selectShownRows(selected);
    menuAction(u"CopyRows1"_s)->trigger();

    std::vector<QStringList> rows;
    for (const int row : copied)
        rows.push_back(m_sortingRows.at(size_t(row)));
    QCOMPARE(clipboardLines(), tabSeparated(m_fixture.captions(), rows));
    QCOMPARE(m_fixture.errors().texts, QStringList());
}

void TestResultList::copiedCellsStayOnTheirLine()
{
    lornet::ResultTableModel model;
    model.setColumnCaption(0, u"a\tb"_s);
    model.setColumnCaption(1, u"B"_s);
    model.appendRow();
    model.setLastRowCaption(u"1\t2"_s);
    // Carriage return and line feed each become a space, giving two. The backslash and the letter
    // n after it are ordinary text and stay.
    model.appendLastRowCell(u"x\r\ny\\n"_s);
    model.appendRow();
    model.setLastRowCaption(u"3"_s); // a row cut short gets empty cells
    // Rows kept in UTF-16 and in Latin-1 beyond ASCII.
    model.appendRow();
    model.setLastRowCaption(u"\u03a9\tz"_s);
    model.appendLastRowCell(u"\u00e9"_s);
    model.appendRow();
    model.setLastRowCaption(u"\u00e9\n"_s);

    // Asks for three columns although two have captions, so the header line ends in an empty cell.
    // Row 0 lacks its third cell and row 1 its last two; they come out empty, so the lines have
    // the same number of tabs.
    QCOMPARE(lornet::rowsAsTabSeparatedText(model, {0, 1}, 3), u"a b\tB\t\n1 2\tx  y\\n\t\n3\t\t\n"_s);
    // Rows come out in the order asked for, 3 before 2, not in the order stored.
    QCOMPARE(lornet::rowsAsTabSeparatedText(model, {3, 2}, 2), u"a b\tB\n\u00e9 \t\n\u03a9 z\t\u00e9\n"_s);
}

void TestResultList::exportWritesWhatTheCutterWrites_data()
{
    QTest::addColumn<QString>("settings"); // empty: the default layout
    QTest::addColumn<QString>("log");
    QTest::addColumn<bool>("mixed"); // some messages end in Latin-1 beyond ASCII, some beyond U+00FF

    QTest::newRow("sample log, default layout") << QString() << examplePath(u"sample-log.txt"_s) << false;
    // Uses a layout of its own, which has to reach both the window and the command line tool.
    QTest::newRow("two-line records, fewer columns")
        << examplePath(u"two-line-settings.xml"_s) << examplePath(u"two-line-log.txt"_s) << false;
    QTest::newRow("rows one byte a character and rows in UTF-16")
        << QString() << examplePath(u"sample-log.txt"_s) << true;
}

void TestResultList::exportWritesWhatTheCutterWrites()
{
    QFETCH(QString, settings);
    QFETCH(QString, log);
    QFETCH(bool, mixed);

    if (mixed) {
        // The messages stand last on their lines: what is added there moves no column.
        QFile sample(log);
        QVERIFY(sample.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(sample.readAll()).split(u"\r\n"_s);
        int messages = 0;
        for (QString &line : lines) {
            // The count goes up once per message, and the additions rotate in threes: message 1
            // gets the omega, message 2 stays as it is, message 3 gets the accented word, message
            // 4 the omega again.
            if (line.startsWith(u"     priority:"_s))
                line += ++messages % 3 == 0 ? u" \u00e9t\u00e9"_s : (messages % 3 == 1 ? u" \u03a9"_s : QString());
        }
        // The UTF-8 byte order mark, which marks the rewritten log as UTF-8.
        QByteArray bytes = "\xEF\xBB\xBF";
        bytes += lines.join(u"\r\n"_s).toUtf8();
        // From here on log names the rewritten file, so the window and the command line tool read
        // the same bytes.
        log = writeTestFile(*m_folder, u"mixed-log.txt"_s, bytes);
    }

    // The layout has to be loaded first, because opening the log cuts it with the settings then in
    // force.
    if (!settings.isEmpty())
        loadSettings(settings);
    openLog(log);
    // Guards the comparison below: two nearly empty tables would agree without showing much.
    QVERIFY(m_fixture.rowCount() > 10);
    QCOMPARE(m_fixture.errors().texts, QStringList());
    if (mixed) {
        const lornet::ResultTableModel &model = m_fixture.list()->resultModel();
        // Collects the distinct storage forms found. Two of them means that Latin-1 rows and
        // UTF-16 rows both occur; with one, this case would test no more than the plain log does.
        QList<bool> forms;
        for (int row = 0; row < model.storedRowCount(); ++row) {
            if (!forms.contains(model.rowCells(row).text().isLatin1()))
                forms.append(model.rowCells(row).text().isLatin1());
        }
        QCOMPARE(forms.size(), 2);
    }

    // An existing file is replaced.
    const QString target = m_folder->filePath(u"out.csv"_s);
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old text that is longer than nothing\n") > 0);
    old.close();
    exportDialog()->setAnswerer([target](const QFileDialog &) {
        return std::optional(TextFileDialog::Answer{target, -1});
    });
    menuAction(u"ExportTable1"_s)->trigger();
    QCOMPARE(m_fixture.errors().texts, QStringList());

    QStringList arguments{log};
    if (!settings.isEmpty())
        arguments = QStringList{u"--settings"_s, settings, log};
    QProcess cutter;
    // The command line tool cuts the same log with the same settings, and its standard output is
    // the expected file, byte for byte.
    cutter.start(QStringLiteral(LORNET_CUT_PATH), arguments);
    QVERIFY(cutter.waitForFinished(30'000));
    QCOMPARE(cutter.exitCode(), 0);
    const QByteArray expected = cutter.readAllStandardOutput();

    QFile exported(target);
    QVERIFY(exported.open(QIODevice::ReadOnly));
    QCOMPARE(exported.readAll(), expected);
}

void TestResultList::exportProposesTableCsv()
{
    openSortingLog();
    // Set inside the answer function. Without it the test would pass unnoticed if the dialog never
    // asked, as the checks in there would not run.
    bool asked = false;
    TextFileDialog *dialog = exportDialog();
    dialog->setAnswerer([&](const QFileDialog &shown) {
        asked = true;
        // A failing QCOMPARE leaves its function with a plain return, which the outer function,
        // having a value to give back, cannot do. The inner one returns nothing, and the dialog is
        // cancelled either way.
        [&] {
            QCOMPARE(dialog->fileName(), u"table.csv"_s);
            QCOMPARE(shown.defaultSuffix(), u"csv"_s);
            QCOMPARE(shown.nameFilters(), (QStringList{u"CSV file (*.csv)"_s, u"All Files (*)"_s}));
            QCOMPARE(shown.acceptMode(), QFileDialog::AcceptSave);
            QCOMPARE(shown.windowTitle(), u"Export Table"_s);
        }();
        return std::optional<TextFileDialog::Answer>(); // Cancel
    });
    menuAction(u"ExportTable1"_s)->trigger();
    QVERIFY(asked);
    // The log is still the one file in the folder: cancelling writes nothing.
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files), QStringList{u"log.txt"_s});
    QCOMPARE(m_fixture.errors().texts, QStringList());
}

void TestResultList::exportFailureIsShown()
{
    openSortingLog();
    // The folder "missing" does not exist, so the file cannot be created.
    const QString target = m_folder->filePath(u"missing/table.csv"_s);
    exportDialog()->setAnswerer([target](const QFileDialog &) {
        return std::optional(TextFileDialog::Answer{target, -1});
    });
    menuAction(u"ExportTable1"_s)->trigger();
    QCOMPARE(m_fixture.errors().texts.size(), 1);
    // Just the start and the final full stop are fixed; the reason in between may differ from
    // system to system.
    QVERIFY2(m_fixture.errors().texts.first().startsWith(u"Cannot create file \""_s + target + u"\". "_s),
             qPrintable(m_fixture.errors().texts.first()));
    QVERIFY(m_fixture.errors().texts.first().endsWith(u'.'));
    QVERIFY(!QFile::exists(target));
    QCOMPARE(m_fixture.rowCount(), int(Numbers.size()));
}

void TestResultList::exportSaysWhereAndHowMany_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("rowsText");
    QTest::newRow("every row") << 6 << QString() << 6 << u"6 rows"_s;
    // One of the six records passes the filter. The message counts the rows shown, not those cut,
    // and uses the singular.
    QTest::newRow("the one row shown") << 6 << u"Category=ike"_s << 1 << u"1 row"_s;
    QTest::newRow("thousands grouped") << 1234 << QString() << 1234 << u"1,234 rows"_s;
}

void TestResultList::exportSaysWhereAndHowMany()
{
    QFETCH(int, records);
    QFETCH(QString, filter);
    QFETCH(int, shown);
    QFETCH(QString, rowsText);
    openLog(writeTestFile(*m_folder, u"log.txt"_s, sampleLog(records).toLatin1()));
    QCOMPARE(m_fixture.rowCount(), records);
    auto *filterBox = m_fixture.child<QLineEdit>(u"edtFilter"_s);
    filterBox->setFocus();
    // An empty filter sends no keys, so the list stays whole in those cases.
    QTest::keyClicks(filterBox, filter);
    QCOMPARE(m_fixture.rowCount(), shown);

    const QString target = m_folder->filePath(u"rows.csv"_s);
    exportDialog()->setAnswerer([target](const QFileDialog &) {
        return std::optional(TextFileDialog::Answer{target, -1});
    });
    lornet::ResultListView *list = m_fixture.list();
    rightClick(list->visualRect(list->model()->index(0, 1)).center());
    QMenu *menu = list->contextMenu();
    QTRY_VERIFY(menu->isVisible());
    // Clicks the entry in the open menu instead of triggering its action, so the way a user takes
    // is covered as well.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menuAction(u"ExportTable1"_s)).center());
    QTRY_VERIFY(QFile::exists(target));

    QCOMPARE(m_fixture.errors().texts, QStringList());
    QCOMPARE(m_fixture.child<QStatusBar>(u"StatusBar2"_s)->currentMessage(),
             u"Exported "_s + rowsText + u" to "_s + QDir::toNativeSeparators(target) + u'.');
}

void TestResultList::headerClicksCycleTheOrder_data()
{
    QTest::addColumn<int>("column");
    // Whichever column is sorted, the expected rows are named by their "#" cells.
    QTest::addColumn<QStringList>("ascending"); // the "#" cells shown
    QTest::addColumn<QStringList>("descending");

    // Compared as texts, 10 would come before 9; by value 9 comes first, and x, which is no
    // number, follows the numbers.
    QTest::newRow("numbers by value, then texts") << 0 << QStringList{u"2"_s, u"9"_s, u"9"_s, u"10"_s, u"11"_s, u"x"_s}
                                                  << QStringList{u"x"_s, u"11"_s, u"10"_s, u"9"_s, u"9"_s, u"2"_s};
    // Sources: 10 b, 9 A, x a, 2 C, 11 b, 9 a.
    QTest::newRow("text ignoring case, then by case")
        << 3 << QStringList{u"9"_s, u"x"_s, u"9"_s, u"10"_s, u"11"_s, u"2"_s}
        << QStringList{u"2"_s, u"10"_s, u"11"_s, u"x"_s, u"9"_s, u"9"_s};
}

void TestResultList::headerClicksCycleTheOrder()
{
    QFETCH(int, column);
    QFETCH(QStringList, ascending);
    QFETCH(QStringList, descending);

    openSortingLog();
    lornet::ResultListView *list = m_fixture.list();
    QHeaderView *header = list->horizontalHeader();
    QCOMPARE(shownColumn(0), Numbers);

    clickHeader(column);
    QCOMPARE(shownColumn(0), ascending);
    QCOMPARE(header->sortIndicatorSection(), column);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);

    clickHeader(column);
    QCOMPARE(shownColumn(0), descending);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

    // The third click on the same column ends the sorting and brings the log order back.
    clickHeader(column);
    QCOMPARE(shownColumn(0), Numbers);
    QCOMPARE(list->sortColumn(), -1);
    // A header draws no sort arrow when the section is negative or beyond its last column; either
    // is accepted.
    QVERIFY(header->sortIndicatorSection() < 0 || header->sortIndicatorSection() >= header->count());

    // The stored rows never move: only the order shown changes.
    QCOMPARE(m_fixture.row(2), m_sortingRows.at(2));
}

void TestResultList::foldsCaseBeyondAscii()
{
    lornet::ResultTableModel model;
    // With case folded, the second letter puts "Äa" before "äb", and both come before the É texts.
    // By plain character codes É would stand between them, since the capitals Ä and É come before
    // the small ä.
    for (const QString &text : {u"\u00E4b"_s, u"\u00C4a"_s, u"b"_s, u"\u00C9"_s, u"\u00E9"_s}) {
        model.appendRow();
        model.setLastRowCaption(text);
    }
    model.sortRows(0, Qt::AscendingOrder);
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown.append(model.index(row, 0).data().toString());
    QCOMPARE(shown, (QStringList{u"b"_s, u"\u00C4a"_s, u"\u00E4b"_s, u"\u00C9"_s, u"\u00E9"_s}));
}

void TestResultList::selectionFollowsItsRowsWhenSorted()
{
    openSortingLog();
    selectShownRows({2}); // "x"
    clickHeader(0);
    const QModelIndexList selected = m_fixture.list()->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    // Ascending order moves x from row 2 to the last row, 5, and the selection has to go with it.
    QCOMPARE(selected.first().row(), 5);
    QCOMPARE(selected.first().data().toString(), u"x"_s);
}

void TestResultList::newRunShowsLogOrder()
{
    openSortingLog();
    clickHeader(3);
    // The second click makes the order descending, so the list differs from the log order before
    // the new run.
    clickHeader(3);
    QVERIFY(shownColumn(0) != Numbers);

    // Cuts the same log again, which must drop the sorting along with the old rows.
    m_fixture.action(u"Analyze1"_s)->trigger();
    QCOMPARE(shownColumn(0), Numbers);
    QCOMPARE(m_fixture.list()->sortColumn(), -1);
    // The next click starts again with ascending.
    clickHeader(3);
    QCOMPARE(shownColumn(0), (QStringList{u"9"_s, u"x"_s, u"9"_s, u"10"_s, u"11"_s, u"2"_s}));
}

void TestResultList::editShortcutsStayOnTheLogPane()
{
    openSortingLog();
    m_fixture.clickPane(); // selects the whole log, which enables Copy
    lornet::ResultListView *list = m_fixture.list();
    list->setFocus();
    // With a row selected and the list focused, a list that took Ctrl+C for itself would put its
    // own text on the clipboard, and the check below would fail.
    selectShownRows({1});
    QVERIFY(list->hasFocus());

    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    // The log's own header line, not the list's captions.
    QVERIFY2(QApplication::clipboard()->text().startsWith(u"No.  Date/Time"_s),
             qPrintable(QApplication::clipboard()->text().left(40)));
}

QTEST_MAIN(TestResultList)
#include "TestResultList.moc"
