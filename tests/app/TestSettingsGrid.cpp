// The Settings page's layout grid under real keys and mouse presses: write-
// through with the caption rules, commit points, the row keys, empty rows,
// the "Add Row" menu and the splitter beside the grid.
#include "WindowFixture.h"

#include "AnchoredMenu.h"
#include "CollapsingSplitter.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QRubberBand>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Drives the layout grid through its cell editor with real key and mouse events and compares the
// resulting rows with the nine start rows listed here. Rows are written as "caption=start", and
// the helpers below derive an expected list by inserting, removing or replacing one row. Most
// tests click a cell, let play() run a list of key steps, then compare entries, cursor and
// recorded errors. answerMenu() stands in for the popup menu and notes where it was asked to open.
// Grid rows count from 1, so row 5 is index 4 in these lists.
const QStringList DefaultEntries{u"No.=1"_s,       u"Date=5"_s,         u"Time=17"_s,
                                 u"Source=26"_s,   u"Destination=49"_s, u"Priority=76"_s,
                                 u"Category=96"_s, u"Note=119"_s,       u"Message=172"_s};

// The row number is the one the new entry will have. Row 10 inserts at index 9, just past the last
// start row, and so appends.
QStringList withEntry(int row, const QString &entry)
{
    QStringList entries = DefaultEntries;
    entries.insert(row - 1, entry);
    return entries;
}

QStringList withoutEntry(int row)
{
    QStringList entries = DefaultEntries;
    entries.removeAt(row - 1);
    return entries;
}

// The entry replaces caption and start text together: replacedEntry(2, "=5") stands for row 2 with
// its caption cleared and its start text kept.
QStringList replacedEntry(int row, const QString &entry)
{
    QStringList entries = DefaultEntries;
    entries[row - 1] = entry;
    return entries;
}

QString duplicateMessage(const QString &caption)
{
    return u"A key with the name of \"%1\" already exists."_s.arg(caption);
}

const QString EqualsSignMessage = u"Key may not contain equals sign (\"=\")"_s;

} // namespace

class TestSettingsGrid : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void typingWritesThrough_data();
    void typingWritesThrough();
    void duplicateIsShownAtTheNextCommit_data();
    void duplicateIsShownAtTheNextCommit();
    void rowKeys_data();
    void rowKeys();
    void deletingEveryRowLeavesOneBlankRow();
    void tabLeavesTheGrid();
    void emptyRowSurvivesSwitchingPages();
    void addRow_data();
    void addRow();
    void popupOpensForTheRightButtonOnly_data();
    void popupOpensForTheRightButtonOnly();
    void menuIsCentredUnderThePoint();
    void cellEditorKeepsItsOwnMenu();
    void refusedCommitKeepsTheMenuClosed();
    void splitterCollapsesTheGrid_data();
    void splitterCollapsesTheGrid();

private:
    // Each step is a key sequence ("Down", "Ctrl+Del") or, after a quote, text to type.
    void play(const QStringList &steps);
    // Records where the menu was asked to open and answers with `choice`.
    void answerMenu(QAction *choice);
    // Drags the splitter's handle so that the grid would be that wide.
    void dragGridTo(int width);
    int gridWidth() const;

    WindowFixture m_fixture;
    // Holds one point for each time the menu was asked to open, so an empty list means it stayed
    // closed. Filled only after answerMenu() has been called.
    QList<QPoint> m_menuPoints;
};

void TestSettingsGrid::init()
{
    QVERIFY(m_fixture.open());
    m_fixture.showPage(1);
    // One test object serves all test rows, so points from the row before would otherwise still be
    // counted.
    m_menuPoints.clear();
}

void TestSettingsGrid::cleanup()
{
    m_fixture.close();
}

