#include "LineBlockReader.h"

#include "lornet/analysis/LineSource.h"
#include "lornet/simd/LineBreaks.h"

#include <QIODevice>

#include <algorithm>

namespace lornet {

namespace {

// Notes the lines of the block's text that end in a break; returns where the
// rest, a line not yet ended, begins. The decoder puts every break out as
// CR LF, never split between two reads, so each CR ends a line. The text
// before `from` holds no CR: a long line's carried start, searched before.
qsizetype findLines(LineBlock &block, qsizetype from)
{
    const auto *const text = reinterpret_cast<const char16_t *>(block.text.constData());
    const qsizetype size = block.text.size();
    qsizetype start = 0;
    const auto endLineAt = [&](qsizetype cr) {
        block.lines.push_back({start, qMin(cr - start, MaxLineLength)});
        start = cr + 2;
    };
    simd::LineBreakScanner breaks(block.text);
    for (qsizetype at = breaks.next(from); at < size; at = breaks.next(at + 1)) {
        if (text[at] == u'\r')
            endLineAt(at);
    }
    return start;
}

} // namespace

LineBlockReader::LineBlockReader(QIODevice &device, qint64 readSize)
    : m_device(device)
    , m_readSize(std::max<qint64>(readSize, 1))
{
    m_buffer.resize(m_readSize);
    if (!m_device.isSequential()) {
        m_decoder.setRestCheck(
            [this](QByteArrayView fedFromFirstNonAscii) { return restOfDeviceIsUtf8(fedFromFirstNonAscii); });
    }
}

bool LineBlockReader::restOfDeviceIsUtf8(QByteArrayView fedFromFirstNonAscii)
{
    Utf8Validator validator;
    if (!validator.feed(fedFromFirstNonAscii))
        return false;
    // The bytes fed point into m_buffer: the rest is read into a buffer of its own.
    const qint64 resumeAt = m_device.pos();
    QByteArray rest(m_readSize, Qt::Uninitialized);
    bool valid = true;
    for (;;) {
        const qint64 got = m_device.read(rest.data(), m_readSize);
        if (got <= 0)
            break; // a failed read fails again when the text gets there
        if (!validator.feed(QByteArrayView(rest.constData(), got))) {
            valid = false;
            break;
        }
    }
    if (!m_device.seek(resumeAt)) {
        // The text cannot go on from where it was: it ends after this read.
        m_readError = true;
        m_atEnd = true;
    }
    return valid && validator.finish();
}

bool LineBlockReader::readBlock(LineBlock &block)
{
    block.first = m_nextLine;
    block.lines.clear();
    while (block.lines.empty()) {
        if (m_atEnd)
            return false;
        block.text.resize(0);
        block.text.append(QStringView(m_carry));
        const qint64 got = m_device.read(m_buffer.data(), m_readSize);
        if (got > 0) {
            m_decoder.feed(QByteArrayView(m_buffer.constData(), got), block.text);
        } else {
            m_readError = got < 0;
            m_atEnd = true;
            m_decoder.finish(block.text);
        }

        // The carry is the start of a line without its end: it holds no CR, so
        // a long line read in many pieces is not searched again and again.
        const qsizetype start = findLines(block, m_carry.size());
        const QStringView rest = QStringView(block.text).sliced(start);
        if (m_atEnd) {
            m_lastLineUnended = !rest.isEmpty();
            if (m_lastLineUnended)
                block.lines.push_back({start, qMin(rest.size(), MaxLineLength)});
            m_carry.clear();
        } else {
            // Assigned in place, so the carry's buffer is reused from read to read.
            m_carry.resize(0);
            m_carry.append(rest.left(MaxLineLength));
        }
    }
    m_nextLine = block.end();
    return true;
}

} // namespace lornet
