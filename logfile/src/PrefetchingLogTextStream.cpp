/*
 * Reads a log's blocks ahead on a worker, so that the caller can use one block while the next are
 * being read. The worker fills blocks and queues them in m_ready; the caller moves them to m_held,
 * serves lines from there and hands used ones back through m_spare. The mutex guards the two lists
 * that both sides touch and the flags for stopping, end and failure, while m_held belongs to the
 * caller alone. The reader is the worker's while it runs, so finish() must come before
 * hadReadError().
 */
#include "lornet/logfile/PrefetchingLogTextStream.h"

#include "LineBlockReader.h"

#include "lornet/analysis/Parallel.h"

namespace lornet {

namespace {

// Blocks read ahead and not yet taken.
constexpr size_t MaxReady = 4;

} // namespace

PrefetchingLogTextStream::PrefetchingLogTextStream(QIODevice &device)
    : m_reader(std::make_unique<LineBlockReader>(device))
{
}

PrefetchingLogTextStream::~PrefetchingLogTextStream()
{
    // The worker uses this object's members, so it must have ended before they are destroyed.
    stop();
}

void PrefetchingLogTextStream::start()
{
    if (!m_started) {
        m_started = true;
        m_worker = runAlongside([this] { produce(); });
    }
}

void PrefetchingLogTextStream::stop()
{
    {
        // The lock is dropped before the wait below, because the worker needs it to see the flag
        // and return.
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_worker.waitForFinished();
}

void PrefetchingLogTextStream::finish()
{
    stop();
}

bool PrefetchingLogTextStream::hadReadError() const
{
    // The reader is the worker's until it has ended.
    Q_ASSERT(!m_worker.isRunning());
    return m_reader->hadReadError();
}

bool PrefetchingLogTextStream::endsWithLineBreak() const
{
    // The worker copies this value from the reader when it meets the end of the input, so asking
    // does not touch the reader.
    const std::lock_guard lock(m_mutex);
    return m_endsWithLineBreak;
}

void PrefetchingLogTextStream::produce()
{
    try {
        for (;;) {
            std::unique_ptr<LineBlock> block;
            {
                const std::lock_guard lock(m_mutex);
                if (m_spare.empty()) {
                    block = std::make_unique<LineBlock>();
                } else {
                    block = std::move(m_spare.back());
                    m_spare.pop_back();
                }
            }
            const bool more = m_reader->readBlock(*block);
            std::unique_lock lock(m_mutex);
            // The block was filled before this wait, so with four blocks ready the worker already
            // holds a fifth.
            m_changed.wait(lock, [this] { return m_stopping || m_ready.size() < MaxReady; });
            if (m_stopping)
                return;
            if (more) {
                m_ready.push_back(std::move(block));
            } else {
                m_ended = true;
                m_endsWithLineBreak = m_reader->endsWithLineBreak();
            }
            lock.unlock();
            m_changed.notify_all();
            if (!more)
                return;
        }
    } catch (...) {
        {
            // Unwinding has released the lock taken in the loop, so it can be taken again here.
            // Setting m_ended wakes a caller that would otherwise wait forever.
            const std::lock_guard lock(m_mutex);
            m_failure = std::current_exception();
            m_ended = true;
        }
        m_changed.notify_all();
    }
}

bool PrefetchingLogTextStream::takeNextBlock()
{
    if (m_allTaken)
        return false;
    start();
    std::unique_ptr<LineBlock> block;
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_ready.empty() || m_ended; });
        // Blocks queued before a failure are still handed out; the exception is thrown once after
        // them, and later calls return false.
        if (m_ready.empty()) {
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

void PrefetchingLogTextStream::noteFront()
{
    // With nothing held the range is 0 to 0, which contains no index.
    m_frontFirst = m_held.empty() ? 0 : m_held.front()->first;
    m_frontEnd = m_held.empty() ? 0 : m_held.front()->end();
}

void PrefetchingLogTextStream::recycle(std::unique_ptr<LineBlock> block)
{
    const std::lock_guard lock(m_mutex);
    m_spare.push_back(std::move(block));
}

bool PrefetchingLogTextStream::arrived(qint64 index)
{
    while (index >= heldEnd()) {
        if (!takeNextBlock())
            return false;
    }
    return true;
}

qint64 PrefetchingLogTextStream::lineCount() const
{
    // Counting reads everything, as counting a stream must.
    auto *self = const_cast<PrefetchingLogTextStream *>(this);
    while (self->takeNextBlock()) {
    }
    return heldEnd();
}

QStringView PrefetchingLogTextStream::lineElsewhere(qint64 index)
{
    if (index < 0 || !arrived(index))
        return {};
    for (const std::unique_ptr<LineBlock> &block : m_held) {
        // Blocks are held in ascending order, so an index before this one's first line is in no
        // later block either.
        if (index < block->first)
            break;
        if (index < block->end())
            return block->line(index);
    }
    return {}; // a line let go of by hasLineAfter()
}

bool PrefetchingLogTextStream::hasLineAfterElsewhere(qint64 index)
{
    while (!m_held.empty() && m_held.front()->end() <= index) {
        m_releasedEnd = m_held.front()->end();
        recycle(std::move(m_held.front()));
        m_held.pop_front();
    }
    // Must follow the recycling at once: arrived() may take no block, and the noted range would
    // then still describe one that the worker may be refilling.
    noteFront();
    return arrived(index + 1);
}

} // namespace lornet