void TestSettingsGrid::play(const QStringList &steps)
{
    for (const QString &step : steps) {
        QLineEdit *editor = m_fixture.cellEditor();
        // Keys go straight to the editor, so a lost focus would go unnoticed without this check. A
        // failure here leaves only play(); the calling test goes on to its own comparisons.
        QVERIFY(editor->hasFocus());
        if (step.startsWith(u'\'')) {
            QTest::keyClicks(editor, step.mid(1));
        } else {
            // A step holds one key combination, so the first of the sequence is taken. "Ctrl+Del"
            // becomes the Delete key with the Control modifier.
            const QKeyCombination key = QKeySequence::fromString(step, QKeySequence::PortableText)[0];
            QVERIFY2(key.key() != Qt::Key_unknown, qPrintable(step));
            QTest::keyClick(editor, key.key(), key.keyboardModifiers());
        }
    }
}

void TestSettingsGrid::answerMenu(QAction *choice)
{
    // A null choice closes the menu without picking an item. The lambda keeps the pointer and runs
    // later, when a press asks for the menu.
    m_fixture.child<lornet::AnchoredMenu>(u"PopupMenu1"_s)
        ->setAnswerer([this, choice](const lornet::AnchoredMenu &, QPoint point) {
            m_menuPoints.append(point);
            return choice;
        });
}

void TestSettingsGrid::typingWritesThrough_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("written"); // row 2's cell after each keystroke
    QTest::addColumn<QStringList>("errors");

    QTest::newRow("unique caption") << 0 << u"Day"_s << QStringList{u"D"_s, u"Da"_s, u"Day"_s} << QStringList();
    // "Time" is row 3's caption (letter case ignored): its last letter is not written, silently.
    QTest::newRow("caption of another row")
        << 0 << u"tIME"_s << QStringList{u"t"_s, u"tI"_s, u"tIM"_s, u"tIM"_s} << QStringList();
    // "a" is written; "a=" is refused with a message; "a=b" still holds the sign and is refused
    // again. The cell therefore stays at "a" and two messages are shown.
    QTest::newRow("equals sign in a caption")
        << 0 << u"a=b"_s << QStringList{u"a"_s, u"a"_s, u"a"_s} << QStringList{EqualsSignMessage, EqualsSignMessage};
    // Neither rule for captions applies in this column: the equals sign is accepted, and so is
    // text that contains another row's caption.
    QTest::newRow("start text takes anything")
        << 1 << u"x=No."_s << QStringList{u"x"_s, u"x="_s, u"x=N"_s, u"x=No"_s, u"x=No."_s} << QStringList();
}

void TestSettingsGrid::typingWritesThrough()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QStringList, written);
    QFETCH(QStringList, errors);
    m_fixture.clickCell(2, column);
    QLineEdit *editor = m_fixture.cellEditor();
    QVERIFY(editor->hasFocus());
    // The whole text is selected after the click, so the first key replaces it. The expected lists
    // depend on that: "D", not "DateD".
    QCOMPARE(editor->selectedText(), m_fixture.grid()->layout().Cells(column, 2));

    QStringList seen;
    // Keys are sent one at a time because the cell has to be read after each of them, not just at
    // the end.
    for (QChar c : typed) {
        QTest::keyClick(editor, c.toLatin1());
        seen.append(m_fixture.grid()->layout().Cells(column, 2));
    }
    QCOMPARE(seen, written);
    QCOMPARE(m_fixture.errors().texts, errors);
    QCOMPARE(editor->text(), typed); // a refused text stays in the editor
    QCOMPARE(m_fixture.entries().size(), 9);
}

void TestSettingsGrid::duplicateIsShownAtTheNextCommit_data()
{
    QTest::addColumn<QString>("commit");
    QTest::newRow("cursor move") << u"Up"_s;
    QTest::newRow("mouse press") << u"right click"_s;
    QTest::newRow("focus loss") << u"other page"_s;
}

