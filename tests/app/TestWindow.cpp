// The window as it starts, its Info and Settings pages, the error display and closing.
#include "WindowFixture.h"

#include "ApplicationTitle.h"
#include "ColumnLayoutGrid.h"
#include "ErrorDisplay.h"
#include "FramedGroupBox.h"
#include "InfoText.h"
#include "StepButtons.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolBar>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

// Whether the icon theme that the window falls back on is installed; where it
// is, every command's icon comes from a theme.
static bool iconThemeInstalled()
{
    // Used to decide whether icon names can be compared: locate() returns an empty string when the
    // file is in none of the platform's shared data directories. Tests then still check what holds
    // without a theme, such as an icon being present, and leave out the name.
    return !QStandardPaths::locate(QStandardPaths::GenericDataLocation, u"icons/Adwaita/index.theme"_s).isEmpty();
}

// Qt Test calls the private slots one after the other in the order declared here. A slot ending in
// _data fills a table, and its partner then runs once for each row. init() and cleanup() surround
// every such run, so each row starts with a newly opened window and no test may rely on what an
// earlier one left behind.
class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startState();
    void menuItems_data();
    void menuItems();
    void toolButtons_data();
    void toolButtons();
    void analyzeButtonShowsColourOnlyWhenOn();
    void infoPageHoldsItsLines();
    void showStepResetsPageListAndCaptions();
    void settingsPageShowsTheLayout();
    void datalinesGroupReadsAsOneBox();
    void spinButtonsStepTheCounts();
    void everyControlHasAName();
    void errorBoxHasIconTitleAndOk();
    void closingAsksNothing_data();
    void closingAsksNothing();

private:
    // Shared by all tests but opened and closed around each run, so pointers to its controls must
    // not be kept from one test to the next.
    WindowFixture m_fixture;
};

// A failed check here ends the run before the test function itself is entered, so the tests can
// use the window without asking whether it opened.
void TestWindow::init()
{
    QVERIFY(m_fixture.open());
}

void TestWindow::cleanup()
{
    m_fixture.close();
}

// Reads the window straight after init(), before any input. The sizes, texts and column widths are
// literals, so a deliberate change to the window's layout or wording has to be repeated here.
void TestWindow::startState()
{
    lornet::TForm5 &window = m_fixture.window();
    QCOMPARE(window.objectName(), u"Form5"_s);
    QCOMPARE(window.windowTitle(), u"Lornet"_s);

    auto *pages = m_fixture.child<QTabWidget>(u"PageControl1"_s);
    QCOMPARE(pages->count(), 3);
    // The comparison is exact: the leading blank belongs to this tab's caption.
    QCOMPARE(pages->tabText(0), u" Analyze"_s);
    QCOMPARE(pages->tabText(1), u"Settings"_s);
    QCOMPARE(pages->tabText(2), u"Info"_s);
    QCOMPARE(pages->currentIndex(), 0);
    QCOMPARE(pages->widget(0)->objectName(), u"tabAnalyze"_s);
    QCOMPARE(pages->widget(1)->objectName(), u"tabSettings"_s);
    QCOMPARE(pages->widget(2)->objectName(), u"tabInfo"_s);
    // The client area: pages and status bar, below the menu bar.
    auto *statusBar = m_fixture.child<QStatusBar>(u"StatusBar2"_s);
    QCOMPARE(pages->width(), 985);
    // The two heights are checked as a sum and the status bar alone next, which fixes the pages at
    // 536 - 19 = 517 pixels.
    QCOMPARE(pages->height() + statusBar->height(), 536);
    QCOMPARE(statusBar->height(), 19);
    QVERIFY(statusBar->currentMessage().isEmpty());

    QCOMPARE(m_fixture.pane()->toPlainText(), u"(Paste Log here)"_s);
    QCOMPARE(m_fixture.pane()->height(), 143);
    QCOMPARE(m_fixture.rowCount(), 0);
    // The first result column is captioned "#", while the row for the same column on the Settings
    // page reads "No.".
    QCOMPARE(m_fixture.captions(),
             (QStringList{u"#"_s, u"Date"_s, u"Time"_s, u"Source"_s, u"Destination"_s, u"Priority"_s, u"Category"_s,
                          u"Note"_s, u"Message"_s}));
    // In column order, matching the captions above. They add up to 445 pixels, so the columns do
    // not fill the 985 pixel wide page at the start.
    const int startWidths[] = {35, 45, 45, 45, 70, 50, 60, 40, 55};
    for (int column = 0; column < 9; ++column)
        QCOMPARE(m_fixture.list()->horizontalHeader()->sectionSize(column), startWidths[column]);
    QVERIFY(!window.allSelected());
    // Still 0 although the box on the Settings page already shows 3, because the count is taken
    // over only when an analysis runs.
    QCOMPARE(window.analysisRun().SkipLines(), 0);
    QVERIFY(m_fixture.errors().texts.isEmpty());
}

