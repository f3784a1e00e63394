#pragma once

#include "lornet/analysis/LineSource.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lornet {

// Reads a streaming line source ahead on a worker thread, so that decoding the
// input overlaps with cutting it. Lines travel in blocks; only a few blocks wait
// at any time, so memory stays bounded. Lines are asked for in increasing
// order, as of any streaming source; hasLineAfter() lets go of earlier lines.
//
// The worker starts at the first question and may block in a read of the
// underlying input, so use this only over input that never blocks for long
// (a regular file): stopping has to wait for the worker's current read.
class PrefetchingLineSource final : public LineSource
{
public:
    // `source` belongs to the worker thread until finish() or destruction.
    explicit PrefetchingLineSource(LineSource &source);
    ~PrefetchingLineSource() override;
    PrefetchingLineSource(const PrefetchingLineSource &) = delete;
    PrefetchingLineSource &operator=(const PrefetchingLineSource &) = delete;

    // Reads to the end of the input to count: use hasLineAfter() to stream.
    qint64 lineCount() const override;
    QStringView line(qint64 index) override
    {
        if (index >= m_frontFirst && index < m_frontEnd) [[likely]]
            return lineIn(*m_held.front(), index);
        return lineElsewhere(index);
    }
    bool hasLineAfter(qint64 index) override
    {
        // Both lines in the oldest block held: there is nothing to let go of.
        if (index >= m_frontFirst && index + 1 < m_frontEnd) [[likely]]
            return true;
        return hasLineAfterElsewhere(index);
    }

    // Stops the worker and waits for it; `source` is the caller's again.
    void finish();

private:
    struct Block
    {
        qint64 first = 0;
        std::u16string text;
        std::vector<qsizetype> ends; // end of each line in `text`

        qint64 end() const { return first + qint64(ends.size()); }
    };

    static QStringView lineIn(const Block &block, qint64 index)
    {
        const size_t at = size_t(index - block.first);
        const qsizetype start = at == 0 ? 0 : block.ends[at - 1];
        return QStringView(block.text.data() + start, block.ends[at] - start);
    }
    QStringView lineElsewhere(qint64 index);
    bool hasLineAfterElsewhere(qint64 index);
    void noteFront();

    void start();
    void stop();
    void produce();
    // Waits until line `index` has arrived or the input has ended; true when it exists.
    bool arrived(qint64 index);
    bool takeNextBlock();
    void recycle(std::unique_ptr<Block> block);
    qint64 heldEnd() const { return m_held.empty() ? m_releasedEnd : m_held.back()->end(); }

    LineSource &m_source;

    // Shared with the worker, under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<Block>> m_ready;
    std::vector<std::unique_ptr<Block>> m_spare;
    bool m_ended = false;
    bool m_stopping = false;
    std::exception_ptr m_failure;

    // The reading side's own.
    std::thread m_worker;
    bool m_started = false;
    bool m_allTaken = false;
    std::deque<std::unique_ptr<Block>> m_held;
    qint64 m_releasedEnd = 0;
    // The lines of m_held.front(); an empty range when nothing is held.
    qint64 m_frontFirst = 0;
    qint64 m_frontEnd = 0;
};

} // namespace lornet