void TestSettingsGrid::duplicateIsShownAtTheNextCommit()
{
    QFETCH(QString, commit);
    answerMenu(nullptr);
    m_fixture.clickCell(9, 0);
    // "D", "Da" and "Dat" are written as they are typed. "Date" belongs to row 2 and is held back
    // without a message, so the entry stays at "Dat=".
    play({u"Down"_s, u"'Date"_s}); // a new tenth row
    QCOMPARE(m_fixture.entries().last(), u"Dat="_s);
    QVERIFY(m_fixture.errors().texts.isEmpty());

    if (commit == u"Up")
        play({u"Up"_s});
    else if (commit == u"right click")
        m_fixture.clickCell(3, 0, Qt::RightButton);
    else
        m_fixture.showPage(2);
    // Each way of leaving shows the message once, and the entry keeps the last text that was
    // accepted. For the right press the refused commit also keeps the menu from opening.
    QCOMPARE(m_fixture.errors().texts, QStringList{duplicateMessage(u"Date"_s)});
    QCOMPARE(m_fixture.entries().last(), u"Dat="_s);
    QVERIFY(m_menuPoints.isEmpty());
    if (commit == u"other page")
        return;

    // The refused commit kept the cursor in the row; typing on to a unique caption writes it.
    QCOMPARE(m_fixture.grid()->cursorRow(), 10);
    // The editor still holds "Date", so one more letter makes "Dates", which no other row has. The
    // move up then succeeds without a second message.
    play({u"'s"_s, u"Up"_s});
    QCOMPARE(m_fixture.entries().at(9), u"Dates="_s);
    QCOMPARE(m_fixture.grid()->cursorRow(), 9);
    QCOMPARE(m_fixture.errors().texts.size(), 1);
}

void TestSettingsGrid::rowKeys_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("cursorRow");

    // The cursor keeps its row number and so lands on the row that moves up, here "Priority".
    // After the last row is deleted no row follows, and the cursor goes back to 8.
    QTest::newRow("Ctrl+Delete on row 5") << 5 << 1 << QStringList{u"Ctrl+Del"_s} << withoutEntry(5) << 5;
    QTest::newRow("Ctrl+Delete on the last row") << 9 << 1 << QStringList{u"Ctrl+Del"_s} << withoutEntry(9) << 8;
    // The new row takes number 3 and "Time" moves down to 4; the cursor stays on 3, in the empty
    // row. Being empty, the row is removed again when the cursor leaves it, as the next two cases
    // show.
    QTest::newRow("Insert before the cursor row") << 3 << 1 << QStringList{u"Ins"_s} << withEntry(3, u"="_s) << 3;
    QTest::newRow("leaving the inserted row up") << 3 << 1 << QStringList{u"Ins"_s, u"Up"_s} << DefaultEntries << 2;
    // The empty row goes; the cursor lands on the row it was going to, one index lower.
    QTest::newRow("leaving the inserted row down") << 3 << 1 << QStringList{u"Ins"_s, u"Down"_s} << DefaultEntries << 3;
    QTest::newRow("Down on the last row") << 9 << 1 << QStringList{u"Down"_s} << withEntry(10, u"="_s) << 10;
    // The second Down has no effect: an empty last row is not followed by another, and the cursor
    // is not moved off it.
    QTest::newRow("Down on an empty last row")
        << 9 << 1 << QStringList{u"Down"_s, u"Down"_s} << withEntry(10, u"="_s) << 10;
    QTest::newRow("Insert on an empty caption")
        << 9 << 1 << QStringList{u"Down"_s, u"Ins"_s} << withEntry(10, u"="_s) << 10;
    // Start text alone keeps the row from being removed, but without a caption Down adds no
    // further row.
    QTest::newRow("Down on a last row with start text only")
        << 9 << 1 << QStringList{u"Down"_s, u"'7"_s, u"Down"_s} << withEntry(10, u"=7"_s) << 10;
    QTest::newRow("Ctrl+Down, Ctrl+Up") << 5 << 1 << QStringList{u"Ctrl+Down"_s} << DefaultEntries << 9;
    QTest::newRow("Ctrl+Up") << 5 << 1 << QStringList{u"Ctrl+Up"_s} << DefaultEntries << 1;
    // A jump counts as leaving the row too, so the empty tenth row is gone when the cursor reaches
    // row 1.
    QTest::newRow("Ctrl+Up from an empty last row")
        << 9 << 1 << QStringList{u"Down"_s, u"Ctrl+Up"_s} << DefaultEntries << 1;
    // Typing has already written "Zeit" through to the layout, so Escape has to put "Date" back
    // there as well as in the editor.
    QTest::newRow("Escape restores the text") << 2 << 0 << QStringList{u"'Zeit"_s, u"Esc"_s} << DefaultEntries << 2;
    QTest::newRow("Escape deletes an empty row") << 9 << 1 << QStringList{u"Down"_s, u"Esc"_s} << DefaultEntries << 9;
    // The first Escape takes back the "X" and leaves the row empty; the second finds nothing to
    // restore and deletes the row.
    QTest::newRow("Escape restores, then deletes")
        << 9 << 0 << QStringList{u"Down"_s, u"'X"_s, u"Esc"_s, u"Esc"_s} << DefaultEntries << 9;
    QTest::newRow("Escape on a filled row") << 2 << 1 << QStringList{u"Esc"_s} << DefaultEntries << 2;
    // Both cells are cleared, so the row goes when the cursor leaves. Down was heading for row 3,
    // which has become row 2.
    QTest::newRow("leaving an emptied row")
        << 2 << 0 << QStringList{u"Backspace"_s, u"Right"_s, u"Backspace"_s, u"Down"_s} << withoutEntry(2) << 2;
    QTest::newRow("clearing only the caption")
        << 2 << 0 << QStringList{u"Backspace"_s, u"Down"_s} << replacedEntry(2, u"=5"_s) << 3;
    // Left goes to the caption, where "Day" replaces the selected "Date". The first Right returns
    // to the start text; the second stays in the cell and drops the selection, so "0" is added to
    // "5" and gives "50" instead of replacing it.
    QTest::newRow("Left and Right stay in the row")
        << 2 << 1 << QStringList{u"Left"_s, u"'Day"_s, u"Right"_s, u"Right"_s, u"'0"_s} << replacedEntry(2, u"Day=50"_s)
        << 2;
}

