// The filter box over the result list with its history and notice, the
// status line, and the way from a row to its record in the log pane, driven
// on the real window.
#include "WindowFixture.h"

#include "LogGenerator.h"
#include "TextFileDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

using namespace Qt::StringLiterals;
using lornet::TextFileDialog;

namespace {

// The crafted records: number, category, note, message.
struct Crafted
{
    const char *category;
    const char *note;
    const char *message;
};
// A record's number is its index plus one, and the tests name rows by these numbers. TCP stands in
// the notes of 1, 3, 5 and 6, BLOCK in the messages of 1, 3 and 5, and the categories of 1 and 3
// differ only in case. A change here changes the rows expected below.
const Crafted Records[] = {
    {"access control", "TCP SYN", "from LAN to WAN, BLOCK"},
    {"attack", "ICMP echo", "from WAN to LAN, ACCEPT"},
    {"Access Control", "TCP SYN", "from WAN to LAN, BLOCK"},
    {"IPSec", "say \"hi\"", "from ANY to LAN, ACCEPT"},
    {"attack", "TCP FIN", "from LAN, BLOCK"},
    {"DHCP", "TCP SYNACK", "from ANY, ACCEPT"},
};
// Follows the table, but several expected texts below spell out 6 and must be changed along with
// it.
constexpr int RecordCount = int(std::size(Records));

// Longer than the pause in typing after which a filter counts as applied.
constexpr int FilterPause = 1300;

} // namespace

// Each test opens a log through the real menu action and then works by keys and clicks, finding
// the widgets by their object names. The helpers read back what the window shows rather than what
// it stores, so the expected rows are always those left after filter and sort.
class TestFilterAndStatus : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void filterWords_data();
    void filterWords();
    void filterStaysWithSortAndNewRuns();
    void copyRowsAndExportTakeTheRowsShown();
    void ctrlFFocusesTheFilterOnTheAnalyzePage();
    void escapeClearsTheFilter();
    void historyStepsByKeysAndButtons();
    void historyTakesATextAfterAPause_data();
    void historyTakesATextAfterAPause();
    void unknownCaptionsAreNoticed_data();
    void unknownCaptionsAreNoticed();
    void statusLineStaysEmptyUntilUsed();
    void statusLineTellsTheFacts();
    void outOfDate_data();
    void outOfDate();
    void rowOpensItsRecord_data();
    void rowOpensItsRecord();
    void rowOpensItsRecordWhenOutOfDate();
    void rowScrollsItsRecordIntoView();

private:
    // Two clicks in quick succession on a row, as the window system delivers them.
    void doubleClickRow(int shownRow);
    QByteArray craftedLog(const QByteArray &extra = {}) const;
    QString writeFile(const QString &name, const QByteArray &bytes);
    void openLog(const QString &path);
    void typeFilter(const QString &text);
    void clickHeader(int column);
    QStringList shownNumbers() const;
    // The status line's facts as last written, whether or not the label can be seen.
    QString facts() const { return m_fixture.child<QLabel>(u"lblStatusFacts"_s)->text(); }
    QString outOfDateText() const;
    QString message() const { return m_fixture.child<QStatusBar>(u"StatusBar2"_s)->currentMessage(); }
    // The pane's selection as line numbers (from 0): first and last.
    std::pair<int, int> selectedLines() const;

    WindowFixture m_fixture;
    // Held by pointer so that each test can have a new folder and drop it, with its files, in
    // cleanup().
    std::unique_ptr<QTemporaryDir> m_folder;
};

// Qt Test calls this before each test function and before each of its data rows, so no filter,
// history or setting typed in one can reach the next. The clipboard outlives the window and has to
// be emptied as well, or the check that a key copied nothing would see old text.
void TestFilterAndStatus::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QVERIFY(m_fixture.open());
    QApplication::clipboard()->clear();
}

// The window goes first, so that it is not left open on files whose folder has been removed.
void TestFilterAndStatus::cleanup()
{
    m_fixture.close();
    m_folder.reset();
}

// Builds a log from the generator's header and one generated record for each entry in Records.
// Only number, category, note and message are replaced, and the other fields stay as generated.
// With the trailer off, the extra bytes follow straight after the last record, where a test can
// put a record cut short.
QByteArray TestFilterAndStatus::craftedLog(const QByteArray &extra) const
{
    lornet::LogGeneratorOptions options;
    options.records = RecordCount;
    options.trailer = false;
    lornet::LogGenerator generator(options);
    QByteArray log = generator.header();
    for (int i = 0; i < RecordCount; ++i) {
        lornet::LogRecordFields fields = generator.nextRecord();
        fields.number = QByteArray::number(i + 1);
        fields.category = Records[i].category;
        fields.note = Records[i].note;
        fields.message = Records[i].message;
        generator.appendRecord(fields, log);
    }
    return log + extra;
}

