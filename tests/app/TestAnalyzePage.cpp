// The Analyze page: the log pane's events and edit commands, their enabling
// rules, and the analysis run they start.
#include "WindowFixture.h"

#include "ApplicationTitle.h"
#include "ColumnLayoutGrid.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

using namespace Qt::StringLiterals;

// Drives the window as a user would, by clicks, keys and menu actions, and reads the result from
// the actions, the list and the recorded error messages. init() and cleanup() run around each
// slot, and around each row of those with data, so every case starts at a newly opened fixture.
class TestAnalyzePage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pasteRunsTheAnalysis();
    void paneEventsComeInOrder();
    void clickSelectsAllEveryOtherTime();
    void selectAllBeforeTheFirstClick();
    void tabIntoPaneThenPasteAndType();
    void cutAndCopyFollowTheSelection();
    void copyWithoutSelectionEnablesPaste();
    void changeEventOncePerEdit_data();
    void changeEventOncePerEdit();
    void changeHandlerComparesWithLastSkipCount();
    void failingRunIsShown_data();
    void failingRunIsShown();
    void failingRunStartedByAnEdit();
    void selectAllOnAnotherPageFails_data();
    void selectAllOnAnotherPageFails();
    void lineInterface_data();
    void lineInterface();
    void longLinesNeitherWrapNorCount();
    void paneLinesFollowTheDocument();
    void strippedLogCutsAsPristine();

private:
    void pasteLog(const QString &text);
    // Finds an input box by its object name. The checks use these boxes to set the options for the
    // next run.
    QLineEdit *edit(const QString &name) { return m_fixture.child<QLineEdit>(name); }
    QToolButton *analyzeButton() { return m_fixture.child<QToolButton>(u"ToolButton8"_s); }

    WindowFixture m_fixture;
};

void TestAnalyzePage::init()
{
    // If this fails, Qt Test does not run the slot that was to follow.
    QVERIFY(m_fixture.open());
}

void TestAnalyzePage::cleanup()
{
    m_fixture.close();
}

// Brings a log in the way a user does: the paste replaces the selected text, and the change it
// makes starts a run. It relies on the next click being one that selects all, so call it before
// any other click or Select All in a slot.
void TestAnalyzePage::pasteLog(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    m_fixture.clickPane(); // the first click selects all, which enables Paste
    QTest::keyClick(m_fixture.pane(), Qt::Key_V, Qt::ControlModifier);
}

void TestAnalyzePage::pasteRunsTheAnalysis()
{
    // This click alone must select the text that invites a paste, and turn on all three edit
    // commands.
    m_fixture.clickPane();
    QVERIFY(m_fixture.window().allSelected());
    QCOMPARE(m_fixture.pane()->textCursor().selectedText(), u"(Paste Log here)"_s);
    for (const char16_t *name : {u"Cut1", u"Copy1", u"Paste1"})
        QVERIFY2(m_fixture.action(QString::fromUtf16(name))->isEnabled(), qPrintable(QString::fromUtf16(name)));

    QGuiApplication::clipboard()->setText(sampleLog(5));
    QTest::keyClick(m_fixture.pane(), Qt::Key_V, Qt::ControlModifier);

    QCOMPARE(m_fixture.pane()->text(), sampleLog(5));
    // The paste has already started the run, so the rows are there without a press of the button.
    const std::vector<QStringList> rows = sampleRows(5);
    QCOMPARE(m_fixture.rowCount(), 5);
    for (int row = 0; row < 5; ++row)
        QCOMPARE(m_fixture.row(row), rows.at(row));
    QCOMPARE(m_fixture.captions(),
             (QStringList{u"No."_s, u"Date"_s, u"Time"_s, u"Source"_s, u"Destination"_s, u"Priority"_s, u"Category"_s,
                          u"Note"_s, u"Message"_s}));
    QVERIFY(m_fixture.action(u"Analyze1"_s)->isEnabled());
    QVERIFY(analyzeButton()->isEnabled());
    QVERIFY(m_fixture.errors().texts.isEmpty());
    // The message column was fitted to its texts.
    QVERIFY(m_fixture.list()->horizontalHeader()->sectionSize(8) > 100);
}

