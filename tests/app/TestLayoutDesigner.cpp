// The layout designer: its model without widgets (positions across a
// record's lines, starts that keep their place when the counts change,
// captions from the header), and the real window opened from the Settings
// page under real clicks and keys: starts set, dragged, deleted and
// captioned, the counts, the preview, Apply through the grid's rules and
// Cancel.
#include "WindowFixture.h"

#include "AnalysisFakes.h"
#include "LayoutDesignModel.h"
#include "LayoutDesigner.h"
#include "RecordView.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

using namespace Qt::StringLiterals;
using lornet::DesignColumn;
using lornet::LayoutDesigner;
using lornet::LayoutDesignModel;

namespace {

// A gateway's log: a title and a two-line column header, then records of two
// lines, seven fields, the first line's trailing blanks stripped as a mail
// program strips them. Fields start at 1, 7, 18, 27, 45 and 63 on the first
// line and at 7 on the second; the longest first line is 68 characters, so
// the second line begins at position 69 and its field at 75. The second line
// is 20 characters long at most: a record ends at position 88.
const QStringList GateActions{u"DROP"_s, u"ACCEPT"_s, u"REJECT"_s};

// Builds a record's first line from padded pieces, so that the fields of the records used here
// start alike: 6 characters for the number and its blank, 11 for the date, 9 for the time, then
// two addresses padded to 18. The action therefore starts at 6 + 11 + 9 + 18 + 18 + 1 = 63. It
// alone varies the line's length: the line ends at 66 with DROP and at 68 with ACCEPT or REJECT.
QString firstLine(int record)
{
    const QString line = QString::number(record).rightJustified(5, u'0') + u' ' + u"2024-05-01 "_s
        + u"10:%1:%2 "_s.arg(record / 60, 2, 10, QChar(u'0')).arg(record % 60, 2, 10, QChar(u'0'))
        + u"10.1.1.%1:%2"_s.arg(record).arg(40000 + record).leftJustified(18)
        + u"192.0.2.%1:443"_s.arg(record % 7).leftJustified(18) + GateActions[record % 3];
    return line;
}

// Six blanks and the 14 characters of "rule N matched" make 20, with the text at character 7. The
// rule number is the record's number modulo 5, so record 20 reads "rule 0 matched".
QString secondLine(int record)
{
    return u"      rule %1 matched"_s.arg(record % 5);
}

QStringList gateLines(int records)
{
    // The header words stand exactly above their fields, Date at 7 and Source at 27 for example.
    // New starts take their captions from these words, so moving a blank here changes the captions
    // that the tests expect.
    QStringList lines{u"Filter log of gate-1"_s,
                      u"Seq   Date       Time     Source            Destination       Action"_s, u"      Reason"_s};
    for (int record = 1; record <= records; ++record)
        lines << firstLine(record) << secondLine(record);
    lines << u"End of log"_s;
    return lines;
}

// Writes the columns as "caption=start" in the model's own order, so that one comparison checks
// captions, positions and sorting together.
QStringList startsOf(const LayoutDesignModel &model)
{
    QStringList starts;
    for (const DesignColumn &column : model.columns())
        starts << u"%1=%2"_s.arg(column.caption).arg(column.start);
    return starts;
}

// The way back from such entries to a layout. Rows keep the order given and the start stays text,
// which lets a test hand over starts out of order or a start like "x" that is no number.
lornet::TColumnLayout layoutOfEntries(const QStringList &entries)
{
    lornet::TColumnLayout layout;
    for (const QString &entry : entries)
        layout.InsertRow(lornet::captionOfEntry(entry), lornet::startTextOfEntry(entry),
                         lornet::InsertPlacement::AtEnd);
    return layout;
}

const QStringList DefaultEntries{u"No.=1"_s,       u"Date=5"_s,         u"Time=17"_s,
                                 u"Source=26"_s,   u"Destination=49"_s, u"Priority=76"_s,
                                 u"Category=96"_s, u"Note=119"_s,       u"Message=172"_s};

// The starts that applyWritesGridCountsAndWidths sets by clicks. Date stands at 6, on the blank
// before the date, because the first column's cut takes in the character at the second column's
// start. The later starts stand on their fields' first characters, and Reason is 68 + 7 = 75.
const QStringList GateEntries{u"Seq=1"_s,          u"Date=6"_s,    u"Time=18"_s,  u"Source=27"_s,
                              u"Destination=45"_s, u"Action=63"_s, u"Reason=75"_s};

// What the Settings page holds before the designer opens.
struct PageState
{
    QStringList entries;
    QString skipLines;
    QString dataLines;
    QString lineWidths;
    // Lets a test compare the whole page in one step, to show that a cancelled or refused edit
    // wrote none of the four values.
    friend bool operator==(const PageState &, const PageState &) = default;
};

} // namespace

// cursorSteps_data keeps lists of steps in a test table, whose values travel through Qt's
// meta-type system.
Q_DECLARE_METATYPE(LayoutDesignModel::Step)

class TestLayoutDesigner : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init and cleanup around each row of a test's data, not just around each
    // function, so no row sees the page or the designer that another row left.
    void init();
    void cleanup();

    // The model.
    void positionsCountAcrossTheRecordsLines_data();
    void positionsCountAcrossTheRecordsLines();
    void startsKeepTheirPlaceWhenTheCountsChange();
    void startsFromTheSettingsPage_data();
    void startsFromTheSettingsPage();
    void newStartsTakeHeaderWords();
    void cursorSteps_data();
    void cursorSteps();
    void editsTheRunCannotTake();

    // The window.
    void buttonAndMenuItemOpenTheDesigner();
    void opensWithTheProposal();
    void clickSetsAStart_data();
    void clickSetsAStart();
    void clickOnALineSetsTheHeaderLines_data();
    void clickOnALineSetsTheHeaderLines();
    void dragMovesAStart();
    void deleteRemovesTheSelectedStart();
    void captionIsEditedInPlace_data();
    void captionIsEditedInPlace();
    void keysSetStartsAtTheRulerCursor();
    void countBoxesReshapeTheRecords();
    void rulerOfManyLinesScrollsWithTheRecords();
    void previewFollowsTheEdits();
    void applyWritesGridCountsAndWidths();
    void applyReportsWhatTheGridRefuses_data();
    void applyReportsWhatTheGridRefuses();
    void cancelLeavesEverything_data();
    void cancelLeavesEverything();
    void editingKeysActOnTheDesignersBoxes_data();
    void editingKeysActOnTheDesignersBoxes();
    void everyControlHasAnAccessibleName();
    void windowClosesWhileACaptionIsEdited();

