// The column summary beside the result list: opened from a column header's
// context menu, its bars, and the filters its bars ask for, on the real window.
#include "WindowFixture.h"

#include "LogGenerator.h"
#include "SummaryBar.h"
#include "SummaryPanel.h"
#include "TextFileDialog.h"
#include "TimeChart.h"

#include <QApplication>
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

constexpr int SourceColumn = 3;
constexpr int PriorityColumn = 5;
constexpr int Records = 25;

// 25 records: sources "10.0.0.0:1" twice, then 23 others once each;
// priorities "alert" and "info" 10 times each (alert first) and 5 blank;
// times in 14:47 twenty times and 14:49 four times, on 2013-06-11, and one
// date that does not parse.
QByteArray crafted(int records = Records)
{
    lornet::LogGeneratorOptions options;
    options.records = records;
    lornet::LogGenerator generator(options);
    QByteArray log = generator.header();
    for (int i = 0; i < records; ++i) {
        lornet::LogRecordFields fields = generator.nextRecord();
        fields.source = "10.0.0." + QByteArray::number(i < 2 ? 0 : i - 1) + ":1";
        fields.priority = i % 5 == 4 ? "" : (i % 2 == 0 ? "alert" : "info");
        fields.date = i == 24 ? "11.06.2013" : "2013-06-11";
        fields.time = i < 20 ? "14:47:" + QByteArray::number(10 + i) : "14:49:00";
        generator.appendRecord(fields, log);
    }
    return log + generator.trailer();
}

// Records over several hours of two days, so that the chart counts per
// hour: on 2013-06-11 three at 10:14, four at 14:05 and two at 15:30; on
// 2013-06-12 one at 14:10. A word that searched "14:" anywhere in the time
// would find the 10:14 records as well.
QByteArray acrossHours()
{
    const std::pair<const char *, const char *> times[] = {
        {"2013-06-11", "10:14:22"}, {"2013-06-11", "10:14:23"}, {"2013-06-11", "10:14:24"},
        {"2013-06-11", "14:05:00"}, {"2013-06-11", "14:05:01"}, {"2013-06-11", "14:05:02"},
        {"2013-06-11", "14:05:03"}, {"2013-06-11", "15:30:00"}, {"2013-06-11", "15:30:01"},
        {"2013-06-12", "14:10:00"},
    };
    lornet::LogGeneratorOptions options;
    options.records = int(std::size(times));
    lornet::LogGenerator generator(options);
    QByteArray log = generator.header();
    for (const auto &[date, time] : times) {
        lornet::LogRecordFields fields = generator.nextRecord();
        fields.date = date;
        fields.time = time;
        generator.appendRecord(fields, log);
    }
    return log + generator.trailer();
}

QStringList described(const QList<lornet::SummaryBar *> &bars)
{
    QStringList texts;
    for (const lornet::SummaryBar *bar : bars)
        texts.append(bar->label() + u'=' + QString::number(bar->count()));
    return texts;
}

} // namespace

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
    void clickingAValueBarAsksForItsFilter_data();
    void clickingAValueBarAsksForItsFilter();
    void clickingATimeBarAsksForItsBucket();
    void clickingAValueBarShowsExactlyItsRows_data();
    void clickingAValueBarShowsExactlyItsRows();
    void clickingATimeBarShowsExactlyItsRows();
    void followsTheRows();
    void closeButtonHidesThePanel();

private:
    void openLog(const QByteArray &bytes);
    // The header's context menu over a column, as a right click opens it.
    QMenu *openHeaderMenu(int column);
    void summarize(int column);
    lornet::SummaryPanel *panel() const { return m_fixture.child<lornet::SummaryPanel>(u"pnlSummary"_s); }

    WindowFixture m_fixture;
    std::unique_ptr<QTemporaryDir> m_folder;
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
    m_fixture.close();
    m_folder.reset();
}

void TestSummaryPanel::openLog(const QByteArray &bytes)
{
    const QString path = m_folder->filePath(u"log%1.txt"_s.arg(++m_logs));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    m_fixture.child<TextFileDialog>(u"OpenTextFileDialog1"_s)->setAnswerer([path](const QFileDialog &) {
        return std::optional(TextFileDialog::Answer{path, -1});
    });
    m_fixture.action(u"Open1"_s)->trigger();
    QCOMPARE(m_fixture.errors().texts, QStringList());
}

QMenu *TestSummaryPanel::openHeaderMenu(int column)
{
    QHeaderView *header = m_fixture.list()->horizontalHeader();
    QWidget *viewport = header->viewport();
    const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mousePress(viewport, Qt::RightButton, {}, centre);
    QContextMenuEvent request(QContextMenuEvent::Mouse, centre, viewport->mapToGlobal(centre));
    QApplication::sendEvent(viewport, &request);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, centre);
    return m_fixture.list()->headerContextMenu();
}

