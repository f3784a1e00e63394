// A header click whose order is worked out away from the window's thread: the
// work is held until the test lets it go, so that what the window does
// meanwhile is the same on fast and slow machines.
#include "ResultListView.h"
#include "ResultTableModel.h"

#include "lornet/analysis/Parallel.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// These are positions in the cell array that init() gives each row, and so the table's columns
// too. If a cell moves there, the number here must move with it.
constexpr int NumberColumn = 0;
constexpr int TimeColumn = 2;
constexpr int SourceColumn = 3;
constexpr int MessageColumn = 8;

// Record number, date, time, source and message of each row, in log order.
struct Row
{
    const char16_t *number;
    const char16_t *date;
    const char16_t *time;
    const char16_t *source;
    const char16_t *message;
};
constexpr Row Rows[] = {
    {u"1", u"2024-01-02", u"09:00:00", u"10.0.0.10:80", u"block tcp"},
    {u"2", u"2024-01-01", u"11:00:00", u"10.0.0.9:443", u"Allow udp"},
    {u"3", u"2024-01-01", u"10:00:00", u"192.168.1.1:53", u"allow tcp"},
    {u"4", u"2024-01-02", u"08:00:00", u"10.0.0.9:22", u"Block udp"},
    {u"5", u"2024-01-01", u"12:00:00", u"9.9.9.9:80", u"accept"},
    {u"6", u"2024-01-01", u"10:00:00", u"10.0.0.10:79", u"block tcp"},
};

// Paint events that reach a widget.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False passes the event on, so the watched widget still paints.
        return false;
    }
};

} // namespace

// Qt Test calls init() before and cleanup() after each test function and each data row, so a test
// starts with a new window, the six rows in log order and a semaphore without permits. A test then
// clicks a header, looks at the window while the sort is held, releases it and waits until the
// model has nothing pending.
class TestResultSortWork : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void windowAnswersWhileTheOrderIsWorkedOut();
    void lastClickWins_data();
    void lastClickWins();
    void filterTypedMeanwhileKeepsBoth();
    void rowsAppendedWaitForTheOrder();
    void clearingDropsTheOrder();
    void busyCursorUntilTheOrderArrives();
    void smallTableWithoutStarterSortsAtOnce();
    void failedOrderShowsLogOrderAndSaysWhy();

private:
    lornet::ResultTableModel &model() { return m_list->resultModel(); }
    // Log rows shown, top to bottom, by record number.
    QStringList shownNumbers();
    void clickHeader(int column);
    // Lets `count` held sorts go on.
    void release(int count) { m_release->release(count); }

    std::unique_ptr<QWidget> m_window;
    // The window owns both widgets once the layout has them, so these pointers are valid only from
    // init() to cleanup().
    QLineEdit *m_box = nullptr;
    lornet::ResultListView *m_list = nullptr;
    // The held work keeps its own reference, so the semaphore lasts until both sides are done with
    // it. Each init() makes a new one, so permits left over from one test cannot free the next
    // test's sorts.
    std::shared_ptr<QSemaphore> m_release;
    // Counts the calls of the starter, not the sorts that ended.
    std::shared_ptr<std::atomic<int>> m_started;
};

