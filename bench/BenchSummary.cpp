// Times the column summary on a table of generated rows, offscreen: the
// distinct values of a few columns (few values, many values, nearly all
// distinct), the records over time, opening the panel in the window from
// the click on "Summarize Column" until the panel is painted, and the work
// the open panel adds to each run. Wall clock and this thread's processor
// time: on a busy machine the two differ.
//
// Usage: bench_summary [rows]   (default: 1000000)
#include "GeneratedRows.h"
#include "ResultListView.h"
#include "ResultTableModel.h"
#include "SummaryPanel.h"
#include "TForm5.h"
#include "lornet/answers/ColumnSummary.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMenu>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Repeats = 5;

// Milliseconds of processor time this thread has used: on a busy machine the
// wall clock also counts other programs' turns.
double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Timing
{
    double wall;
    double processor;
    // The first run's wall clock: it alone reads what later runs find kept (a column's kind).
    double firstWall;
};

// The median times of the work; `prepare` runs untimed before each run.
Timing median(const std::function<void()> &work, const std::function<void()> &prepare = {})
{
    std::vector<double> wall, processor;
    for (int repeat = 0; repeat < Repeats; ++repeat) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        const double startedAt = threadMilliseconds();
        timer.start();
        work();
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
        processor.push_back(threadMilliseconds() - startedAt);
    }
    const double firstWall = wall.front();
    std::sort(wall.begin(), wall.end());
    std::sort(processor.begin(), processor.end());
    return {wall[wall.size() / 2], processor[processor.size() / 2], firstWall};
}

// A right click on a column's header: the menu with "Summarize Column" opens.
void openHeaderMenu(lornet::ResultListView &list, int column)
{
    QHeaderView *header = list.horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, header->viewport()->mapToGlobal(at));
    QApplication::sendEvent(header->viewport(), &request);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1'000'000;

    lornet::TForm5 window;
    window.resize(1200, 800);
    window.show();
    QCoreApplication::processEvents();
    auto &list = *window.findChild<lornet::ResultListView *>(u"lstResult"_s);
    auto &panel = *window.findChild<lornet::SummaryPanel *>(u"pnlSummary"_s);
    lornet::fillWithGeneratedRows(list, rows);
    QCoreApplication::processEvents();
    const lornet::ResultTableModel &model = list.resultModel();

    std::printf("%lld rows, median of %d runs            wall   processor\n", static_cast<long long>(model.rowCount()),
                Repeats);
    for (const int column : {6, 5, 8, 3}) {
        lornet::ValueSummary summary;
        const Timing taken = median([&] { summary = lornet::summarizeValues(model.shownRows(), column); });
        std::printf("  values of %-12s   %7.1f ms %7.1f ms  (%lld distinct)\n", qPrintable(model.columnCaption(column)),
                    taken.wall, taken.processor, static_cast<long long>(summary.distinct));
    }
    for (const lornet::SummaryGrouping grouping :
         {lornet::SummaryGrouping::Address, lornet::SummaryGrouping::Network}) {
        lornet::ValueSummary summary;
        const Timing taken
            = median([&] { summary = lornet::summarizeValues(model.shownRows(), 3, lornet::TopValueCount, grouping); });
        std::printf("  %-7s of %-12s   %7.1f ms %7.1f ms  (%lld distinct)\n",
                    qPrintable(lornet::groupingName(grouping)), qPrintable(model.columnCaption(3)), taken.wall,
                    taken.processor, static_cast<long long>(summary.distinct));
    }
    lornet::TimeSummary times;
    const Timing timesTaken = median([&] { times = lornet::summarizeTimes(model.shownRows()); });
    std::printf("  records over time        %7.1f ms %7.1f ms  (%lld buckets of %d s, %lld unparsed)\n",
                timesTaken.wall, timesTaken.processor, static_cast<long long>(times.buckets.size()), int(times.size),
                static_cast<long long>(times.unparsed));

    // Opening: from the click on "Summarize Column" to the painted panel.
    for (const int column : {6, 3}) {
        const Timing taken = median(
            [&] {
                list.summarizeColumnAction()->trigger();
                panel.repaint();
                QCoreApplication::processEvents();
            },
            [&] {
                list.headerContextMenu()->close();
                panel.hide();
                openHeaderMenu(list, column);
                QCoreApplication::processEvents();
            });
        // A column of addresses opens grouped by address.
        std::printf("  open panel on %-10s %7.1f ms %7.1f ms  (target <= 300; by %s, first open %.1f ms)\n",
                    qPrintable(model.columnCaption(column)), taken.wall, taken.processor,
                    qPrintable(lornet::groupingName(panel.grouping())), taken.firstWall);
    }
    list.headerContextMenu()->close();
    // What every run and sort costs besides while the panel is open.
    const Timing refreshing = median([&] { panel.refresh(); });
    std::printf("  refresh of the open panel %6.1f ms %7.1f ms  (after each run, sort or filter)\n", refreshing.wall,
                refreshing.processor);
    std::fflush(stdout);
    return panel.isVisible() ? 0 : 1;
}