void TestSettingsGrid::rowKeys()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, entries);
    QFETCH(int, cursorRow);
    m_fixture.clickCell(row, column);
    play(steps);
    QCOMPARE(m_fixture.entries(), entries);
    QCOMPARE(m_fixture.grid()->cursorRow(), cursorRow);
    // The view must have as many rows as the layout has entries. This holds only while there is at
    // least one entry; an empty layout still shows one blank row.
    QCOMPARE(m_fixture.grid()->model()->rowCount(), entries.size());
    // The editor sits on the cursor's cell and shows what the layout holds there.
    lornet::ColumnLayoutGrid *grid = m_fixture.grid();
    // Checks that the editor moved along with the cursor, also where rows above it were added or
    // removed.
    QCOMPARE(m_fixture.cellEditor()->geometry(), grid->visualRect(grid->currentIndex()));
    if (!steps.last().startsWith(u'\''))
        QCOMPARE(m_fixture.cellEditor()->text(), grid->layout().Cells(grid->cursorColumn(), cursorRow));
    QVERIFY(m_fixture.errors().texts.isEmpty());
}

void TestSettingsGrid::deletingEveryRowLeavesOneBlankRow()
{
    // The cursor stays on row 1 while the rows below move up, so the same key pressed nine times
    // removes all nine.
    m_fixture.clickCell(1, 0);
    for (int i = 0; i < 9; ++i)
        play({u"Ctrl+Del"_s});
    QVERIFY(m_fixture.entries().isEmpty());
    QCOMPARE(m_fixture.grid()->model()->rowCount(), 1);
    // The layout counts its title row at index 0, so one blank row makes two here and one in the
    // model. The blank row is not an entry until something is typed into it.
    QCOMPARE(m_fixture.grid()->layout().RowCount(), 2);

    // Keys that need a row do nothing on the blank row; leaving and coming back creates none.
    play({u"Ctrl+Del"_s, u"Esc"_s, u"Down"_s, u"Ins"_s});
    m_fixture.showPage(0);
    m_fixture.showPage(1);
    m_fixture.clickCell(1, 0);
    QVERIFY(m_fixture.entries().isEmpty());

    play({u"'No."_s});
    QCOMPARE(m_fixture.entries(), QStringList{u"No.="_s});
    // Down keeps the column, so the cursor arrives in the new row's start text and Left is needed
    // before the caption can be typed.
    play({u"Right"_s, u"'1"_s, u"Down"_s, u"Left"_s, u"'Date"_s});
    QCOMPARE(m_fixture.entries(), (QStringList{u"No.=1"_s, u"Date="_s}));
    QVERIFY(m_fixture.errors().texts.isEmpty());
}

