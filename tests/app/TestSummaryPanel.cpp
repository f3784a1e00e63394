// The column summary beside the result list: opened from a column header's
// context menu, its bars and groupings, Copy Summary, and the filters its bars
// narrow the table to, on the real window.
#include "WindowFixture.h"

#include "LogGenerator.h"
#include "SummaryBar.h"
#include "SummaryPanel.h"
#include "TextFileDialog.h"
#include "TimeChart.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using lornet::TextFileDialog;

namespace {

// Logical columns of the result table, used to find header sections and expected again in the
// panel's filter requests.
constexpr int DateColumn = 1;
constexpr int TimeColumn = 2;
constexpr int SourceColumn = 3;
constexpr int PriorityColumn = 5;
constexpr int NoteColumn = 7;
// The expected shares rest on this number: 10 of 25 records give 40.0%, 2 give 8.0% and 1 gives
// 4.0%.
constexpr int Records = 25;

// 25 records: sources "10.0.0.0:1" twice, then 23 others once each;
// priorities "alert" and "info" 10 times each (alert first) and 5 blank;
// times in 14:47 twenty times and 14:49 four times, on 2013-06-11, and one
// date that does not parse. The first note is an address, the others text.
QByteArray crafted(int records = Records)
{
    lornet::LogGeneratorOptions options;
    options.records = records;
    lornet::LogGenerator generator(options);
    QByteArray log = generator.header();
    for (int i = 0; i < records; ++i) {
        lornet::LogRecordFields fields = generator.nextRecord();
        // Records 0 and 1 share address 0 and record i from 2 on gets i - 1, so the last, record
        // 24, has 10.0.0.23. That makes 24 addresses, four more than the panel shows as bars of
        // their own.
        fields.source = "10.0.0." + QByteArray::number(i < 2 ? 0 : i - 1) + ":1";
        // Records 4, 9, 14, 19 and 24 are blank. Of the others, the ten even ones are "alert" and
        // the ten odd ones "info".
        fields.priority = i % 5 == 4 ? "" : (i % 2 == 0 ? "alert" : "info");
        // The record with the bad date is also a blank one, so it counts among the five blanks but
        // adds nothing to their first and last times.
        fields.date = i == 24 ? "11.06.2013" : "2013-06-11";
        // Starting at 10 keeps the seconds at two digits: 14:47:10 to 14:47:29.
        fields.time = i < 20 ? "14:47:" + QByteArray::number(10 + i) : "14:49:00";
        if (i == 0)
            fields.note = "10.0.0.1:7";
        generator.appendRecord(fields, log);
    }
    return log + generator.trailer();
}

// Records over several hours of two days, so that the chart counts per
// hour: on 2013-06-11 three at 10:14, four at 14:05 and two at 15:30; on
// 2013-06-12 one at 14:10. A word that searched "14:" anywhere in the time
// would find the 10:14 records as well. The messages say BLOCK and ACCEPT
// by turns, BLOCK first: two of the four at 14:05 are BLOCK.
QByteArray acrossHours()
{
    const std::pair<const char *, const char *> times[] = {
        {"2013-06-11", "10:14:22"}, {"2013-06-11", "10:14:23"}, {"2013-06-11", "10:14:24"}, {"2013-06-11", "14:05:00"},
        {"2013-06-11", "14:05:01"}, {"2013-06-11", "14:05:02"}, {"2013-06-11", "14:05:03"}, {"2013-06-11", "15:30:00"},
        {"2013-06-11", "15:30:01"}, {"2013-06-12", "14:10:00"},
    };
    lornet::LogGeneratorOptions options;
    // The generator is told the same number of records as the loop below writes.
    options.records = int(std::size(times));
    lornet::LogGenerator generator(options);
    QByteArray log = generator.header();
    bool block = true;
    for (const auto &[date, time] : times) {
        lornet::LogRecordFields fields = generator.nextRecord();
        fields.date = date;
        fields.time = time;
        // BLOCK falls on the even entries. Entries 3 to 6 are the 14:05 ones, so 14:05:01 and
        // 14:05:03 are BLOCK.
        fields.message = block ? "from LAN to WAN, BLOCK" : "from WAN to LAN, ACCEPT";
        block = !block;
        generator.appendRecord(fields, log);
    }
    return log + generator.trailer();
}

// Sources of IPv4 addresses with and without ports and one IPv6 address,
// a second apart from 2013-06-11 10:00:00 on: 10.0.0.5 with port 443 three
// times and port 80 twice, 10.0.0.9:443, [2001:db8::5]:443 and 10.0.1.7
// without a port.
QByteArray addresses()
{
    const char *const sources[] = {"10.0.0.5:443", "10.0.0.5:80", "10.0.0.5:443",      "10.0.0.9:443",
                                   "10.0.0.5:443", "10.0.0.5:80", "[2001:db8::5]:443", "10.0.1.7"};
    lornet::LogGeneratorOptions options;
    options.records = int(std::size(sources));
    lornet::LogGenerator generator(options);
    QByteArray log = generator.header();
    int second = 0;
    for (const char *source : sources) {
        lornet::LogRecordFields fields = generator.nextRecord();
        fields.source = source;
        fields.date = "2013-06-11";
        // One digit is appended to "10:00:0", so the list can hold at most ten sources.
        fields.time = "10:00:0" + QByteArray::number(second++);
        generator.appendRecord(fields, log);
    }
    return log + generator.trailer();
}

// Turns bars into texts like "alert=10", so that one comparison checks labels, counts and order
// together.
QStringList described(const QList<lornet::SummaryBar *> &bars)
{
    QStringList texts;
    for (const lornet::SummaryBar *bar : bars)
        texts.append(bar->label() + u'=' + QString::number(bar->count()));
    return texts;
}

} // namespace

