/*
 * Runs a file load on a worker thread and keeps load() waiting in a local event loop, so the
 * caller sees an ordinary blocking call while the window still repaints. Worker and caller share
 * the progress counters and the outcome; the worker's end or loadCancelled() quits the loop. Two
 * timers show and refresh the dialog, and an application-wide event filter holds back input to the
 * window meanwhile. A scope guard takes down the filter, the counters and the dialog at the end.
 */
#include "LogLoader.h"

#include "LoadProgressDialog.h"

#include "lornet/logfile/LoadProgress.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace lornet {

namespace {

constexpr int ProgressInterval = 100;

// What the worker hands back; it may outlive the load that a cancel ended.
struct LoadOutcome
{
    // Both stay empty when the worker stops with LoadCancelled.
    std::optional<CombinedLogFiles> files;
    std::exception_ptr error;
};

bool isUserInput(QEvent::Type type)
{
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::Close:
            return true;
        default:
            return false;
    }
}

} // namespace

LogLoader::LogLoader(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    setObjectName(QStringLiteral("LogLoader"));
}

LogLoader::~LogLoader()
{
    cancel();
}

std::optional<CombinedLogFiles> LogLoader::load(const QStringList &paths, std::optional<LogShape> shape,
                                                Preparation prepare, TextForm form)
{
    // The local loop delivers events, so a slot could call load() again while the first call is
    // still waiting.
    if (isLoading())
        return std::nullopt;
    // Shared ownership, since after a cancel load() returns without waiting while the worker may
    // still be using these.
    auto progress = std::make_shared<LoadProgress>();
    auto preparing = prepare ? std::make_shared<LoadProgress>() : nullptr;
    auto outcome = std::make_shared<LoadOutcome>();
    m_progress = progress;
    m_preparing = preparing;
    qApp->installEventFilter(this);
    // Declared before the loop and the watcher, so it runs after both are gone, on a rethrow too.
    // When no dialog was shown the pointer is null and the delete does nothing.
    const auto ended = qScopeGuard([this] {
        qApp->removeEventFilter(this);
        m_progress.reset();
        m_preparing.reset();
        delete m_dialog.data();
    });

    QEventLoop loop;
    bool cancelled = false;
    connect(this, &LogLoader::loadCancelled, &loop, [&loop, &cancelled] {
        cancelled = true;
        loop.quit();
    });
    QFutureWatcher<void> watcher;
    // Connected before setFuture(), or a quick finish could be missed.
    connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(
        QtConcurrent::run([progress, preparing, outcome, paths, shape, form, prepare = std::move(prepare)] {
            try {
                CombinedLogFiles files = loadLogFiles(paths, shape, progress.get(), form);
                if (prepare) {
                    preparing->throwIfCancelled();
                    prepare(files, *preparing);
                }
                outcome->files = std::move(files);
            } catch (const LoadCancelled &) {
            } catch (...) {
                outcome->error = std::current_exception();
            }
        }));

    QTimer showTimer;
    showTimer.setSingleShot(true);
    connect(&showTimer, &QTimer::timeout, this, [this, &paths] { showProgressDialog(logFilesDisplayName(paths)); });
    showTimer.start(m_progressDelay);
    QTimer updateTimer;
    connect(&updateTimer, &QTimer::timeout, this, &LogLoader::updateProgressDialog);
    updateTimer.start(ProgressInterval);

    if (!watcher.isFinished())
        loop.exec();
    if (cancelled)
        return std::nullopt;
    // The loop may also end for another reason, such as the application quitting, so the outcome
    // is read only once the worker is done.
    watcher.waitForFinished();
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    // The guard has not run yet, so isLoading() is still true in slots called directly by this
    // signal.
    emit loaded();
    return std::move(outcome->files);
}

void LogLoader::cancel()
{
    // A second cancel does nothing, so loadCancelled() is emitted once per load.
    if (!m_progress || m_progress->isCancelled())
        return;
    m_progress->cancel();
    if (m_preparing)
        m_preparing->cancel();
    emit loadCancelled();
}

void LogLoader::showProgressDialog(const QString &displayName)
{
    if (!m_progress || m_dialog)
        return;
    m_dialog = new LoadProgressDialog(displayName, m_window);
    connect(m_dialog, &LoadProgressDialog::cancelled, this, &LogLoader::cancel);
    // Sets the bar before the dialog appears, so it opens with the current progress.
    updateProgressDialog();
    m_dialog->show();
    emit progressShown(m_dialog);
}

void LogLoader::updateProgressDialog()
{
    if (!m_progress || !m_dialog)
        return;
    if (!m_preparing) {
        m_dialog->showProgress(m_progress->done(), m_progress->total());
        return;
    }
    // The load two thirds of the bar, the preparation the last third.
    const qint64 total = m_progress->total();
    if (total <= 0) {
        m_dialog->showProgress(0, 0);
        return;
    }
    constexpr qint64 Steps = 3000;
    const auto share = [](const LoadProgress &part, qint64 steps) {
        // Halfway through the load, 1000 of its 2000 steps plus 0 from a preparation whose total
        // is still 0 fill a third of the bar. Dividing as doubles avoids an overflowing product.
        const qint64 units = part.total();
        return units <= 0 ? 0 : qBound<qint64>(0, qint64(double(part.done()) / double(units) * double(steps)), steps);
    };
    m_dialog->showProgress(share(*m_progress, 2 * Steps / 3) + share(*m_preparing, Steps / 3), Steps);
}

bool LogLoader::eventFilter(QObject *watched, QEvent *event)
{
    // The progress dialog is a window of its own, so its Cancel button still gets clicks. Paint
    // and timer events pass because they are not user input.
    if (!isUserInput(event->type()) || !watched->isWidgetType()
        || static_cast<QWidget *>(watched)->window() != m_window)
        return false;
    // An accepted override keeps the key from triggering a shortcut; the key itself is dropped next.
    if (event->type() == QEvent::ShortcutOverride)
        event->accept();
    // A close refused, not merely left undelivered.
    if (event->type() == QEvent::Close)
        event->ignore();
    return true;
}

} // namespace lornet
