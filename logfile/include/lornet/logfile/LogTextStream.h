#pragma once

#include "lornet/analysis/LineSource.h"
#include "lornet/logfile/LogText.h"

#include <memory>

class QIODevice;

namespace lornet {

// The lines of a log text read from a device piece by piece, decoded by the
// same rules as decodeLogText. Memory stays bounded by the lines the analysis
// run still needs (a record), not by the size of the input. Lines are asked
// for in increasing order; hasLineAfter() lets go of the lines before it.
//
// A text without a byte-order mark is decided at its first non-ASCII byte. On
// a device that can seek (a regular file) the stream reads the rest of the
// input once to check it and seeks back, giving exactly decodeLogText's
// result. A sequential device (a pipe) cannot be read twice: the text is UTF-8
// when that byte begins a well-formed multi-byte sequence, else Windows-1252,
// and an invalid sequence further on is then decoded as U+FFFD. So the two
// agree on every input that is all well-formed UTF-8 or whose first non-ASCII
// byte begins no well-formed sequence; they differ only on one whose first
// sequence is well-formed and a later one is not, which decodeLogText reads
// as Windows-1252 throughout.
class LogTextStream final : public LineSource
{
public:
    // The bytes a read asks the device for, unless given: 256 KiB. Smaller
    // reads cost more time and less memory.
    static constexpr qint64 DefaultReadSize = 256 * 1024;

    explicit LogTextStream(QIODevice &device, qint64 readSize = DefaultReadSize);
    ~LogTextStream() override;

    // Reads to the end of the input to count: use hasLineAfter() to stream.
    qint64 lineCount() const override;
    QStringView line(qint64 index) override;
    bool hasLineAfter(qint64 index) override;

    // The encoding the text is decoded by. Known from the mark, else at the
    // first non-ASCII byte or the end of the input, so asking may read (and
    // hold) the input up to there. SystemCodePage for no input.
    TextEncoding encoding() const;
    // A read from the device failed; the text ends there.
    bool hadReadError() const;
    // Whether the text's last line ends with a break (true for an empty text).
    // Known once hasLineAfter() has found no more lines.
    bool endsWithLineBreak() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace lornet