// Drives the panel as a user would: openLog() fills the table through the Open action, summarize()
// opens the panel from the header's menu, and chooseGrouping() changes how addresses are put
// together. Tests then read the bars, the filter box and the row count. A log has to be open
// before a column is summarized, and a column summarized before a grouping is chosen. The panel
// refreshes with a delay when rows change, hence the QTRY checks after such changes.
class TestSummaryPanel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void hiddenAtStart();
    void headerMenuSummarizesTheColumn();
    void valueBars_data();
    void valueBars();
    void groupings_data();
    void groupings();
    void addressesAmongTextGroupByValue();
    void copySummaryTakesEveryValue_data();
    void copySummaryTakesEveryValue();
    void clickingAValueBarAsksForItsFilter_data();
    void clickingAValueBarAsksForItsFilter();
    void clickingATimeBarAsksForItsBucket();
    void clickingAValueBarShowsExactlyItsRows_data();
    void clickingAValueBarShowsExactlyItsRows();
    void clickingATimeBarShowsExactlyItsRows_data();
    void clickingATimeBarShowsExactlyItsRows();
    void followsTheRows();
    void closeButtonHidesThePanel();

private:
    void openLog(const QByteArray &bytes);
    // The header's context menu over a column, as a right click opens it.
    QMenu *openHeaderMenu(int column);
    void summarize(int column);
    // Picks a grouping in the panel's choice by keys, as the user does.
    void chooseGrouping(const QString &name);
    // Looked up on each call, so no pointer is kept from one test's window to the next.
    lornet::SummaryPanel *panel() const { return m_fixture.child<lornet::SummaryPanel>(u"pnlSummary"_s); }

    WindowFixture m_fixture;
    // Made anew for each test row and holding the logs that openLog() writes.
    std::unique_ptr<QTemporaryDir> m_folder;
    // Numbers the log files and is not set back between tests, so two logs opened in one test get
    // different paths.
    int m_logs = 0;
};

void TestSummaryPanel::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QVERIFY(m_fixture.open());
}

void TestSummaryPanel::cleanup()
{
    // The window goes first, since the folder, deleted with its files, holds the log it had open.
    m_fixture.close();
    m_folder.reset();
}

// Writes the bytes to a new file and has the Open dialog answer with its path, so the log takes
// the same way in as one picked by hand. A failed check returns only from this helper; the calling
// test runs on.
void TestSummaryPanel::openLog(const QByteArray &bytes)
{
    const QString path = m_folder->filePath(u"log%1.txt"_s.arg(++m_logs));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    // Closing writes out what is still buffered, so that the application reads the whole log.
    file.close();
    // The path is captured by value because the dialog keeps the answerer after this function has
    // returned.
    m_fixture.child<TextFileDialog>(u"OpenTextFileDialog1"_s)->setAnswerer([path](const QFileDialog &) {
        return std::optional(TextFileDialog::Answer{path, -1});
    });
    m_fixture.action(u"Open1"_s)->trigger();
    QCOMPARE(m_fixture.errors().texts, QStringList());
}

