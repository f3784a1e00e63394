#pragma once

#include "lornet/analysis/LogShape.h"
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
// The parts that may hold a message's log are its text parts and its
// attachments of type application/octet-stream that are text, also inside
// attached (forwarded) messages, to a depth of eight. With the shape of the
// layout, the log is the part whose text reads best as a log of it (most
// records that line up); failing that, and without a shape, the first
// text/plain part that is not an attachment, else the first text attachment.
// The transfer encoding is undone and the declared charset converted. Without
// a charset, or with US-ASCII or one that is not known, the bytes are read by
// their byte-order mark, else as UTF-8 when they are valid UTF-8, else as
// Windows-1252. A byte-order mark at the start is dropped and every line
// break becomes CR LF.
//
// What mail programs did to the text is undone (MailedText.h): flowed text
// (RFC 3676) is unstuffed and its soft breaks joined unless the lines kept
// apart line up better; with a shape, tabs are expanded and lines wrapped by a
// mail program joined where that makes the records line up, and empty lines
// that an mbox adds after the last line of text are dropped where they would
// make that line begin a record.
//
// An mbox message is read up to the next "From " line, or where its
// Content-Length says when it gives one. Without a Content-Length, a body line
// escaped as ">From " (or ">>From " ...) loses one ">".
class MailLogReader
{
public:
    // Reads from the device's current position; the device stays open and
    // outlives the reader.
    MailLogReader(QIODevice &device, MailFormat format, std::optional<LogShape> shape = std::nullopt);
    // Opens the file at `path`. Throws Error "Cannot open file "PATH". REASON".
    MailLogReader(const QString &path, MailFormat format, std::optional<LogShape> shape = std::nullopt);
    ~MailLogReader();
    MailLogReader(const MailLogReader &) = delete;
    MailLogReader &operator=(const MailLogReader &) = delete;

    // The log of the next message that has one; nothing at the end of input.
    std::optional<QString> nextLog();

    // Counts of the messages read so far.
    qsizetype messageCount() const;
    qsizetype messagesWithoutLog() const;
    // Messages whose log was taken though no part reads as a log of the shape.
    qsizetype messagesNotReadingAsLog() const;
    // A read from the device failed; the input ended there.
    bool hadReadError() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace lornet