void TestAnalyzePage::paneEventsComeInOrder()
{
    lornet::LogPane *pane = m_fixture.pane();
    pane->replaceText(u"first line\r\nsecond line\r\nthird line"_s);
    m_fixture.action(u"SelectAll1"_s)->trigger(); // the next click is a plain one
    QStringList events;
    connect(pane, &lornet::LogPane::clicked, this, [&] {
        // The pane has handled press and release: the caret is where the click was.
        events.append(u"click at line %1"_s.arg(pane->textCursor().blockNumber()));
    });
    connect(pane, &lornet::LogPane::mouseUp, this, [&] { events.append(u"mouse-up"_s); });
    QWidget *area = pane->viewport();
    const QPoint onSecondLine = pane->cursorRect(QTextCursor(pane->document()->findBlockByNumber(1))).center();

    QTest::mouseClick(area, Qt::LeftButton, {}, onSecondLine);
    QCOMPARE(events, (QStringList{u"click at line 1"_s, u"mouse-up"_s}));

    events.clear();
    // Neither a right click nor a drag that ends outside the pane is a click, but each still
    // reports its mouse-up, hence two of these and nothing else.
    QTest::mouseClick(area, Qt::RightButton, {}, onSecondLine);
    QTest::mousePress(area, Qt::LeftButton, {}, onSecondLine);
    QTest::mouseMove(area, QPoint(-30, -30));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(-30, -30)); // a drag that ends outside
    QCOMPARE(events, (QStringList{u"mouse-up"_s, u"mouse-up"_s}));
}

// The window's flag and the pane's selection are two things. After the second click the flag is
// still set while nothing is selected, and after Ctrl+A it is clear while the whole text is
// selected. The next click goes by the flag.
void TestAnalyzePage::clickSelectsAllEveryOtherTime()
{
    lornet::LogPane *pane = m_fixture.pane();
    m_fixture.clickPane();
    QVERIFY(m_fixture.window().allSelected());
    QCOMPARE(pane->selectionLength(), pane->textLength());

    m_fixture.clickPane(); // a plain click: places the caret, and mouse-up turns Cut and Copy off
    QVERIFY(m_fixture.window().allSelected());
    QCOMPARE(pane->selectionLength(), 0);
    QVERIFY(!m_fixture.action(u"Cut1"_s)->isEnabled());
    QVERIFY(!m_fixture.action(u"Copy1"_s)->isEnabled());
    QVERIFY(m_fixture.action(u"Paste1"_s)->isEnabled()); // nothing turns Paste off

    QTest::keyClick(pane, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(!m_fixture.window().allSelected());
    QCOMPARE(pane->selectionLength(), pane->textLength());

    // With the flag clear this click selects all again. A plain one would have left a selection of
    // length 0.
    m_fixture.clickPane();
    QVERIFY(m_fixture.window().allSelected());
    QCOMPARE(pane->selectionLength(), pane->textLength());
}

void TestAnalyzePage::selectAllBeforeTheFirstClick()
{
    // The menu command sets the same flag as a first click, so the click that follows only places
    // the caret.
    m_fixture.action(u"SelectAll1"_s)->trigger();
    QVERIFY(m_fixture.window().allSelected());
    m_fixture.clickPane();
    QCOMPARE(m_fixture.pane()->selectionLength(), 0);
    QVERIFY(m_fixture.window().allSelected());
}

void TestAnalyzePage::tabIntoPaneThenPasteAndType()
{
    lornet::LogPane *pane = m_fixture.pane();
    QGuiApplication::clipboard()->setText(u"clipboard"_s);
    // Focus gained without a click selects nothing through the window and leaves Paste off, which
    // the key press below depends on.
    pane->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pane, Qt::Key_V, Qt::ControlModifier); // Paste is disabled: the key does nothing
    QCOMPARE(pane->toPlainText(), u"(Paste Log here)"_s);
    QVERIFY(!m_fixture.action(u"Analyze1"_s)->isEnabled());

    QTest::keyClick(pane, Qt::Key_X); // a typed character starts a run: no skip count yet
    QVERIFY(m_fixture.action(u"Analyze1"_s)->isEnabled());
    QVERIFY(analyzeButton()->isEnabled());
    // The run has taken the 3 from the box. From now on a change that leaves fewer than three
    // lines starts no run.
    QCOMPARE(m_fixture.window().analysisRun().SkipLines(), 3);
}

