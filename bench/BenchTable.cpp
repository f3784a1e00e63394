// Times the result table's filter and sort on a large table, offscreen: a
// ResultListView filled with generated rows, a filter box wired to it as in
// the window, and keystrokes sent to the box. Each time runs from the key
// press (or the header click) to the table laid out and painted again; for a
// sort, with its order worked out away from the window's thread, until the
// order is shown, and "held" is the longest the window's thread was busy
// meanwhile: the longest gap between the ticks of a 5 ms timer, the click
// included.
//
// Usage: bench_table [--threads N] [rows]   (default: 1000000 rows, the
// thread pool as Qt sizes it)
#include "GeneratedRows.h"
#include "ResultListView.h"
#include "ResultTableModel.h"

#include "lornet/answers/ValueKind.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Repeats = 5;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void sendKey(QLineEdit &box, Qt::Key key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&box, &press);
    QApplication::sendEvent(&box, &release);
}

// Types `typed` into the emptied box, one key at a time; returns the time of each key.
std::vector<double> typeKeys(QLineEdit &box, const QString &start, const QString &typed, bool thenBackspace)
{
    box.setText(start);
    QApplication::processEvents();
    std::vector<double> times;
    QElapsedTimer timer;
    const auto timed = [&](auto key) {
        timer.start();
        key();
        QApplication::processEvents();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    };
    for (const QChar c : typed)
        timed([&] { sendKey(box, Qt::Key(c.toUpper().unicode()), QString(c)); });
    if (thenBackspace)
        timed([&] { sendKey(box, Qt::Key_Backspace, QString()); });
    return times;
}

// The model keeps the rows of its last few filters; other filters push them
// out, so that every repeat searches the rows afresh.
void forgetRecentFilters(lornet::ResultListView &list)
{
    for (int i = 0; i < 8; ++i)
        list.resultModel().setFilterText(u"flush%1"_s.arg(i));
    list.resultModel().setFilterText({});
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    if (arguments.size() >= 2 && arguments.first() == u"--threads"_s) {
        QThreadPool::globalInstance()->setMaxThreadCount(arguments.at(1).toInt());
        arguments.remove(0, 2);
    }
    const qint64 rows = arguments.isEmpty() ? 1000000 : arguments.first().toLongLong();

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *box = new QLineEdit;
    auto *list = new lornet::ResultListView;
    layout->addWidget(box);
    layout->addWidget(list);
    QObject::connect(box, &QLineEdit::textChanged, list,
                     [list](const QString &text) { list->resultModel().setFilterText(text); });
    window.resize(985, 536);
    window.show();

    QElapsedTimer timer;
    timer.start();
    lornet::fillWithGeneratedRows(*list, rows);
    QApplication::processEvents();
    std::printf("%lld rows filled in %.0f ms; %d threads in the pool\n\n", rows, double(timer.nsecsElapsed()) / 1e6,
                QThreadPool::globalInstance()->maxThreadCount());

    // Header clicks: ascending, descending, then back to log order.
    std::printf("%-36s %10s %10s %10s %10s\n", "sorted by (kind)", "ascending", "descending", "log order", "held");
    lornet::ResultTableModel &model = list->resultModel();
    for (int column = 0; column < lornet::ResultTableModel::ColumnCount; ++column) {
        timer.start();
        const lornet::ValueKind kind = model.columnKind(column);
        const double kindTime = double(timer.nsecsElapsed()) / 1e6;
        std::vector<double> times;
        double held = 0;
        for (int click = 0; click < 3; ++click) {
            QElapsedTimer sinceTick;
            QTimer ticks;
            ticks.setTimerType(Qt::PreciseTimer);
            ticks.setInterval(5);
            QObject::connect(&ticks, &QTimer::timeout, [&] {
                held = std::max(held, double(sinceTick.nsecsElapsed()) / 1e6);
                sinceTick.start();
            });
            timer.start();
            sinceTick.start();
            ticks.start();
            list->sortByHeaderClick(column);
            while (model.isSortPending())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            QApplication::processEvents();
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
            held = std::max(held, double(sinceTick.nsecsElapsed()) / 1e6);
        }
        const QString name
            = u"%1 (%2, %3 ms)"_s.arg(model.columnCaption(column), lornet::kindName(kind)).arg(kindTime, 0, 'f', 1);
        std::printf("%-36s %7.1f ms %7.1f ms %7.1f ms %7.1f ms\n", qPrintable(name), times[0], times[1], times[2],
                    held);
    }
    std::printf("\n");

    struct Case
    {
        const char *name;
        QString start;
        QString typed;
        bool thenBackspace;
        bool sorted;
    };
    const Case cases[] = {
        {"word, key by key, then Backspace", {}, u"ipsec"_s, true, false},
        {"column word", u"Category:"_s, u"attack"_s, true, false},
        {"exclusion", u"-"_s, u"block"_s, true, false},
        {"a word no row holds", u"tcp "_s, u"zzq"_s, true, false},
        {"word, sorted by Source", {}, u"192.168.1.1"_s, true, true},
        {"network word", u"Source="_s, u"10.0.0.0/8"_s, true, false},
        {"network word, some rows", u"Destination="_s, u"10.0.0.0/8"_s, true, false},
        {"comparison", u"No.>"_s, u"5000"_s, true, false},
        {"alternatives", u"Category:attack OR "_s, u"Note:ipsec"_s, true, false},
    };
    std::printf("%-36s %-10s %10s %10s %10s %12s\n", "keys typed", "shown", "first key", "median", "slowest",
                "Backspace");
    for (const Case &test : cases) {
        if (test.sorted)
            list->sortByHeaderClick(3);
        std::vector<std::vector<double>> runs;
        for (int repeat = 0; repeat < Repeats; ++repeat) {
            forgetRecentFilters(*list);
            runs.push_back(typeKeys(*box, test.start, test.typed, test.thenBackspace));
        }
        const qsizetype keys = test.typed.size();
        std::vector<double> first, all, slowest, backspace;
        for (const std::vector<double> &times : runs) {
            first.push_back(times.front());
            all.insert(all.end(), times.begin(), times.begin() + keys);
            slowest.push_back(*std::max_element(times.begin(), times.begin() + keys));
            if (test.thenBackspace)
                backspace.push_back(times.back());
        }
        box->setText(test.start + test.typed);
        QApplication::processEvents();
        const QString shown = u"%1"_s.arg(list->resultModel().rowCount());
        std::printf("%-36s %-10s %8.1f ms %7.1f ms %7.1f ms %9.1f ms\n", test.name, qPrintable(shown), median(first),
                    median(all), median(slowest), backspace.empty() ? 0.0 : median(backspace));
        if (test.sorted) { // descending, then back to log order
            list->sortByHeaderClick(3);
            list->sortByHeaderClick(3);
        }
        box->clear();
        QApplication::processEvents();
    }
    return 0;
}