private:
    // Puts the gate log in the pane, the given state on the Settings page,
    // opens the designer and starts it from the Settings page.
    LayoutDesigner *openDesigner(const PageState &state);
    PageState pageState() const;
    lornet::RecordView *view() const { return m_designer->recordView(); }
    const LayoutDesignModel &model() const { return m_designer->model(); }
    QWidget *designerChild(const QString &objectName) const;
    void clickView(const QPoint &point);
    void drag(const QPoint &from, const QPoint &to);
    QStringList previewCaptions() const;
    QStringList previewRow(int row) const;

    WindowFixture m_fixture;
    // Turns null by itself when the designer is destroyed. The tests can thus check that the
    // window is gone without touching a dangling pointer.
    QPointer<LayoutDesigner> m_designer;
};

void TestLayoutDesigner::init()
{
    QVERIFY(m_fixture.open());
    m_designer.clear();
}

void TestLayoutDesigner::cleanup()
{
    m_fixture.close();
}

// Returns null when the designer did not open or did not become the active window in time; callers
// wrap the call in QVERIFY, since the other helpers use m_designer unchecked.
LayoutDesigner *TestLayoutDesigner::openDesigner(const PageState &state)
{
    m_fixture.pane()->replaceText(gateLines(25).join(u"\r\n"_s));
    m_fixture.showPage(1);
    // The page has to be filled before the button is clicked: the designer gets the page's values
    // when it opens, and the Settings button inside it goes back to them.
    m_fixture.grid()->setLayout(layoutOfEntries(state.entries));
    m_fixture.child<QLineEdit>(u"edtSkipLines"_s)->setText(state.skipLines);
    m_fixture.child<QLineEdit>(u"edtDataLines"_s)->setText(state.dataLines);
    m_fixture.child<QLineEdit>(u"edtLineWidths"_s)->setText(state.lineWidths);
    // Drops whatever filling the page may have reported, so that a test finds only the messages of
    // its own steps.
    m_fixture.errors().texts.clear();
    QTest::mouseClick(m_fixture.child<QPushButton>(u"btnDesignLayout"_s), Qt::LeftButton);
    m_designer = m_fixture.child<LayoutDesigner>(u"LayoutDesigner"_s);
    // Waits for the activation because focus and key presses depend on it; without it the hasFocus
    // checks could fail by chance.
    if (!m_designer || !QTest::qWaitFor([this] { return QApplication::activeWindow() == m_designer; }))
        return nullptr;
    // The designer opens with a proposal for the text. This click replaces it by the page's
    // values, so that the tests start from the state they gave and not from what was proposed.
    QTest::mouseClick(m_designer->findChild<QPushButton *>(u"btnDesignSettings"_s), Qt::LeftButton);
    // The click above went to a button. The keys that tests send next are meant for the record
    // view.
    view()->setFocus();
    return m_designer;
}

// Reads the page's own widgets and not the designer, so it shows what has really been written
// back.
PageState TestLayoutDesigner::pageState() const
{
    return {m_fixture.entries(), m_fixture.child<QLineEdit>(u"edtSkipLines"_s)->text(),
            m_fixture.child<QLineEdit>(u"edtDataLines"_s)->text(),
            m_fixture.child<QLineEdit>(u"edtLineWidths"_s)->text()};
}

// Gives null for an unknown name. Hidden children are found too, such as the caption editor before
// an edit begins.
QWidget *TestLayoutDesigner::designerChild(const QString &objectName) const
{
    return m_designer->findChild<QWidget *>(objectName);
}

// The mouse event goes to the viewport, the widget inside a scroll area that receives the mouse;
// the view's point helpers give coordinates in that same widget.
void TestLayoutDesigner::clickView(const QPoint &point)
{
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, point);
}

// Presses, moves in four steps and releases. The intermediate moves matter, as a press and a
// release alone would give the view no movement to follow.
void TestLayoutDesigner::drag(const QPoint &from, const QPoint &to)
{
    QWidget *viewport = view()->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // The steps of a hand's drag, with the button held.
    for (int step = 1; step <= 4; ++step) {
        // Multiplying before dividing makes the fourth step land exactly on the target, whatever
        // rounding the earlier steps had.
        const QPoint at = from + (to - from) * step / 4;
        // A move is caused by no button, hence NoButton, but the left one is still down, hence
        // LeftButton in the state. The event is built by hand so that it carries this held button.
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
}

// Hidden columns are passed over, so the list is as long as the layout, while the preview's model
// may have more columns than that.
QStringList TestLayoutDesigner::previewCaptions() const
{
    // The columns shown: those the layout fills.
    const QAbstractItemModel *preview = m_designer->preview()->model();
    QStringList captions;
    for (int column = 0; column < preview->columnCount(); ++column) {
        if (!m_designer->preview()->isColumnHidden(column))
            captions << preview->headerData(column, Qt::Horizontal).toString();
    }
    return captions;
}

// Takes hidden columns as well, so an index here is the model's column number. Tests pick cells
// with at() or mid() instead of comparing the whole row.
QStringList TestLayoutDesigner::previewRow(int row) const
{
    const QAbstractItemModel *preview = m_designer->preview()->model();
    QStringList cells;
    for (int column = 0; column < preview->columnCount(); ++column)
        cells << preview->index(row, column).data().toString();
    return cells;
}

// --- The model -------------------------------------------------------------

void TestLayoutDesigner::positionsCountAcrossTheRecordsLines_data()
{
    QTest::addColumn<int>("dataLines");
    QTest::addColumn<QString>("widths");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<qint64>("position");

    // Two lines, the first stripped of its trailing blanks: the widths pad it to the longest.
    QTest::newRow("first line") << 2 << u"68"_s << 0 << 6 << qint64(7);
    // The first line counts as 68 characters for every record, so zero-based column 6 of the
    // second line is 68 + 6 + 1 = 75.
    QTest::newRow("second line after the longest first line") << 2 << u"68"_s << 1 << 6 << qint64(75);
    QTest::newRow("second line's first character") << 2 << u"68"_s << 1 << 0 << qint64(69);
    // One line per record: no widths, positions are the characters of the line.
    QTest::newRow("one-line records") << 1 << QString() << 0 << 44 << qint64(45);
}

// Checks the way from line and character to position and back again with the same numbers, then
// sets a start there and looks it up.
void TestLayoutDesigner::positionsCountAcrossTheRecordsLines()
{
    QFETCH(int, dataLines);
    QFETCH(QString, widths);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(qint64, position);
    VectorLineSource lines(gateLines(25));
    LayoutDesignModel model(lines);
    model.setSkipLines(3);
    model.setDataLines(dataLines);
    QCOMPARE(model.ruler().position(line, column), position);
    QCOMPARE(model.ruler().placeOf(position), (lornet::RecordRuler::Place{line, column}));
    QCOMPARE(model.addStart(position), LayoutDesignModel::Edit::Done);
    // Index 1, because a fresh model already has a column at position 1 and the new start sorts
    // behind it.
    QCOMPARE(model.columnAt(position), 1);
    // The widths text is derived from the lines, not typed in: "68" for two-line records and
    // nothing for one-line records.
    QCOMPARE(model.settings().lineWidthsText, widths);
}

void TestLayoutDesigner::startsKeepTheirPlaceWhenTheCountsChange()
{
    VectorLineSource lines(gateLines(25));
    LayoutDesignModel model(lines);
    model.setSkipLines(3);
    model.setDataLines(2);
    model.addStart(7);
    model.addStart(75);
    // The model was given no settings, so its first column bears the made-up caption Column1. The
    // other two took the header words above them.
    QCOMPARE(startsOf(model), (QStringList{u"Column1=1"_s, u"Date=7"_s, u"Reason=75"_s}));

    // One header line fewer: the records' second lines stand first now, and the
    // widths follow; each start stays on its line and character.
    model.setSkipLines(2);
    // With two lines skipped, a record's first line is now the "Reason" header line or a "rule N
    // matched" line. The longest of these has 20 characters, so the start on the second line at
    // character 7 moves to 20 + 7 = 27. Date, on the first line, needs no new number.
    QCOMPARE(model.lineWidths(), lornet::LineWidths{20});
    QCOMPARE(startsOf(model), (QStringList{u"Column1=1"_s, u"Date=7"_s, u"Reason=27"_s}));
    model.setSkipLines(3);
    QCOMPARE(model.lineWidths(), lornet::LineWidths{68});
    // Going back gives 68 + 7 = 75 again, and the captions are kept through both changes although
    // other header lines stand above the columns in between.
    QCOMPARE(startsOf(model), (QStringList{u"Column1=1"_s, u"Date=7"_s, u"Reason=75"_s}));

    // A record of one line has no second line: its start goes.
    model.setDataLines(1);
    QCOMPARE(model.lineWidths(), lornet::LineWidths{});
    // Dropping the second line removes Reason for good in this model, whereas a change of the
    // skipped lines only renumbers it.
    QCOMPARE(startsOf(model), (QStringList{u"Column1=1"_s, u"Date=7"_s}));
    QCOMPARE(model.settings().dataLinesText, u"1"_s);
}

void TestLayoutDesigner::startsFromTheSettingsPage_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("widths");
    QTest::addColumn<QStringList>("starts");

    // Given with the widths they were typed for, starts keep their line and character.
    QTest::newRow("widths of the text") << QStringList{u"Seq=1"_s, u"Reason=75"_s} << u"68"_s
                                        << QStringList{u"Seq=1"_s, u"Reason=75"_s};
    // Position 87 was counted with a first line of 80, so it means character 7 of the second line.
    // With the text's own width of 68 that becomes 75.
    QTest::newRow("wider widths") << QStringList{u"Seq=1"_s, u"Reason=87"_s} << u"80"_s
                                  << QStringList{u"Seq=1"_s, u"Reason=75"_s};
    // The starts are sorted, and the lowest one is moved to 1, since a layout's first column has
    // to begin there: 4 becomes 1.
    QTest::newRow("out of order, first start unused") << QStringList{u"Seq=4"_s, u"Time=18"_s, u"Date=7"_s} << u"68"_s
                                                      << QStringList{u"Seq=1"_s, u"Date=7"_s, u"Time=18"_s};
    QTest::newRow("a start that is no number is left out")
        << QStringList{u"Seq=1"_s, u"Date=x"_s, u"Time=18"_s} << u"68"_s << QStringList{u"Seq=1"_s, u"Time=18"_s};
    // With no usable widths the numbers are taken as they stand; 18 lies on the first line and
    // would not shift in any case.
    QTest::newRow("widths that cannot be read")
        << QStringList{u"Seq=1"_s, u"Time=18"_s} << u"7x"_s << QStringList{u"Seq=1"_s, u"Time=18"_s};
}

