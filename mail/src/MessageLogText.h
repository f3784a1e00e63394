#pragma once

#include <gmime/gmime.h>

#include <QString>

#include <optional>

namespace lornet {

// The log text of a parsed message by the rules MailLogReader states, or
// nothing when the message has no text part to take it from.
std::optional<QString> messageLogText(GMimeMessage *message);

} // namespace lornet