// Returns the menu without waiting for it to show; callers wait for that themselves.
QMenu *TestSummaryPanel::openHeaderMenu(int column)
{
    QHeaderView *header = m_fixture.list()->horizontalHeader();
    QWidget *viewport = header->viewport();
    // The position is in the header viewport's coordinates, as both the mouse events and the
    // context menu event expect.
    const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mousePress(viewport, Qt::RightButton, {}, centre);
    QContextMenuEvent request(QContextMenuEvent::Mouse, centre, viewport->mapToGlobal(centre));
    // A press simulated by QTest on a widget does not bring a context menu event of its own, so
    // one is sent between press and release.
    QApplication::sendEvent(viewport, &request);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, centre);
    return m_fixture.list()->headerContextMenu();
}

void TestSummaryPanel::summarize(int column)
{
    QMenu *menu = openHeaderMenu(column);
    QTRY_VERIFY(menu->isVisible());
    QAction *summarize = m_fixture.list()->summarizeColumnAction();
    // The menu has to be on screen by now, as the click goes to the place where the action is
    // drawn.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(summarize).center());
    QTRY_VERIFY(!menu->isVisible());
    QVERIFY(panel()->isVisible());
}

// Works only while the choice is visible, that is on a column of addresses.
void TestSummaryPanel::chooseGrouping(const QString &name)
{
    auto *choice = panel()->findChild<QComboBox *>(u"cmbGrouping"_s);
    QVERIFY(choice->isVisible());
    const int index = choice->findText(name);
    QVERIFY2(index >= 0, qPrintable(name));
    choice->setFocus();
    // Home goes to the first entry whatever is chosen now, so the index is also the number of Down
    // presses. "Port", at index 2, takes Home and two Downs and passes "Address and port" on the
    // way.
    QTest::keyClick(choice, Qt::Key_Home);
    for (int step = 0; step < index; ++step)
        QTest::keyClick(choice, Qt::Key_Down);
    QCOMPARE(choice->currentText(), name);
}

void TestSummaryPanel::hiddenAtStart()
{
    QVERIFY(panel());
    // isHidden() tells that the panel itself is hidden, which isVisible() could not tell apart
    // from a hidden parent.
    QVERIFY(panel()->isHidden());
    // The list fills the splitter alone.
    auto *splitter = m_fixture.child<QSplitter>(u"Splitter3"_s);
    // The list sits in the splitter inside a parent widget, so that parent, not the list, is the
    // first pane.
    QCOMPARE(splitter->widget(0), m_fixture.list()->parentWidget());
    QCOMPARE(m_fixture.list()->width(), splitter->width());
}

void TestSummaryPanel::headerMenuSummarizesTheColumn()
{
    openLog(crafted());
    QMenu *menu = openHeaderMenu(PriorityColumn);
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(QApplication::activePopupWidget(), menu);
    // The header has a menu of its own, not the rows' menu.
    QVERIFY(!m_fixture.list()->contextMenu()->isVisible());
    QStringList captions;
    for (const QAction *action : menu->actions()) {
        captions.append(action->text());
        QVERIFY(action->isEnabled());
    }
    QCOMPARE(captions, QStringList{u"Summarize Column"_s});
    // Closed again because summarize() opens the menu itself.
    menu->close();

    summarize(PriorityColumn);
    QCOMPARE(panel()->column(), PriorityColumn);
    QCOMPARE(panel()->findChild<QLabel *>(u"lblSummaryTitle"_s)->text(), u"Priority"_s);
    // The blank cells count as a value: alert, info and empty make three.
    QCOMPARE(panel()->findChild<QLabel *>(u"lblSummaryCounts"_s)->text(), u"25 rows, 3 values"_s);
    // Beside the list, not over it.
    QVERIFY(panel()->geometry().left() > m_fixture.list()->geometry().right());
    QVERIFY(m_fixture.list()->width() > panel()->width());
    QVERIFY(panel()->width() >= panel()->minimumSizeHint().width());
    QCOMPARE(m_fixture.errors().texts, QStringList());
}

