#pragma once

#include "lornet/analysis/LogShape.h"
#include "lornet/mail/MailFormat.h"

#include <QByteArrayView>
#include <QStringList>

#include <functional>
#include <optional>

namespace lornet {

// The log texts taken from the messages of a mail file.
struct MailLogs
{
    // One text per message that has a log, in file order; every line break is CR LF.
    QStringList texts;
    qsizetype messageCount = 0;
    // Messages without a text part to take a log from: they add no text.
    qsizetype messagesWithoutLog = 0;
    // Messages whose log was taken though no part reads as a log of the layout.
    qsizetype messagesNotReadingAsLog = 0;

    bool foundLog() const { return !texts.isEmpty(); }
};

// The log texts of the message or mbox held in `bytes`, read as MailLogReader
// reads them.
MailLogs readMailLogs(QByteArrayView bytes, MailFormat format, std::optional<LogShape> shape = std::nullopt);
// The same, each log handed to `takeLog` as it is read instead of being kept
// in `texts`, so that the caller may store it in its own form.
MailLogs readMailLogs(QByteArrayView bytes, MailFormat format, std::optional<LogShape> shape,
                      const std::function<void(QString &&log)> &takeLog);

} // namespace lornet