// Each row describes one command in a newly opened window, so "enabled" means its state before any
// text was pasted, selected or analyzed. The values of a row must follow the order and types of
// the columns added first, and QFETCH in menuItems() must ask for the same names and types.
void TestWindow::menuItems_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("icon");
    QTest::newRow("Open1") << u"Open1"_s << u"&Open..."_s << QKeySequence(u"Ctrl+O"_s) << true << u"document-open"_s;
    QTest::newRow("Save1") << u"Save1"_s << u"&Save..."_s << QKeySequence(u"Ctrl+S"_s) << true << u"document-save"_s;
    QTest::newRow("Quit1") << u"Quit1"_s << u"&Exit"_s << QKeySequence(u"Ctrl+E"_s) << true << u"application-exit"_s;
    QTest::newRow("Cut1") << u"Cut1"_s << u"C&ut"_s << QKeySequence(u"Ctrl+X"_s) << false << u"edit-cut"_s;
    QTest::newRow("Copy1") << u"Copy1"_s << u"&Copy"_s << QKeySequence(u"Ctrl+C"_s) << false << u"edit-copy"_s;
    QTest::newRow("Paste1") << u"Paste1"_s << u"&Paste"_s << QKeySequence(u"Ctrl+V"_s) << false << u"edit-paste"_s;
    QTest::newRow("SelectAll1") << u"SelectAll1"_s << u"Select &All"_s << QKeySequence(u"Ctrl+A"_s) << true
                                << u"edit-select-all"_s;
    // In the menu bar itself, where an icon would replace the caption.
    QTest::newRow("Analyze1") << u"Analyze1"_s << u"Analyze"_s << QKeySequence() << false << QString();
}

// An empty icon name in the row means that the action must have no icon at all. Any other name is
// compared only if the theme is installed, since an icon from elsewhere need not carry a theme
// name.
void TestWindow::menuItems()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    QFETCH(bool, enabled);
    QFETCH(QString, icon);
    QAction *action = m_fixture.action(name);
    QVERIFY(action);
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->shortcut(), shortcut);
    QCOMPARE(action->isEnabled(), enabled);
    if (icon.isEmpty())
        QVERIFY(action->icon().isNull());
    else if (iconThemeInstalled())
        QCOMPARE(action->icon().name(), icon);
}

// Three buttons belong to ToolBar1 and two to ToolBar2. Both bars have an open button with the
// same theme icon, while saving differs: "document-save" for the log, "document-save-as" for the
// settings.
void TestWindow::toolButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("toolBar");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("icon");
    QTest::newRow("ToolButton1") << u"ToolButton1"_s << u"ToolBar1"_s << u"Load a Logfile from Disk"_s << true
                                 << u"document-open"_s;
    QTest::newRow("ToolButton2") << u"ToolButton2"_s << u"ToolBar1"_s << u"Save the Logfile to Disk"_s << true
                                 << u"document-save"_s;
    QTest::newRow("ToolButton8") << u"ToolButton8"_s << u"ToolBar1"_s << u"Analyze Logfile"_s << false
                                 << u"media-playback-start"_s;
    QTest::newRow("ToolButton3") << u"ToolButton3"_s << u"ToolBar2"_s << u"Load Settings from Disk"_s << true
                                 << u"document-open"_s;
    QTest::newRow("ToolButton4") << u"ToolButton4"_s << u"ToolBar2"_s << u"Save Settings to Disk"_s << true
                                 << u"document-save-as"_s;
}

