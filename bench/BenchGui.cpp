// Times the window's main path on generated logs, offscreen: a load through
// the Open command to a filled table (from the moment the file is chosen), a
// keystroke's re-run, the column fitting, and for comparison the analysis
// core alone, a bare QPlainTextEdit::setPlainText on the same text and the
// file reading alone.
//
// Usage: bench_gui [records...]   (default: 10000 100000)
#include "CountingRowSink.h"
#include "ErrorDisplay.h"
#include "LogGenerator.h"
#include "LogPane.h"
#include "ResultListView.h"
#include "ResultTableModel.h"
#include "TForm5.h"
#include "TextFileDialog.h"

#include "lornet/analysis/AnalysisRun.h"
#include "lornet/logfile/LogText.h"
#include "lornet/logfile/TextLines.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Repeats = 3;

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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

long peakMemoryKiB()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

struct WindowUnderTest
{
    lornet::TForm5 window;
    CountingErrorDisplay *errors = nullptr;

    explicit WindowUnderTest(const QString &logPath)
    {
        auto display = std::make_unique<CountingErrorDisplay>();
        errors = display.get();
        window.setErrorDisplay(std::move(display));
        auto *dialog = window.findChild<lornet::TextFileDialog *>(u"OpenTextFileDialog1"_s);
        dialog->setAnswerer([logPath](const QFileDialog &) {
            return std::optional(lornet::TextFileDialog::Answer{logPath, -1});
        });
        // The dialog is built at its first showing, before the user has chosen a file.
        dialog->prepareDialog();
        window.show();
        QCoreApplication::processEvents();
    }
    lornet::LogPane &pane() { return *window.findChild<lornet::LogPane *>(u"mmoLogfile"_s); }
    lornet::ResultListView &list() { return *window.findChild<lornet::ResultListView *>(u"lstResult"_s); }
};

void typeCharacter(QWidget *widget, char16_t character)
{
    const QString text(QChar{character});
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

bool measure(qint64 records, const QTemporaryDir &folder)
{
    lornet::LogGeneratorOptions options;
    options.records = records;
    const QString path = folder.filePath(u"log-%1.txt"_s.arg(records));
    QString error;
    if (!lornet::writeLogFile(path, options, &error)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    const QString text = lornet::readLogTextFile(path).text;

    std::vector<double> load, keystroke, fitting, core, setPlainText, reading;
    qint64 rows = 0;
    bool ok = true;
    for (int repeat = 0; repeat < Repeats; ++repeat) {
        {
            QPlainTextEdit bare;
            bare.setLineWrapMode(QPlainTextEdit::NoWrap);
            bare.show();
            QCoreApplication::processEvents();
            setPlainText.push_back(milliseconds([&] { bare.setPlainText(text); }));
        }
        {
            lornet::TextLines lines(text);
            lornet::CountingRowSink presentation;
            lornet::AnalysisRun run;
            const lornet::TColumnLayout layout = lornet::TColumnLayout::withDefaultRows();
            core.push_back(milliseconds([&] { run.run({u"3"_s, u"3"_s, layout}, lines, presentation); }));
        }
        reading.push_back(milliseconds([&] { (void)lornet::readLogTextFile(path); }));
        WindowUnderTest under(path);
        QAction *open = under.window.findChild<QAction *>(u"Open1"_s);
        load.push_back(milliseconds([&] { open->trigger(); }));
        rows = under.list().resultModel().rowCount();

        // A character typed into the middle of a record's message line.
        QTextCursor cursor(under.pane().document()->findBlockByNumber(int(3 + 3 * (records / 2) + 2)));
        cursor.movePosition(QTextCursor::EndOfBlock);
        under.pane().setTextCursor(cursor);
        under.pane().setFocus();
        keystroke.push_back(milliseconds([&] { typeCharacter(&under.pane(), u'x'); }));

        fitting.push_back(milliseconds([&] {
            under.list().columnWidths().measureAllCells();
            for (int column = 0; column < lornet::ResultTableModel::ColumnCount; ++column)
                under.list().setColumnWidth(column, lornet::ResultPresentation::FitToContent);
        }));
        QCoreApplication::processEvents();
        if (under.errors->count > 0 || rows != records)
            ok = false;
    }

    const double coreMs = median(core), loadMs = median(load), keyMs = median(keystroke);
    const double plainMs = median(setPlainText), fitMs = median(fitting), readMs = median(reading);
    std::printf("%9lld records, %6.1f MiB of text, %lld rows\n", static_cast<long long>(records),
                double(text.size()) * 2 / 1048576.0, static_cast<long long>(rows));
    std::printf("  load to filled table     %9.1f ms  (setPlainText alone %9.1f ms, ratio %.2f, target <= 1.5)\n",
                loadMs, plainMs, loadMs / plainMs);
    std::printf("    of which file reading  %9.1f ms  (readLogTextFile alone)\n", readMs);
    std::printf("  keystroke re-run         %9.1f ms  (core run alone     %9.1f ms, ratio %.2f, target <= 3)\n",
                keyMs, coreMs, keyMs / coreMs);
    std::printf("  column fitting, 9 cols   %9.1f ms  (every cell measured anew; a run measures cells as they come)\n", fitMs);
    std::printf("  peak memory so far       %9.1f MiB\n", double(peakMemoryKiB()) / 1024.0);
    std::fflush(stdout);
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::vector<qint64> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(QByteArray(argv[i]).toLongLong());
    if (sizes.empty())
        sizes = {10000, 100000};

    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    std::printf("median of %d runs each\n", Repeats);
    bool ok = true;
    for (qint64 records : sizes)
        ok = measure(records, folder) && ok;
    return ok ? 0 : 1;
}
