#pragma once

#include <QtGlobal>

#include <atomic>

namespace lornet {

// Thrown by LoadProgress::throwIfCancelled: the load was given up, nothing of
// it is to be used. Not an Error: a cancel is no failure to show.
struct LoadCancelled
{
};

// How far a load running on another thread has come, and whether it is to
// stop. The loading thread counts units of work (bytes read, bytes decoded)
// and checks for a cancel between pieces; the thread that started it reads
// the counts and may cancel at any time. Thread-safe.
class LoadProgress
{
public:
    // The units of the whole load; 0 while unknown (a pipe has no size).
    void setTotal(qint64 units) { m_total.store(units, std::memory_order_relaxed); }
    qint64 total() const { return m_total.load(std::memory_order_relaxed); }

    void advance(qint64 units) { m_done.fetch_add(units, std::memory_order_relaxed); }
    qint64 done() const { return m_done.load(std::memory_order_relaxed); }

    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    // Throws LoadCancelled once cancel() has been called.
    void throwIfCancelled() const
    {
        if (isCancelled())
            throw LoadCancelled{};
    }

private:
    std::atomic<qint64> m_total{0};
    std::atomic<qint64> m_done{0};
    std::atomic<bool> m_cancelled{false};
};

} // namespace lornet