void TestWindow::toolButtons()
{
    QFETCH(QString, name);
    QFETCH(QString, toolBar);
    QFETCH(QString, hint);
    QFETCH(bool, enabled);
    QFETCH(QString, icon);
    auto *button = m_fixture.child<QToolButton>(name);
    QVERIFY(button);
    QCOMPARE(button->toolTip(), hint);
    QCOMPARE(button->isEnabled(), enabled);
    // Required with or without the icon theme, so a button needs a picture even where the theme's
    // name cannot be checked.
    QVERIFY(!button->icon().isNull());
    if (iconThemeInstalled())
        QCOMPARE(button->icon().name(), icon);
    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
    QVERIFY(button->autoRaise());
    // The button shows only an icon, so the hint also has to serve as the name that assistive
    // tools read.
    QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), hint);

    // Both pages' toolbars are alike: 29 pixels high, fixed, 16 x 16 icons.
    auto *bar = qobject_cast<QToolBar *>(button->parentWidget());
    QVERIFY(bar);
    QCOMPARE(bar->objectName(), toolBar);
    QCOMPARE(bar->height(), 29);
    QCOMPARE(bar->iconSize(), QSize(16, 16));
    QCOMPARE(button->iconSize(), QSize(16, 16));
    QVERIFY(!bar->isMovable());
    QVERIFY(!bar->isFloatable());
}

// The share of the picture's visible pixels that are in colour rather than grey.
static double colouredShare(const QImage &picture)
{
    int visible = 0;
    int coloured = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor colour = picture.pixelColor(x, y);
            // Mostly transparent pixels, such as the soft edge of an icon, count neither as
            // visible nor as coloured.
            if (colour.alpha() < 128)
                continue;
            ++visible;
            // Saturation and value run from 0 to 255. RGB (200, 120, 120) has a saturation of 255
            // * 80 / 200 = 102 and counts as coloured; (200, 140, 140) reaches only about 76 and
            // counts as grey. The lower limit on value keeps out near-black pixels, whose
            // saturation can be high though no colour is seen.
            if (colour.hsvSaturation() >= 96 && colour.value() >= 64)
                ++coloured;
        }
    }
    // A picture without visible pixels gives 0.0 instead of a division by zero.
    return visible == 0 ? 0.0 : double(coloured) / visible;
}

// Checks the icon's pictures first, then the button as drawn, since a correct icon does not prove
// that the button picks the right mode of it.
void TestWindow::analyzeButtonShowsColourOnlyWhenOn()
{
    auto *button = m_fixture.child<QToolButton>(u"ToolButton8"_s);
    const QSize size = button->iconSize();
    QVERIFY(!button->isEnabled());
    const QImage off = button->icon().pixmap(size, QIcon::Disabled).toImage();
    const QImage on = button->icon().pixmap(size, QIcon::Normal).toImage();
    // With 0.0 on one side the comparison leaves no tolerance, so a single coloured pixel fails
    // it.
    QCOMPARE(colouredShare(off), 0.0);
    QVERIFY2(colouredShare(on) >= 0.25, qPrintable(QString::number(colouredShare(on))));

    // What the button shows: grey while off, in colour once a pasted log turned it on.
    QCOMPARE(colouredShare(button->grab().toImage()), 0.0);
    // The log goes in through the clipboard and the key press, as a user would paste it, rather
    // than through the pane's replaceText().
    QGuiApplication::clipboard()->setText(sampleLog(3));
    m_fixture.clickPane();
    QTest::keyClick(m_fixture.pane(), Qt::Key_V, Qt::ControlModifier);
    QVERIFY(button->isEnabled());
    // The grab covers the whole button and not just the icon, so the share of a quarter asked of
    // the icon alone is not expected here; some colour is enough.
    QVERIFY(colouredShare(button->grab().toImage()) > 0.0);
}

