#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

namespace lornet {

// How a file holds e-mail: one message (RFC 5322 header fields, a blank line,
// the body) or an mbox (messages each after a "From " line).
enum class MailFormat { Message, Mbox };

// How many first bytes of a file detectMailFormat wants to see.
inline constexpr qsizetype MailDetectionSampleSize = 64 * 1024;

// The mail format of a file from its first bytes, or nothing for plain text
// (an empty file included). A message must open with a header block that
// ends in a blank line within `firstBytes`: two or more "Name: value" fields
// (folded lines allowed), one of them From, Date, Subject, MIME-Version,
// Content-Type, Received or Message-ID. An mbox is a "From " line followed by
// such a block. So a log that merely holds a "Subject: ..." line stays a log.
std::optional<MailFormat> detectMailFormat(QByteArrayView firstBytes);

} // namespace lornet
