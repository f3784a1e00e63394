#include "MboxSplitter.h"

#include <QByteArrayView>
#include <QIODevice>

#include <cstring>

namespace lornet {

namespace {

constexpr qint64 BlockSize = 256 * 1024;

// "Name:" at the start of a line: printable ASCII but the colon, then the colon.
bool isHeaderField(QByteArrayView line)
{
    qsizetype at = 0;
    while (at < line.size() && line[at] > ' ' && line[at] <= '~' && line[at] != ':')
        ++at;
    return at > 0 && at < line.size() && line[at] == ':';
}

// The value of a Content-Length field, or -1 when the line is none or its value no count.
qint64 contentLength(QByteArrayView line)
{
    constexpr QByteArrayView Name = "Content-Length:";
    if (line.size() < Name.size() || line.first(Name.size()).compare(Name, Qt::CaseInsensitive) != 0)
        return -1;
    const QByteArrayView value = line.sliced(Name.size()).trimmed();
    bool ok = false;
    const qint64 length = value.toLongLong(&ok);
    return ok && length >= 0 ? length : -1;
}

} // namespace

qsizetype findBytes(QByteArrayView haystack, qsizetype from, QByteArrayView needle)
{
    if (from >= haystack.size())
        return -1;
    // glibc's memmem is many times faster than a byte-by-byte search here.
    const void *const found
        = memmem(haystack.data() + from, size_t(haystack.size() - from), needle.data(), size_t(needle.size()));
    return found ? static_cast<const char *>(found) - haystack.data() : -1;
}

MboxSplitter::MboxSplitter(QIODevice &device)
    : m_device(device)
{
}

bool MboxSplitter::readMore()
{
    if (m_end)
        return false;
    const qsizetype size = m_buffer.size();
    // Grown in steps that double, so that a large message is not copied block by block.
    if (m_buffer.capacity() < size + BlockSize)
        m_buffer.reserve(qMax(2 * m_buffer.capacity(), size + BlockSize));
    m_buffer.resize(size + BlockSize);
    const qint64 got = m_device.read(m_buffer.data() + size, BlockSize);
    m_buffer.resize(size + qMax<qint64>(got, 0));
    if (got <= 0) {
        m_readError = got < 0;
        m_end = true;
        return false;
    }
    return true;
}

qsizetype MboxSplitter::lineEnd(qsizetype at)
{
    qsizetype from = at;
    for (;;) {
        const qsizetype lf = m_buffer.indexOf('\n', from);
        if (lf >= 0)
            return lf + 1;
        from = m_buffer.size();
        if (!readMore())
            return m_buffer.size();
    }
}

bool MboxSplitter::atEnd(qsizetype at)
{
    while (at >= m_buffer.size()) {
        if (!readMore())
            return true;
    }
    return false;
}

bool MboxSplitter::isEmptyLineAt(qsizetype at)
{
    if (atEnd(at))
        return false;
    const qsizetype end = lineEnd(at);
    const QByteArrayView line(m_buffer.constData() + at, end - at);
    return line == "\n" || line == "\r\n";
}

bool MboxSplitter::isSeparatorAt(qsizetype at)
{
    if (atEnd(at))
        return false;
    const qsizetype end = lineEnd(at);
    if (!QByteArrayView(m_buffer.constData() + at, end - at).startsWith("From "))
        return false;
    if (atEnd(end))
        return true;
    const qsizetype next = lineEnd(end);
    return isHeaderField(QByteArrayView(m_buffer.constData() + end, next - end));
}

std::optional<QByteArrayView> MboxSplitter::next()
{
    if (!m_started) {
        m_started = true;
        // Anything before the first "From " line is no message.
        while (!atEnd(m_scan) && !QByteArrayView(m_buffer).sliced(m_scan).startsWith("From ")) {
            if (m_scan + 5 > m_buffer.size() && readMore())
                continue;
            m_scan = lineEnd(m_scan);
        }
    }
    if (atEnd(m_scan))
        return std::nullopt;
    // What came before this message is no longer needed; it is let go of once
    // it is a large part of the buffer, so that bytes are seldom moved.
    if (m_scan > BlockSize && m_scan * 2 > m_buffer.size()) {
        // Moved within the same memory: remove() would let the array's start
        // slide on and the array be allocated anew, page by fresh page.
        const qsizetype kept = m_buffer.size() - m_scan;
        char *const data = m_buffer.data();
        std::memmove(data, data + m_scan, size_t(kept));
        m_buffer.resize(kept);
        m_scan = 0;
    }
    const qsizetype start = lineEnd(m_scan);

    // The header, up to its empty line, and the length it gives the body.
    qsizetype at = start;
    qint64 length = -1;
    while (!atEnd(at)) {
        const qsizetype end = lineEnd(at);
        const QByteArrayView line(m_buffer.constData() + at, end - at);
        at = end;
        if (line == "\n" || line == "\r\n")
            break;
        if (const qint64 value = contentLength(line); value >= 0)
            length = value;
    }
    const qsizetype body = at;

    if (length >= 0) {
        const qsizetype end = body + length;
        while (end > m_buffer.size() && readMore()) {
        }
        if (end <= m_buffer.size()) {
            std::optional<qsizetype> nextMessage;
            if (atEnd(end))
                nextMessage = end;
            else if (isSeparatorAt(end))
                nextMessage = end;
            else if (isEmptyLineAt(end)) {
                const qsizetype after = lineEnd(end);
                if (atEnd(after) || isSeparatorAt(after))
                    nextMessage = after;
            }
            if (nextMessage) {
                m_scan = *nextMessage;
                m_lastHadLength = true;
                return QByteArrayView(m_buffer).sliced(start, end - start);
            }
        }
    }

    // On to the next separator, found among the "From " lines after an empty
    // line; that empty line is the mbox's.
    m_lastHadLength = false;
    qsizetype from = body;
    for (;;) {
        const qsizetype hit = findBytes(m_buffer, from, "\nFrom ");
        if (hit < 0) {
            // Keep the last few bytes: a match may straddle what is read next.
            from = qMax(body, m_buffer.size() - 6);
            if (readMore())
                continue;
            break;
        }
        const qsizetype fromLine = hit + 1;
        from = hit + 1;
        // The line before the "From " line must be empty (LF or CR LF alone).
        qsizetype emptyLine = -1;
        if (hit >= body && hit > 0 && m_buffer[hit - 1] == '\n')
            emptyLine = hit;
        else if (hit >= body + 1 && hit > 1 && m_buffer[hit - 1] == '\r' && m_buffer[hit - 2] == '\n')
            emptyLine = hit - 1;
        if (emptyLine < 0 || !isSeparatorAt(fromLine))
            continue;
        m_scan = fromLine;
        return QByteArrayView(m_buffer).sliced(start, emptyLine - start);
    }
    // The end of the input; an empty line there is the mbox's.
    const qsizetype size = m_buffer.size();
    qsizetype end = size;
    if (end - body >= 2 && m_buffer[end - 1] == '\n' && m_buffer[end - 2] == '\n')
        end -= 1;
    else if (end - body >= 4 && QByteArrayView(m_buffer).sliced(end - 4) == "\r\n\r\n")
        end -= 2;
    m_scan = size;
    return QByteArrayView(m_buffer).sliced(start, end - start);
}

void appendWithoutFromEscapes(QByteArrayView message, QByteArray &out)
{
    out.reserve(out.size() + message.size());
    qsizetype at = 0;
    while (at < message.size()) {
        qsizetype end = message.indexOf('\n', at);
        end = end < 0 ? message.size() : end + 1;
        const QByteArrayView line = message.sliced(at, end - at);
        qsizetype marks = 0;
        while (marks < line.size() && line[marks] == '>')
            ++marks;
        if (marks > 0 && line.sliced(marks).startsWith("From "))
            out.append(line.sliced(1));
        else
            out.append(line);
        at = end;
    }
}

} // namespace lornet