void TestWindow::infoPageHoldsItsLines()
{
    auto *info = m_fixture.child<QTextEdit>(u"edtInfo"_s);
    QVERIFY(info->isReadOnly());
    // Collects the text afresh on each call, so the same lambda can be used before and after the
    // page is filled again.
    const auto lines = [info] {
        QStringList result;
        for (QTextBlock block = info->document()->begin(); block.isValid(); block = block.next())
            result.append(block.text());
        return result;
    };
    QCOMPARE(lines(), lornet::infoTextLines());
    // The comparison above would also pass if the source list itself lost lines; these literals
    // fix its length and its end. With 33 lines the last index is 32, and the line before it is
    // blank.
    QCOMPARE(lines().size(), 33);
    QVERIFY(lines().at(31).isEmpty());
    QCOMPARE(lines().at(32), u"v1.0/2013.08.26"_s);

    m_fixture.window().P_FillInfoTab(); // filled anew, never doubled
    QCOMPARE(lines().size(), 33);
}

// Puts the window into a state that differs from the start in rows and page, then calls the show
// step directly and looks for the reset.
void TestWindow::showStepResetsPageListAndCaptions()
{
    m_fixture.pane()->replaceText(sampleLog(2));
    QCOMPARE(m_fixture.rowCount(), 2);
    // Leaves the first page, since the check for index 0 below would otherwise pass without any
    // reset.
    m_fixture.showPage(2);

    m_fixture.window().FormShow();
    QCOMPARE(m_fixture.child<QTabWidget>(u"PageControl1"_s)->currentIndex(), 0);
    QCOMPARE(m_fixture.rowCount(), 0);
    // The captions of the columns the last run used are emptied.
    QCOMPARE(m_fixture.captions(), QStringList(9, QString()));
}

// Compares the grid with the default layout, row by row, then its measures and the texts beside
// it. The page has to be shown first, because a tab page that is hidden is not laid out and its
// widths would mean nothing.
void TestWindow::settingsPageShowsTheLayout()
{
    m_fixture.showPage(1);
    auto *grid = m_fixture.child<lornet::ColumnLayoutGrid>(u"lstSettings"_s);
    QAbstractItemModel *model = grid->model();
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), u"Column Header"_s);
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), u"Startposition of Item"_s);
    QCOMPARE(model->rowCount(), 9);
    const QStringList captions{u"No."_s,      u"Date"_s,     u"Time"_s, u"Source"_s, u"Destination"_s,
                               u"Priority"_s, u"Category"_s, u"Note"_s, u"Message"_s};
    const QStringList starts{u"1"_s, u"5"_s, u"17"_s, u"26"_s, u"49"_s, u"76"_s, u"96"_s, u"119"_s, u"172"_s};
    // Both lists are in row order, so an entry added to one needs its partner at the same index:
    // row 2 is "Time" starting at position 17.
    for (int row = 0; row < 9; ++row) {
        QCOMPARE(model->index(row, 0).data().toString(), captions.at(row));
        QCOMPARE(model->index(row, 1).data().toString(), starts.at(row));
    }
    // The first row's start position is the current cell, not its caption.
    QCOMPARE(grid->currentIndex(), model->index(0, 1));
    QCOMPARE(grid->toolTip(), u"Press the Right Mouse Button to add an empty Row"_s);
    QCOMPARE(grid->width(), 307);
    QCOMPARE(grid->rowHeight(0), 18);
    QVERIFY(grid->showGrid());

    // The start column fills the grid, also after it is resized.
    QHeaderView *header = grid->horizontalHeader();
    QCOMPARE(header->sectionSize(0), 150);
    // Measured against the viewport, which leaves out the grid's frame. If the viewport were 305
    // pixels wide, the second column would have to take 305 - 150 = 155.
    QCOMPARE(header->sectionSize(0) + header->sectionSize(1), grid->viewport()->width());
    m_fixture.window().resize(m_fixture.window().width() + 200, m_fixture.window().height());
    QCOMPARE(header->sectionSize(0) + header->sectionSize(1), grid->viewport()->width());

    QCOMPARE(m_fixture.child<QGroupBox>(u"GroupBox1"_s)->title(), u"Datalines"_s);
    QCOMPARE(m_fixture.child<QLabel>(u"Label1"_s)->text(), u"Skip first "_s);
    QCOMPARE(m_fixture.child<QLabel>(u"Label2"_s)->text(), u"Data Record is"_s);
    QCOMPARE(m_fixture.child<QLabel>(u"Label5"_s)->text(), u"(see Info on how the Logfile is expected)"_s);
    // Plain text joins the lines with a newline, so splitting gives one entry per line. The
    // entries are compared exactly, including a blank at the end of a line.
    const QStringList hint = m_fixture.child<QPlainTextEdit>(u"Memo1"_s)->toPlainText().split(u'\n');
    QCOMPARE(hint.size(), 7);
    QCOMPARE(hint.first(), u"Hint:"_s);
    QCOMPARE(hint.at(5), u"content and make sure the hole line "_s);
}