void TestSettingsGrid::tabLeavesTheGrid()
{
    m_fixture.clickCell(3, 0);
    play({u"'Start"_s, u"Tab"_s});
    auto *skipLines = m_fixture.child<QLineEdit>(u"edtSkipLines"_s);
    QVERIFY(skipLines->hasFocus());
    QVERIFY(m_fixture.cellEditor()->isHidden());
    // The caption was written through and the start text 17 was left alone.
    QCOMPARE(m_fixture.entries().at(2), u"Start=17"_s);

    // Back into the grid: the editor opens on the cell the cursor stayed on.
    QTest::keyClick(skipLines, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(m_fixture.cellEditor()->hasFocus());
    QCOMPARE(m_fixture.cellEditor()->text(), u"Start"_s);
    play({u"Shift+Tab"_s});
    // Leaving backwards must take the focus out of the grid as a whole; if the grid itself kept
    // it, the user would be stuck there.
    QVERIFY(!m_fixture.cellEditor()->hasFocus());
    QVERIFY(!m_fixture.grid()->hasFocus());
}

void TestSettingsGrid::emptyRowSurvivesSwitchingPages()
{
    answerMenu(m_fixture.action(u"AddRow1"_s));
    // The right press leaves the cursor on row 1. The row added at the end is therefore never
    // entered, and only leaving a row removes it when empty.
    m_fixture.clickCell(1, 1, Qt::RightButton);
    m_fixture.showPage(2);
    m_fixture.showPage(1);
    QCOMPARE(m_fixture.entries(), withEntry(10, u"="_s));
    // Entering the row and leaving it again removes it.
    m_fixture.clickCell(10, 1);
    play({u"Up"_s});
    QCOMPARE(m_fixture.entries(), DefaultEntries);
}

void TestSettingsGrid::addRow_data()
{
    QTest::addColumn<QStringList>("steps"); // before the menu is used twice
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("cursorRow");
    QStringList twoMore = DefaultEntries;
    twoMore << u"="_s << u"="_s;
    QTest::newRow("start layout") << QStringList() << twoMore << 1;
    // The steps put the cursor in an empty tenth row. Using the menu twice then adds nothing,
    // since the current row is still unused.
    QTest::newRow("empty current row") << QStringList{u"Ctrl+Down"_s, u"Down"_s} << withEntry(10, u"="_s) << 10;
    QStringList startTextOnly = twoMore;
    startTextOnly[0] = u"=1"_s;
    // Backspace clears the caption of row 1 and leaves "=1". Unlike Down, the menu still adds rows
    // here: start text is enough for the current row not to count as empty.
    QTest::newRow("start text only") << QStringList{u"Backspace"_s} << startTextOnly << 1;
}

void TestSettingsGrid::addRow()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, entries);
    QFETCH(int, cursorRow);
    answerMenu(m_fixture.action(u"AddRow1"_s));
    m_fixture.clickCell(1, 0);
    if (!steps.isEmpty())
        play(steps);
    // Read after the steps, because moving to the last rows may scroll the grid. Adding rows from
    // the menu must not scroll it further.
    const int scrolled = m_fixture.grid()->verticalScrollBar()->value();
    for (int i = 0; i < 2; ++i)
        QTest::mouseClick(m_fixture.grid()->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    QCOMPARE(m_menuPoints.size(), 2);
    QCOMPARE(m_fixture.entries(), entries);
    QCOMPARE(m_fixture.grid()->cursorRow(), cursorRow);
    QCOMPARE(m_fixture.grid()->verticalScrollBar()->value(), scrolled);
    QVERIFY(m_fixture.cellEditor()->hasFocus());
}

void TestSettingsGrid::popupOpensForTheRightButtonOnly_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("onTitleRow");
    QTest::addColumn<bool>("opens");
    QTest::newRow("right, cell") << int(Qt::RightButton) << false << true;
    QTest::newRow("right, title row") << int(Qt::RightButton) << true << true;
    QTest::newRow("left, cell") << int(Qt::LeftButton) << false << false;
    QTest::newRow("middle, cell") << int(Qt::MiddleButton) << false << false;
    QTest::newRow("middle, title row") << int(Qt::MiddleButton) << true << false;
}

