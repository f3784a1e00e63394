#include "lornet/analysis/Parallel.h"

#include <QCoreApplication>
#include <QFuture>
#include <QList>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>

namespace lornet {

void runInParts(qsizetype parts, const std::function<void(qsizetype part)> &work)
{
    if (parts <= 0)
        return;
    std::atomic<qsizetype> next = 0;
    std::atomic<bool> failed = false;
    std::mutex failureLock;
    std::exception_ptr failure;
    // Each thread takes the next part until none is left, so a thread held up
    // elsewhere leaves its share to the others.
    const auto takeParts = [&] {
        for (qsizetype part = next++; part < parts && !failed; part = next++) {
            try {
                work(part);
            } catch (...) {
                const std::lock_guard lock(failureLock);
                if (!failure)
                    failure = std::current_exception();
                failed = true;
            }
        }
    };
    // Work off the main thread, such as a loader's while the window waits,
    // leaves one core to the main thread, which otherwise stops answering on
    // a machine of few cores.
    const QCoreApplication *application = QCoreApplication::instance();
    const bool offMain = application && QThread::currentThread() != application->thread();
    const qsizetype threads
        = std::max<qsizetype>(1, QThreadPool::globalInstance()->maxThreadCount() - (offMain ? 1 : 0));
    const qsizetype helpers = std::min<qsizetype>(parts - 1, threads - 1);
    QList<QFuture<void>> running;
    running.reserve(helpers);
    for (qsizetype helper = 0; helper < helpers; ++helper)
        running.append(QtConcurrent::run(takeParts));
    takeParts();
    // A helper that has not begun by now runs here, finding nothing left.
    for (QFuture<void> &helper : running)
        helper.waitForFinished();
    if (failure)
        std::rethrow_exception(failure);
}

QFuture<void> runAlongside(std::function<void()> task)
{
    // Threads for tasks that wait on others: as many as are asked for.
    static QThreadPool *const pool = [] {
        auto *longTasks = new QThreadPool;
        longTasks->setMaxThreadCount(256);
        return longTasks;
    }();
    return QtConcurrent::run(pool, std::move(task));
}

} // namespace lornet
