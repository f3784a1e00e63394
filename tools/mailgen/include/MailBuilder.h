#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

namespace lornet {

enum class MailTransferEncoding { EightBit, QuotedPrintable, Base64 };

// Where a message carries its log.
enum class MailLogPlacement {
    // The message is one text/plain part.
    Body,
    // multipart/alternative: the log as text/plain, then a text/html rendering.
    Alternative,
    // multipart/mixed: a text/html body, then the log attached as "log.txt".
    AttachmentBesideHtml,
};

// How an mbox keeps a body line that begins with "From " from being taken
// for the start of the next message.
enum class MboxFromLines {
    // Escaped as ">From "; a line that already begins with ">From " stays as
    // it is, so a reader cannot tell the two apart. Messages are separated by
    // one empty line, the last one has none after it.
    Escaped,
    // A line beginning with "From " after any number of ">" gains one more
    // ">", so a reader can undo every escape. Each message is followed by an
    // empty line.
    EscapedReversibly,
    // Left as they are; each message gives the length of its body in a
    // Content-Length field. Each message is followed by an empty line.
    ContentLength,
};

// Builds e-mail that carries log texts, with GMime's writer, for tests, fuzz
// targets and benchmarks. Every line break of a log is written as LF, as a
// mail file stores it. Headers and dates are fixed, so the same input always
// gives the same bytes.
struct MailBuilder
{
    // The log's charset; characters it cannot hold are written as "?". Empty:
    // UTF-8 bytes and no charset parameter.
    QByteArray charset = "utf-8";
    MailTransferEncoding encoding = MailTransferEncoding::QuotedPrintable;
    MailLogPlacement placement = MailLogPlacement::Body;

    // Above 0: the log is written as flowed text (RFC 3676, format=flowed),
    // each line longer than this many characters broken at soft line breaks.
    // Without DelSp a line is broken only after a blank (a word longer than
    // the width stays whole); with DelSp=yes it is broken after `flowedWidth`
    // characters, anywhere. Lines beginning with a blank, ">" or "From " are
    // space-stuffed, and blanks at the end of a line are dropped: a reader
    // would take them for soft breaks.
    qsizetype flowedWidth = 0;
    bool flowedDelSp = false;

    // The message that carries the log is forwarded this many times: each time
    // attached (message/rfc822) to a new message, after a text/html note, in
    // a multipart/mixed body.
    int forwardDepth = 0;

    MboxFromLines mboxFromLines = MboxFromLines::Escaped;

    // One message (RFC 5322).
    QByteArray message(const QString &log) const;

    // An mbox of one message per log, body lines beginning with "From " kept
    // as `mboxFromLines` says.
    QByteArray mbox(const QStringList &logs) const;

    // Streams an mbox of `count` messages, message i holding logOf(i); false
    // when a write fails.
    bool writeMbox(QIODevice &device, qsizetype count, const std::function<QString(qsizetype)> &logOf) const;
    // The same into a new file; on failure returns false and sets `error`.
    bool writeMboxFile(const QString &path, qsizetype count, const std::function<QString(qsizetype)> &logOf,
                       QString *error = nullptr) const;

    // `text` as `charset` holds it: each character it cannot hold becomes "?".
    static QString representable(const QString &text, const QByteArray &charset);
};

} // namespace lornet
