#pragma once

#include "lornet/analysis/LogShape.h"

#include <gmime/gmime.h>

#include <QString>

#include <optional>

namespace lornet {

// How the messages of a file are read.
struct MessageReading
{
    // The layout the log is to be cut with: it picks the part that holds the
    // log and the reading of what mail programs did to it. Without one, the
    // first text part is taken as it stands (flowed text joined).
    std::optional<LogShape> shape;
};

struct MessageLog
{
    QString text;
    // False when no part of the message reads as a log of the layout, and
    // the text is that of its first text part.
    bool readsAsLog = true;
};

// The log text of a parsed message by the rules MailLogReader states, or
// nothing when the message has no text part to take it from.
std::optional<MessageLog> messageLogText(GMimeMessage *message, const MessageReading &reading);

} // namespace lornet