void TestSettingsGrid::popupOpensForTheRightButtonOnly()
{
    QFETCH(int, button);
    QFETCH(bool, onTitleRow);
    QFETCH(bool, opens);
    answerMenu(nullptr);
    // Moves the window away from the screen's corner, so that a menu point worked out without the
    // window's position would not match.
    m_fixture.window().move(40, 30);
    lornet::ColumnLayoutGrid *grid = m_fixture.grid();
    QWidget *target = onTitleRow ? grid->horizontalHeader()->viewport() : grid->viewport();
    const QPoint pressed = onTitleRow ? QPoint(200, 5) : grid->visualRect(grid->model()->index(4, 0)).center();
    QTest::mouseClick(target, Qt::MouseButton(button), {}, pressed);

    QVERIFY(m_fixture.cellEditor()->hasFocus());
    // Only a left press on a cell moves the cursor.
    const bool moves = button == Qt::LeftButton && !onTitleRow;
    // The page opens with the cursor on row 1 in the start column, which is what the other presses
    // must leave. The pressed cell has model row 4, which is cursor row 5.
    QCOMPARE(grid->cursorRow(), moves ? 5 : 1);
    QCOMPARE(grid->cursorColumn(), moves ? 0 : 1);
    if (!opens) {
        QVERIFY(m_menuPoints.isEmpty());
        return;
    }
    // The point is measured from inside the grid's frame, so a press in a cell includes the height
    // of the title row above it.
    const QPoint client = target->mapTo(grid, pressed) - grid->contentsRect().topLeft();
    const QPoint frame = m_fixture.window().frameGeometry().topLeft();
    // The expected point is the window's frame corner plus the point in the grid, shifted by 10
    // across and 100 down.
    QCOMPARE(m_menuPoints, QList<QPoint>{QPoint(frame.x() + client.x() + 10, frame.y() + client.y() + 100)});
}

void TestSettingsGrid::menuIsCentredUnderThePoint()
{
    m_fixture.window().move(40, 30);
    auto *menu = m_fixture.child<lornet::AnchoredMenu>(u"PopupMenu1"_s);
    // No answerer is set in this test, so the real menu opens and its geometry can be measured
    // once it is on screen.
    QTest::mouseClick(m_fixture.grid()->viewport(), Qt::RightButton, {}, QPoint(60, 20));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QCOMPARE(menu->actions(), QList<QAction *>{m_fixture.action(u"AddRow1"_s)});
    QCOMPARE(menu->actions().first()->text(), u"Add Row"_s);

    lornet::ColumnLayoutGrid *grid = m_fixture.grid();
    const QPoint client = grid->viewport()->mapTo(grid, QPoint(60, 20)) - grid->contentsRect().topLeft();
    const QPoint point = m_fixture.window().frameGeometry().topLeft() + client + QPoint(10, 100);
    QCOMPARE(menu->geometry().top(), point.y());
    // The centre of a rectangle is rounded to whole pixels, so a difference of one is allowed.
    QVERIFY2(qAbs(menu->geometry().center().x() - point.x()) <= 1,
             qPrintable(
                 u"menu %1..%2, point %3"_s.arg(menu->geometry().left()).arg(menu->geometry().right()).arg(point.x())));

    // Choosing the item adds the row.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().first()).center());
    QTRY_VERIFY(!menu->isVisible());
    QCOMPARE(m_fixture.entries(), withEntry(10, u"="_s));
}

void TestSettingsGrid::cellEditorKeepsItsOwnMenu()
{
    answerMenu(m_fixture.action(u"AddRow1"_s));
    m_fixture.clickCell(2, 0);
    QLineEdit *editor = m_fixture.cellEditor();
    const QPoint centre = editor->rect().center();
    QTest::mouseClick(editor, Qt::RightButton, {}, centre);
    // The window system follows a right press with a context menu request.
    QContextMenuEvent request(QContextMenuEvent::Mouse, centre, editor->mapToGlobal(centre));
    QApplication::sendEvent(editor, &request);
    QVERIFY(m_menuPoints.isEmpty());
    QMenu *textMenu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(textMenu);
    QVERIFY(textMenu != m_fixture.child<QMenu>(u"PopupMenu1"_s));
    // An open popup would go on taking the input meant for the window.
    textMenu->close();
    QCOMPARE(m_fixture.entries(), DefaultEntries);
}