void TestAnalyzePage::cutAndCopyFollowTheSelection()
{
    lornet::LogPane *pane = m_fixture.pane();
    // The empty pane shows that Select All turns the commands on without looking at whether
    // anything is selected.
    pane->replaceText(QString());
    // From the menu on an empty pane: all three on, though nothing is selected ...
    m_fixture.action(u"SelectAll1"_s)->trigger();
    QVERIFY(m_fixture.action(u"Cut1"_s)->isEnabled());
    QVERIFY(m_fixture.action(u"Copy1"_s)->isEnabled());
    // ... until the next key release in the pane.
    QTest::keyClick(pane, Qt::Key_Right);
    QVERIFY(!m_fixture.action(u"Cut1"_s)->isEnabled());
    QVERIFY(!m_fixture.action(u"Copy1"_s)->isEnabled());

    // With Ctrl+A the release of the keys in the pane turns them off at once.
    QTest::keyClick(pane, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(!m_fixture.action(u"Cut1"_s)->isEnabled());

    // A selection made with the keyboard turns them on at the key's release.
    QTest::keyClicks(pane, u"text"_s);
    // Shift and Left select the last letter just typed, which is enough for both commands.
    QTest::keyClick(pane, Qt::Key_Left, Qt::ShiftModifier);
    QVERIFY(m_fixture.action(u"Cut1"_s)->isEnabled());
    QVERIFY(m_fixture.action(u"Copy1"_s)->isEnabled());
}

void TestAnalyzePage::copyWithoutSelectionEnablesPaste()
{
    QGuiApplication::clipboard()->setText(u"kept"_s);
    // Nothing is selected, so Copy would be off, and a disabled action ignores trigger().
    m_fixture.action(u"Copy1"_s)->setEnabled(true);
    m_fixture.action(u"Copy1"_s)->trigger();
    // Copy turns Paste on even if it had nothing to copy, and it leaves the clipboard as it was.
    QVERIFY(m_fixture.action(u"Paste1"_s)->isEnabled());
    QCOMPARE(QGuiApplication::clipboard()->text(), u"kept"_s);
}

void TestAnalyzePage::changeEventOncePerEdit_data()
{
    // The short word picks the branch in the slot below. A word without a branch of its own ends
    // in the last one, which replaces the whole text.
    QTest::addColumn<QString>("edit");
    QTest::newRow("typed character") << u"type"_s;
    QTest::newRow("backspace") << u"backspace"_s;
    QTest::newRow("typing over a selection") << u"overtype"_s;
    QTest::newRow("paste over a selection") << u"paste"_s;
    QTest::newRow("cut") << u"cut"_s;
    QTest::newRow("undo") << u"undo"_s;
    QTest::newRow("whole text replaced") << u"replace"_s;
}

void TestAnalyzePage::changeEventOncePerEdit()
{
    // The fetched word hides the helper edit() within this slot.
    QFETCH(QString, edit);
    lornet::LogPane *pane = m_fixture.pane();
    pane->setFocus();
    pane->moveCursor(QTextCursor::End);
    // Undo needs something to take back. This key is typed before the spy is attached, so its own
    // change is not counted.
    if (edit == u"undo")
        QTest::keyClick(pane, Qt::Key_Y);

    QSignalSpy changes(pane, &lornet::LogPane::changed);
    if (edit == u"type" || edit == u"undo") {
        // The same key serves two cases: with Ctrl it undoes, without it types a z.
        QTest::keyClick(pane, Qt::Key_Z, edit == u"undo" ? Qt::ControlModifier : Qt::NoModifier);
    } else if (edit == u"backspace") {
        QTest::keyClick(pane, Qt::Key_Backspace);
    } else if (edit == u"overtype") {
        pane->selectAll();
        QTest::keyClick(pane, Qt::Key_Q);
    } else if (edit == u"paste") {
        // Three kinds of line work meet in this paste, a CR LF, a lone LF and the removal of the
        // selected text, and together they must still be reported once.
        QGuiApplication::clipboard()->setText(u"a\r\nb\nc"_s);
        m_fixture.action(u"SelectAll1"_s)->trigger();
        m_fixture.action(u"Paste1"_s)->trigger();
    } else if (edit == u"cut") {
        // Select All also turns Cut on, without which the trigger below would do nothing. The cut
        // leaves 0 lines, which is enough for a run as long as no earlier one has set a skip
        // count.
        m_fixture.action(u"SelectAll1"_s)->trigger();
        m_fixture.action(u"Cut1"_s)->trigger();
    } else {
        pane->replaceText(u"new text"_s);
    }
    // Typing or pasting over a selection both removes and inserts text, so a report for each step
    // would give 2 here.
    QCOMPARE(changes.size(), 1);
    // Each change started a run.
    QCOMPARE(m_fixture.window().analysisRun().SkipLines(), 3);
}

void TestAnalyzePage::changeHandlerComparesWithLastSkipCount()
{
    lornet::LogPane *pane = m_fixture.pane();
    // This run sets the skip count of 3 that the changes below are measured against.
    pasteLog(sampleLog(2));
    QCOMPARE(m_fixture.rowCount(), 2);

    // Changing the box does not change the test until the next run.
    edit(u"edtSkipLines"_s)->setText(u"0"_s);
    pane->setFocus();
    pane->selectAll();
    QTest::keyClick(pane, Qt::Key_Delete);
    QCOMPARE(pane->lineCount(), 0);
    // 0 lines are fewer than the 3 of the last run: no run, the rows stay.
    QCOMPARE(m_fixture.rowCount(), 2);
    QVERIFY(m_fixture.action(u"Analyze1"_s)->isEnabled());

    // The last key below starts a run that reads the box again, so the box has to hold 3 by then.
    edit(u"edtSkipLines"_s)->setText(u"3"_s);
    // The line after the second break is still empty and does not count, so there are 2 lines, too
    // few for a run.
    QTest::keyClicks(pane, u"a\rb\r"_s);
    QCOMPARE(pane->lineCount(), 2);
    QCOMPARE(m_fixture.rowCount(), 2);
    // Now 3 lines reach the count of 3, and the run clears the old rows. Since it skips all three
    // lines, no new ones come.
    QTest::keyClick(pane, Qt::Key_C); // the third line holds a character: a run, which finds no records
    QCOMPARE(m_fixture.rowCount(), 0);
}

void TestAnalyzePage::failingRunIsShown_data()
{
    QTest::addColumn<QString>("skipLines");
    QTest::addColumn<QString>("dataLines");
    QTest::addColumn<bool>("tenLayoutRows");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("lineWidths");
    QTest::newRow("skip count no number")
        << u"abc"_s << u"3"_s << false << u"'abc' is not a valid integer value."_s << u"70, 96"_s;
    // The blank is not trimmed away, and the message quotes the text as it was typed.
    QTest::newRow("count with trailing blank")
        << u"3 "_s << u"3"_s << false << u"'3 ' is not a valid integer value."_s << u"70, 96"_s;
    QTest::newRow("data count empty") << u"3"_s << u""_s << false << u"'' is not a valid integer value."_s
                                      << u"70, 96"_s;
    // One row more than the default layout. Both counts are valid, so the layout alone makes the
    // run fail.
    QTest::newRow("layout of ten rows") << u"3"_s << u"3"_s << true << u"Argument out of range."_s << u"70, 96"_s;
    // Only this message names its box, and it quotes the faulty part and not the whole list.
    QTest::newRow("line widths no numbers")
        << u"3"_s << u"3"_s << false << u"Line widths: 'x' is not a valid integer value."_s << u"70, x"_s;
}

void TestAnalyzePage::failingRunIsShown()
{
    QFETCH(QString, skipLines);
    QFETCH(QString, dataLines);
    QFETCH(bool, tenLayoutRows);
    QFETCH(QString, message);
    QFETCH(QString, lineWidths);
    // A good run comes first, so that there are rows which a failing run could lose.
    pasteLog(sampleLog(2));
    QCOMPARE(m_fixture.rowCount(), 2);

    auto *grid = m_fixture.child<lornet::ColumnLayoutGrid>(u"lstSettings"_s);
    // Kept so that the good run at the end can have the layout back.
    const lornet::TColumnLayout defaults = grid->layout();
    if (tenLayoutRows) {
        lornet::TColumnLayout layout = defaults;
        layout.InsertRow(u"Extra"_s, u"200"_s, lornet::InsertPlacement::AtEnd);
        grid->setLayout(layout);
    }
    edit(u"edtSkipLines"_s)->setText(skipLines);
    edit(u"edtDataLines"_s)->setText(dataLines);
    edit(u"edtLineWidths"_s)->setText(lineWidths);
    // Changing the boxes or the layout starts no run, so this click causes the one and only error.
    QTest::mouseClick(analyzeButton(), Qt::LeftButton);

    QCOMPARE(m_fixture.errors().texts, QStringList{message});
    QCOMPARE(m_fixture.errors().titles, QStringList{lornet::applicationTitle()});
    // The run failed before it cleared the list, which still draws.
    QCOMPARE(m_fixture.rowCount(), 2);
    // A failed run must not leave the list with its drawing held back, or it would seem frozen
    // from then on.
    QVERIFY(!m_fixture.list()->isDrawingSuspended());
    QVERIFY(m_fixture.list()->updatesEnabled());

    // The window stays usable: the next good run works.
    grid->setLayout(defaults);
    edit(u"edtSkipLines"_s)->setText(u"3"_s);
    edit(u"edtDataLines"_s)->setText(u"3"_s);
    edit(u"edtLineWidths"_s)->setText(u"70, 96"_s);
    m_fixture.pane()->replaceText(sampleLog(4));
    QCOMPARE(m_fixture.rowCount(), 4);
    // Still the one message from before, so the good run added none.
    QCOMPARE(m_fixture.errors().texts.size(), 1);
}

void TestAnalyzePage::failingRunStartedByAnEdit()
{
    // No run has happened yet, so even the empty text left by the cut starts one, and that run
    // trips over this box.
    edit(u"edtDataLines"_s)->setText(u"x"_s);
    m_fixture.action(u"SelectAll1"_s)->trigger();
    m_fixture.action(u"Cut1"_s)->trigger();

    // Shown when the pane reported the change; the cut then completed.
    QCOMPARE(m_fixture.errors().texts, QStringList{u"'x' is not a valid integer value."_s});
    QVERIFY(m_fixture.pane()->toPlainText().isEmpty());
    QVERIFY(m_fixture.action(u"Paste1"_s)->isEnabled());
    // The handler stopped at the run: the menu item is on, the button not.
    QVERIFY(m_fixture.action(u"Analyze1"_s)->isEnabled());
    // The order within the handler shows here: it enables the menu item before the run and would
    // enable the button only after it.
    QVERIFY(!analyzeButton()->isEnabled());
}

void TestAnalyzePage::selectAllOnAnotherPageFails_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("Settings") << 1;
    QTest::newRow("Info") << 2;
}

