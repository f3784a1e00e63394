#include "lornet/mail/MailLogReader.h"

#include "DeviceStream.h"
#include "GMimeSupport.h"
#include "MessageLogText.h"
#include "lornet/logfile/InputFile.h"

#include <QFile>

namespace lornet {

class MailLogReader::Private
{
public:
    Private(QIODevice &device, MailFormat format)
        : format(format)
    {
        ensureGMimeInitialised();
        stream.reset(newDeviceStream(device));
        parser.reset(g_mime_parser_new_with_stream(stream.get()));
        g_mime_parser_set_format(parser.get(),
                                 format == MailFormat::Mbox ? GMIME_FORMAT_MBOX : GMIME_FORMAT_MESSAGE);
    }

    // The next message, or null at the end of input (or of the one message).
    GObjectPtr<GMimeMessage> nextMessage()
    {
        if (finished)
            return nullptr;
        GObjectPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
        finished = message == nullptr || format == MailFormat::Message || g_mime_parser_eos(parser.get());
        return message;
    }

    // Declared before the stream and parser: the file outlives them.
    std::unique_ptr<QFile> ownedFile;
    MailFormat format;
    GObjectPtr<GMimeStream> stream;
    GObjectPtr<GMimeParser> parser;
    bool finished = false;
    qsizetype messageCount = 0;
    qsizetype messagesWithoutLog = 0;
};

MailLogReader::MailLogReader(QIODevice &device, MailFormat format)
    : d(std::make_unique<Private>(device, format))
{
}

MailLogReader::MailLogReader(const QString &path, MailFormat format)
{
    auto file = std::make_unique<QFile>();
    openForReading(*file, path, QIODevice::Unbuffered);
    d = std::make_unique<Private>(*file, format);
    d->ownedFile = std::move(file);
}

MailLogReader::~MailLogReader() = default;

std::optional<QString> MailLogReader::nextLog()
{
    while (GObjectPtr<GMimeMessage> message = d->nextMessage()) {
        ++d->messageCount;
        if (std::optional<QString> text = messageLogText(message.get()))
            return text;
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

bool MailLogReader::hadReadError() const
{
    return deviceStreamHadReadError(d->stream.get());
}

} // namespace lornet
