// Times the window's main path on generated logs, offscreen: lornet-cut on
// the same file, a load through the Open command to a filled table (from the
// moment the file is chosen) with its stages, a keystroke's re-run, the
// column fitting, the memory (peak, and what stays after a 40-record log
// replaces the big one), and for comparison the analysis core alone, a bare
// QPlainTextEdit::setPlainText on the same text and the worker's loading alone.
//
// Usage: bench_gui [--keys N] [--mbox MAILS] [records...]   (default: 10000 100000; e.g. 100000 1000000)
// Sizes below 500,000 records are measured three times (median), larger ones once.
// --keys N types N characters in a row, each a re-run, and reports their median
// (default 1); many keys make a profile of the re-run.
// --mbox MAILS measures each size a second time with the records spread over
// an mbox of MAILS quoted-printable mails, each a log of its own, as
// lornet-mailgen writes them.
#include "CountingRowSink.h"
#include "ErrorDisplay.h"
#include "LargeTextView.h"
#include "LogGenerator.h"
#include "LogLoader.h"
#include "LogPane.h"
#include "MailBuilder.h"
#include "ResultListView.h"
#include "ResultTableModel.h"
#include "TForm5.h"
#include "TextFileDialog.h"

#include "lornet/analysis/AnalysisRun.h"
#include "lornet/logfile/LoadProgress.h"
#include "lornet/logfile/LogText.h"
#include "lornet/logfile/TextLines.h"
#include "lornet/mail/CombinedLogFiles.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 SmallLogRecords = 40;
int keystrokes = 1;
qint64 mboxMails = 0;

// Writes errors to the console, as there is no user to close a message box, and counts them so
// that measureWindow can report failure. Plain messages count as errors too: none is expected
// while measuring.
class CountingErrorDisplay final : public lornet::ErrorDisplay
{
public:
    void showError(const QString &, const QString &text) override
    {
        std::fprintf(stderr, "error shown: %s\n", qPrintable(text));
        ++count;
    }
    void showMessage(const QString &title, const QString &text) override { showError(title, text); }
    int count = 0;
};

double milliseconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Processor time of the calling thread in milliseconds: unlike the wall
// time, it hardly grows when other programs share the processor.
double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Takes a copy, since it sorts. An even number of values gives the upper of the two middle ones:
// 1, 2, 3, 4 gives 3. Without values the result is -1.
double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A "Name:   1234 kB" entry of /proc/self/status in MiB, -1 when unknown.
double statusMiB(const QByteArray &name)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Read as a whole and then split: files under /proc report a size of 0, so reading until the
    // end by size would not work.
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The name is passed with its colon, which is cut off with it: "VmRSS:   2048 kB" leaves
        // "2048 kB", then 2048, then 2.0 MiB.
        if (line.startsWith(name))
            return double(line.mid(name.size()).trimmed().split(' ').first().toLong()) / 1024.0;
    }
    return -1;
}