void TestLayoutDesigner::startsFromTheSettingsPage()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, widths);
    QFETCH(QStringList, starts);
    VectorLineSource lines(gateLines(25));
    LayoutDesignModel model(lines);
    // The skip count has a blank in front on purpose: it must still be read as 3.
    model.setSettings({layoutOfEntries(entries), u" 3"_s, u"2"_s, widths});
    QCOMPARE(startsOf(model), starts);
    QCOMPARE(model.skipLines(), 3);
    QCOMPARE(model.dataLines(), 2);
    QCOMPARE(model.lineWidths(), lornet::LineWidths{68});

    // Counts that are no number keep the ones before.
    model.setSettings({layoutOfEntries(entries), u"three"_s, QString(), widths});
    QCOMPARE(model.skipLines(), 3);
    QCOMPARE(model.dataLines(), 2);
}

// The starts are added out of order, yet the list comes out sorted by position. The captions come
// from the header lines just above the records, one for each line of a record.
void TestLayoutDesigner::newStartsTakeHeaderWords()
{
    VectorLineSource lines(gateLines(25));
    LayoutDesignModel model(lines);
    model.setSettings({layoutOfEntries({u"Seq=1"_s}), u"3"_s, u"2"_s, QString()});
    // On the blank before the word, on its first letter, inside it; on the second line.
    for (const qint64 position : {26, 45, 20, 75})
        QCOMPARE(model.addStart(position), LayoutDesignModel::Edit::Done);
    QCOMPARE(startsOf(model),
             (QStringList{u"Seq=1"_s, u"Time=20"_s, u"Source=26"_s, u"Destination=45"_s, u"Reason=75"_s}));
    // Under a word that a column already has, or under no word at all.
    QCOMPARE(model.addStart(50), LayoutDesignModel::Edit::Done);
    QCOMPARE(model.addStart(85), LayoutDesignModel::Edit::Done);
    // Position 50 lies inside "Destination", which spans 45 to 55 and is taken by the column at
    // 45, so a 2 is appended. The sorted starts are 1, 20, 26, 45, 50, 75 and 85, which puts this
    // one at index 4.
    QCOMPARE(model.columns()[4].caption, u"Destination2"_s);
    // Position 85 is character 17 of the second line, behind "Reason" on 7 to 12. With no word
    // there the caption is made from the column's number, here the seventh.
    QCOMPARE(model.columns()[6].caption, u"Column7"_s);
}

void TestLayoutDesigner::cursorSteps_data()
{
    using Step = LayoutDesignModel::Step;
    QTest::addColumn<qint64>("from");
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<qint64>("to");

    QTest::newRow("right across the line's end") << qint64(68) << QList<Step>{Step::Right} << qint64(69);
    // A record's lines form one run of positions: 69 is the second line's first character, and the
    // step left from it is the first line's last one.
    QTest::newRow("left across the line's start") << qint64(69) << QList<Step>{Step::Left} << qint64(68);
    QTest::newRow("left at the first position") << qint64(1) << QList<Step>{Step::Left} << qint64(1);
    QTest::newRow("down keeps the character") << qint64(7) << QList<Step>{Step::Down} << qint64(75);
    // Seven characters into either line, so the step changes the position by the width of 68.
    QTest::newRow("up keeps the character") << qint64(75) << QList<Step>{Step::Up} << qint64(7);
    // The second line is shorter than the first: down stops at its end.
    QTest::newRow("down past a short line's end") << qint64(60) << QList<Step>{Step::Down} << qint64(88);
    QTest::newRow("down on the last line") << qint64(75) << QList<Step>{Step::Down} << qint64(75);
    // The second line spans 69 to 88, so the end key step goes to 88 and the start step back to
    // 69, not to 1.
    QTest::newRow("line start and end") << qint64(75) << QList<Step>{Step::LineEnd, Step::LineStart} << qint64(69);
    // With starts at 1, 27 and 75 the cursor goes from 10 to 27, on to 75 and back to 27.
    QTest::newRow("next and previous start")
        << qint64(10) << QList<Step>{Step::NextStart, Step::NextStart, Step::PreviousStart} << qint64(27);
    QTest::newRow("no start after the last") << qint64(76) << QList<Step>{Step::NextStart} << qint64(76);
}

