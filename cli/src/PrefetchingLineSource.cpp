/*
 * Reads another source's lines on a worker thread and hands them to the caller in blocks.
 * produce() fills blocks and queues them under m_mutex; takeNextBlock() starts the worker on first
 * need and moves blocks to m_held, which the caller's side uses without the lock. Blocks the
 * caller has passed go back through m_spare to be filled again. Asking hasLineAfter() in
 * increasing order is what lets them go.
 */
#include "lornet/cli/PrefetchingLineSource.h"

namespace lornet {

namespace {

// A block is handed over when it holds this much text or this many lines.
constexpr size_t BlockText = 1 << 17;
// Empty lines add no text, so a long run of them would never fill a block by BlockText alone.
constexpr size_t BlockLines = 4096;
// Blocks read ahead and not yet taken.
constexpr size_t MaxReady = 4;

} // namespace

PrefetchingLineSource::PrefetchingLineSource(LineSource &source)
    : m_source(source)
{
}

PrefetchingLineSource::~PrefetchingLineSource()
{
    stop();
}

void PrefetchingLineSource::start()
{
    if (!m_started) {
        m_started = true;
        m_worker = std::thread(&PrefetchingLineSource::produce, this);
    }
}

void PrefetchingLineSource::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    // Wakes a worker waiting for room in m_ready, or the join would not return. A worker busy
    // reading sees the flag only at its next handover.
    m_changed.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

void PrefetchingLineSource::finish()
{
    stop();
}

void PrefetchingLineSource::produce()
{
    try {
        std::unique_ptr<Block> block;
        qint64 index = 0;
        bool more = true;
        while (more) {
            if (!block) {
                const std::lock_guard lock(m_mutex);
                if (m_spare.empty()) {
                    block = std::make_unique<Block>();
                } else {
                    block = std::move(m_spare.back());
                    m_spare.pop_back();
                }
                block->first = index;
                block->text.clear();
                block->ends.clear();
            }
            // Whether line `index` exists.
            more = m_source.hasLineAfter(index - 1);
            if (more) {
                const QStringView text = m_source.line(index);
                block->text.append(text.utf16(), size_t(text.size()));
                // Lines are stored without separators: ab, an empty line and cde give the ends 2,
                // 2 and 5.
                block->ends.push_back(qsizetype(block->text.size()));
                ++index;
            }
            if (!more || block->text.size() >= BlockText || block->ends.size() >= BlockLines) {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_stopping || m_ready.size() < MaxReady; });
                if (m_stopping)
                    return;
                // The block is empty when the text ends right after a handover, as with exactly
                // 4096 short lines.
                if (!block->ends.empty())
                    m_ready.push_back(std::move(block));
                block.reset();
                if (!more)
                    m_ended = true;
                lock.unlock();
                m_changed.notify_all();
            }
        }
    } catch (...) {
        {
            const std::lock_guard lock(m_mutex);
            // Surfaces in takeNextBlock() once the blocks already queued are taken; lines in the
            // unfinished block are not handed out.
            m_failure = std::current_exception();
            m_ended = true;
        }
        m_changed.notify_all();
    }
}

bool PrefetchingLineSource::takeNextBlock()
{
    if (m_allTaken)
        return false;
    start();
    std::unique_ptr<Block> block;
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_ready.empty() || m_ended; });
        if (m_ready.empty()) {
            // Set before the rethrow, so the failure is thrown once and later calls return false.
            m_allTaken = true;
            if (m_failure)
                std::rethrow_exception(m_failure);
            return false;
        }
        block = std::move(m_ready.front());
        m_ready.pop_front();
    }
    m_changed.notify_all();
    m_held.push_back(std::move(block));
    noteFront();
    return true;
}

void PrefetchingLineSource::noteFront()
{
    m_frontFirst = m_held.empty() ? 0 : m_held.front()->first;
    m_frontEnd = m_held.empty() ? 0 : m_held.front()->end();
}

void PrefetchingLineSource::recycle(std::unique_ptr<Block> block)
{
    const std::lock_guard lock(m_mutex);
    m_spare.push_back(std::move(block));
}

bool PrefetchingLineSource::arrived(qint64 index)
{
    while (index >= heldEnd()) {
        if (!takeNextBlock())
            return false;
    }
    return true;
}

qint64 PrefetchingLineSource::lineCount() const
{
    // Counting reads everything, as counting a stream must.
    auto *self = const_cast<PrefetchingLineSource *>(this);
    // No block is let go of here, so all the remaining text ends up in m_held.
    while (self->takeNextBlock()) {
    }
    return heldEnd();
}

QStringView PrefetchingLineSource::lineElsewhere(qint64 index)
{
    if (index < 0 || !arrived(index))
        return {};
    for (const std::unique_ptr<Block> &block : m_held) {
        if (index < block->first)
            break;
        if (index < block->end())
            return lineIn(*block, index);
    }
    return {}; // a line let go of by hasLineAfter()
}

bool PrefetchingLineSource::hasLineAfterElsewhere(qint64 index)
{
    while (!m_held.empty() && m_held.front()->end() <= index) {
        m_releasedEnd = m_held.front()->end();
        recycle(std::move(m_held.front()));
        m_held.pop_front();
    }
    noteFront();
    return arrived(index + 1);
}

} // namespace lornet
