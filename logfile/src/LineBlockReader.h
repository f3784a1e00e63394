#pragma once

#include "LogTextDecoder.h"

#include "lornet/logfile/LineBlock.h"
#include "lornet/logfile/LogTextStream.h"

class QIODevice;

namespace lornet {

// Reads a log text from a device in blocks of whole lines: each read is decoded
// straight into a block and its lines are found in place, so the text is
// copied once. The part of a line that a read leaves unfinished goes to the
// front of the next block, cut to MaxLineLength characters: a line of any
// length costs no more memory than one read.
//
// A text without a mark is decided at its first non-ASCII byte. On a device
// that can seek (a regular file), the reader then reads on to the end to check
// the rest and seeks back, so the text decodes as decodeLogText decodes the
// whole file. On a sequential device (a pipe) the decoder decides by that
// byte's sequence alone (see LogTextDecoder).
class LineBlockReader
{
public:
    // Reads `readSize` bytes at a time (at least 1). The default is large
    // enough that reads and hand-overs between threads cost little and small
    // enough that the few blocks in flight stay in the cache. (Measured with
    // lornet-cut on 1,000,000 records: 64 KB and 1 MB were both slower.)
    explicit LineBlockReader(QIODevice &device, qint64 readSize = LogTextStream::DefaultReadSize);

    // Fills `block` with the next lines, at least one; false at the end of the input.
    bool readBlock(LineBlock &block);

    const LogTextDecoder &decoder() const { return m_decoder; }
    bool hadReadError() const { return m_readError; }
    // Once readBlock() returned false: whether the text's last line ends with a
    // break (true for an empty text).
    bool endsWithLineBreak() const { return !m_lastLineUnended; }

private:
    bool restOfDeviceIsUtf8(QByteArrayView fedFromFirstNonAscii);

    QIODevice &m_device;
    LogTextDecoder m_decoder;
    qint64 m_readSize;
    QByteArray m_buffer;
    // The start of a line not yet ended, cut to MaxLineLength characters.
    QString m_carry;
    qint64 m_nextLine = 0;
    bool m_atEnd = false;
    bool m_readError = false;
    bool m_lastLineUnended = false;
};

} // namespace lornet
