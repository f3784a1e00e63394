/*
 * Reads the logs out of mail already held in memory, by running a MailLogReader over a buffer on
 * those bytes. One overload hands each log to a callback as it is found; the other is built on it
 * and collects them in a list.
 */
#include "lornet/mail/MailLogs.h"

#include "lornet/mail/MailLogReader.h"

#include <QBuffer>

namespace lornet {

MailLogs readMailLogs(QByteArrayView bytes, MailFormat format, std::optional<LogShape> shape)
{
    QStringList texts;
    MailLogs logs
        = readMailLogs(bytes, format, std::move(shape), [&texts](QString &&text) { texts.append(std::move(text)); });
    logs.texts = std::move(texts);
    return logs;
}

MailLogs readMailLogs(QByteArrayView bytes, MailFormat format, std::optional<LogShape> shape,
                      const std::function<void(QString &&log)> &takeLog)
{
    // A view for the buffer, not a copy: the bytes outlive it.
    QByteArray data = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    MailLogReader reader(buffer, format, std::move(shape));
    MailLogs logs;
    while (std::optional<QString> text = reader.nextLog())
        takeLog(std::move(*text));
    // Read only after the loop, because the reader raises these counts as nextLog goes through the
    // messages.
    logs.messageCount = reader.messageCount();
    logs.messagesWithoutLog = reader.messagesWithoutLog();
    logs.messagesNotReadingAsLog = reader.messagesNotReadingAsLog();
    return logs;
}

} // namespace lornet