// Select All has to focus the pane, which is hidden on the other pages. The command must then stop
// before it changes anything: flag, selection, Cut and Paste all stay as they were.
void TestAnalyzePage::selectAllOnAnotherPageFails()
{
    QFETCH(int, page);
    m_fixture.showPage(page);
    m_fixture.action(u"SelectAll1"_s)->trigger();
    QCOMPARE(m_fixture.errors().texts, QStringList{u"Cannot focus a disabled or invisible window."_s});
    QVERIFY(!m_fixture.window().allSelected());
    QCOMPARE(m_fixture.pane()->selectionLength(), 0);
    QVERIFY(!m_fixture.action(u"Cut1"_s)->isEnabled());
    QVERIFY(!m_fixture.action(u"Paste1"_s)->isEnabled());
}

void TestAnalyzePage::lineInterface_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty pane") << QString() << QStringList();
    QTest::newRow("one line without break") << u"abc"_s << QStringList{u"abc"_s};
    // A break ends a line and does not begin one, so the text has two lines and not three.
    QTest::newRow("final break not a line") << u"a\r\nb\r\n"_s << QStringList{u"a"_s, u"b"_s};
    // Three breaks part the text into "a" and three empty pieces. Only the last piece is dropped,
    // which leaves three lines.
    QTest::newRow("only the last empty line dropped")
        << u"a\r\n\r\n\r\n"_s << QStringList{u"a"_s, QString(), QString()};
    QTest::newRow("lone CR and LF break lines") << u"a\rb\nc"_s << QStringList{u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("blank last line counts") << u"a\r\n "_s << QStringList{u"a"_s, u" "_s};
    // The limit shortens what line() hands out. The rest is neither a second line nor an error.
    QTest::newRow("cut at 4096 characters") << QString(5000, u'x') << QStringList{QString(4096, u'x')};
}