void TestSummaryPanel::valueBars_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("grouping"); // empty: no choice shown
    QTest::addColumn<QStringList>("bars");
    QTest::addColumn<QList<double>>("shares"); // of the largest value; the rest at most all
    QTest::addColumn<QString>("firstShare");   // of all rows
    QTest::addColumn<QString>("firstSeen");

    // A share is relative to the largest count, so 10, 10 and 5 give 1, 1 and 0.5. The percentage
    // is of all rows: 10 of 25. The times run from the first alert, record 0 at 14:47:10, to the
    // last, record 22 at 14:49:00.
    QTest::newRow("equal counts in order of appearance, then the empty cells")
        << PriorityColumn << QString() << QStringList{u"alert=10"_s, u"info=10"_s, u"(empty)=5"_s}
        << QList<double>{1, 1, 0.5} << u"40.0%"_s << u"2013-06-11 14:47:10 \u2013 14:49:00"_s;
    QStringList sources{u"10.0.0.0=2"_s};
    for (int i = 1; i <= 19; ++i)
        sources.append(u"10.0.0.%1=1"_s.arg(i));
    sources.append(u"(4 other values)=4"_s);
    // One record against the largest count of two gives 0.5. The rest, four against two, would
    // give 2 and is held at 1, the full length.
    QList<double> sourceShares(21, 0.5);
    sourceShares.first() = sourceShares.last() = 1;
    QTest::newRow("addresses, port left out: the top 20 and the rest")
        << SourceColumn << u"Address"_s << sources << sourceShares << u"8.0%"_s
        << u"2013-06-11 14:47:10 \u2013 14:47:11"_s;
}

// Checks the bars of a column just opened, and that the grouping choice shows for addresses only.
void TestSummaryPanel::valueBars()
{
    QFETCH(int, column);
    QFETCH(QString, grouping);
    QFETCH(QStringList, bars);
    QFETCH(QList<double>, shares);
    QFETCH(QString, firstShare);
    QFETCH(QString, firstSeen);

    openLog(crafted());
    summarize(column);
    const QList<lornet::SummaryBar *> shown = panel()->valueBars();
    // Has to pass before the loop: it proves that there are as many bars as expected, and the loop
    // indexes the row's shares by bar.
    QCOMPARE(described(shown), bars);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        QVERIFY2(qAbs(shown[i]->share() - shares[i]) < 1e-9, qPrintable(shown[i]->label()));
        // The bars come in the order they are drawn, from top to bottom.
        if (i > 0)
            QVERIFY(shown[i]->geometry().top() > shown[i - 1]->geometry().top());
    }
    for (lornet::SummaryBar *bar : shown) {
        QVERIFY(bar->isVisible());
        QVERIFY(!bar->accessibleName().isEmpty());
    }
    QCOMPARE(shown.first()->shareText(), firstShare);
    QCOMPARE(shown.first()->times(), firstSeen);
    QVERIFY(shown.first()->toolTip().contains(firstSeen));

    auto *choice = panel()->findChild<QComboBox *>(u"cmbGrouping"_s);
    QCOMPARE(choice->isVisible(), !grouping.isEmpty());
    if (!grouping.isEmpty()) {
        QCOMPARE(choice->currentText(), grouping);
        QCOMPARE(choice->accessibleName(), u"Group by"_s);
        QStringList choices;
        for (int i = 0; i < choice->count(); ++i)
            choices.append(choice->itemText(i));
        // The second pair of parentheses keeps the commas in the braces from splitting the macro's
        // arguments.
        QCOMPARE(choices, (QStringList{u"Address"_s, u"Address and port"_s, u"Port"_s, u"Network"_s}));
    }
}

void TestSummaryPanel::groupings_data()
{
    QTest::addColumn<QString>("grouping");
    QTest::addColumn<QStringList>("bars");

    QTest::newRow("address") << u"Address"_s
                             << QStringList{u"10.0.0.5=5"_s, u"10.0.0.9=1"_s, u"10.0.1.7=1"_s, u"2001:db8::5=1"_s};
    QTest::newRow("address and port") << u"Address and port"_s
                                      << QStringList{u"10.0.0.5:443=3"_s, u"10.0.0.5:80=2"_s, u"10.0.0.9:443=1"_s,
                                                     u"10.0.1.7=1"_s, u"[2001:db8::5]:443=1"_s};
    QTest::newRow("port") << u"Port"_s << QStringList{u"443=5"_s, u"80=2"_s, u"(none)=1"_s};
    QTest::newRow("network") << u"Network"_s
                             << QStringList{u"10.0.0.0/24=6"_s, u"10.0.1.0/24=1"_s, u"2001:db8::/64=1"_s};
}