void TestSummaryPanel::summarize(int column)
{
    QMenu *menu = openHeaderMenu(column);
    QTRY_VERIFY(menu->isVisible());
    QAction *summarize = m_fixture.list()->summarizeColumnAction();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(summarize).center());
    QTRY_VERIFY(!menu->isVisible());
    QVERIFY(panel()->isVisible());
}

void TestSummaryPanel::hiddenAtStart()
{
    QVERIFY(panel());
    QVERIFY(panel()->isHidden());
    // The list fills the splitter alone.
    auto *splitter = m_fixture.child<QSplitter>(u"Splitter3"_s);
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
    menu->close();

    summarize(PriorityColumn);
    QCOMPARE(panel()->column(), PriorityColumn);
    QCOMPARE(panel()->findChild<QLabel *>(u"lblSummaryTitle"_s)->text(), u"Priority"_s);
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
    QTest::addColumn<QStringList>("bars");
    QTest::addColumn<QList<double>>("shares"); // of the largest value; the rest at most all

    QTest::newRow("equal counts in order of appearance, then the empty cells")
        << PriorityColumn << QStringList{u"alert=10"_s, u"info=10"_s, u"(empty)=5"_s} << QList<double>{1, 1, 0.5};
    QStringList sources{u"10.0.0.0:1=2"_s};
    for (int i = 1; i <= 19; ++i)
        sources.append(u"10.0.0.%1:1=1"_s.arg(i));
    sources.append(u"(4 other values)=4"_s);
    QList<double> sourceShares(21, 0.5);
    sourceShares.first() = sourceShares.last() = 1;
    QTest::newRow("the top 20 and the rest") << SourceColumn << sources << sourceShares;
}

void TestSummaryPanel::valueBars()
{
    QFETCH(int, column);
    QFETCH(QStringList, bars);
    QFETCH(QList<double>, shares);

    openLog(crafted());
    summarize(column);
    const QList<lornet::SummaryBar *> shown = panel()->valueBars();
    QCOMPARE(described(shown), bars);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        QVERIFY2(qAbs(shown[i]->share() - shares[i]) < 1e-9, qPrintable(shown[i]->label()));
        if (i > 0)
            QVERIFY(shown[i]->geometry().top() > shown[i - 1]->geometry().top());
    }
    for (lornet::SummaryBar *bar : shown) {
        QVERIFY(bar->isVisible());
        QVERIFY(!bar->accessibleName().isEmpty());
    }
}

void TestSummaryPanel::clickingAValueBarAsksForItsFilter_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("bar");
    QTest::addColumn<QString>("caption"); // empty: no request
    QTest::addColumn<QString>("value");

    QTest::newRow("a value") << PriorityColumn << 1 << u"Priority"_s << u"info"_s;
    QTest::newRow("empty cells: nothing") << PriorityColumn << 2 << QString() << QString();
    QTest::newRow("the rest: nothing") << SourceColumn << 20 << QString() << QString();
}

void TestSummaryPanel::clickingAValueBarAsksForItsFilter()
{
    QFETCH(int, column);
    QFETCH(int, bar);
    QFETCH(QString, caption);
    QFETCH(QString, value);

    openLog(crafted());
    summarize(column);
    QSignalSpy values(panel(), &lornet::SummaryPanel::filterRequested);
    QSignalSpy times(panel(), &lornet::SummaryPanel::timeFilterRequested);
    lornet::SummaryBar *clicked = panel()->valueBars().at(bar);
    QTest::mouseClick(clicked, Qt::LeftButton, {}, clicked->rect().center());
    QCOMPARE(times.size(), 0);
    if (caption.isEmpty()) {
        QCOMPARE(values.size(), 0);
        return;
    }
    QCOMPARE(values.size(), 1);
    QCOMPARE(values.first(), (QVariantList{caption, value}));
}