QString TestFilterAndStatus::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_folder->filePath(name);
    QFile file(path);
    // A failed write ends the program, because QVERIFY can't be used in a function that returns a
    // value.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test file");
    // The file is closed and its buffer written out as the QFile goes out of scope, before the
    // caller can open the path.
    return path;
}

// Answers the file dialog in place of a user. The answerer has to be set before the action is
// triggered, and it holds its own copy of the path because it stays set after this function
// returns.
void TestFilterAndStatus::openLog(const QString &path)
{
    m_fixture.child<TextFileDialog>(u"OpenTextFileDialog1"_s)->setAnswerer([path](const QFileDialog &) {
        return std::optional(TextFileDialog::Answer{path, -1});
    });
    m_fixture.action(u"Open1"_s)->trigger();
}

// Empties the box and types the text key by key, so the filter goes through every state a user's
// typing would give it. The box may therefore be empty for a moment between two filters.
void TestFilterAndStatus::typeFilter(const QString &text)
{
    auto *filter = m_fixture.child<QLineEdit>(u"edtFilter"_s);
    filter->setFocus();
    filter->selectAll();
    QTest::keyClick(filter, Qt::Key_Delete);
    QTest::keyClicks(filter, text);
}

void TestFilterAndStatus::clickHeader(int column)
{
    // The click goes to the header's viewport, the widget that takes its mouse events. The middle
    // of the section keeps it away from the edges, where a press would resize the column.
    QHeaderView *header = m_fixture.list()->horizontalHeader();
    const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
}

// Reads column 0, the record number, from the view's own model, so the list tells both which rows
// pass the filter and in what order they stand.
QStringList TestFilterAndStatus::shownNumbers() const
{
    QStringList numbers;
    const QAbstractItemModel *model = m_fixture.list()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        numbers.append(model->index(row, 0).data().toString());
    return numbers;
}

QString TestFilterAndStatus::outOfDateText() const
{
    auto *label = m_fixture.child<QLabel>(u"lblOutOfDate"_s);
    // A hidden label counts as no text, whatever it still holds. The tests can so use one
    // comparison for both the notice and its absence.
    return label->isVisible() ? label->text() : QString();
}

// The row is counted as shown, after filter and sort. It must be scrolled into view, because the
// click is aimed at its place in the viewport.
void TestFilterAndStatus::doubleClickRow(int shownRow)
{
    lornet::ResultListView *list = m_fixture.list();
    const QPoint centre = list->visualRect(list->model()->index(shownRow, 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, centre);
}

std::pair<int, int> TestFilterAndStatus::selectedLines() const
{
    const QTextCursor cursor = m_fixture.pane()->textCursor();
    const QTextDocument *document = m_fixture.pane()->document();
    // An end at the start of the following line would count as that line, so a match also shows
    // that the selection stops within the record's last line. With nothing selected, both numbers
    // are the cursor's line.
    return {document->findBlock(cursor.selectionStart()).blockNumber(),
            document->findBlock(cursor.selectionEnd()).blockNumber()};
}

void TestFilterAndStatus::filterWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("word") << u"tcp"_s << QStringList{u"1"_s, u"3"_s, u"5"_s, u"6"_s};
    QTest::newRow("column word") << u"Category:attack"_s << QStringList{u"2"_s, u"5"_s};
    QTest::newRow("caption and value ignore case") << u"category:ACCESS"_s << QStringList{u"1"_s, u"3"_s};
    // The value may be part of a word: "syn" is found in TCP SYN of 1 and 3 and in TCP SYNACK of
    // 6, but not in TCP FIN.
    QTest::newRow("column word in another column") << u"Note:syn"_s << QStringList{u"1"_s, u"3"_s, u"6"_s};
    QTest::newRow("exclusion") << u"-block"_s << QStringList{u"2"_s, u"4"_s, u"6"_s};
    // A row has to meet every term: "tcp" leaves 1, 3, 5 and 6, and "-block" then takes out 1, 3
    // and 5.
    QTest::newRow("word and exclusion") << u"tcp -block"_s << QStringList{u"6"_s};
    QTest::newRow("quoted column value") << u"Category:\"access control\""_s << QStringList{u"1"_s, u"3"_s};
    // The quoted words are sought as one piece of text. This takes out 6 as well as 1 and 3, since
    // TCP SYNACK begins with the same letters.
    QTest::newRow("excluded quoted words") << u"-\"TCP SYN\""_s << QStringList{u"2"_s, u"4"_s, u"5"_s};
    // Inside quotes a doubled quote stands for one, so the text sought is say "hi", as in the note
    // of record 4.
    QTest::newRow("quote inside quotes") << u"\"say \"\"hi\"\"\""_s << QStringList{u"4"_s};
    // TCP stands in notes only, so a search bound to the category column must find nothing.
    QTest::newRow("nothing passes") << u"Category:tcp"_s << QStringList{};
}