// The cursor is set without a start under it, so the steps have to work from any position of the
// record and not just from a column's start.
void TestLayoutDesigner::cursorSteps()
{
    QFETCH(qint64, from);
    QFETCH(QList<LayoutDesignModel::Step>, steps);
    QFETCH(qint64, to);
    VectorLineSource lines(gateLines(25));
    LayoutDesignModel model(lines);
    model.setSettings({layoutOfEntries({u"Seq=1"_s, u"Source=27"_s, u"Reason=75"_s}), u"3"_s, u"2"_s, u"68"_s});
    model.setCursor(from);
    for (const LayoutDesignModel::Step step : steps)
        model.moveCursor(step);
    QCOMPARE(model.cursor(), to);
}

void TestLayoutDesigner::editsTheRunCannotTake()
{
    VectorLineSource lines(gateLines(25));
    LayoutDesignModel model(lines);
    model.setSettings({layoutOfEntries({u"Seq=1"_s}), u"3"_s, u"2"_s, u"68"_s});
    using Edit = LayoutDesignModel::Edit;
    // The record ends at 68 + 20 = 88, so 89 is the first position that is refused.
    QCOMPARE(model.addStart(model.recordEnd() + 1), Edit::Refused);
    // A start that is already there is no error: the edit reports Unchanged, which is distinct
    // from Refused.
    QCOMPARE(model.addStart(1), Edit::Unchanged);
    // The first column is fixed at position 1, so it can neither be removed nor moved.
    QCOMPARE(model.removeStart(0), Edit::Refused);
    QCOMPARE(model.moveStart(0, 5), Edit::Refused);
    // The result table has nine columns: a tenth start is refused.
    for (qint64 position = 10; position <= 80; position += 10)
        QCOMPARE(model.addStart(position), Edit::Done);
    // The column at 1 and the eight starts from 10 to 80 make nine.
    QCOMPARE(int(model.columns().size()), LayoutDesignModel::MaxColumns);
    QCOMPARE(model.addStart(85), Edit::Refused);
    // A moved start stays between its neighbours.
    QCOMPARE(model.moveStart(2, 45), Edit::Done);
    // Index 2 is the start at 20, between 10 and 30. Asked to go to 45 it stops at 29, one before
    // its right neighbour; asked to go to 2 it stops at 11. Both count as Done, and no column ever
    // passes another.
    QCOMPARE(model.columns()[2].start, qint64(29));
    QCOMPARE(model.moveStart(2, 2), Edit::Done);
    QCOMPARE(model.columns()[2].start, qint64(11));
}

// --- The window ------------------------------------------------------------

void TestLayoutDesigner::buttonAndMenuItemOpenTheDesigner()
{
    m_fixture.showPage(1);
    auto *button = m_fixture.child<QPushButton>(u"btnDesignLayout"_s);
    QVERIFY(button);
    QCOMPARE(button->text(), u"Design Layout..."_s);
    // Before the button or the menu is used the window has no designer, so the one found later was
    // made by that action.
    QVERIFY(!m_fixture.child<LayoutDesigner>(u"LayoutDesigner"_s));

    // The page's menu, on a right click beside the grid.
    auto *menu = m_fixture.child<QMenu>(u"SettingsPagePopupMenu"_s);
    QWidget *panel = m_fixture.child(u"Panel4"_s);
    // The point lies on the panel, outside the grid, and the event needs it in the panel's and in
    // the screen's coordinates.
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(300, 300), panel->mapToGlobal(QPoint(300, 300)));
    QApplication::sendEvent(panel, &request);
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    // Comparing the whole list also shows that the menu has this one entry and shares the window's
    // action instead of a copy of it.
    QCOMPARE(menu->actions(), QList<QAction *>{m_fixture.action(u"DesignLayout1"_s)});
    QCOMPARE(menu->actions().first()->text(), u"Design Layout..."_s);
    menu->actions().first()->trigger();
    menu->close();
    QPointer<LayoutDesigner> designer = m_fixture.child<LayoutDesigner>(u"LayoutDesigner"_s);
    QVERIFY(designer);
    QTRY_COMPARE(QApplication::activeWindow(), designer.data());
    QCOMPARE(designer->windowModality(), Qt::WindowModal);
    QTest::mouseClick(designer->findChild<QPushButton *>(u"btnDesignCancel"_s), Qt::LeftButton);
    // Cancelling destroys the designer, perhaps a moment later, so the check waits. The button
    // below must then create a new one.
    QTRY_VERIFY(!designer);

    QTest::mouseClick(button, Qt::LeftButton);
    designer = m_fixture.child<LayoutDesigner>(u"LayoutDesigner"_s);
    QVERIFY(designer);
    QVERIFY(designer->isVisible());
    QVERIFY(m_fixture.errors().texts.isEmpty());
}

// Builds the designer directly, without the main window, so that the proposal and the page can
// differ in every caption and it is plain which of the two is shown.
void TestLayoutDesigner::opensWithTheProposal()
{
    // Declared before the designer, and so destroyed after it, because the designer is given this
    // source to read from.
    VectorLineSource lines(gateLines(25));
    lornet::LayoutProposal proposal{3, 2, {68}, {{u"Seq"_s, 1}, {u"Day"_s, 6}, {u"Why"_s, 75}}};
    const lornet::SettingsValues page{layoutOfEntries({u"No.=1"_s, u"Date=5"_s}), u"3"_s, u"1"_s, QString()};
    LayoutDesigner designer(lines, proposal, page, nullptr);
    const QStringList proposed{u"Seq=1"_s, u"Day=6"_s, u"Why=75"_s};
    QCOMPARE(startsOf(designer.model()), proposed);
    QCOMPARE(designer.model().skipLines(), 3);
    QCOMPARE(designer.model().dataLines(), 2);
    QCOMPARE(designer.model().lineWidths(), lornet::LineWidths{68});

    // Either start can be taken again after edits.
    QTest::mouseClick(designer.findChild<QPushButton *>(u"btnDesignSettings"_s), Qt::LeftButton);
    QCOMPARE(startsOf(designer.model()), (QStringList{u"No.=1"_s, u"Date=5"_s}));
    // The page's single data line comes back with its starts: the buttons exchange the counts too,
    // not just the columns.
    QCOMPARE(designer.model().dataLines(), 1);
    QTest::mouseClick(designer.findChild<QPushButton *>(u"btnDesignProposal"_s), Qt::LeftButton);
    QCOMPARE(startsOf(designer.model()), proposed);
    // Why=75 is the third column, so the preview, too, has returned to the proposal's two-line
    // records.
    QCOMPARE(designer.preview()->model()->index(0, 2).data().toString(), u"rule 1 matched"_s);
}