// Checks the arrangement through relations between rectangles rather than fixed positions, so it
// holds for different fonts and styles as long as order, alignment and margins are kept.
void TestWindow::datalinesGroupReadsAsOneBox()
{
    m_fixture.showPage(1);
    auto *group = m_fixture.child<lornet::FramedGroupBox>(u"GroupBox1"_s);
    QVERIFY2(group, "the counts' group box sets its caption into its frame");
    const QRect frame = group->frameRect();
    const QRect caption = group->captionRect();
    // The caption's middle lies on the frame's top edge, give or take a pixel of rounding.
    QVERIFY(qAbs(caption.center().y() - frame.top()) <= 1);
    QVERIFY(caption.left() > frame.left() && caption.right() < frame.right());

    // Line by line inside the frame: the note, then "Skip first [n] Lines", then "Data Record is [n] Lines",
    // then "Line widths [text]".
    const auto place = [this, group](const QString &name) {
        const QWidget *control = m_fixture.child(name);
        return QRect(control->mapTo(group, QPoint(0, 0)), control->size());
    };
    const QStringList rows[] = {{u"Label5"_s},
                                {u"Label1"_s, u"edtSkipLines"_s, u"UpDown1"_s, u"Label3"_s},
                                {u"Label2"_s, u"edtDataLines"_s, u"UpDown2"_s, u"Label4"_s},
                                {u"LabelLineWidths"_s, u"edtLineWidths"_s}};
    constexpr int Margin = 4;
    // Starts at the caption's lower edge, so the first line has to clear the caption just as each
    // later line has to clear the one before.
    int rowTop = caption.bottom();
    int lowest = 0;
    for (const QStringList &row : rows) {
        QRect previous;
        for (const QString &name : row) {
            const QRect at = place(name);
            QVERIFY2(at.left() >= frame.left() + Margin && at.right() <= frame.right() - Margin
                         && at.bottom() <= frame.bottom() - Margin,
                     qPrintable(name));
            QVERIFY2(at.top() > rowTop, qPrintable(name + u" is not below the line above"_s));
            // A default QRect is null, so the first control of a line has no left neighbour to be
            // compared with.
            if (!previous.isNull()) {
                QVERIFY2(at.left() > previous.right(), qPrintable(name));
                // Centres are compared because labels and boxes differ in height: a box from y 20
                // to 40 and a label from 22 to 38 both have their centre at 30.
                QVERIFY2(qAbs(at.center().y() - previous.center().y()) <= 1, qPrintable(name));
            }
            previous = at;
            lowest = qMax(lowest, at.bottom());
        }
        // Changed only after the whole line is done, so all controls of one line are measured
        // against the same edge.
        rowTop = previous.bottom();
    }
    // Each count's step buttons sit right next to its box.
    QCOMPARE(place(u"UpDown1"_s).left(), place(u"edtSkipLines"_s).right() + 1);
    QCOMPARE(place(u"UpDown2"_s).left(), place(u"edtDataLines"_s).right() + 1);
    // No large empty area below the counts.
    QVERIFY2(frame.bottom() - lowest <= 16, qPrintable(QString::number(frame.bottom() - lowest)));

    // The hint follows below the box, in line with it, each of its lines unbroken.
    auto *hint = m_fixture.child<QPlainTextEdit>(u"Memo1"_s);
    QVERIFY(hint->y() > group->geometry().bottom());
    QCOMPARE(hint->x(), group->x());
    // A block whose layout has more than one line has been wrapped.
    for (QTextBlock block = hint->document()->begin(); block.isValid(); block = block.next())
        QCOMPARE(block.layout()->lineCount(), 1);
    // QPlainTextEdit's document gives its height in lines, not pixels, so the viewport is
    // converted to whole lines. With a spacing of 15, a viewport of 105 pixels holds 7 lines but
    // one of 104 only 6.
    QVERIFY(hint->document()->size().height() <= hint->viewport()->height() / hint->fontMetrics().lineSpacing());

    // The laid-out panel still lets the splitter widen the grid over it, as far as the window goes.
    auto *splitter = m_fixture.child<QSplitter>(u"Splitter2"_s);
    const int total = splitter->sizes().at(0) + splitter->sizes().at(1);
    // The sum stays the same, so only the division moves. The splitter does not make a pane
    // smaller than its minimum size, so a panel whose layout demanded more room would end up wider
    // than 20.
    splitter->setSizes({total - 20, 20});
    QCOMPARE(splitter->sizes().at(1), 20);
}

