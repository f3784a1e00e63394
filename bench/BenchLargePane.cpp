// Times the log pane alone on a generated log, offscreen: loadText of the
// whole text, a keystroke and a Backspace in the middle of it, a key over
// the whole text and its undo, with the process's peak and current memory;
// then loadText of smaller texts through
// the text document, to place the large-text threshold.
//
// Usage: bench_large_pane [records]   (default 1000000)
#include "LargeTextView.h"
#include "LogGenerator.h"
#include "LogPane.h"

#include "lornet/logfile/LogText.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Runs the work once and returns its wall-clock time. Paint events that the work posts count only
// if the work itself calls processEvents, so the callers here do that inside the lambda.
double milliseconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

double peakMegabytes()
{
    // Linux gives ru_maxrss in kilobytes, so 204800 becomes 200 MB. It is the high-water mark of
    // the whole process and never falls, so a later reading also covers whatever came before it.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

double currentMegabytes()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm is the resident size in pages: 25600 pages of 4096 bytes make 100
    // MB. If the file can't be opened or has no second field, the result is -1.
    return fields.size() > 1 ? double(fields.at(1).toLongLong()) * double(sysconf(_SC_PAGESIZE)) / 1048576.0 : -1;
}

QByteArray generatedLog(qint64 records)
{
    lornet::LogGeneratorOptions options;
    options.records = records;
    lornet::LogGenerator generator(options);
    QByteArray bytes = generator.header();
    while (!generator.atEnd())
        generator.appendRecord(generator.nextRecord(), bytes);
    bytes += generator.trailer();
    return bytes;
}

void press(QWidget *target, Qt::Key key, const QString &text)
{
    // sendEvent delivers before it returns, so the events can live on the stack. The repaint that
    // a key causes is only posted, and waits for the caller's processEvents.
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &up);
}

void benchLarge(qint64 records)
{
    // The generated bytes are a temporary that dies with this statement, so the current memory
    // printed below leaves them out while the peak still includes them.
    lornet::DecodedText decoded = lornet::decodeLogText(generatedLog(records));
    // Taken now because the text is moved away during the load; the middle position below is
    // worked out from this count.
    const qsizetype characters = decoded.text.size();
    std::printf("%lld records, %lld characters; memory before the pane: %.0f MB current, %.0f MB peak\n", records,
                qlonglong(characters), currentMegabytes(), peakMegabytes());

    lornet::LogPane pane;
    pane.resize(900, 300);
    pane.show();
    QApplication::processEvents();
    // As the window loads: the pane keeps the only copy of the text.
    const double load = milliseconds([&] {
        pane.loadText({std::move(decoded.text), decoded.encoding});
        QApplication::processEvents();
    });
    std::printf("loadText into the pane and first paint: %.0f ms (large view: %s)\n", load,
                pane.largeTextView() ? "yes" : "no");
    // Null when the pane did not choose the large view, for example with a small record count. The
    // remaining steps need the view, so the run ends there.
    lornet::LargeTextView *view = pane.largeTextView();
    if (!view)
        return;
    view->setFocus();
    const qsizetype middle = characters / 2;
    // Both ends are equal, so nothing is selected and the next key inserts instead of replacing.
    view->setSelection(middle, middle);
    QApplication::processEvents();

    // Timed apart from the five below, so that any one-time cost of the first edit doesn't blur
    // their median.
    const double first = milliseconds([&] {
        press(view, Qt::Key_X, u"x"_s);
        QApplication::processEvents();
    });
    std::printf("first keystroke after the load: %.1f ms\n", first);
    std::vector<double> typed;
    std::vector<double> erased;
    // Each Backspace removes the x typed just before it, so every round starts from the same text.
    for (int i = 0; i < 5; ++i) {
        typed.push_back(milliseconds([&] {
            press(view, Qt::Key_X, u"x"_s);
            QApplication::processEvents();
        }));
        erased.push_back(milliseconds([&] {
            press(view, Qt::Key_Backspace, QString());
            QApplication::processEvents();
        }));
    }
    // Takes the times by value, so sorting leaves the caller's order alone. The list must not be
    // empty; with five times the median is the one at index 2.
    const auto report = [](const char *what, std::vector<double> times) {
        std::sort(times.begin(), times.end());
        std::printf("%s in the middle, with repaint: min %.1f ms, median %.1f ms, max %.1f ms\n", what, times.front(),
                    times[times.size() / 2], times.back());
    };
    report("keystroke", typed);
    report("Backspace", erased);
    std::printf("memory with the text in the pane: %.0f MB current, %.0f MB peak\n", currentMegabytes(),
                peakMegabytes());

    // The first click selects everything; a key then replaces it.
    view->selectAll();
    const double overAll = milliseconds([&] {
        press(view, Qt::Key_X, u"x"_s);
        QApplication::processEvents();
    });
    std::printf("a key over the whole text: %.0f ms, %.0f MB current\n", overAll, currentMegabytes());
    const double undone = milliseconds([&] {
        view->undo();
        QApplication::processEvents();
    });
    std::printf("its undo: %.0f ms, %.0f MB current, %lld lines\n", undone, currentMegabytes(),
                qlonglong(pane.lineCount()));

    const double small = milliseconds([&] {
        pane.replaceText(u"a small text\r\nof two lines"_s);
        QApplication::processEvents();
    });
    std::printf("replaced by a small text: %.0f ms, %.0f MB current\n", small, currentMegabytes());
}

void benchDocument()
{
    for (const qint64 records : {2000, 4000, 8000, 16000}) {
        lornet::DecodedText decoded = lornet::decodeLogText(generatedLog(records));
        const qsizetype characters = decoded.text.size();
        lornet::LogPane pane;
        // No text can be longer than this, so even the largest log here stays below the threshold.
        pane.setLargeTextThreshold(std::numeric_limits<qsizetype>::max());
        pane.resize(900, 300);
        pane.show();
        QApplication::processEvents();
        const double load = milliseconds([&] {
            pane.loadText({std::move(decoded.text), decoded.encoding});
            QApplication::processEvents();
        });
        std::printf("through the text document: %lld characters in %.0f ms\n", qlonglong(characters), load);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // Must come before the QApplication, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const qint64 records = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1'000'000;
    // Runs first because the peak covers the whole process: the other benchmark's texts would
    // otherwise count in its figures.
    benchLarge(records);
    benchDocument();
    return 0;
}