void TestFilterAndStatus::filterWords()
{
    QFETCH(QString, text);
    QFETCH(QStringList, numbers);
    openLog(writeFile(u"log.txt"_s, craftedLog()));
    QCOMPARE(m_fixture.rowCount(), RecordCount);
    auto *filter = m_fixture.child<QLineEdit>(u"edtFilter"_s);
    QCOMPARE(filter->placeholderText(), u"Filter rows (Ctrl+F)"_s);
    QCOMPARE(filter->accessibleName(), u"Filter rows"_s);

    typeFilter(text);
    QCOMPARE(shownNumbers(), numbers);
    QCOMPARE(m_fixture.child<QLabel>(u"lblFilterCount"_s)->text(), u"%1 of 6 rows"_s.arg(numbers.size()));
    // The same count stands beside the box and at the end of the status line, and the two must
    // agree.
    QVERIFY(facts().endsWith(u"%1 of 6 rows"_s.arg(numbers.size())));

    // Emptying the box shows every row again (Ctrl+A is the pane's Select All).
    QTest::keyClick(filter, Qt::Key_End);
    // Shift+Home selects back from the end, so that a single Backspace empties the box.
    QTest::keyClick(filter, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClick(filter, Qt::Key_Backspace);
    QCOMPARE(filter->text(), QString());
    QCOMPARE(m_fixture.rowCount(), RecordCount);
    QVERIFY(m_fixture.errors().texts.isEmpty());
}

void TestFilterAndStatus::filterStaysWithSortAndNewRuns()
{
    openLog(writeFile(u"log.txt"_s, craftedLog()));
    typeFilter(u"-block"_s);
    clickHeader(0);
    clickHeader(0); // descending
    QCOMPARE(shownNumbers(), (QStringList{u"6"_s, u"4"_s, u"2"_s}));
    // Typing on narrows the rows shown and keeps their order.
    QTest::keyClicks(m_fixture.child<QLineEdit>(u"edtFilter"_s), u" -Category:dhcp"_s);
    // The first term had left 6, 4 and 2, and record 6 is the one with category DHCP.
    QCOMPARE(shownNumbers(), (QStringList{u"4"_s, u"2"_s}));

    // A new run shows its rows in log order, through the same filter.
    m_fixture.action(u"Analyze1"_s)->trigger();
    QCOMPARE(shownNumbers(), (QStringList{u"2"_s, u"4"_s}));
    QCOMPARE(m_fixture.child<QLineEdit>(u"edtFilter"_s)->text(), u"-block -Category:dhcp"_s);

    // Another log: its rows pass the filter or not.
    QByteArray other = craftedLog();
    // Now every record holds BLOCK, so the filter still in the box lets none through.
    other.replace("ACCEPT", "BLOCK");
    openLog(writeFile(u"other.txt"_s, other));
    // Shows that the rows were read and are only filtered out. Without this, a log that failed to
    // load would look the same.
    QCOMPARE(m_fixture.list()->resultModel().storedRowCount(), RecordCount);
    QCOMPARE(shownNumbers(), QStringList{});
    QCOMPARE(m_fixture.child<QLabel>(u"lblFilterCount"_s)->text(), u"0 of 6 rows"_s);
}

void TestFilterAndStatus::copyRowsAndExportTakeTheRowsShown()
{
    openLog(writeFile(u"log.txt"_s, craftedLog()));
    typeFilter(u"Category:attack"_s);
    lornet::ResultListView *list = m_fixture.list();

    // Ctrl+Shift+C in the log pane is no Copy Rows.
    m_fixture.pane()->setFocus();
    QTest::keyClick(m_fixture.pane(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    // Still empty from init(), so any text here would have come from this key.
    QCOMPARE(QApplication::clipboard()->text(), QString());

    list->setFocus();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    const QStringList copied = QApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
    // The captions and the two rows shown. The empty part after a closing break is skipped.
    QCOMPARE(copied.size(), 3);
    QCOMPARE(copied.at(0), m_fixture.captions().join(u'\t'));
    QVERIFY(copied.at(1).startsWith(u"2\t"_s));
    QVERIFY(copied.at(2).startsWith(u"5\t"_s));

    // A selection among the rows shown: only it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 1)).center());
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts).size(), 2);
    // The break before the 5 and the tab after it make sure that this is the row's number and not
    // a 5 within another cell.
    QVERIFY(QApplication::clipboard()->text().contains(u"\n5\t"_s));

    const QString csv = m_folder->filePath(u"table.csv"_s);
    m_fixture.child<TextFileDialog>(u"ExportTableDialog"_s)->setAnswerer([csv](const QFileDialog &) {
        return std::optional(TextFileDialog::Answer{csv, -1});
    });
    // Row 5 is still the only one selected, yet the export has to write both rows shown, unlike
    // Copy Rows.
    list->exportTableAction()->trigger();
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.size(), 4); // header, two rows, and the end after the last break
    // The number may be written with or without quotes, and both forms are accepted.
    QVERIFY(lines.at(1).startsWith("2,") || lines.at(1).startsWith("\"2\","));
    QVERIFY(lines.at(2).startsWith("5,") || lines.at(2).startsWith("\"5\","));
    QVERIFY(m_fixture.errors().texts.isEmpty());
}