// Checks a grouping chosen by hand, then that it outlasts a new analysis but not a change of
// column.
void TestSummaryPanel::groupings()
{
    QFETCH(QString, grouping);
    QFETCH(QStringList, bars);

    openLog(addresses());
    summarize(SourceColumn);
    chooseGrouping(grouping);
    QCOMPARE(described(panel()->valueBars()), bars);
    // The number of bars can stand for the number of values because no grouping here reaches the
    // twenty bars after which values are put together.
    QCOMPARE(panel()->findChild<QLabel *>(u"lblSummaryCounts"_s)->text(), u"8 rows, %1 values"_s.arg(bars.size()));

    // The choice stays while the rows change, and goes with another column.
    m_fixture.action(u"Analyze1"_s)->trigger();
    QTRY_COMPARE(described(panel()->valueBars()), bars);
    summarize(PriorityColumn);
    QVERIFY(panel()->findChild<QComboBox *>(u"cmbGrouping"_s)->isHidden());
    summarize(SourceColumn);
    // Back on the address column the panel starts with Address again, whatever was chosen there
    // before.
    QCOMPARE(panel()->grouping(), lornet::SummaryGrouping::Address);
}

// One address among text does not make a column of addresses: the grouping stays Value and no
// choice is offered.
void TestSummaryPanel::addressesAmongTextGroupByValue()
{
    openLog(crafted());
    summarize(NoteColumn);
    QCOMPARE(panel()->grouping(), lornet::SummaryGrouping::Value);
    QVERIFY(panel()->findChild<QComboBox *>(u"cmbGrouping"_s)->isHidden());
    // The address keeps its port: it is a value like the others.
    QVERIFY(described(panel()->valueBars()).contains(u"10.0.0.1:7=1"_s));
}

void TestSummaryPanel::copySummaryTakesEveryValue_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("grouping");  // empty: as the panel opens
    QTest::addColumn<QStringList>("lines"); // the header, the first value's line and the last one's
    QTest::addColumn<int>("lineCount");

    QTest::newRow("all 24 addresses, not only the top 20")
        << SourceColumn << QString()
        << QStringList{u"Source\tRecords\tShare\tFirst\tLast"_s,
                       u"10.0.0.0\t2\t8.0%\t2013-06-11 14:47:10\t2013-06-11 14:47:11"_s,
                       // The record whose date does not parse.
                       u"10.0.0.23\t1\t4.0%\t\t"_s}
        << 1 + 24;
    // The crafted sources all have port 1, which leaves a single value line. It is both the first
    // and the last one, so it is listed twice here while the line count is 2.
    QTest::newRow("by port, as chosen") << SourceColumn << u"Port"_s
                                        << QStringList{u"Source\tRecords\tShare\tFirst\tLast"_s,
                                                       u"1\t25\t100.0%\t2013-06-11 14:47:10\t2013-06-11 14:49:00"_s,
                                                       u"1\t25\t100.0%\t2013-06-11 14:47:10\t2013-06-11 14:49:00"_s}
                                        << 2;
    // The blank value is copied as empty text, not as the bar's "(empty)". Its times run from
    // record 4 at 14:47:14 to record 19 at 14:47:29; record 24 counts among the five but has no
    // date.
    QTest::newRow("values, the empty one among them")
        << PriorityColumn << QString()
        << QStringList{u"Priority\tRecords\tShare\tFirst\tLast"_s,
                       u"alert\t10\t40.0%\t2013-06-11 14:47:10\t2013-06-11 14:49:00"_s,
                       u"\t5\t20.0%\t2013-06-11 14:47:14\t2013-06-11 14:47:29"_s}
        << 4;
}

void TestSummaryPanel::copySummaryTakesEveryValue()
{
    QFETCH(int, column);
    QFETCH(QString, grouping);
    QFETCH(QStringList, lines);
    QFETCH(int, lineCount);

    // Text left from an earlier row must not pass for a fresh copy.
    QApplication::clipboard()->clear();
    openLog(crafted());
    summarize(column);
    if (!grouping.isEmpty())
        chooseGrouping(grouping);
    auto *copy = panel()->findChild<QToolButton *>(u"btnCopySummary"_s);
    QCOMPARE(copy->accessibleName(), u"Copy Summary"_s);
    QTest::mouseClick(copy, Qt::LeftButton);
    const QString text = QApplication::clipboard()->text();
    QVERIFY(text.endsWith(u'\n'));
    // The final line break is taken off first, as splitting would otherwise give an empty line at
    // the end.
    const QStringList copied = text.chopped(1).split(u'\n');
    // Also guards the next check, which reads the second line.
    QCOMPARE(copied.size(), lineCount);
    QCOMPARE((QStringList{copied.first(), copied.at(1), copied.last()}), lines);
}

