/*
 * Tells from the first bytes of a file whether it is a message, an mbox or neither. Both formats
 * must pass the same header check, which for an mbox starts after its "From " line. The check
 * walks line by line and gives up at the first line that fits no header.
 */
#include "lornet/mail/MailFormat.h"

#include <array>

namespace lornet {

namespace {

// A field name: printable ASCII but the colon (RFC 5322 ftext), then the colon.
qsizetype fieldNameLength(QByteArrayView line)
{
    qsizetype at = 0;
    while (at < line.size() && line[at] > ' ' && line[at] <= '~' && line[at] != ':')
        ++at;
    // "Subject: x" gives 7; "Subject : x", ": x" and a line without a colon give -1.
    return at > 0 && at < line.size() && line[at] == ':' ? at : -1;
}

bool isTypicalMailField(QByteArrayView name)
{
    static constexpr std::array<QByteArrayView, 7> Names = {
        "From", "Date", "Subject", "MIME-Version", "Content-Type", "Received", "Message-ID",
    };
    for (const QByteArrayView typical : Names) {
        if (name.compare(typical, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Whether `bytes` begin with a header block of two or more fields, one of them
// typical of mail, ended by a blank line.
bool startsWithHeaderBlock(QByteArrayView bytes)
{
    qsizetype fields = 0;
    bool typical = false;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', at);
        // The bytes ran out before a blank line, so a header longer than the sample is not
        // recognised.
        if (end < 0)
            return false;
        QByteArrayView line = bytes.sliced(at, end - at);
        if (line.endsWith('\r'))
            line.chop(1);
        at = end + 1;
        // The CR is already gone, so CR LF alone counts as blank too. The answer is final here:
        // the body is not looked at.
        if (line.isEmpty())
            return fields >= 2 && typical;
        // A folded line continues the field before it and is not counted; as the very first line
        // it has nothing to continue.
        if (line.front() == ' ' || line.front() == '\t') {
            if (fields == 0)
                return false;
            continue;
        }
        const qsizetype nameLength = fieldNameLength(line);
        if (nameLength < 0)
            return false;
        ++fields;
        typical = typical || isTypicalMailField(line.first(nameLength));
    }
    return false;
}

} // namespace

std::optional<MailFormat> detectMailFormat(QByteArrayView firstBytes)
{
    // No need to try Message afterwards: the space after "From" cannot be part of a field name, so
    // the header check would fail on this line.
    if (firstBytes.startsWith("From ")) {
        const qsizetype lineEnd = firstBytes.indexOf('\n');
        if (lineEnd >= 0 && startsWithHeaderBlock(firstBytes.sliced(lineEnd + 1)))
            return MailFormat::Mbox;
        return std::nullopt;
    }
    if (startsWithHeaderBlock(firstBytes))
        return MailFormat::Message;
    return std::nullopt;
}

} // namespace lornet
