#include "lornet/mail/MailLogReader.h"

#include "DeviceStream.h"
#include "GMimeSupport.h"
#include "MboxSplitter.h"
#include "MessageLogText.h"
#include "lornet/logfile/InputFile.h"

#include <QFile>

namespace lornet {

class MailLogReader::Private
{
public:
    Private(QIODevice &device, MailFormat format, std::optional<LogShape> shape)
        : format(format)
        , reading{std::move(shape)}
    {
        ensureGMimeInitialised();
        if (format == MailFormat::Mbox) {
            // The messages are told apart here: GMime's mbox parser would split
            // at every body line that begins with "From ".
            splitter = std::make_unique<MboxSplitter>(device);
            return;
        }
        stream.reset(newDeviceStream(device));
        parser.reset(g_mime_parser_new_with_stream(stream.get()));
        g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    }

    // The next message, or null at the end of input (or of the one message).
    GObjectPtr<GMimeMessage> nextMessage()
    {
        if (finished)
            return nullptr;
        if (splitter) {
            const std::optional<QByteArrayView> bytes = splitter->next();
            if (!bytes) {
                finished = true;
                return nullptr;
            }
            // Escapes are undone in the lines as stored (a quoted-printable
            // line is escaped encoded), and only where the writer made them.
            // One array for every message: its memory is reused, not mapped anew each time.
            const QByteArrayView stored = *bytes;
            if (!splitter->lastMessageHadLength() && findBytes(stored, 0, ">From ") >= 0) {
                unescaped.clear();
                appendWithoutFromEscapes(stored, unescaped);
            }
            const QByteArrayView bytesRead = !unescaped.isEmpty() ? QByteArrayView(unescaped) : stored;
            if (!messageBytes)
                messageBytes = g_byte_array_new();
            g_byte_array_set_size(messageBytes, 0);
            g_byte_array_append(messageBytes, reinterpret_cast<const guint8 *>(bytesRead.data()),
                                guint(bytesRead.size()));
            unescaped.clear();
            GObjectPtr<GMimeStream> memory(g_mime_stream_mem_new_with_byte_array(messageBytes));
            g_mime_stream_mem_set_owner(GMIME_STREAM_MEM(memory.get()), FALSE);
            GObjectPtr<GMimeParser> messageParser(g_mime_parser_new_with_stream(memory.get()));
            g_mime_parser_set_format(messageParser.get(), GMIME_FORMAT_MESSAGE);
            GObjectPtr<GMimeMessage> message(g_mime_parser_construct_message(messageParser.get(), nullptr));
            // A message GMime cannot read still counts, as one without a log.
            return message ? std::move(message) : GObjectPtr<GMimeMessage>(g_mime_message_new(TRUE));
        }
        GObjectPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
        finished = true;
        return message;
    }

    // Declared before the stream and parser: the file outlives them.
    std::unique_ptr<QFile> ownedFile;
    MailFormat format;
    MessageReading reading;
    std::unique_ptr<MboxSplitter> splitter;
    GByteArray *messageBytes = nullptr;
    QByteArray unescaped;
    GObjectPtr<GMimeStream> stream;
    GObjectPtr<GMimeParser> parser;
    bool finished = false;
    qsizetype messageCount = 0;
    qsizetype messagesWithoutLog = 0;
    qsizetype messagesNotReadingAsLog = 0;
};

MailLogReader::MailLogReader(QIODevice &device, MailFormat format, std::optional<LogShape> shape)
    : d(std::make_unique<Private>(device, format, std::move(shape)))
{
}

MailLogReader::MailLogReader(const QString &path, MailFormat format, std::optional<LogShape> shape)
{
    auto file = std::make_unique<QFile>();
    openForReading(*file, path, QIODevice::Unbuffered);
    d = std::make_unique<Private>(*file, format, std::move(shape));
    d->ownedFile = std::move(file);
}

MailLogReader::~MailLogReader()
{
    if (d->messageBytes)
        g_byte_array_free(d->messageBytes, TRUE);
}

std::optional<QString> MailLogReader::nextLog()
{
    while (GObjectPtr<GMimeMessage> message = d->nextMessage()) {
        ++d->messageCount;
        if (std::optional<MessageLog> log = messageLogText(message.get(), d->reading)) {
            d->messagesNotReadingAsLog += !log->readsAsLog;
            return std::move(log->text);
        }
        ++d->messagesWithoutLog;
    }
    return std::nullopt;
}

qsizetype MailLogReader::messageCount() const
{
    return d->messageCount;
}

qsizetype MailLogReader::messagesWithoutLog() const
{
    return d->messagesWithoutLog;
}

qsizetype MailLogReader::messagesNotReadingAsLog() const
{
    return d->messagesNotReadingAsLog;
}

bool MailLogReader::hadReadError() const
{
    return d->splitter ? d->splitter->hadReadError() : deviceStreamHadReadError(d->stream.get());
}

} // namespace lornet