void TestSummaryPanel::clickingAValueBarAsksForItsFilter_data()
{
    // The bar is an index into the panel's bars from the top: on the crafted priorities 0 is
    // alert, 1 info and 2 the blanks; on the sources 20 is the rest after the top twenty.
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("bar");
    QTest::addColumn<QString>("words"); // empty: no request
    QTest::addColumn<qint64>("rows");

    QTest::newRow("a value") << PriorityColumn << 1 << u"Priority=info"_s << qint64(10);
    QTest::newRow("an address, any port") << SourceColumn << 0 << u"Source=10.0.0.0"_s << qint64(2);
    // Blank cells and the rest have no filter words, so clicking them must send nothing; the row
    // count is not looked at then.
    QTest::newRow("empty cells: nothing") << PriorityColumn << 2 << QString() << qint64(0);
    QTest::newRow("the rest: nothing") << SourceColumn << 20 << QString() << qint64(0);
}

void TestSummaryPanel::clickingAValueBarAsksForItsFilter()
{
    QFETCH(int, column);
    QFETCH(int, bar);
    QFETCH(QString, words);
    QFETCH(qint64, rows);

    openLog(crafted());
    summarize(column);
    // The spy is set up after the panel has opened, so it records only what the click causes.
    QSignalSpy requests(panel(), &lornet::SummaryPanel::filterRequested);
    lornet::SummaryBar *clicked = panel()->valueBars().at(bar);
    QTest::mouseClick(clicked, Qt::LeftButton, {}, clicked->rect().center());
    if (words.isEmpty()) {
        QCOMPARE(requests.size(), 0);
        return;
    }
    QCOMPARE(requests.size(), 1);
    // A value bar names its one column, the words for the filter and the number of rows the bar
    // counted.
    QCOMPARE(requests.first(), (QVariantList{QVariant::fromValue(QList<int>{column}), words, rows}));
}

// The crafted times span three minutes, so the chart counts per minute, and a click has to name
// both the date and the time column.
void TestSummaryPanel::clickingATimeBarAsksForItsBucket()
{
    openLog(crafted());
    summarize(PriorityColumn);
    lornet::TimeChart *chart = panel()->timeChart();
    QVERIFY(chart->isVisible());
    QCOMPARE(panel()->findChild<QLabel *>(u"lblSummaryTime"_s)->text(), u"Records per minute"_s);
    const auto *note = panel()->findChild<QLabel *>(u"lblSummaryTimeNote"_s);
    QVERIFY(note->isVisible());
    // This is record 24, whose date does not parse; it is told in the note and counted in no bar.
    QVERIFY2(note->text().startsWith(u"1 row without a date"_s), qPrintable(note->text()));

    const lornet::TimeSummary &summary = chart->summary();
    // The slots are the minutes 14:47, 14:48 and 14:49, but only the two with records have a
    // bucket. Their 20 and 4 records and the undated one make up the 25.
    QCOMPARE(summary.slotCount, 3);
    QCOMPARE(summary.buckets.size(), size_t(2));
    QCOMPARE(summary.buckets[0].count, 20);
    QCOMPARE(summary.buckets[1].count, 4);
    // The fuller bar is the taller; the empty minute between them leaves a gap.
    QVERIFY(chart->barRect(0).height() > chart->barRect(1).height());
    QVERIFY(chart->barRect(1).left() - chart->barRect(0).right() > chart->barRect(0).width());
    // A point halfway between the two bars, level with the middle of the taller one, lies in the
    // empty minute and belongs to no bucket.
    QCOMPARE(chart->bucketAt(
                 QPoint((chart->barRect(0).right() + chart->barRect(1).left()) / 2, chart->barRect(0).center().y())),
             -1);

    QSignalSpy requests(panel(), &lornet::SummaryPanel::filterRequested);
    QTest::mouseClick(chart, Qt::LeftButton, {}, chart->barRect(1).center());
    QCOMPARE(requests.size(), 1);
    // The word for a minute ends in a star to take in its seconds; the four records of 14:49
    // match.
    QCOMPARE(requests.first(),
             (QVariantList{QVariant::fromValue(QList<int>{DateColumn, TimeColumn}), u"Date=2013-06-11 Time=14:49*"_s,
                           qint64(4)}));
}