void TestSettingsGrid::refusedCommitKeepsTheMenuClosed()
{
    answerMenu(m_fixture.action(u"AddRow1"_s));
    m_fixture.clickCell(2, 0);
    // "a" is written and replaces "Date"; the equals sign is refused with the first message. In
    // the entry "a=5" the sign is just the separator before the start text.
    play({u"'a="_s});
    QCOMPARE(m_fixture.errors().texts, QStringList{EqualsSignMessage});
    QTest::mouseClick(m_fixture.grid()->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    // The right press tries to commit the refused text again, which shows the same message a
    // second time and ends there: no menu, no added row.
    QCOMPARE(m_fixture.errors().texts, QStringList(2, EqualsSignMessage));
    QVERIFY(m_menuPoints.isEmpty());
    QCOMPARE(m_fixture.entries(), replacedEntry(2, u"a=5"_s));
    QCOMPARE(m_fixture.cellEditor()->text(), u"a="_s);
}

void TestSettingsGrid::dragGridTo(int width)
{
    auto *splitter = m_fixture.child<lornet::CollapsingSplitter>(u"Splitter2"_s);
    QSplitterHandle *handle = splitter->handle(1);
    const QList<int> before = splitter->sizes();
    // The grid's pane holds its margins of 10 and 5 pixels.
    const int dx = width + 15 - before.first();
    const QPoint grab(1, handle->height() / 2);
    QTest::mousePress(handle, Qt::LeftButton, {}, grab);
    QTest::mouseMove(handle, grab + QPoint(dx, 0));
    // Only a line follows the mouse; the panes keep their widths until the drop.
    QPointer<QRubberBand> line = splitter->findChild<QRubberBand *>();
    QVERIFY(line && line->isVisible());
    QCOMPARE(splitter->sizes(), before);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grab + QPoint(dx, 0));
    QTRY_VERIFY(!line);
}

int TestSettingsGrid::gridWidth() const
{
    lornet::ColumnLayoutGrid *grid = m_fixture.grid();
    // A collapsed pane is moved out of sight; the grid inside keeps its own minimum width.
    return grid->visibleRegion().boundingRect().width();
}

void TestSettingsGrid::splitterCollapsesTheGrid_data()
{
    QTest::addColumn<int>("newWidth");
    QTest::addColumn<int>("expected");
    QTest::newRow("narrower") << 120 << 120;
    // These two cases mark the limit: 31 pixels of grid are kept, and one pixel less collapses the
    // pane to nothing.
    QTest::newRow("31 pixels stay") << 31 << 31;
    QTest::newRow("30 pixels collapse") << 30 << 0;
    QTest::newRow("far left collapses") << -50 << 0;
}

void TestSettingsGrid::splitterCollapsesTheGrid()
{
    QFETCH(int, newWidth);
    QFETCH(int, expected);
    QCOMPARE(gridWidth(), 307);
    dragGridTo(newWidth);
    QCOMPARE(gridWidth(), expected);
    auto *splitter = m_fixture.child<lornet::CollapsingSplitter>(u"Splitter2"_s);
    // The pane's own size must agree: it is 0 exactly when the grid is expected to be gone, and
    // not merely too narrow to be seen.
    QCOMPARE(splitter->sizes().first() == 0, expected == 0);

    // Dragged back out, the grid comes back.
    dragGridTo(250);
    QCOMPARE(gridWidth(), 250);
    // The start column fills the grid's new width once the view has laid itself out.
    const QHeaderView *header = m_fixture.grid()->horizontalHeader();
    QTRY_COMPARE(header->sectionSize(0) + header->sectionSize(1), m_fixture.grid()->viewport()->width());
}

QTEST_MAIN(TestSettingsGrid)
#include "TestSettingsGrid.moc"