void TestLayoutDesigner::clickSetsAStart_data()
{
    QTest::addColumn<QString>("dataLines");
    QTest::addColumn<bool>("onRuler");
    QTest::addColumn<int>("line"); // a text line of the pane, or the ruler band
    QTest::addColumn<int>("column");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<QString>("caption");

    QTest::newRow("first record line") << u"2"_s << false << 3 << 6 << qint64(7) << u"Date"_s;
    QTest::newRow("second record line") << u"2"_s << false << 4 << 6 << qint64(75) << u"Reason"_s;
    QTest::newRow("second line of a later record") << u"2"_s << false << 6 << 6 << qint64(75) << u"Reason"_s;
    // Record 3's first line is two characters shorter than the longest: padded, its second line counts alike.
    QTest::newRow("second line after a short first line") << u"2"_s << false << 8 << 6 << qint64(75) << u"Reason"_s;
    // Position 69 is a blank well before the word, which still takes "Reason", the next word on
    // that header line.
    QTest::newRow("ruler, second line") << u"2"_s << true << 1 << 0 << qint64(69) << u"Reason"_s;
    QTest::newRow("ruler, first line") << u"2"_s << true << 0 << 26 << qint64(27) << u"Source"_s;
    QTest::newRow("past a short line's end") << u"2"_s << false << 7 << 67 << qint64(68) << u"Action"_s;
    // One line a record: no widths; every line is a record, named by the header's last line.
    QTest::newRow("one-line records") << u"1"_s << false << 4 << 6 << qint64(7) << u"Reason"_s;
}

void TestLayoutDesigner::clickSetsAStart()
{
    QFETCH(QString, dataLines);
    QFETCH(bool, onRuler);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(qint64, position);
    QFETCH(QString, caption);
    // The widths are left empty here, so the positions expected above rest on the width found from
    // the text.
    QVERIFY(openDesigner({{u"Seq=1"_s}, u"3"_s, dataLines, QString()}));
    // The ruler is asked by position and the text by line and character, so the row's line and
    // column are turned into a position first for the ruler.
    const QPoint point
        = onRuler ? view()->rulerPoint(model().ruler().position(line, column)) : view()->textPoint(line, column);
    clickView(point);
    QCOMPARE(startsOf(model()), (QStringList{u"Seq=1"_s, u"%1=%2"_s.arg(caption).arg(position)}));
    QCOMPARE(model().cursor(), position);
    // The same click again selects the start there; it adds none.
    clickView(point);
    QCOMPARE(model().columns().size(), size_t(2));
    QCOMPARE(previewCaptions(), (QStringList{u"Seq"_s, caption}));
    QVERIFY(m_fixture.errors().texts.isEmpty());
}

void TestLayoutDesigner::clickOnALineSetsTheHeaderLines_data()
{
    QTest::addColumn<bool>("inGutter");
    QTest::addColumn<int>("skipBefore");
    QTest::addColumn<int>("line");
    QTest::newRow("number of a record line") << true << 1 << 3;
    QTest::newRow("a header line itself") << false << 5 << 3;
    QTest::newRow("number of a header line") << true << 5 << 3;
}

void TestLayoutDesigner::clickOnALineSetsTheHeaderLines()
{
    QFETCH(bool, inGutter);
    QFETCH(int, skipBefore);
    QFETCH(int, line);
    QVERIFY(openDesigner({{u"Seq=1"_s, u"Date=6"_s}, QString::number(skipBefore), u"2"_s, QString()}));
    clickView(inGutter ? view()->gutterPoint(line) : view()->textPoint(line, 10));
    QCOMPARE(model().skipLines(), line);
    // The spin box has to follow a click in the view, just as the view follows the box. Reading
    // the property by name avoids a cast.
    QCOMPARE(designerChild(u"spnDesignSkipLines"_s)->property("value").toInt(), line);
    QCOMPARE(model().lineWidths(), lornet::LineWidths{68});
    QCOMPARE(previewRow(0).at(0), u"00001"_s);
    // Date is the last of the two columns, so its cell runs on with the rest of the record; hence
    // startsWith.
    QVERIFY(previewRow(0).at(1).startsWith(u"2024-05-01 10:00:01"_s));
    // The starts stay as they were.
    QCOMPARE(startsOf(model()), (QStringList{u"Seq=1"_s, u"Date=6"_s}));
}

void TestLayoutDesigner::dragMovesAStart()
{
    QVERIFY(openDesigner({{u"Seq=1"_s, u"Date=7"_s, u"Time=18"_s, u"Reason=75"_s}, u"3"_s, u"2"_s, QString()}));
    // Along the ruler.
    drag(view()->rulerPoint(18), view()->rulerPoint(20));
    QCOMPARE(startsOf(model()), (QStringList{u"Seq=1"_s, u"Date=7"_s, u"Time=20"_s, u"Reason=75"_s}));
    QCOMPARE(model().cursor(), qint64(20));
    // Over a record's text, and no further than the next start.
    drag(view()->textPoint(3, 19), view()->textPoint(5, 2));
    QCOMPARE(startsOf(model()), (QStringList{u"Seq=1"_s, u"Date=7"_s, u"Time=8"_s, u"Reason=75"_s}));
    // By its caption, onto the second line.
    drag(view()->captionRowPoint(8), view()->rulerPoint(70));
    QCOMPARE(startsOf(model()), (QStringList{u"Seq=1"_s, u"Date=7"_s, u"Time=70"_s, u"Reason=75"_s}));
    // The first column stays at 1.
    drag(view()->rulerPoint(1), view()->rulerPoint(4));
    QCOMPARE(startsOf(model()), (QStringList{u"Seq=1"_s, u"Date=7"_s, u"Time=70"_s, u"Reason=75"_s}));
    QCOMPARE(previewRow(0).at(2), u""_s); // Time now cuts the second line's padding
    QCOMPARE(previewCaptions(), (QStringList{u"Seq"_s, u"Date"_s, u"Time"_s, u"Reason"_s}));
}