// Steps one count by the arrow keys and the other by the mouse, so both ways are covered.
void TestWindow::spinButtonsStepTheCounts()
{
    m_fixture.showPage(1);
    auto *skipLines = m_fixture.child<QLineEdit>(u"edtSkipLines"_s);
    auto *dataLines = m_fixture.child<QLineEdit>(u"edtDataLines"_s);
    QCOMPARE(skipLines->text(), u"3"_s);
    QCOMPARE(dataLines->text(), u"3"_s);

    skipLines->setFocus();
    QTest::keyClick(skipLines, Qt::Key_Up);
    QCOMPARE(skipLines->text(), u"4"_s);
    // Two presses more than the four needed to get from 4 to 0.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(skipLines, Qt::Key_Down);
    QCOMPARE(skipLines->text(), u"0"_s); // stops at 0, no wrap

    auto *upDown = m_fixture.child<lornet::StepButtons>(u"UpDown2"_s);
    // Searched for inside UpDown2, so the step buttons of the other count cannot be found by
    // mistake. The clicks take the count from 3 to 4 and then down to 2.
    QTest::mouseClick(upDown->findChild<QToolButton *>(u"up"_s), Qt::LeftButton);
    QCOMPARE(dataLines->text(), u"4"_s);
    QTest::mouseClick(upDown->findChild<QToolButton *>(u"down"_s), Qt::LeftButton);
    QTest::mouseClick(upDown->findChild<QToolButton *>(u"down"_s), Qt::LeftButton);
    QCOMPARE(dataLines->text(), u"2"_s);

    // The box takes any text; only the analysis run reads it as a number.
    dataLines->selectAll();
    QTest::keyClicks(dataLines, u"abc"_s);
    QCOMPARE(dataLines->text(), u"abc"_s);
    QVERIFY(m_fixture.errors().texts.isEmpty());
}

