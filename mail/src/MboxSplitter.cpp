#include "MboxSplitter.h"

#include <QByteArrayView>
#include <QIODevice>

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
        m_buffer.remove(0, m_scan);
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

    // Line by line to the next separator; the empty line before it is the mbox's.
    m_lastHadLength = false;
    qsizetype emptyLine = -1; // the line before `at`, when it is empty
    at = body;
    while (!atEnd(at)) {
        if (emptyLine >= 0 && isSeparatorAt(at)) {
            m_scan = at;
            return QByteArrayView(m_buffer).sliced(start, emptyLine - start);
        }
        const qsizetype end = lineEnd(at);
        const QByteArrayView line(m_buffer.constData() + at, end - at);
        emptyLine = line == "\n" || line == "\r\n" ? at : -1;
        at = end;
    }
    m_scan = at;
    return QByteArrayView(m_buffer).sliced(start, (emptyLine >= 0 ? emptyLine : at) - start);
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