// Gives for each row what is typed before the panel opens, which bar is clicked and the exact
// filter text expected afterwards. Two rules show: a typed word that the clicked one makes
// needless is dropped, and one that still narrows the rows stays in front.
void TestSummaryPanel::clickingAValueBarShowsExactlyItsRows_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("grouping"); // empty: as the panel opens
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("bar");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("rows");

    const QByteArray log = crafted();
    // The typed word excludes nothing, as the ten rows show; it is there to prove that it is kept.
    QTest::newRow("a priority, after the words typed") << log << PriorityColumn << QString() << u"-nothing-like-this"_s
                                                       << 1 << u"-nothing-like-this Priority=info"_s << 10;
    // With alert filtered out, info is the top bar, hence index 0 and not 1. Its word replaces the
    // other word on Priority.
    QTest::newRow("a word on the same column gives way")
        << log << PriorityColumn << QString() << u"-Priority=alert -nothing-like-this"_s << 0
        << u"-nothing-like-this Priority=info"_s << 10;

    const QByteArray sources = addresses();
    QTest::newRow("an address, any port") << sources << SourceColumn << QString() << u"-nothing-like-this"_s << 0
                                          << u"-nothing-like-this Source=10.0.0.5"_s << 5;
    QTest::newRow("an IPv6 address") << sources << SourceColumn << u"Address"_s << QString() << 3
                                     << u"Source=2001:db8::5"_s << 1;
    QTest::newRow("an address and port") << sources << SourceColumn << u"Address and port"_s << QString() << 1
                                         << u"Source=10.0.0.5:80"_s << 2;
    QTest::newRow("an address without a port, beside its ports")
        << sources << SourceColumn << u"Address and port"_s << QString() << 3 << u"Source=\"10.0.1.7\""_s << 1;
    QTest::newRow("an IPv6 address and port")
        << sources << SourceColumn << u"Address and port"_s << QString() << 4 << u"Source=[2001:db8::5]:443"_s << 1;
    QTest::newRow("a port") << sources << SourceColumn << u"Port"_s << QString() << 0 << u"Source=:443"_s << 5;
    QTest::newRow("a network") << sources << SourceColumn << u"Network"_s << QString() << 0 << u"Source=10.0.0.0/24"_s
                               << 6;
    // The typed network lets six rows through, five of them from 10.0.0.5. The address lies inside
    // the network, so the network word adds nothing and goes.
    QTest::newRow("a network typed gives way to an address in it")
        << sources << SourceColumn << QString() << u"Source=10.0.0.0/24"_s << 0 << u"Source=10.0.0.5"_s << 5;
    // Without the port word, all five of 10.0.0.5 would show, not the bar's three.
    QTest::newRow("a port typed stays beside an address")
        << sources << SourceColumn << QString() << u"Source=:443"_s << 0 << u"Source=:443 Source=10.0.0.5"_s << 3;
}

// Checks the whole way from a bar to the table: filter text, rows shown, and the panel summarizing
// what is left.
void TestSummaryPanel::clickingAValueBarShowsExactlyItsRows()
{
    QFETCH(QByteArray, log);
    QFETCH(int, column);
    QFETCH(QString, grouping);
    QFETCH(QString, typed);
    QFETCH(int, bar);
    QFETCH(QString, filter);
    QFETCH(int, rows);

    openLog(log);
    auto *box = m_fixture.child<QLineEdit>(u"edtFilter"_s);
    // Typed before the column is summarized, so the bars are those of the rows already filtered.
    box->setText(typed);
    summarize(column);
    if (!grouping.isEmpty())
        chooseGrouping(grouping);
    // Kept from before the click, because the filtered rows make the panel summarize again and the
    // grouping has to outlast that.
    const lornet::SummaryGrouping chosen = panel()->grouping();
    lornet::SummaryBar *clicked = panel()->valueBars().at(bar);
    QCOMPARE(clicked->count(), rows);
    QTest::mouseClick(clicked, Qt::LeftButton, {}, clicked->rect().center());
    QCOMPARE(box->text(), filter);
    QCOMPARE(m_fixture.rowCount(), rows);
    // The panel follows: one bar, the one clicked, grouped as before.
    QTRY_COMPARE(panel()->values().rows, rows);
    QCOMPARE(described(panel()->valueBars()), QStringList{u"%1=%2"_s.arg(clicked->label()).arg(rows)});
    QCOMPARE(panel()->grouping(), chosen);
    QCOMPARE(m_fixture.errors().texts, QStringList());
}