void TestWindow::everyControlHasAName()
{
    // Every control that takes the focus or a click, on each page in turn, as
    // assistive tools read it.
    QStringList unnamed;
    // Walks through all pages and gathers every nameless control before failing, so one run
    // reports them all.
    auto *pages = m_fixture.child<QTabWidget>(u"PageControl1"_s);
    for (int page = 0; page < pages->count(); ++page) {
        m_fixture.showPage(page);
        if (page == 1)
            m_fixture.grid()->setFocus(); // opens the cell editor
        // Fetched only after the page is shown and the grid has the focus, so that the cell editor
        // is in the list too. The search covers the whole window, and the visibility test below
        // drops the controls of the other pages.
        const auto controls = m_fixture.window().findChildren<QWidget *>();
        for (QWidget *control : controls) {
            if (!control->isVisible()
                || (control->focusPolicy() == Qt::NoFocus && !qobject_cast<QAbstractButton *>(control)))
                continue;
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
            if (!accessible || accessible->text(QAccessible::Name).trimmed().isEmpty()) {
                // Many inner widgets have no object name, so the message gives the nearest named
                // ancestor as the place to look. The climb ends at the top-level widget if none is
                // named.
                const QWidget *named = control->parentWidget();
                while (named->objectName().isEmpty() && named->parentWidget())
                    named = named->parentWidget();
                unnamed.append(u"%1 (%2 in %3)"_s.arg(QString::fromLatin1(control->metaObject()->className()),
                                                      control->objectName(), named->objectName()));
            }
        }
    }
    // Controls outside the tab pages are visible on every turn and would be listed once per page.
    unnamed.removeDuplicates();
    QVERIFY2(unnamed.isEmpty(), qPrintable(u"without a name: "_s + unnamed.join(u"; "_s)));

    // The loop above only asks that a name exists; these checks fix the wording for the main
    // controls.
    const auto nameOf = [this](const QString &objectName) {
        return QAccessible::queryAccessibleInterface(m_fixture.child(objectName))->text(QAccessible::Name);
    };
    QCOMPARE(nameOf(u"mmoLogfile"_s), u"Log text"_s);
    QCOMPARE(nameOf(u"lstResult"_s), u"Results"_s);
    QCOMPARE(nameOf(u"lstSettings"_s), u"Column layout"_s);
    QCOMPARE(nameOf(u"edtSkipLines"_s), u"Skip first lines"_s);
    QCOMPARE(nameOf(u"edtDataLines"_s), u"Data record lines"_s);
}

void TestWindow::errorBoxHasIconTitleAndOk()
{
    // The box is examined without being shown. The unique_ptr deletes it at the end of the test,
    // while its parent window is still there, and a deleted child takes itself off its parent's
    // list.
    const std::unique_ptr<QMessageBox> box(
        lornet::createErrorMessageBox(&m_fixture.window(), u"Lornet"_s, u"Argument out of range."_s));
    QCOMPARE(box->icon(), QMessageBox::Critical);
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box->windowTitle(), u"Lornet"_s);
    QCOMPARE(box->text(), u"Argument out of range."_s);
}

// Two ways to close, each run on its own window, since a window can only be closed once per run.
void TestWindow::closingAsksNothing_data()
{
    QTest::addColumn<bool>("byShortcut");
    QTest::newRow("Ctrl+E") << true;
    QTest::newRow("close box") << false;
}

void TestWindow::closingAsksNothing()
{
    QFETCH(bool, byShortcut);
    // Gives the window text that has not been saved, so there would be something to ask about.
    m_fixture.pane()->replaceText(u"unsaved text"_s);
    if (byShortcut)
        QTest::keyClick(m_fixture.pane(), Qt::Key_E, Qt::ControlModifier);
    else
        QVERIFY(m_fixture.window().close());
    // Holds for both ways. On the shortcut path it is the only sign that the window closed, as a
    // key click returns nothing to check.
    QVERIFY(!m_fixture.window().isVisible());
    QVERIFY(m_fixture.errors().texts.isEmpty());
}

QTEST_MAIN(TestWindow)
#include "TestWindow.moc"