void TestAnalyzePage::lineInterface()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    lornet::LogPane *pane = m_fixture.pane();
    pane->replaceText(text);
    QCOMPARE(pane->lineCount(), lines.size());
    // Asked in order, out of order, and past the end.
    for (qsizetype i = 0; i < lines.size(); ++i)
        QCOMPARE(pane->line(i).toString(), lines.at(i));
    // A lookup that could only move on from the last line asked for would pass the loop above and
    // fail in this one.
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        QCOMPARE(pane->line(i).toString(), lines.at(i));
    // An index outside the range, on either side, gives an empty line instead of an error.
    QVERIFY(pane->line(lines.size()).isEmpty());
    QVERIFY(pane->line(-1).isEmpty());
}

void TestAnalyzePage::longLinesNeitherWrapNorCount()
{
    lornet::LogPane *pane = m_fixture.pane();
    pane->replaceText(QString(300, u'w') + u"\r\nshort"_s);
    QCOMPARE(pane->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(pane->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(pane->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // 300 wide letters cannot fit into a window of this width. Were lines wrapped and counted as
    // shown, there would be more than 2.
    m_fixture.window().resize(300, 400);
    QCOMPARE(pane->lineCount(), 2);
    QVERIFY(pane->horizontalScrollBar()->maximum() > 0);
    // The pane keeps its height; the list takes the rest.
    QCOMPARE(pane->height(), 143);
}

void TestAnalyzePage::paneLinesFollowTheDocument()
{
    // The pane answers the line interface from its own copy of the text:
    // every kind of edit must keep it equal to the document.
    lornet::LogPane *pane = m_fixture.pane();
    pane->replaceText(u"one\r\ntwo\r\nthree"_s);
    pane->setFocus();
    // Compares the pane's whole text and then each line with the document, and names the step on
    // failure. QVERIFY2 returns only from this lambda, so the slot goes on to its next step even
    // then.
    const auto check = [pane](const char *step) {
        QString expected = pane->toPlainText();
        // The document parts its lines with a bare LF, while the pane hands out its text with CR
        // LF.
        expected.replace(u'\n', u"\r\n"_s);
        QVERIFY2(pane->text() == expected, step);
        QTextBlock block = pane->document()->begin();
        // The pane's own count ends the loop, because an empty last block exists in the document
        // but is not a line.
        for (qint64 i = 0; i < pane->lineCount(); ++i, block = block.next())
            QVERIFY2(pane->line(i) == block.text(), step);
    };
    QTextCursor cursor = pane->textCursor();
    // Position 3 is the break after "one" and "two" starts at 4, so 5 lies behind the t.
    cursor.setPosition(5); // inside "two"
    pane->setTextCursor(cursor);
    QTest::keyClick(pane, Qt::Key_Return);
    check("line break typed");
    // The first Backspace takes out the break just typed, the second the t in front of the caret,
    // which leaves "wo".
    QTest::keyClick(pane, Qt::Key_Backspace);
    QTest::keyClick(pane, Qt::Key_Backspace);
    check("line joined");
    // The text mixes both kinds of break and ends in one, so "wo" moves to a line of its own.
    QGuiApplication::clipboard()->setText(u"pasted\r\nlines\n"_s);
    // No click and no Select All came before, so Paste is still off and must be enabled by hand.
    m_fixture.action(u"Paste1"_s)->setEnabled(true);
    m_fixture.action(u"Paste1"_s)->trigger();
    check("paste of several lines");
    cursor = pane->textCursor();
    cursor.setPosition(2);
    // The count includes the closing block end, so this lies two characters before the end of the
    // text. The selection runs from inside "one" into "three", and deleting it leaves "onee".
    cursor.setPosition(pane->document()->characterCount() - 3, QTextCursor::KeepAnchor);
    pane->setTextCursor(cursor);
    QTest::keyClick(pane, Qt::Key_Delete);
    check("selection over lines deleted");
    // One step brings back several lines at once, the reverse of the deletion just checked.
    QTest::keyClick(pane, Qt::Key_Z, Qt::ControlModifier);
    check("undo");
    pane->redo();
    check("redo");
    QTest::keyClick(pane, Qt::Key_End, Qt::ControlModifier);
    // The new last block is empty: the text gains a break, but the number of lines stays the same.
    QTest::keyClick(pane, Qt::Key_Return);
    check("break at the end");
}

void TestAnalyzePage::strippedLogCutsAsPristine()
{
    // Mail programs strip trailing blanks; the line widths put them back.
    const QString pristine = sampleLog(20);
    QString stripped;
    // Without skipping empty parts, the piece after the last break would add a break that the log
    // does not have.
    for (QStringView line : QStringView(pristine).split(u"\r\n"_s, Qt::SkipEmptyParts)) {
        qsizetype end = line.size();
        // The test for 0 comes first, so a line made up of blanks alone does not read in front of
        // its start.
        while (end > 0 && line[end - 1] == u' ')
            --end;
        stripped += line.left(end).toString() + u"\r\n"_s;
    }
    // If the sample had no trailing blanks, the rest of the slot would prove nothing.
    QVERIFY(stripped != pristine);
    // The slot sets no widths, so the paste depends on the defaults being in the box.
    QCOMPARE(edit(u"edtLineWidths"_s)->text(), u"70, 96"_s);
    pasteLog(stripped);
    QCOMPARE(m_fixture.rowCount(), 20);
    const std::vector<QStringList> expected = sampleRows(20);
    // The stripped log must give the same rows as the full one, field by field.
    for (int row = 0; row < 20; ++row)
        QCOMPARE(m_fixture.row(row), expected[size_t(row)]);

    // Without widths the fields after a stripped line move.
    edit(u"edtLineWidths"_s)->clear();
    // Clearing the box starts no run, so the button has to. The text is the same as before, and
    // only the missing widths can change the row.
    QTest::mouseClick(analyzeButton(), Qt::LeftButton);
    QVERIFY(m_fixture.row(0) != expected[0]);
}

// This main function creates a QApplication, which the window, the clipboard and the key events
// need. The moc output is included below because the class is declared in a source file.
QTEST_MAIN(TestAnalyzePage)
#include "TestAnalyzePage.moc"
