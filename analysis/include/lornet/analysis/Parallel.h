#pragma once

#include <QFuture>
#include <QtGlobal>

#include <functional>

namespace lornet {

// Runs work(part) for every part 0 .. parts - 1, spread over the threads of
// Qt's global thread pool and the calling thread, and returns when all are
// done. Called off the main thread, it leaves one core to the main thread. When a part throws, the parts not yet begun
// are skipped, and once the others under way have ended the first exception reaches the caller; a failure on a helper
// thread never ends the program.
void runInParts(qsizetype parts, const std::function<void(qsizetype part)> &work);

// Starts a task that runs long beside the caller, such as reading ahead, on a
// pool of threads kept for such tasks, so that it never waits for a thread
// that short work holds. The task must catch what it throws; the future tells
// when it has ended.
QFuture<void> runAlongside(std::function<void()> task);

} // namespace lornet