void TestResultSortWork::init()
{
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_box = new QLineEdit;
    m_box->setObjectName(u"filterBox"_s);
    m_list = new lornet::ResultListView;
    layout->addWidget(m_box);
    layout->addWidget(m_list);
    connect(m_box, &QLineEdit::textChanged, m_list,
            [this](const QString &text) { m_list->resultModel().setFilterText(text); });
    m_list->suspendDrawing();
    for (const Row &row : Rows) {
        const QStringView cells[]
            = {row.number, row.date, row.time, row.source, u"10.0.0.1:80", u"info", u"access", QString(), row.message};
        m_list->addRowWithCells(cells, std::size(cells));
    }
    m_list->resumeDrawing();
    // Every sort's work waits until the test lets it go.
    m_release = std::make_shared<QSemaphore>();
    m_started = std::make_shared<std::atomic<int>>(0);
    // The starter itself runs in the caller, while acquire() sits inside the function given to
    // runAlongside, so only that thread is held. The lambdas capture the shared pointers by value
    // and need nothing from the test object.
    model().setSortWorkStarter([release = m_release, started = m_started](std::function<void()> work) {
        ++*started;
        return lornet::runAlongside([release, work = std::move(work)] {
            release->acquire();
            work();
        });
    });
    m_window->resize(800, 400);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// Sixteen permits are more than a test can use up, as none clicks a header more than three times.
// The last check finds a busy cursor that outlived its sort.
void TestResultSortWork::cleanup()
{
    // Work still held must end before its model goes.
    release(16);
    m_window.reset();
    QVERIFY(!QApplication::overrideCursor());
}

QStringList TestResultSortWork::shownNumbers()
{
    QStringList numbers;
    for (int row = 0; row < model().rowCount(); ++row)
        numbers.append(model().index(row, NumberColumn).data().toString());
    return numbers;
}

// Clicks the middle of the section, since a press near its edge could start a resize instead of a
// sort. The position is relative to the viewport, so it allows for horizontal scrolling, and the
// viewport is also the widget that takes the mouse.
void TestResultSortWork::clickHeader(int column)
{
    QHeaderView *header = m_list->horizontalHeader();
    const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
}

void TestResultSortWork::windowAnswersWhileTheOrderIsWorkedOut()
{
    clickHeader(SourceColumn);
    // The header shows the order asked for; the rows stay as they were.
    QCOMPARE(m_list->horizontalHeader()->sortIndicatorSection(), SourceColumn);
    QCOMPARE(m_list->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    QVERIFY(model().isSortPending());
    QCOMPARE(shownNumbers(), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s}));

    // The window paints and takes keys meanwhile.
    PaintCounter counter;
    m_list->viewport()->installEventFilter(&counter);
    m_list->viewport()->update();
    QTRY_VERIFY(counter.paints > 0);
    // Typing here also sets the filter. The text is deleted again so that the final check covers
    // all six rows, and the sort must still be pending after both filter changes.
    m_box->setFocus();
    QTest::keyClicks(m_box, u"abc"_s);
    QCOMPARE(m_box->text(), u"abc"_s);
    QTest::keyClick(m_box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_box, Qt::Key_Delete);
    QCOMPARE(m_box->text(), QString());
    QVERIFY(model().isSortPending());

    // The spy starts only after the typing, so a layout change caused by the filter is not counted
    // and exactly one must come from the order's arrival.
    QSignalSpy layouts(&model(), &QAbstractItemModel::layoutChanged);
    release(1);
    QTRY_VERIFY(!model().isSortPending());
    QCOMPARE(layouts.count(), 1);
    QCOMPARE(shownNumbers(), (QStringList{u"5"_s, u"4"_s, u"2"_s, u"6"_s, u"1"_s, u"3"_s}));
}

void TestResultSortWork::lastClickWins_data()
{
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("another column") << QList<int>{SourceColumn, MessageColumn}
                                    << QStringList{u"5"_s, u"3"_s, u"2"_s, u"1"_s, u"6"_s, u"4"_s};
    QTest::newRow("the same column again: descending")
        << QList<int>{SourceColumn, SourceColumn} << QStringList{u"3"_s, u"1"_s, u"6"_s, u"2"_s, u"4"_s, u"5"_s};
    // The date counts before the time: rows 3 and 6 at 10:00 on the first day, then 2 and 5, and
    // only then row 4, although its 08:00 is the earliest time.
    QTest::newRow("the time column: by date and time together")
        << QList<int>{SourceColumn, TimeColumn} << QStringList{u"3"_s, u"6"_s, u"2"_s, u"5"_s, u"4"_s, u"1"_s};
    QTest::newRow("a third time: log order at once") << QList<int>{MessageColumn, MessageColumn, MessageColumn}
                                                     << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s};
}

void TestResultSortWork::lastClickWins()
{
    QFETCH(QList<int>, clicks);
    QFETCH(QStringList, shown);

    QSignalSpy layouts(&model(), &QAbstractItemModel::layoutChanged);
    for (const int column : clicks)
        clickHeader(column);
    // A negative sort column means log order, which needs no work. The rows never left that order
    // while the sorts were held, so no layout change is expected at all in this case.
    const bool toLogOrder = m_list->sortColumn() < 0;
    QCOMPARE(model().isSortPending(), !toLogOrder);
    // Every held sort goes on; only the last request's order is shown, once.
    release(int(clicks.size()));
    QTRY_VERIFY(!model().isSortPending());
    // The wait runs the event loop, so the result of an overtaken sort has time to arrive. If it
    // were applied, the rows or the number of layout changes would be wrong.
    QTest::qWait(50);
    QCOMPARE(shownNumbers(), shown);
    QCOMPARE(layouts.count(), toLogOrder ? 0 : 1);
}

void TestResultSortWork::filterTypedMeanwhileKeepsBoth()
{
    clickHeader(MessageColumn);
    m_box->setFocus();
    QTest::keyClicks(m_box, u"tcp"_s);
    // The filter works at once on the order still shown. When the sort arrives, "allow tcp" of row
    // 3 moves ahead of the two "block tcp" rows, which stay in log order.
    QCOMPARE(shownNumbers(), (QStringList{u"1"_s, u"3"_s, u"6"_s}));
    release(1);
    QTRY_VERIFY(!model().isSortPending());
    QCOMPARE(shownNumbers(), (QStringList{u"3"_s, u"1"_s, u"6"_s}));
    // The filter's rows in the new order, and its removal shows them all so.
    m_box->clear();
    QCOMPARE(shownNumbers(), (QStringList{u"5"_s, u"3"_s, u"2"_s, u"1"_s, u"6"_s, u"4"_s}));
}