void TestLayoutDesigner::deleteRemovesTheSelectedStart()
{
    QVERIFY(openDesigner({{u"Seq=1"_s, u"Date=7"_s, u"Time=18"_s}, u"3"_s, u"2"_s, QString()}));
    // A click on an existing start selects it by putting the cursor there, and Delete works on the
    // column at the cursor.
    clickView(view()->rulerPoint(7));
    QTest::keyClick(view(), Qt::Key_Delete);
    QCOMPARE(startsOf(model()), (QStringList{u"Seq=1"_s, u"Time=18"_s}));
    QCOMPARE(previewCaptions(), (QStringList{u"Seq"_s, u"Time"_s}));
    // With the cursor where no column starts, nothing goes.
    QTest::keyClick(view(), Qt::Key_Delete);
    QCOMPARE(model().columns().size(), size_t(2));
    // The first column cannot go.
    clickView(view()->captionRowPoint(3));
    QCOMPARE(model().cursor(), qint64(1));
    QTest::keyClick(view(), Qt::Key_Delete);
    QCOMPARE(startsOf(model()), (QStringList{u"Seq=1"_s, u"Time=18"_s}));
    // Refusing to delete must not be silent: the reason appears in the designer's notice line.
    QVERIFY(!qobject_cast<QLabel *>(designerChild(u"lblDesignNotice"_s))->text().isEmpty());
}

void TestLayoutDesigner::captionIsEditedInPlace_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("caption");
    QTest::newRow("F2, Enter") << u"F2"_s << u"Enter"_s << u"Stamp"_s;
    QTest::newRow("double click on the start, Enter") << u"double click"_s << u"Enter"_s << u"Stamp"_s;
    QTest::newRow("double click on the caption, focus leaves") << u"double click caption"_s << u"focus"_s << u"Stamp"_s;
    QTest::newRow("F2, Escape") << u"F2"_s << u"Escape"_s << u"Date"_s;
}

void TestLayoutDesigner::captionIsEditedInPlace()
{
    QFETCH(QString, how);
    QFETCH(QString, ending);
    QFETCH(QString, caption);
    QVERIFY(openDesigner({{u"Seq=1"_s, u"Date=7"_s}, u"3"_s, u"2"_s, QString()}));
    if (how == u"F2") {
        clickView(view()->rulerPoint(7));
        QTest::keyClick(view(), Qt::Key_F2);
    } else if (how == u"double click") {
        QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, view()->textPoint(5, 6));
    } else {
        QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, view()->captionRowPoint(10));
    }
    QLineEdit *editor = view()->captionEditor();
    QVERIFY(editor->isVisible());
    QVERIFY(editor->hasFocus());
    // The old caption is selected when the editor opens, so the typed word replaces it instead of
    // being added to it.
    QCOMPARE(editor->selectedText(), u"Date"_s);
    QTest::keyClicks(editor, u"Stamp"_s);
    if (ending == u"Enter")
        QTest::keyClick(editor, Qt::Key_Return);
    else if (ending == u"Escape")
        QTest::keyClick(editor, Qt::Key_Escape);
    else
        designerChild(u"spnDesignDataLines"_s)->setFocus();
    QVERIFY(!editor->isVisible());
    // Enter and Escape end the edit alone: the designer stays open.
    QVERIFY(m_designer->isVisible());
    QCOMPARE(startsOf(model()), (QStringList{u"Seq=1"_s, caption + u"=7"_s}));
    QCOMPARE(previewCaptions().at(1), caption);
    QVERIFY(qobject_cast<QLabel *>(designerChild(u"lblDesignCursor"_s))->text().endsWith(u"\"%1\""_s.arg(caption)));
    // After Enter or Escape the keys must reach the view again. When the focus was moved away on
    // purpose it has to stay where it went.
    if (ending != u"focus")
        QVERIFY(view()->hasFocus());
}

