#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

class QIODevice;

namespace lornet {

// Splits an mbox, read forward from a device, into the bytes of its messages,
// holding no more than one message (and a block read ahead) at a time.
//
// Writers differ in how a body line that begins with "From " is kept: some
// escape it as ">From ", some give the body's length in Content-Length and
// leave the line alone, some do neither. So a message ends:
// - where its Content-Length says, when what follows there is the end of the
//   file or a separator (with the empty line before it or without);
// - else before the next separator: a line beginning with "From " that
//   follows an empty line and is followed by a header field or the end.
// The empty line before a separator, and one at the end of the file, belong
// to the mbox, not to the message.
class MboxSplitter
{
public:
    explicit MboxSplitter(QIODevice &device);

    // The next message (without its "From " line); nothing at the end. The
    // bytes stay valid until the next call.
    std::optional<QByteArrayView> next();
    // A read from the device failed; the input ended there.
    bool hadReadError() const { return m_readError; }
    // Whether the last message ended where its Content-Length said: its writer
    // left lines beginning with "From " as they were, unescaped.
    bool lastMessageHadLength() const { return m_lastHadLength; }

private:
    // The offset just after the line that starts at `at` (after its LF, or
    // the end of the input), reading more as needed. Offsets count from the
    // start of m_buffer.
    qsizetype lineEnd(qsizetype at);
    // Whether `at` is the end of the input, reading more as needed.
    bool atEnd(qsizetype at);
    // Whether the line at `at` separates messages: "From " and then a header
    // field or the end of the input.
    bool isSeparatorAt(qsizetype at);
    bool isEmptyLineAt(qsizetype at);
    bool readMore();

    QIODevice &m_device;
    QByteArray m_buffer;
    qsizetype m_scan = 0; // where the next message's "From " line starts
    bool m_started = false;
    bool m_end = false; // the device has no more bytes
    bool m_readError = false;
    bool m_lastHadLength = false;
};

// The position of `needle` in `haystack` at or after `from`, or -1.
qsizetype findBytes(QByteArrayView haystack, qsizetype from, QByteArrayView needle);

// Appends a message's bytes to `out` with the escapes of "From " lines taken
// off: a line beginning with ">From ", ">>From " ... loses one ">", as an
// mbox writer put it there (mboxrd; for mboxo, whose writers do not escape
// ">From " itself, a line that really began so cannot be told apart).
void appendWithoutFromEscapes(QByteArrayView message, QByteArray &out);

} // namespace lornet
