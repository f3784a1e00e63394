#include "lornet/mail/MailLogs.h"

#include "lornet/mail/MailLogReader.h"

#include <QBuffer>

namespace lornet {

MailLogs readMailLogs(QByteArrayView bytes, MailFormat format)
{
    // A view for the buffer, not a copy: the bytes outlive it.
    QByteArray data = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    MailLogReader reader(buffer, format);
    MailLogs logs;
    while (std::optional<QString> text = reader.nextLog())
        logs.texts.append(std::move(*text));
    logs.messageCount = reader.messageCount();
    logs.messagesWithoutLog = reader.messagesWithoutLog();
    return logs;
}

} // namespace lornet