void TestLayoutDesigner::keysSetStartsAtTheRulerCursor()
{
    QVERIFY(openDesigner({{u"Seq=1"_s}, u"3"_s, u"2"_s, QString()}));
    QCOMPARE(model().cursor(), qint64(1));
    // Six steps from position 1 reach 7.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(view(), Qt::Key_Right);
    QTest::keyClick(view(), Qt::Key_Return);
    QTest::keyClick(view(), Qt::Key_Down);
    // The keypad's Enter is a key of its own in Qt and has to set a start as Return does. The
    // cursor stands at 75 after Down, the same character one line lower.
    QTest::keyClick(view(), Qt::Key_Enter);
    QCOMPARE(startsOf(model()), (QStringList{u"Seq=1"_s, u"Date=7"_s, u"Reason=75"_s}));
    // Shift+Right moves the start at the cursor; Ctrl+Left goes back to the previous one.
    QTest::keyClick(view(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(view(), Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(model().cursor(), qint64(7));
    QTest::keyClick(view(), Qt::Key_F2);
    QTest::keyClicks(view()->captionEditor(), u"Day"_s);
    QTest::keyClick(view()->captionEditor(), Qt::Key_Enter);
    // Reason went one position left, from 75 to 74, and kept its caption. The new word went to the
    // column at 7, to which the cursor had jumped.
    QCOMPARE(startsOf(model()), (QStringList{u"Seq=1"_s, u"Day=7"_s, u"Reason=74"_s}));
    QVERIFY(m_designer->isVisible());
    // The position is also given as text for screen readers, which cannot read the painted ruler.
    QVERIFY(view()->accessibleDescription().contains(u"Position 7"_s));
}

void TestLayoutDesigner::countBoxesReshapeTheRecords()
{
    QVERIFY(openDesigner({{u"Seq=1"_s, u"Date=6"_s, u"Reason=75"_s}, u"0"_s, u"1"_s, QString()}));
    // With nothing skipped the first record is the title line. The first column takes the
    // characters 1 to 6, the second start's included, and that is "Filter".
    QCOMPARE(previewRow(0).at(0), u"Filter"_s);
    auto *skip = m_designer->findChild<QSpinBox *>(u"spnDesignSkipLines"_s);
    auto *data = m_designer->findChild<QSpinBox *>(u"spnDesignDataLines"_s);
    skip->setFocus();
    // Selects the old count first, so that the typed digit replaces it.
    QTest::keyClick(skip, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(skip, u"3"_s);
    QTest::keyClick(skip, Qt::Key_Tab);
    QCOMPARE(model().skipLines(), 3);
    // Enter takes the typed count; it applies nothing, as no button is the default.
    QTest::keyClick(data, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(data, u"2"_s);
    QTest::keyClick(data, Qt::Key_Return);
    QCOMPARE(model().dataLines(), 2);
    QVERIFY(m_designer->isVisible());
    // The page still holds its old count: edits stay in the designer until Apply.
    QCOMPARE(pageState().dataLines, u"1"_s);
    QCOMPARE(qobject_cast<QLabel *>(designerChild(u"lblDesignLineWidths"_s))->text(), u"Line widths: 68"_s);
    QCOMPARE(model().shownRecordCount(), LayoutDesignModel::ShownRecords);
    QCOMPARE(m_designer->preview()->model()->rowCount(), LayoutDesignModel::ShownRecords);
    QCOMPARE(previewRow(0).at(0), u"00001"_s);
    QCOMPARE(previewRow(0).at(2), u"rule 1 matched"_s);
    // Row 19 is record 20. Checking a late row as well as the first shows that two lines are taken
    // for each record all the way down.
    QCOMPARE(previewRow(19).at(0), u"00020"_s);
    QCOMPARE(previewRow(19).at(2), u"rule 0 matched"_s);
}

void TestLayoutDesigner::rulerOfManyLinesScrollsWithTheRecords()
{
    QVERIFY(openDesigner({{u"Seq=1"_s, u"Date=6"_s}, u"3"_s, u"9"_s, QString()}));
    QScrollBar *bar = view()->verticalScrollBar();
    // Nine ruler bands leave little room: the ruler stands above the first line and scrolls with it.
    QVERIFY(view()->rulerPoint(1).y() < view()->textPoint(0, 0).y());
    bar->setValue(bar->maximum());
    // The point is relative to the viewport, so a negative height means that the ruler is above
    // the visible part.
    QVERIFY(view()->rulerPoint(1).y() < 0); // scrolled away with the records
    // The last line shown, a record's eighth line, still takes its own position.
    const qint64 last = model().shownLineCount() - 1;
    const int recordLine = model().recordLineOf(last);
    // Makes sure that the click falls on a later line of a record, where the widths of the lines
    // before it have to be added.
    QVERIFY(recordLine > 0);
    QVERIFY(view()->viewport()->rect().contains(view()->textPoint(last, 6)));
    clickView(view()->textPoint(last, 6));
    QCOMPARE(model().cursor(), model().ruler().position(recordLine, 6));
    // Any position on a later line lies beyond Date at 6, so the start just set is the last
    // column.
    QCOMPARE(model().columns().back().start, model().ruler().position(recordLine, 6));
}

void TestLayoutDesigner::previewFollowsTheEdits()
{
    QVERIFY(openDesigner({{u"Seq=1"_s}, u"3"_s, u"2"_s, QString()}));
    // One column the run cannot cut: the note below the preview says what to do.
    auto *note = qobject_cast<QLabel *>(designerChild(u"lblDesignPreviewNote"_s));
    // A layout of a single column gives no rows at all, not rows with one cell.
    QCOMPARE(m_designer->preview()->model()->rowCount(), 0);
    QVERIFY(note->isVisible());
    QVERIFY(note->text().startsWith(u"Set a column start after position 1"_s));
    // On the blank before the action, then on the second line's text.
    clickView(view()->textPoint(3, 61));
    // The start at 62 is the blank before the action at 63. With no start on the second line yet,
    // the last column runs across the line's end, and the six blanks of the second line stay
    // inside the cell.
    QCOMPARE(previewRow(1).mid(0, 2), (QStringList{firstLine(2).left(62).trimmed(), u"REJECT      rule 2 matched"_s}));
    clickView(view()->textPoint(4, 6));
    QCOMPARE(previewRow(1).mid(0, 3), (QStringList{firstLine(2).left(62).trimmed(), u"REJECT"_s, u"rule 2 matched"_s}));
    QCOMPARE(previewCaptions(), (QStringList{u"Seq"_s, u"Action"_s, u"Reason"_s}));

    // A layout the run cannot take is told below the preview, which stays empty.
    QTest::keyClick(view(), Qt::Key_F2);
    // Reason has the cursor after the last click. Its new caption differs from the column Action
    // only in case and still counts as the same name.
    QTest::keyClicks(view()->captionEditor(), u"action"_s);
    QTest::keyClick(view()->captionEditor(), Qt::Key_Return);
    QCOMPARE(m_designer->preview()->model()->rowCount(), 0);
    QVERIFY(note->isVisible());
    // The note leaves out the final period that the message of Apply has, as the table of
    // applyReportsWhatTheGridRefuses shows.
    QCOMPARE(note->text(), u"A key with the name of \"action\" already exists"_s);
    QTest::keyClick(view(), Qt::Key_F2);
    QTest::keyClicks(view()->captionEditor(), u"Why"_s);
    QTest::keyClick(view()->captionEditor(), Qt::Key_Return);
    QCOMPARE(m_designer->preview()->model()->rowCount(), LayoutDesignModel::ShownRecords);
    QVERIFY(!note->isVisible());

    // A second column starting on text: the first column ends with its first character, and the note says so.
    clickView(view()->textPoint(3, 6));
    // The first column takes positions 1 to 7, five digits, a blank and the date's first 2. One
    // step left to 6 ends it on the blank, which is trimmed away.
    QCOMPARE(previewRow(1).at(0), u"00002 2"_s);
    QVERIFY(note->isVisible());
    QVERIFY(note->text().contains(u"position 7"_s));
    QTest::keyClick(view(), Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(previewRow(1).mid(0, 2),
             (QStringList{u"00002"_s, u"2024-05-01 10:00:02 10.1.1.2:40002    192.0.2.2:443"_s}));
    QVERIFY(!note->isVisible());
}

void TestLayoutDesigner::applyWritesGridCountsAndWidths()
{
    QVERIFY(openDesigner({{u"Seq=1"_s}, u"0"_s, u"1"_s, QString()}));
    // The new user's way: the header lines by their numbers, the record's lines, then a click per field.
    clickView(view()->gutterPoint(3));
    auto *data = m_designer->findChild<QSpinBox *>(u"spnDesignDataLines"_s);
    QTest::keyClick(data, Qt::Key_Up);
    view()->setFocus();
    for (const int column : {5, 17, 26, 44, 62})
        clickView(view()->textPoint(3, column));
    clickView(view()->textPoint(4, 6));
    QCOMPARE(startsOf(model()), GateEntries);
    const QPointer<LayoutDesigner> designer = m_designer;
    QTest::mouseClick(m_designer->findChild<QPushButton *>(u"btnDesignApply"_s), Qt::LeftButton);
    QTRY_VERIFY(!designer);
    // The widths were empty before; Apply writes the 68 found from the text, without which 75
    // could not be told to mean the second line.
    QCOMPARE(pageState(), (PageState{GateEntries, u"3"_s, u"2"_s, u"68"_s}));
    QVERIFY(m_fixture.errors().texts.isEmpty());

    // The window's own run then cuts the records as the preview showed them.
    m_fixture.action(u"Analyze1"_s)->trigger();
    // The closing line of the log fills no record and adds no row.
    QCOMPARE(m_fixture.rowCount(), 25);
    QCOMPARE(m_fixture.row(0),
             (QStringList{u"00001"_s, u"2024-05-01"_s, u"10:00:01"_s, u"10.1.1.1:40001"_s, u"192.0.2.1:443"_s,
                          u"ACCEPT"_s, u"rule 1 matched"_s}));
}

void TestLayoutDesigner::applyReportsWhatTheGridRefuses_data()
{
    QTest::addColumn<QString>("caption"); // given to the start at 75
    QTest::addColumn<QString>("message");
    QTest::newRow("another column's caption, other case")
        << u"date"_s << u"A key with the name of \"date\" already exists."_s;
    QTest::newRow("equals sign") << u"a=b"_s << u"Key may not contain equals sign (\"=\")"_s;
    QTest::newRow("no caption") << QString() << u"The column starting at position 75 has no caption."_s;
    // The dash is a mark for the test and never typed as a caption: it stands for the row in which
    // Date is deleted, so that only the first column is left.
    QTest::newRow("one column") << u"-"_s
                                << u"Set a column start after position 1: the run cuts no layout of one column."_s;
}

void TestLayoutDesigner::applyReportsWhatTheGridRefuses()
{
    QFETCH(QString, caption);
    QFETCH(QString, message);
    const PageState before{{u"Seq=1"_s, u"Date=6"_s}, u"3"_s, u"2"_s, u"68"_s};
    QVERIFY(openDesigner(before));
    if (caption == u"-") {
        clickView(view()->rulerPoint(6));
        QTest::keyClick(view(), Qt::Key_Delete);
    } else {
        clickView(view()->textPoint(4, 6));
        QTest::keyClick(view(), Qt::Key_F2);
        // Set directly and not typed, because the empty caption has no keys to send.
        view()->captionEditor()->setText(caption);
        QTest::keyClick(view()->captionEditor(), Qt::Key_Return);
    }
    // Takes the cursor off the start at 75. Finding it there again after Apply shows that the
    // designer moved it to the faulty column.
    QTest::keyClick(view(), Qt::Key_Home);

    QTest::mouseClick(m_designer->findChild<QPushButton *>(u"btnDesignApply"_s), Qt::LeftButton);
    QCOMPARE(m_fixture.errors().texts, QStringList{message});
    // Nothing is written; the designer stays open with the cursor on the column at fault.
    QCOMPARE(pageState(), before);
    // A refused Apply must not destroy the designer, or the edits made in it would be lost.
    QVERIFY(m_designer);
    QVERIFY(m_designer->isVisible());
    QCOMPARE(model().cursor(), caption == u"-" ? qint64(1) : qint64(75));
}

void TestLayoutDesigner::cancelLeavesEverything_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << u"button"_s;
    QTest::newRow("Escape") << u"Escape"_s;
    QTest::newRow("closing the window") << u"close"_s;
}

void TestLayoutDesigner::cancelLeavesEverything()
{
    QFETCH(QString, how);
    const PageState before{{u"Seq=1"_s, u"Date=7"_s}, u"3"_s, u"2"_s, u"68"_s};
    QVERIFY(openDesigner(before));
    // A new start at 27 and another skip count below make the designer differ from the page;
    // without them an unwanted write on closing would go unnoticed.
    clickView(view()->textPoint(3, 26));
    m_designer->findChild<QSpinBox *>(u"spnDesignSkipLines"_s)->setValue(1);
    const QPointer<LayoutDesigner> designer = m_designer;
    if (how == u"button")
        QTest::mouseClick(m_designer->findChild<QPushButton *>(u"btnDesignCancel"_s), Qt::LeftButton);
    else if (how == u"Escape")
        QTest::keyClick(view(), Qt::Key_Escape);
    else
        m_designer->close();
    // The three ways of closing all have to destroy the window, not just hide it.
    QTRY_VERIFY(!designer);
    QCOMPARE(pageState(), before);
    QVERIFY(m_fixture.errors().texts.isEmpty());
}

void TestLayoutDesigner::editingKeysActOnTheDesignersBoxes_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("caption editor") << u"caption"_s;
    QTest::newRow("Skip first box") << u"spnDesignSkipLines"_s;
    QTest::newRow("Data Record box") << u"spnDesignDataLines"_s;
}

// The main window has Edit commands of its own for these keys. While a box of the designer has the
// focus, copying, cutting, pasting and undoing must work on that box.
void TestLayoutDesigner::editingKeysActOnTheDesignersBoxes()
{
    QFETCH(QString, box);
    QVERIFY(openDesigner({{u"Seq=1"_s, u"Date=7"_s}, u"3"_s, u"2"_s, QString()}));
    const QString paneText = m_fixture.pane()->text();
    QWidget *target = nullptr;
    QLineEdit *edit = nullptr;
    if (box == u"caption") {
        clickView(view()->rulerPoint(7));
        QTest::keyClick(view(), Qt::Key_F2);
        edit = view()->captionEditor();
        target = edit;
    } else {
        target = m_designer->findChild<QSpinBox *>(box);
        target->setFocus();
        // A spin box keeps its text in an inner line edit. The keys go to the box, which has the
        // focus, and the results are read from that editor.
        edit = target->findChild<QLineEdit *>();
    }
    QVERIFY(target->hasFocus());
    const QString start = edit->text();
    QVERIFY(!start.isEmpty());
    // Drops any selection made on entering the box, so that Ctrl+A has to select the text itself.
    QTest::keyClick(target, Qt::Key_End);
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(edit->selectedText(), start);
    QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), start);
    QTest::keyClick(target, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(edit->text(), QString());
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    // Two pastes tell pasting from a mere restoring of the text: the count 3 becomes 33, which the
    // box has to accept. One undo then takes back the second paste alone.
    QCOMPARE(edit->text(), start + start);
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(edit->text(), start);
    // The window's Edit commands stayed away: no message, the pane as it was.
    QVERIFY(m_fixture.errors().texts.isEmpty());
    QCOMPARE(m_fixture.pane()->text(), paneText);
    QVERIFY(m_designer->isVisible());
}

void TestLayoutDesigner::everyControlHasAnAccessibleName()
{
    QVERIFY(openDesigner({{u"Seq=1"_s}, u"3"_s, u"2"_s, QString()}));
    QVERIFY(!m_designer->accessibleName().isEmpty());
    // The names are plain C strings so that they can serve as the failure message too. The check
    // for null comes first, since a renamed control would otherwise crash the test.
    for (const char *name :
         {"spnDesignSkipLines", "spnDesignDataLines", "btnDesignProposal", "btnDesignSettings", "RecordView",
          "edtDesignCaption", "lstDesignPreview", "btnDesignApply", "btnDesignCancel"}) {
        QWidget *widget = designerChild(QString::fromLatin1(name));
        QVERIFY2(widget, name);
        QVERIFY2(!widget->accessibleName().isEmpty(), name);
    }
}

void TestLayoutDesigner::windowClosesWhileACaptionIsEdited()
{
    // Taken down with its window, the designer's open caption editor loses the focus last of all.
    QVERIFY(openDesigner({{u"Seq=1"_s, u"Date=6"_s}, u"3"_s, u"2"_s, QString()}));
    clickView(view()->rulerPoint(6));
    QTest::keyClick(view(), Qt::Key_F2);
    QTest::keyClicks(view()->captionEditor(), u"Day"_s);
    QVERIFY(view()->captionEditor()->hasFocus());
    // The caption is still being edited here, so the editor ends its edit while the window is
    // being destroyed. cleanup closes the fixture once more afterwards, so close has to stand
    // being called twice.
    m_fixture.close();
    QVERIFY(!m_designer);
}

// Supplies main with a QApplication. The include after it brings in the meta-object code, which a
// class with Q_OBJECT needs when it is declared in a source file.
QTEST_MAIN(TestLayoutDesigner)
#include "TestLayoutDesigner.moc"
