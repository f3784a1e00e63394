#include "lornet/logfile/LogTextStream.h"

#include "LogTextDecoder.h"

#include <QIODevice>

#include <deque>

namespace lornet {

namespace {

constexpr qint64 ReadSize = 1 << 20;

struct LineSpan
{
    qsizetype start;
    qsizetype length;
};

} // namespace

class LogTextStream::Private
{
public:
    explicit Private(QIODevice &device)
        : device(device)
    {
        buffer.resize(ReadSize);
    }

    QIODevice &device;
    LogTextDecoder decoder;
    QByteArray buffer;
    QString decoded;

    // Complete lines, from line number firstIndex on, each cut to MaxLineLength
    // characters and stored without its break in `store`.
    QString store;
    std::deque<LineSpan> lines;
    qint64 firstIndex = 0;
    // The line still being read: it begins at partialStart in `store`.
    qsizetype partialStart = 0;
    bool atEnd = false;
    bool readError = false;

    qint64 knownEnd() const { return firstIndex + qint64(lines.size()); }

    void readMore()
    {
        decoded.resize(0);
        const qint64 got = device.read(buffer.data(), ReadSize);
        if (got > 0) {
            decoder.feed(QByteArrayView(buffer.constData(), got), decoded);
        } else {
            readError = got < 0;
            atEnd = true;
            decoder.finish(decoded);
        }
        splitLines(decoded);
        if (atEnd && store.size() > partialStart)
            lines.push_back({partialStart, store.size() - partialStart});
    }

    // The decoder puts every break out as CR LF, never split between two pieces.
    void splitLines(QStringView text)
    {
        qsizetype at = 0;
        while (at < text.size()) {
            const qsizetype cr = text.indexOf(u'\r', at);
            const qsizetype end = cr < 0 ? text.size() : cr;
            const qsizetype room = MaxLineLength - (store.size() - partialStart);
            store.append(text.sliced(at, qMin(end - at, qMax<qsizetype>(0, room))));
            if (cr < 0)
                break;
            lines.push_back({partialStart, store.size() - partialStart});
            partialStart = store.size();
            at = cr + 2;
        }
    }

    void release(qint64 before)
    {
        while (!lines.empty() && firstIndex < before) {
            lines.pop_front();
            ++firstIndex;
        }
        // Drop the stored text of released lines once it is the larger part.
        const qsizetype keepFrom = lines.empty() ? partialStart : lines.front().start;
        if (keepFrom > (1 << 16) && keepFrom > store.size() / 2) {
            store.remove(0, keepFrom);
            for (LineSpan &span : lines)
                span.start -= keepFrom;
            partialStart -= keepFrom;
        }
    }

    void readThrough(qint64 index)
    {
        while (!atEnd && knownEnd() <= index)
            readMore();
    }
};

LogTextStream::LogTextStream(QIODevice &device)
    : d(std::make_unique<Private>(device))
{
}

LogTextStream::~LogTextStream() = default;

qint64 LogTextStream::lineCount() const
{
    while (!d->atEnd)
        d->readMore();
    return d->knownEnd();
}

QStringView LogTextStream::line(qint64 index)
{
    d->readThrough(index);
    if (index < d->firstIndex || index >= d->knownEnd())
        return {};
    const LineSpan span = d->lines[size_t(index - d->firstIndex)];
    return QStringView(d->store).sliced(span.start, span.length);
}

bool LogTextStream::hasLineAfter(qint64 index)
{
    d->release(index);
    d->readThrough(index + 1);
    return index + 1 < d->knownEnd();
}

TextEncoding LogTextStream::encoding() const
{
    // The mark takes up to three bytes, which may come in more than one read.
    while (!d->decoder.encodingKnown() && !d->atEnd)
        d->readMore();
    return d->decoder.encoding();
}

bool LogTextStream::hadReadError() const
{
    return d->readError;
}

} // namespace lornet
