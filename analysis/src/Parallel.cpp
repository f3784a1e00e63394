#include "lornet/analysis/Parallel.h"

#include <QFuture>
#include <QList>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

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
    const qsizetype helpers = std::min<qsizetype>(parts - 1, QThreadPool::globalInstance()->maxThreadCount());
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
