/*
 * Serves a log's lines by index from blocks that are read on demand, going forward only. Asking
 * for a line reads blocks until one reaches it; asking whether a line follows an index first lets
 * go of the blocks that end at or before that index, so a forward walk holds few of them. Blocks
 * let go of are filled again by later reads, so a view of their lines must not be kept.
 */
#include "lornet/logfile/LogTextStream.h"

#include "LineBlockReader.h"

#include <deque>
#include <memory>
#include <vector>

namespace lornet {

class LogTextStream::Private
{
public:
    Private(QIODevice &device, qint64 readSize)
        : reader(device, readSize)
    {
    }

    LineBlockReader reader;
    // Blocks of consecutive lines; the lines before `released` are let go of.
    std::deque<std::unique_ptr<LineBlock>> blocks;
    std::vector<std::unique_ptr<LineBlock>> spare;
    qint64 released = 0;

    bool readMore()
    {
        std::unique_ptr<LineBlock> block;
        if (spare.empty()) {
            block = std::make_unique<LineBlock>();
        } else {
            block = std::move(spare.back());
            spare.pop_back();
        }
        // At the end of the input the unfilled block goes back to the spares, so asking again
        // there allocates no further block.
        if (!reader.readBlock(*block)) {
            spare.push_back(std::move(block));
            return false;
        }
        blocks.push_back(std::move(block));
        return true;
    }

    void readThrough(qint64 index)
    {
        while (endOfBlocks() <= index && readMore()) {
        }
    }

    // With no block held, the end of the last one let go of stands in, so the count does not drop
    // back to 0.
    qint64 endOfBlocks() const { return blocks.empty() ? released : blocks.back()->end(); }

    void release(qint64 before)
    {
        while (!blocks.empty() && blocks.front()->end() <= before) {
            released = blocks.front()->end();
            spare.push_back(std::move(blocks.front()));
            blocks.pop_front();
        }
    }
};

LogTextStream::LogTextStream(QIODevice &device, qint64 readSize)
    : d(std::make_unique<Private>(device, readSize))
{
}

LogTextStream::~LogTextStream() = default;

qint64 LogTextStream::lineCount() const
{
    // Lets go of nothing, so the lines stay readable afterwards, at the cost of holding all the
    // remaining text.
    while (d->readMore()) {
    }
    return d->endOfBlocks();
}

QStringView LogTextStream::line(qint64 index)
{
    if (index < d->released)
        return {};
    d->readThrough(index);
    for (const std::unique_ptr<LineBlock> &block : d->blocks) {
        if (index < block->end())
            return index >= block->first ? block->line(index) : QStringView();
    }
    return {};
}

bool LogTextStream::hasLineAfter(qint64 index)
{
    d->release(index);
    d->readThrough(index + 1);
    return index + 1 < d->endOfBlocks();
}

TextEncoding LogTextStream::encoding() const
{
    // Decided by the mark (up to three bytes, maybe in more than one read), else
    // by the first non-ASCII byte or the end of the input.
    while (!d->reader.decoder().encodingKnown() && d->readMore()) {
    }
    return d->reader.decoder().encoding();
}

bool LogTextStream::hadReadError() const
{
    return d->reader.hadReadError();
}

bool LogTextStream::endsWithLineBreak() const
{
    return d->reader.endsWithLineBreak();
}

} // namespace lornet
