#pragma once

#include "lornet/analysis/LineSource.h"
#include "lornet/logfile/LineBlock.h"

#include <QFuture>

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

class QIODevice;

namespace lornet {

class LineBlockReader;

// The lines of a log text, as LogTextStream gives them (a text without a mark
// included: checked to its end on a device that can seek, decided by its first
// non-ASCII sequence on one that cannot), read and decoded ahead on a worker
// thread so that decoding the input overlaps with cutting it. Lines travel in
// blocks; only a few blocks wait at any time, so memory stays bounded. Lines
// are asked for in increasing order; hasLineAfter() lets go of earlier lines.
//
// The worker starts at the first question and may block in a read of the
// device, so use this only over input that never blocks for long (a regular
// file): stopping has to wait for the worker's current read.
class PrefetchingLogTextStream final : public LineSource
{
public:
    // `device` belongs to the worker thread until finish() or destruction.
    explicit PrefetchingLogTextStream(QIODevice &device);
    ~PrefetchingLogTextStream() override;
    PrefetchingLogTextStream(const PrefetchingLogTextStream &) = delete;
    PrefetchingLogTextStream &operator=(const PrefetchingLogTextStream &) = delete;

    // Reads to the end of the input to count: use hasLineAfter() to stream.
    qint64 lineCount() const override;
    QStringView line(qint64 index) override
    {
        if (index >= m_frontFirst && index < m_frontEnd) [[likely]]
            return m_held.front()->line(index);
        return lineElsewhere(index);
    }
    bool hasLineAfter(qint64 index) override
    {
        // Both lines in the oldest block held: there is nothing to let go of.
        if (index >= m_frontFirst && index + 1 < m_frontEnd) [[likely]]
            return true;
        return hasLineAfterElsewhere(index);
    }

    // Stops the worker and waits for it; `device` is the caller's again.
    void finish();
    // A read from the device failed; the text ends there. Known after finish().
    bool hadReadError() const;
    // Whether the text's last line ends with a break (true for an empty text).
    // Known once hasLineAfter() has found no more lines.
    bool endsWithLineBreak() const;

private:
    QStringView lineElsewhere(qint64 index);
    bool hasLineAfterElsewhere(qint64 index);
    void noteFront();

    void start();
    void stop();
    void produce();
    // Waits until line `index` has arrived or the input has ended; true when it exists.
    bool arrived(qint64 index);
    bool takeNextBlock();
    void recycle(std::unique_ptr<LineBlock> block);
    qint64 heldEnd() const { return m_held.empty() ? m_releasedEnd : m_held.back()->end(); }

    // The worker's own while it runs.
    std::unique_ptr<LineBlockReader> m_reader;

    // Shared with the worker, under m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<LineBlock>> m_ready;
    std::vector<std::unique_ptr<LineBlock>> m_spare;
    bool m_ended = false;
    bool m_endsWithLineBreak = true; // once m_ended
    bool m_stopping = false;
    std::exception_ptr m_failure;

    // The reading side's own.
    QFuture<void> m_worker;
    bool m_started = false;
    bool m_allTaken = false;
    std::deque<std::unique_ptr<LineBlock>> m_held;
    qint64 m_releasedEnd = 0;
    // The lines of m_held.front(); an empty range when nothing is held.
    qint64 m_frontFirst = 0;
    qint64 m_frontEnd = 0;
};

} // namespace lornet