void TestFilterAndStatus::ctrlFFocusesTheFilterOnTheAnalyzePage()
{
    auto *filter = m_fixture.child<QLineEdit>(u"edtFilter"_s);
    m_fixture.pane()->setFocus();
    QTest::keyClick(m_fixture.pane(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(filter->hasFocus());
    // The pane had the focus when the key came, so its text must show that nothing was typed into
    // it or removed.
    QCOMPARE(m_fixture.pane()->toPlainText(), u"(Paste Log here)"_s);

    // The Settings page keeps its controls' keys.
    m_fixture.showPage(1);
    auto *skipLines = m_fixture.child<QLineEdit>(u"edtSkipLines"_s);
    skipLines->setFocus();
    QTest::keyClick(skipLines, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(skipLines->hasFocus());
}

void TestFilterAndStatus::escapeClearsTheFilter()
{
    openLog(writeFile(u"log.txt"_s, craftedLog()));
    // Kept for comparison, because Escape and Ctrl+Z pressed in the box must not touch the log in
    // the pane.
    const QString log = m_fixture.pane()->text();
    typeFilter(u"Category:attack"_s);
    QCOMPARE(shownNumbers(), (QStringList{u"2"_s, u"5"_s}));

    auto *filter = m_fixture.child<QLineEdit>(u"edtFilter"_s);
    QTest::keyClick(filter, Qt::Key_Escape);
    QCOMPARE(filter->text(), QString());
    QCOMPARE(shownNumbers().size(), RecordCount);
    QVERIFY(filter->hasFocus());
    QCOMPARE(m_fixture.pane()->text(), log);

    // One edit, which the box's own undo takes back.
    QTest::keyClick(filter, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(filter->text(), u"Category:attack"_s);
    QCOMPARE(shownNumbers(), (QStringList{u"2"_s, u"5"_s}));
    QCOMPARE(m_fixture.pane()->text(), log);
}

// The history begins with the empty filter, then takes "tcp" and "tcp -block" as Enter applies
// them. Two steps back therefore reach the empty filter, and there the back button goes off.
void TestFilterAndStatus::historyStepsByKeysAndButtons()
{
    openLog(writeFile(u"log.txt"_s, craftedLog()));
    auto *filter = m_fixture.child<QLineEdit>(u"edtFilter"_s);
    auto *back = m_fixture.child<QToolButton>(u"btnFilterBack"_s);
    auto *forward = m_fixture.child<QToolButton>(u"btnFilterForward"_s);
    QCOMPARE(back->accessibleName(), u"Previous filter"_s);
    QCOMPARE(forward->accessibleName(), u"Next filter"_s);
    QVERIFY(!back->isEnabled());
    QVERIFY(!forward->isEnabled());

    // Enter applies a filter.
    typeFilter(u"tcp"_s);
    QTest::keyClick(filter, Qt::Key_Return);
    typeFilter(u"tcp -block"_s);
    QTest::keyClick(filter, Qt::Key_Return);
    QCOMPARE(shownNumbers(), QStringList{u"6"_s});
    QVERIFY(back->isEnabled());
    QVERIFY(!forward->isEnabled());

    // Alt+Left in the box, then in the list.
    QTest::keyClick(filter, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(filter->text(), u"tcp"_s);
    QCOMPARE(shownNumbers(), (QStringList{u"1"_s, u"3"_s, u"5"_s, u"6"_s}));
    lornet::ResultListView *list = m_fixture.list();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(filter->text(), QString());
    QCOMPARE(m_fixture.rowCount(), RecordCount);
    QVERIFY(!back->isEnabled());
    QVERIFY(forward->isEnabled());
    // One more step at the start of the history must change nothing.
    QTest::keyClick(list, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(filter->text(), QString());

    // Forward by the button, then by Alt+Right.
    QTest::mouseClick(forward, Qt::LeftButton);
    QCOMPARE(filter->text(), u"tcp"_s);
    QTest::keyClick(list, Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(filter->text(), u"tcp -block"_s);
    QCOMPARE(shownNumbers(), QStringList{u"6"_s});
    QVERIFY(!forward->isEnabled());

    // A filter applied after going back drops the ones after it.
    QTest::mouseClick(back, Qt::LeftButton);
    typeFilter(u"attack"_s);
    // Typing alone already closes the way forward, before Enter applies the new text.
    QVERIFY(!forward->isEnabled());
    QTest::keyClick(filter, Qt::Key_Return);
    QTest::keyClick(filter, Qt::Key_Left, Qt::AltModifier);
    // The history is now empty, "tcp", "attack". Neither "tcp -block" nor the half-typed states of
    // "attack" may stand between them.
    QCOMPARE(filter->text(), u"tcp"_s);
    QTest::keyClick(filter, Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(filter->text(), u"attack"_s);
    QCOMPARE(shownNumbers(), (QStringList{u"2"_s, u"5"_s}));
    QCOMPARE(m_fixture.errors().texts, QStringList());
}

void TestFilterAndStatus::historyTakesATextAfterAPause_data()
{
    QTest::addColumn<bool>("pause");
    QTest::addColumn<QString>("previous");

    QTest::newRow("typed on without a pause: one filter") << false << QString();
    QTest::newRow("typed on after a pause: two") << true << u"tcp"_s;
}

// Typing sent without a pause is one filter, so a step back from "tcp -block" lands on the empty
// one. With the pause, "tcp" has been applied by itself and comes first.
void TestFilterAndStatus::historyTakesATextAfterAPause()
{
    QFETCH(bool, pause);
    QFETCH(QString, previous);

    openLog(writeFile(u"log.txt"_s, craftedLog()));
    auto *filter = m_fixture.child<QLineEdit>(u"edtFilter"_s);
    typeFilter(u"tcp"_s);
    if (pause)
        QTest::qWait(FilterPause);
    QTest::keyClicks(filter, u" -block"_s);
    // The text typed last counts as applied when the history is stepped through.
    QTest::keyClick(filter, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(filter->text(), previous);
    QTest::keyClick(filter, Qt::Key_Right, Qt::AltModifier);
    // Stepping back must have stored the unfinished text, or there would be nothing to come
    // forward to.
    QCOMPARE(filter->text(), u"tcp -block"_s);
}

void TestFilterAndStatus::unknownCaptionsAreNoticed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("notice"); // empty: none shown

    QTest::newRow("a caption misspelt") << u"Sorce:10.0.0.9"_s << u"No column is captioned \"Sorce\"."_s;
    // An equals sign works like a colon and a leading minus is not part of the caption. The names
    // come in the order typed.
    QTest::newRow("two") << u"Sorce:x -Dst=y"_s << u"No columns are captioned \"Sorce\", \"Dst\"."_s;
    QTest::newRow("a caption") << u"Category:attack"_s << QString();
    // The part before the colon is no caption here either, but a time is taken as text to search
    // for and brings no notice.
    QTest::newRow("a time searched as text") << u"14:47"_s << QString();
}

void TestFilterAndStatus::unknownCaptionsAreNoticed()
{
    QFETCH(QString, text);
    QFETCH(QString, notice);

    openLog(writeFile(u"log.txt"_s, craftedLog()));
    auto *label = m_fixture.child<QLabel>(u"lblFilterNotice"_s);
    // isHidden() asks only about the label itself, while isVisible() also needs its parents to be
    // shown.
    QVERIFY(label->isHidden());
    typeFilter(text);
    QCOMPARE(label->isVisible(), !notice.isEmpty());
    if (!notice.isEmpty())
        QCOMPARE(label->text(), notice);
    // Beside the box.
    auto *filter = m_fixture.child<QLineEdit>(u"edtFilter"_s);
    // geometry() is measured within the parent widget, so this comparison needs both widgets to
    // have the same parent.
    QVERIFY(!label->isVisible() || label->geometry().left() > filter->geometry().right());

    QTest::keyClick(filter, Qt::Key_Escape);
    QVERIFY(label->isHidden());
}

void TestFilterAndStatus::statusLineStaysEmptyUntilUsed()
{
    auto *facts = m_fixture.child<QLabel>(u"lblStatusFacts"_s);
    QVERIFY(!facts->isVisible());
    QVERIFY(message().isEmpty());
    // Changing the settings before any run says nothing either.
    m_fixture.child<QLineEdit>(u"edtSkipLines"_s)->setText(u"5"_s);
    QVERIFY(!facts->isVisible());
    QVERIFY(outOfDateText().isEmpty());

    // A paste writes it.
    QApplication::clipboard()->setText(QString::fromLatin1(craftedLog()));
    // The click selects the whole text in the pane, so the paste takes its place.
    m_fixture.clickPane();
    QTest::keyClick(m_fixture.pane(), Qt::Key_V, Qt::ControlModifier);
    QVERIFY(facts->isVisible());
    // Only the start is compared. Skip first is still 5 instead of 3, so the records would not be
    // counted as in the other tests.
    QVERIFY2(facts->text().startsWith(u"pasted text | "_s), qPrintable(facts->text()));
}

void TestFilterAndStatus::statusLineTellsTheFacts()
{
    // A record cut short by the end of the text.
    openLog(writeFile(u"log.txt"_s, craftedLog("7    2013-06-11 14:47:49 cut short\r\n     notice\r\n")));
    // The added record has two of its three lines. It still counts as the seventh record and has
    // its row, and is named as incomplete.
    QCOMPARE(facts(), u"log.txt, Windows-1252 | 7 records, last incomplete | 7 of 7 rows"_s);
    QVERIFY(outOfDateText().isEmpty());

    // The three bytes in front are the UTF-8 byte order mark. The same log without them is
    // reported as Windows-1252 above.
    openLog(writeFile(u"utf8.txt"_s, "\xEF\xBB\xBF" + craftedLog()));
    QCOMPARE(facts(), u"utf8.txt, UTF-8 with BOM | 6 records | 6 of 6 rows"_s);

    typeFilter(u"tcp"_s);
    QCOMPARE(facts(), u"utf8.txt, UTF-8 with BOM | 6 records | 4 of 6 rows"_s);

    // An edit keeps the file's name and says so.
    m_fixture.pane()->setFocus();
    // The x goes in after the last record, so the counts stay and only the part with the name
    // changes.
    m_fixture.pane()->moveCursor(QTextCursor::End);
    QTest::keyClicks(m_fixture.pane(), u"x"_s);
    QCOMPARE(facts(), u"utf8.txt (edited), UTF-8 with BOM | 6 records | 4 of 6 rows"_s);

    // Several files at once: the short name.
    const QString second = writeFile(u"b.txt"_s, craftedLog());
    m_fixture.child<TextFileDialog>(u"OpenTextFileDialog1"_s)->setAnswerer([this, second](const QFileDialog &) {
        // The further files go in the list after the first path. log.txt is the file written at
        // the start of this test.
        return std::optional(TextFileDialog::Answer{m_folder->filePath(u"log.txt"_s), -1, {second}});
    });
    m_fixture.action(u"Open1"_s)->trigger();
    QVERIFY2(facts().startsWith(u"log.txt and b.txt, Windows-1252 | "_s), qPrintable(facts()));
    QVERIFY(m_fixture.errors().texts.isEmpty());
}

void TestFilterAndStatus::outOfDate_data()
{
    // The number picks the case in outOfDate(), so the rows here and the switch there have to be
    // changed together.
    QTest::addColumn<int>("cause");
    QTest::addColumn<QString>("text");
    QTest::newRow("fewer lines than Skip first") << 0 << u"Out of date: the text has fewer lines than Skip first"_s;
    QTest::newRow("Skip first") << 1 << u"Out of date: Skip first changed"_s;
    QTest::newRow("Data Record") << 2 << u"Out of date: Data Record changed"_s;
    QTest::newRow("Line widths") << 3 << u"Out of date: Line widths changed"_s;
    QTest::newRow("column layout") << 4 << u"Out of date: column layout changed"_s;
    QTest::newRow("two settings") << 5 << u"Out of date: Skip first, Data Record changed"_s;
    QTest::newRow("failed run") << 6 << u"Out of date: the last run failed"_s;
}

void TestFilterAndStatus::outOfDate()
{
    QFETCH(int, cause);
    QFETCH(QString, text);
    openLog(writeFile(u"log.txt"_s, craftedLog()));
    QVERIFY(outOfDateText().isEmpty());
    // Copies the cells before the change, so they can be compared with what the table shows
    // afterwards.
    const std::vector<QStringList> rows = [this] {
        std::vector<QStringList> shown;
        for (int row = 0; row < m_fixture.rowCount(); ++row)
            shown.push_back(m_fixture.row(row));
        return shown;
    }();

    auto *skipLines = m_fixture.child<QLineEdit>(u"edtSkipLines"_s);
    auto *dataLines = m_fixture.child<QLineEdit>(u"edtDataLines"_s);
    // Selecting all first makes the typed text replace the old one. The keys reach the field as a
    // user's edit, which setText() would not.
    const auto retype = [](QLineEdit *edit, const QString &typed) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, typed);
    };
    switch (cause) {
        // The pane then holds the single line "x", fewer than the three lines to skip, so the
        // table can't be brought up to date.
        case 0:
            m_fixture.clickPane(); // selects all
            QTest::keyClicks(m_fixture.pane(), u"x"_s);
            break;
        case 1:
            m_fixture.showPage(1);
            retype(skipLines, u"4"_s);
            break;
        case 2:
            m_fixture.showPage(1);
            retype(dataLines, u"2"_s);
            break;
        case 3:
            m_fixture.showPage(1);
            // Drops the second width: the run had read "70, 96".
            retype(m_fixture.child<QLineEdit>(u"edtLineWidths"_s), u"70"_s);
            break;
        case 4:
            m_fixture.showPage(1);
            m_fixture.clickCell(2, 1);
            // Checked before use, because a click that opened no editor would leave a null pointer
            // for the next line.
            QVERIFY(m_fixture.cellEditor());
            m_fixture.cellEditor()->selectAll();
            QTest::keyClicks(m_fixture.cellEditor(), u"7"_s);
            break;
        case 5:
            m_fixture.showPage(1);
            retype(skipLines, u"4"_s);
            retype(dataLines, u"2"_s);
            break;
        case 6:
            m_fixture.showPage(1);
            // No run can work with records of no lines. Data Record has changed as well, but the
            // notice must name the failure instead.
            retype(dataLines, u"0"_s);
            m_fixture.action(u"Analyze1"_s)->trigger();
            // The failed run must report exactly one error.
            QCOMPARE(m_fixture.errors().texts.size(), 1);
            break;
    }
    QCOMPARE(outOfDateText(), text);
    // The rows stay as the last run left them.
    QCOMPARE(m_fixture.rowCount(), int(rows.size()));
    for (int row = 0; row < m_fixture.rowCount(); ++row)
        QCOMPARE(m_fixture.row(row), rows[size_t(row)]);

    if (cause >= 1 && cause <= 3) {
        // Back to what the run read: up to date again.
        const QString original = cause == 1 ? u"3"_s : (cause == 2 ? u"3"_s : u"70, 96"_s);
        // No run is made in between, so the notice has to come from comparing the settings with
        // those the last run read, not from their having been touched.
        retype(cause == 1 ? skipLines : (cause == 2 ? dataLines : m_fixture.child<QLineEdit>(u"edtLineWidths"_s)),
               original);
        QCOMPARE(outOfDateText(), QString());
    }
    // A run with the settings shown brings the table up to date, unless it fails again.
    if (cause != 6 && cause != 0) {
        // For causes 1 to 3 the notice is gone already. For 4 and 5 this run takes in the changed
        // settings and has to clear it. Causes 0 and 6 are left out because nothing has been done
        // to make a run succeed.
        m_fixture.action(u"Analyze1"_s)->trigger();
        QCOMPARE(outOfDateText(), QString());
    }
}

void TestFilterAndStatus::rowOpensItsRecord_data()
{
    QTest::addColumn<bool>("byEnter");
    QTest::newRow("double click") << false;
    QTest::newRow("Enter") << true;
}

void TestFilterAndStatus::rowOpensItsRecord()
{
    QFETCH(bool, byEnter);
    openLog(writeFile(u"log.txt"_s, craftedLog()));
    typeFilter(u"-block"_s);
    clickHeader(0);
    clickHeader(0);
    QCOMPARE(shownNumbers(), (QStringList{u"6"_s, u"4"_s, u"2"_s}));
    lornet::ResultListView *list = m_fixture.list();
    const QModelIndex second = list->model()->index(1, 2);
    if (byEnter) {
        list->setFocus();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(second).center());
        QTest::keyClick(list, Qt::Key_Return);
    } else {
        doubleClickRow(second.row());
    }
    // Record 4 holds lines 3 + 3 * 3 to 3 + 3 * 3 + 2.
    QCOMPARE(selectedLines(), (std::pair<int, int>{12, 14}));
    // The line numbers alone would not show that the selection begins at the first character of
    // its line.
    QVERIFY(m_fixture.pane()->textCursor().selectedText().startsWith(u"4    2013-"_s));
    QVERIFY(m_fixture.action(u"Copy1"_s)->isEnabled());
    QVERIFY(message().isEmpty());
}

void TestFilterAndStatus::rowOpensItsRecordWhenOutOfDate()
{
    openLog(writeFile(u"log.txt"_s, craftedLog()));
    m_fixture.showPage(1);
    // Makes the table out of date without a new run, so the rows keep the places found with three
    // lines skipped.
    m_fixture.child<QLineEdit>(u"edtSkipLines"_s)->setText(u"0"_s);
    m_fixture.showPage(0);
    doubleClickRow(0);
    QCOMPARE(selectedLines(), (std::pair<int, int>{3, 5}));
    QVERIFY2(message().startsWith(u"The table is out of date"_s), qPrintable(message()));

    // Lines that are gone: nothing to select, and the status line says why.
    m_fixture.showPage(1);
    // With the setting put back, the message below can only be about the lines that are gone.
    m_fixture.child<QLineEdit>(u"edtSkipLines"_s)->setText(u"3"_s);
    m_fixture.showPage(0);
    m_fixture.clickPane();
    QTest::keyClicks(m_fixture.pane(), u"x"_s); // one line now, too short for a run
    doubleClickRow(5);
    QVERIFY2(message().contains(u"no longer holds"_s), qPrintable(message()));
    QVERIFY(m_fixture.errors().texts.isEmpty());
}

void TestFilterAndStatus::rowScrollsItsRecordIntoView()
{
    lornet::LogGeneratorOptions options;
    options.records = 300;
    openLog(writeFile(u"big.txt"_s, lornet::generateLog(options)));
    clickHeader(0);
    clickHeader(0);
    lornet::ResultListView *list = m_fixture.list();
    list->scrollToBottom();
    // Finds the numbers that contain 25: 25, 125, 225 and 250 to 259. The list was scrolled to its
    // end, so a kept scroll position would show.
    typeFilter(u"no.:25"_s);
    // Without a current row, the rows shown start at the top.
    QCOMPARE(list->verticalScrollBar()->value(), 0);
    QTest::keyClick(m_fixture.child<QLineEdit>(u"edtFilter"_s), Qt::Key_0);
    // The 0 typed on makes it "no.:250", which only one number up to 300 contains.
    QCOMPARE(shownNumbers(), QStringList{u"250"_s});
    list->setFocus();
    // Enter opens the current row, and filtering has left none, so one is set here.
    list->setCurrentIndex(list->model()->index(0, 0));
    // Key_Enter is the key on the number pad. rowOpensItsRecord() tries the main one, Key_Return.
    QTest::keyClick(list, Qt::Key_Enter);
    const int first = 3 + 249 * 3;
    QCOMPARE(selectedLines(), (std::pair<int, int>{first, first + 2}));
    lornet::LogPane *pane = m_fixture.pane();
    const QRect firstLine = pane->cursorRect();
    // The cursor's rectangle is given in viewport coordinates, so it lies inside only if the pane
    // has scrolled down to the record.
    QVERIFY(pane->viewport()->rect().contains(firstLine.center()));
    // Selecting long lines must not move the pane sideways, which would hide the start of the
    // record.
    QCOMPARE(pane->horizontalScrollBar()->value(), 0);
}

// The tests need widgets and a clipboard, so the main function made here has to set up a full
// QApplication, as it does when Qt Widgets is linked.
QTEST_MAIN(TestFilterAndStatus)
#include "TestFilterAndStatus.moc"