void TestSummaryPanel::clickingATimeBarShowsExactlyItsRows_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("bar");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("rows");

    // The hours with records are 10, 14 and 15 of the first day and 14 of the second, so bar 1 is
    // 14:00 with four records. The Date word is needed: without it the record at 14:10 of the next
    // day would be a fifth row.
    QTest::newRow("nothing typed") << QString() << 1 << u"Date=2013-06-11 Time=14:*"_s << 4;
    // The bar counts the BLOCK rows of its hour, and only those show.
    QTest::newRow("after the words typed")
        << u"Message:BLOCK"_s << 1 << u"Message:BLOCK Date=2013-06-11 Time=14:*"_s << 2;
    // The click brings a Date word of its own, so the typed one is dropped and the new one stands
    // after Message.
    QTest::newRow("a date typed gives way")
        << u"Date=2013-06-11 Message:BLOCK"_s << 1 << u"Message:BLOCK Date=2013-06-11 Time=14:*"_s << 2;
    // 14:05:02 and 14:05:03 of the hour's four; without the time typed all four would show.
    QTest::newRow("a time typed stays beside its hour")
        << u"Time>=14:05:02"_s << 0 << u"Time>=14:05:02 Date=2013-06-11 Time=14:*"_s << 2;
}

// Checks the filter a time bar sets, the rows it leaves and the way back to the filter before.
void TestSummaryPanel::clickingATimeBarShowsExactlyItsRows()
{
    QFETCH(QString, typed);
    QFETCH(int, bar);
    QFETCH(QString, filter);
    QFETCH(int, rows);

    openLog(acrossHours());
    auto *box = m_fixture.child<QLineEdit>(u"edtFilter"_s);
    box->setText(typed);
    summarize(PriorityColumn);
    lornet::TimeChart *chart = panel()->timeChart();
    // The bar indexes and the expected words hold only if the chart counts by hour, so this is
    // checked before the click.
    QCOMPARE(chart->summary().size, lornet::TimeBucketSize::Hour);
    QCOMPARE(chart->summary().buckets.at(size_t(bar)).count, rows);
    // Taken before the click, to be compared once the Back button has undone it.
    const int shownBefore = m_fixture.rowCount();

    QTest::mouseClick(chart, Qt::LeftButton, {}, chart->barRect(bar).center());
    QCOMPARE(box->text(), filter);
    QCOMPARE(m_fixture.rowCount(), rows);
    QCOMPARE(m_fixture.errors().texts, QStringList());

    // The filter before the click is one step back.
    QTest::mouseClick(m_fixture.child<QToolButton>(u"btnFilterBack"_s), Qt::LeftButton);
    QCOMPARE(box->text(), typed);
    QCOMPARE(m_fixture.rowCount(), shownBefore);
}

// Checks that the panel keeps up with sorting and with new logs while open, and rests while
// closed.
void TestSummaryPanel::followsTheRows()
{
    openLog(crafted());
    summarize(PriorityColumn);
    // Sorted descending, the same rows give the same bars: equal counts in the values' order.
    m_fixture.list()->sortByHeaderClick(PriorityColumn);
    // The second click on the same header turns the order to descending.
    m_fixture.list()->sortByHeaderClick(PriorityColumn);
    QTRY_COMPARE(described(panel()->valueBars()), (QStringList{u"alert=10"_s, u"info=10"_s, u"(empty)=5"_s}));

    // A new run refills the table: the panel summarizes the new rows.
    openLog(crafted(5));
    QTRY_COMPARE(described(panel()->valueBars()), (QStringList{u"alert=2"_s, u"info=2"_s, u"(empty)=1"_s}));
    // The five records of the short log all have a date that parses; the bad one comes only at
    // record 24.
    QCOMPARE(panel()->timeChart()->summary().parsed, 5);

    // Closed, it does no work; opened again, it shows the rows as they are.
    panel()->findChild<QToolButton *>(u"btnSummaryClose"_s)->click();
    openLog(crafted(10));
    // Lets waiting events run, so that a refresh put off until later would have happened before
    // the check.
    QTest::qWait(0);
    // Still the five rows of the log before, not the ten now in the table.
    QCOMPARE(panel()->values().rows, 5);
    summarize(PriorityColumn);
    // No wait here: the panel has to be up to date as soon as the menu has opened it.
    QCOMPARE(panel()->values().rows, 10);
}

void TestSummaryPanel::closeButtonHidesThePanel()
{
    openLog(crafted());
    summarize(SourceColumn);
    auto *close = panel()->findChild<QToolButton *>(u"btnSummaryClose"_s);
    QVERIFY(!close->accessibleName().isEmpty());
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(panel()->isHidden());
    auto *splitter = m_fixture.child<QSplitter>(u"Splitter3"_s);
    // The splitter hands the freed width to the list in a later layout pass, so the check waits
    // for it.
    QTRY_COMPARE(m_fixture.list()->width(), splitter->width());
}

QTEST_MAIN(TestSummaryPanel)
#include "TestSummaryPanel.moc"