void TestResultSortWork::rowsAppendedWaitForTheOrder()
{
    clickHeader(SourceColumn);
    QVERIFY(model().isSortPending());
    // The work may end, but its order has not reached the window yet.
    release(1);
    const QStringView cells[] = {u"7", u"2024-01-01", u"10:00:00", u"1.1.1.1:1"};
    m_list->addRowWithCells(cells, std::size(cells));
    QVERIFY(!model().isSortPending());
    // As after a sort at once: the new row last.
    QCOMPARE(shownNumbers(), (QStringList{u"5"_s, u"4"_s, u"2"_s, u"6"_s, u"1"_s, u"3"_s, u"7"_s}));
    QTest::qWait(50);
    QCOMPARE(shownNumbers(), (QStringList{u"5"_s, u"4"_s, u"2"_s, u"6"_s, u"1"_s, u"3"_s, u"7"_s}));
}

// The dropped order was made for six rows, while the table holds two afterwards. The wait lets a
// late result arrive, and the table must still be unsorted with both rows.
void TestResultSortWork::clearingDropsTheOrder()
{
    clickHeader(SourceColumn);
    release(1);
    m_list->suspendDrawing();
    m_list->clear();
    const QStringView cells[] = {u"9", u"2024-01-01", u"10:00:00", u"1.1.1.1:1"};
    m_list->addRowWithCells(cells, std::size(cells));
    m_list->addRowWithCells(cells, std::size(cells));
    m_list->resumeDrawing();
    QVERIFY(!model().isSortPending());
    QCOMPARE(m_list->sortColumn(), -1);
    QTest::qWait(50);
    QVERIFY(!model().isSorted());
    QCOMPARE(model().rowCount(), 2);
}

void TestResultSortWork::busyCursorUntilTheOrderArrives()
{
    clickHeader(MessageColumn);
    QVERIFY(!QApplication::overrideCursor());
    // The cursor is not there right after the click; it appears while the event loop runs and the
    // sort is still held.
    QTRY_VERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    // A later click keeps one busy cursor.
    clickHeader(SourceColumn);
    // Override cursors form a stack, so a second one set by the second click would remain after a
    // single restore, and the last check would find it.
    release(2);
    QTRY_VERIFY(!model().isSortPending());
    QVERIFY(!QApplication::overrideCursor());
}

void TestResultSortWork::smallTableWithoutStarterSortsAtOnce()
{
    // An empty function takes the starter away. The sort is then finished within the click and
    // needs no permit.
    model().setSortWorkStarter({});
    clickHeader(SourceColumn);
    QVERIFY(!model().isSortPending());
    QCOMPARE(shownNumbers(), (QStringList{u"5"_s, u"4"_s, u"2"_s, u"6"_s, u"1"_s, u"3"_s}));
    QCOMPARE(*m_started, 0);
}

void TestResultSortWork::failedOrderShowsLogOrderAndSaysWhy()
{
    // One sort succeeds first, so that the rows are out of log order when the next one fails.
    // Otherwise log order at the end would prove nothing.
    clickHeader(SourceColumn);
    release(1);
    QTRY_VERIFY(!model().isSortPending());
    QCOMPARE(shownNumbers(), (QStringList{u"5"_s, u"4"_s, u"2"_s, u"6"_s, u"1"_s, u"3"_s}));

    // Work that runs out of memory on its thread.
    model().setSortWorkStarter(
        [](std::function<void()>) { return lornet::runAlongside([] { throw std::bad_alloc(); }); });
    // The new starter ignores the work it is given and throws on the other thread. The exception
    // must reach the list as a single sortFailed signal that carries its what() text.
    QSignalSpy failures(m_list, &lornet::ResultListView::sortFailed);
    clickHeader(MessageColumn);
    QTRY_VERIFY(!model().isSortPending());
    QCOMPARE(failures.count(), 1);
    QCOMPARE(failures.first().first().toString(), QString::fromLocal8Bit(std::bad_alloc().what()));
    // No order is claimed that the rows do not have.
    QCOMPARE(shownNumbers(), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s}));
    QCOMPARE(m_list->sortColumn(), -1);
    QVERIFY(!QApplication::overrideCursor());
}

QTEST_MAIN(TestResultSortWork)
#include "TestResultSortWork.moc"
