#pragma once

#include "lornet/mail/MailFormat.h"

#include <QByteArrayView>
#include <QStringList>

namespace lornet {

// The log texts taken from the messages of a mail file.
struct MailLogs
{
    // One text per message that has a log, in file order; every line break is CR LF.
    QStringList texts;
    qsizetype messageCount = 0;
    // Messages without a text part to take a log from: they add no text.
    qsizetype messagesWithoutLog = 0;

    bool foundLog() const { return !texts.isEmpty(); }
};

// The log texts of the message or mbox held in `bytes`, read as MailLogReader
// reads them.
MailLogs readMailLogs(QByteArrayView bytes, MailFormat format);

} // namespace lornet