// Lets the peak (VmHWM) start again from the current resident memory.
void resetPeakMemory()
{
    // Where the file cannot be opened, the peak simply goes on from the sizes measured earlier in
    // this process.
    QFile clearRefs(u"/proc/self/clear_refs"_s);
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

// A shown window whose errors are counted and whose Open dialog is answered by the program. The
// children are found by object name and used without a check, so the names here must match those
// that the window gives them.
struct WindowUnderTest
{
    lornet::TForm5 window;
    CountingErrorDisplay *errors = nullptr;
    lornet::TextFileDialog *dialog = nullptr;

    WindowUnderTest()
    {
        auto display = std::make_unique<CountingErrorDisplay>();
        // Taken before the move, which leaves the unique_ptr empty. The window owns the display
        // from then on; this pointer only reads its count.
        errors = display.get();
        window.setErrorDisplay(std::move(display));
        dialog = window.findChild<lornet::TextFileDialog *>(u"OpenTextFileDialog1"_s);
        // The dialog is built at its first showing, before the user has chosen a file.
        dialog->prepareDialog();
        window.show();
        // Gets the first showing and painting done before a clock starts.
        QCoreApplication::processEvents();
    }
    void answerOpenWith(const QString &path)
    {
        // With an answerer set, exec() returns without entering a modal loop, which nobody here
        // could end. The path is captured by value because the answerer stays in the dialog after
        // this call; -1 leaves the filter entry unchanged.
        dialog->setAnswerer([path](const QFileDialog &) {
            return std::optional(lornet::TextFileDialog::Answer{path, -1});
        });
    }
    lornet::LogPane &pane() { return *window.findChild<lornet::LogPane *>(u"mmoLogfile"_s); }
    lornet::ResultListView &list() { return *window.findChild<lornet::ResultListView *>(u"lstResult"_s); }
    lornet::LogLoader &loader() { return *window.findChild<lornet::LogLoader *>(u"LogLoader"_s); }
};

// The longest time the window's thread went without handling its events,
// while watching: a timer that should fire every few milliseconds notes the
// gaps between its firings.
class StallWatch
{
public:
    StallWatch()
    {
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { tick(); });
    }
    void start()
    {
        longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    void stop()
    {
        tick();
        m_timer.stop();
    }
    double longest = 0;

private:
    void tick()
    {
        const double now = double(m_clock.nsecsElapsed()) / 1e6;
        longest = std::max(longest, now - m_last);
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_last = 0;
};

// Milliseconds since start() at which the worker handed over its text and the
// last run began and ended filling the table.
class StageClock
{
public:
    // The handlers are tied to m_context, so they are disconnected when the clock is destroyed and
    // none writes into a dead object. Every reset of the model overwrites the times of the one
    // before.
    explicit StageClock(WindowUnderTest &under)
    {
        QObject::connect(&under.loader(), &lornet::LogLoader::loaded, &m_context, [this] { loaded = now(); });
        const lornet::ResultTableModel *model = &under.list().resultModel();
        QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, &m_context, [this] { runStart = now(); });
        QObject::connect(model, &QAbstractItemModel::modelReset, &m_context, [this] { runEnd = now(); });
    }
    void start()
    {
        // -1 marks a stage not reached since this start; measureWindow relies on it to see whether
        // a keystroke caused a run.
        loaded = runStart = runEnd = -1;
        m_timer.start();
    }
    double now() const { return double(m_timer.nsecsElapsed()) / 1e6; }

    double loaded = -1;
    double runStart = -1;
    double runEnd = -1;

private:
    QObject m_context;
    QElapsedTimer m_timer;
};

// sendEvent delivers at once and returns when the widget has handled the event, so the handling
// falls within the caller's timing. The key code is X whatever the character; the text carries the
// character itself.
void typeCharacter(QWidget *widget, char16_t character)
{
    const QString text(QChar{character});
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

bool writeLog(const QString &path, qint64 records)
{
    lornet::LogGeneratorOptions options;
    options.records = records;
    QString error;
    if (!lornet::writeLogFile(path, options, &error)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    return true;
}

// The records spread over `mails` quoted-printable mails, the first mails taking one more each.
bool writeMbox(const QString &path, qint64 records, qint64 mails)
{
    lornet::MailBuilder builder;
    builder.encoding = lornet::MailTransferEncoding::QuotedPrintable;
    QString error;
    const bool written = builder.writeMboxFile(
        path, mails, [records, mails](qsizetype mail) { return lornet::generatedMailLog(records, mails, mail); },
        &error);
    if (!written)
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(error));
    return written;
}

// lornet-cut on the file, its rows written to a file beside it; -1 on failure.
double cutMilliseconds(const QString &path, const QTemporaryDir &folder)
{
    QProcess process;
    // With the output going to a file, the process cannot block on a full pipe while this one
    // waits for its end.
    process.setStandardOutputFile(folder.filePath(u"cut-rows.txt"_s));
    QElapsedTimer timer;
    timer.start();
    // The clock is already running, so the figure includes starting the process.
    process.start(QStringLiteral(LORNET_CUT_PATH), {path});
    // Waits up to ten minutes. The wait also fails when the program could not be started.
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "lornet-cut failed: %s\n", process.readAllStandardError().constData());
        return -1;
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Figures
{
    std::vector<double> cut, open, stall, worker, paneFill, run, afterRun;
    std::vector<double> key, keyRun, keyCpu, fitting, peak, afterSmall;
    std::vector<double> core, setPlainText, loading;
    qint64 rows = 0;
};

bool measureWindow(qint64 records, const QString &path, const QString &smallPath, Figures &figures)
{
    resetPeakMemory();
    WindowUnderTest under;
    StageClock clock(under);
    under.answerOpenWith(path);
    QAction *open = under.window.findChild<QAction *>(u"Open1"_s);
    StallWatch stalls;
    stalls.start();
    clock.start();
    open->trigger();
    QCoreApplication::processEvents();
    figures.open.push_back(clock.now());
    stalls.stop();
    figures.stall.push_back(stalls.longest);
    figures.afterRun.push_back(clock.now() - clock.runEnd);
    figures.worker.push_back(clock.loaded);
    figures.paneFill.push_back(clock.runStart - clock.loaded);
    figures.run.push_back(clock.runEnd - clock.runStart);
    figures.rows = under.list().resultModel().rowCount();

    // A character typed at the end of a record's message line, in the middle
    // of the log. A big text is edited by the large text view, which then has
    // the focus and the keys.
    lornet::LogPane &pane = under.pane();
    const qint64 messageLine = 3 + 3 * (records / 2) + 2;
    const QString lineBefore = pane.line(messageLine).toString();
    QWidget *typedInto = &pane;
    if (lornet::LargeTextView *view = pane.largeTextView()) {
        view->selectLines(messageLine, 1);
        view->setSelection(view->selectionEnd(), view->selectionEnd());
        typedInto = view;
    } else {
        QTextCursor cursor(pane.document()->findBlockByNumber(int(messageLine)));
        cursor.movePosition(QTextCursor::EndOfBlock);
        pane.setTextCursor(cursor);
    }
    typedInto->setFocus();
    bool ran = true;
    std::vector<double> keys, keyRuns, keyCpus;
    for (int key = 0; key < keystrokes; ++key) {
        const double cpuBefore = threadCpuMilliseconds();
        clock.start();
        typeCharacter(typedInto, u'x');
        QCoreApplication::processEvents();
        keys.push_back(clock.now());
        keyCpus.push_back(threadCpuMilliseconds() - cpuBefore);
        keyRuns.push_back(clock.runEnd - clock.runStart);
        ran = ran && clock.runStart >= 0;
    }
    figures.key.push_back(median(keys));
    figures.keyRun.push_back(median(keyRuns));
    figures.keyCpu.push_back(median(keyCpus));
    const bool typed = pane.line(messageLine).toString() == lineBefore + QString(keystrokes, u'x') && ran;
    if (!typed)
        std::fprintf(stderr, "the keystroke did not reach the text or started no run\n");

    figures.fitting.push_back(milliseconds([&] {
        under.list().columnWidths().measureAllCells();
        for (int column = 0; column < lornet::ResultTableModel::ColumnCount; ++column)
            under.list().setColumnWidth(column, lornet::ResultPresentation::FitToContent);
    }));
    QCoreApplication::processEvents();
    figures.peak.push_back(statusMiB("VmHWM:"));

    under.answerOpenWith(smallPath);
    open->trigger();
    QCoreApplication::processEvents();
    figures.afterSmall.push_back(statusMiB("VmRSS:"));
    return typed && under.errors->count == 0 && figures.rows == records
        && under.list().resultModel().rowCount() == SmallLogRecords;
}

void measureParts(const QString &path, Figures &figures)
{
    // The text the window shows: a mail's log as loading takes it out.
    const QString text = lornet::loadLogFiles({path}, lornet::LogShape{3, 3, {70, 96}}).text;
    // A text document counts in ints: past this it is not tried.
    if (text.size() <= 200'000'000) {
        QPlainTextEdit bare;
        bare.setLineWrapMode(QPlainTextEdit::NoWrap);
        bare.show();
        QCoreApplication::processEvents();
        figures.setPlainText.push_back(milliseconds([&] { bare.setPlainText(text); }));
    }
    {
        lornet::TextLines lines(text);
        lornet::CountingRowSink presentation;
        lornet::AnalysisRun run;
        const lornet::TColumnLayout layout = lornet::TColumnLayout::withDefaultRows();
        figures.core.push_back(milliseconds([&] { run.run({u"3"_s, u"3"_s, layout}, lines, presentation); }));
    }
    lornet::LoadProgress progress;
    figures.loading.push_back(milliseconds([&] {
        (void)lornet::loadLogFiles({path}, lornet::LogShape{3, 3, {70, 96}}, &progress);
    }));
}

bool measure(qint64 records, qint64 mails, const QTemporaryDir &folder)
{
    const QString path = mails > 0 ? folder.filePath(u"mbox-%1-%2"_s.arg(records).arg(mails))
                                   : folder.filePath(u"log-%1.txt"_s.arg(records));
    const QString smallPath = folder.filePath(u"log-%1.txt"_s.arg(SmallLogRecords));
    if (!(mails > 0 ? writeMbox(path, records, mails) : writeLog(path, records))
        || !writeLog(smallPath, SmallLogRecords))
        return false;
    const int repeats = records < 500000 ? 3 : 1;

    Figures figures;
    bool ok = true;
    for (int repeat = 0; repeat < repeats; ++repeat) {
        figures.cut.push_back(cutMilliseconds(path, folder));
        ok = measureWindow(records, path, smallPath, figures) && ok;
        measureParts(path, figures);
    }
    ok = ok && figures.cut.front() >= 0;

    const double cutMs = median(figures.cut), openMs = median(figures.open), keyMs = median(figures.key);
    const QString form = mails > 0 ? u"an mbox of %1 mails"_s.arg(mails) : u"one log"_s;
    std::printf("%9lld records, %6.1f MB file (%s), %lld rows, %s\n", static_cast<long long>(records),
                double(QFileInfo(path).size()) / 1e6, qPrintable(form), static_cast<long long>(figures.rows),
                repeats == 1 ? "one run" : "median of 3 runs");
    std::printf("  lornet-cut, same file      %9.1f ms\n", cutMs);
    std::printf("  open to filled table       %9.1f ms  (%.1fx lornet-cut)\n", openMs, openMs / cutMs);
    std::printf("    longest stall of the window's thread %9.1f ms\n", median(figures.stall));
    std::printf("    worker: read, decode     %9.1f ms  (loadLogFiles alone %9.1f ms)\n", median(figures.worker),
                median(figures.loading));
    std::printf("    pane fill                %9.1f ms  (setPlainText alone %9.1f ms)\n", median(figures.paneFill),
                median(figures.setPlainText));
    std::printf("    run: cut, table, widths  %9.1f ms  (core run alone     %9.1f ms)\n", median(figures.run),
                median(figures.core));
    std::printf("    after the run, repaint   %9.1f ms\n", median(figures.afterRun));
    std::printf("  keystroke re-run           %9.1f ms  (of which the run  %9.1f ms; processor time %.1f ms)\n", keyMs,
                median(figures.keyRun), median(figures.keyCpu));
    std::printf(
        "  column fitting, 9 cols     %9.1f ms  (every cell measured anew; a run measures cells as they come)\n",
        median(figures.fitting));
    std::printf("  peak memory, window        %9.1f MiB\n", median(figures.peak));
    std::printf("  memory after a %lld-record log replaces it %6.1f MiB (current)\n",
                static_cast<long long>(SmallLogRecords), median(figures.afterSmall));
    std::fflush(stdout);
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::vector<qint64> sizes;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--keys" && i + 1 < argc)
            keystrokes = qMax(1, QByteArray(argv[++i]).toInt());
        else if (QByteArray(argv[i]) == "--mbox" && i + 1 < argc)
            mboxMails = qMax(1, QByteArray(argv[++i]).toInt());
        else
            sizes.push_back(QByteArray(argv[i]).toLongLong());
    }
    if (sizes.empty())
        sizes = {10000, 100000};

    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    std::printf("memory at start %.1f MiB\n", statusMiB("VmRSS:"));
    bool ok = true;
    for (qint64 records : sizes) {
        ok = measure(records, 0, folder) && ok;
        if (mboxMails > 0)
            ok = measure(records, mboxMails, folder) && ok;
    }
    return ok ? 0 : 1;
}
