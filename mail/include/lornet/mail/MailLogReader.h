#pragma once

#include "lornet/mail/MailFormat.h"

#include <QString>

#include <memory>
#include <optional>

class QIODevice;

namespace lornet {

// Reads the log texts of a message or an mbox one message at a time, so memory
// stays bounded by one message, not by the file. The input is only read
// forward: a pipe or standard input will do.
//
// A message's log is its first text/plain part that is not an attachment;
// failing that, its first text/* part given as an attachment (by
// Content-Disposition or a file name). The transfer encoding is undone and the
// declared charset converted. Without a charset, or with US-ASCII or one that
// is not known, the bytes are read by their byte-order mark, else as UTF-8 when
// they are valid UTF-8, else as Windows-1252. A byte-order mark at the start is
// dropped and every line break becomes CR LF.
//
// In an mbox, a body line that the writer escaped as ">From " comes back with
// its ">": the escape cannot be told from text that began with ">From ".
class MailLogReader
{
public:
    // Reads from the device's current position; the device stays open and
    // outlives the reader.
    MailLogReader(QIODevice &device, MailFormat format);
    // Opens the file at `path`. Throws Error "Cannot open file "PATH". REASON".
    MailLogReader(const QString &path, MailFormat format);
    ~MailLogReader();
    MailLogReader(const MailLogReader &) = delete;
    MailLogReader &operator=(const MailLogReader &) = delete;

    // The log of the next message that has one; nothing at the end of input.
    std::optional<QString> nextLog();

    // Counts of the messages read so far.
    qsizetype messageCount() const;
    qsizetype messagesWithoutLog() const;
    // A read from the device failed; the input ended there.
    bool hadReadError() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace lornet
