/*
 * Drains a reader over mail bytes in memory into one list of log texts plus its message counts.
 */
#include "lornet/mail/MailLogs.h"

#include "lornet/mail/MailLogReader.h"

#include <QBuffer>

namespace lornet {

MailLogs readMailLogs(QByteArrayView bytes, MailFormat format, std::optional<LogShape> shape)
{
    // A view for the buffer, not a copy: the bytes outlive it.
    QByteArray data = QByteArray::fromRawData(bytes.data(), bytes.size());
    // The buffer keeps a pointer to `data`, so `data` must be declared first.
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    MailLogReader reader(buffer, format, std::move(shape));
    MailLogs logs;
    // Only an empty optional ends the loop; an empty text is still appended.
    while (std::optional<QString> text = reader.nextLog())
        logs.texts.append(std::move(*text));
    logs.messageCount = reader.messageCount();
    logs.messagesWithoutLog = reader.messagesWithoutLog();
    logs.messagesNotReadingAsLog = reader.messagesNotReadingAsLog();
    return logs;
}

} // namespace lornet
