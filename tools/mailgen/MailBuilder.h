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

    // One message (RFC 5322).
    QByteArray message(const QString &log) const;

    // An mbox of one message per log. A body line beginning with "From " is
    // escaped as ">From ", as mail programs store it.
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