void TestSummaryPanel::clickingATimeBarAsksForItsBucket()
{
    openLog(crafted());
    summarize(PriorityColumn);
    lornet::TimeChart *chart = panel()->timeChart();
    QVERIFY(chart->isVisible());
    QCOMPARE(panel()->findChild<QLabel *>(u"lblSummaryTime"_s)->text(), u"Records per minute"_s);
    const auto *note = panel()->findChild<QLabel *>(u"lblSummaryTimeNote"_s);
    QVERIFY(note->isVisible());
    QVERIFY2(note->text().startsWith(u"1 row without a date"_s), qPrintable(note->text()));

    const lornet::TimeSummary &summary = chart->summary();
    QCOMPARE(summary.slotCount, 3);
    QCOMPARE(summary.buckets.size(), size_t(2));
    QCOMPARE(summary.buckets[0].count, 20);
    QCOMPARE(summary.buckets[1].count, 4);
    // The fuller bar is the taller; the empty minute between them leaves a gap.
    QVERIFY(chart->barRect(0).height() > chart->barRect(1).height());
    QVERIFY(chart->barRect(1).left() - chart->barRect(0).right() > chart->barRect(0).width());
    QCOMPARE(chart->bucketAt(QPoint((chart->barRect(0).right() + chart->barRect(1).left()) / 2, chart->barRect(0).center().y())), -1);

    QSignalSpy times(panel(), &lornet::SummaryPanel::timeFilterRequested);
    QTest::mouseClick(chart, Qt::LeftButton, {}, chart->barRect(1).center());
    QCOMPARE(times.size(), 1);
    const auto terms = times.first().first().value<lornet::FilterTerms>();
    QCOMPARE(terms, (lornet::FilterTerms{{u"Date"_s, u"2013-06-11"_s}, {u"Time"_s, u"14:49"_s}}));
}

void TestSummaryPanel::clickingAValueBarShowsExactlyItsRows_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("bar");
    QTest::addColumn<QString>("word");

    QTest::newRow("a priority") << PriorityColumn << 1 << u"Priority=info"_s;
    QTest::newRow("a source with a port") << SourceColumn << 0 << u"Source=10.0.0.0:1"_s;
}

void TestSummaryPanel::clickingAValueBarShowsExactlyItsRows()
{
    QFETCH(int, column);
    QFETCH(int, bar);
    QFETCH(QString, word);

    openLog(crafted());
    auto *filter = m_fixture.child<QLineEdit>(u"edtFilter"_s);
    filter->setText(u"-nothing-like-this"_s);
    summarize(column);
    lornet::SummaryBar *clicked = panel()->valueBars().at(bar);
    const qint64 count = clicked->count();
    QTest::mouseClick(clicked, Qt::LeftButton, {}, clicked->rect().center());
    // The click replaces the words typed before.
    QCOMPARE(filter->text(), word);
    QCOMPARE(m_fixture.rowCount(), count);
    // The panel follows: one bar, the one clicked.
    const QString value = word.section(u'=', 1);
    QTRY_COMPARE(described(panel()->valueBars()), QStringList{u"%1=%2"_s.arg(value, QString::number(count))});
    QCOMPARE(m_fixture.errors().texts, QStringList());
}

void TestSummaryPanel::clickingATimeBarShowsExactlyItsRows()
{
    openLog(acrossHours());
    summarize(PriorityColumn);
    lornet::TimeChart *chart = panel()->timeChart();
    QCOMPARE(chart->summary().size, lornet::TimeBucketSize::Hour);
    // Oldest first: 10:00, 14:00 and 15:00 of the first day, 14:00 of the second.
    const std::vector<lornet::TimeBucket> buckets = chart->summary().buckets;
    QCOMPARE(buckets.size(), size_t(4));
    QCOMPARE(buckets[1].count, 4);

    QTest::mouseClick(chart, Qt::LeftButton, {}, chart->barRect(1).center());
    QCOMPARE(m_fixture.child<QLineEdit>(u"edtFilter"_s)->text(), u"Date=2013-06-11 Time=14:*"_s);
    QCOMPARE(m_fixture.rowCount(), buckets[1].count);
    QCOMPARE(m_fixture.errors().texts, QStringList());
}

void TestSummaryPanel::followsTheRows()
{
    openLog(crafted());
    summarize(PriorityColumn);
    // Sorted descending, the same rows give the same bars: equal counts in the values' order.
    m_fixture.list()->sortByHeaderClick(PriorityColumn);
    m_fixture.list()->sortByHeaderClick(PriorityColumn);
    QTRY_COMPARE(described(panel()->valueBars()), (QStringList{u"alert=10"_s, u"info=10"_s, u"(empty)=5"_s}));

    // A new run refills the table: the panel summarizes the new rows.
    openLog(crafted(5));
    QTRY_COMPARE(described(panel()->valueBars()), (QStringList{u"alert=2"_s, u"info=2"_s, u"(empty)=1"_s}));
    QCOMPARE(panel()->timeChart()->summary().parsed, 5);

    // Closed, it does no work; opened again, it shows the rows as they are.
    panel()->findChild<QToolButton *>(u"btnSummaryClose"_s)->click();
    openLog(crafted(10));
    QTest::qWait(0);
    QCOMPARE(panel()->values().rows, 5);
    summarize(PriorityColumn);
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
    QTRY_COMPARE(m_fixture.list()->width(), splitter->width());
}

QTEST_MAIN(TestSummaryPanel)
#include "TestSummaryPanel.moc"
