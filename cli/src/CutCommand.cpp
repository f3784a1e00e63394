#include "lornet/cli/CutCommand.h"

#include "lornet/analysis/AnalysisRun.h"
#include "lornet/analysis/Error.h"
#include "lornet/analysis/Messages.h"
#include "lornet/cli/FileDescriptorSink.h"
#include "lornet/logfile/InputFile.h"
#include "lornet/logfile/LogCombination.h"
#include "lornet/logfile/LogTextStream.h"
#include "lornet/logfile/OutputFile.h"
#include "lornet/logfile/OutputFileSink.h"
#include "lornet/logfile/PrefetchingLogTextStream.h"
#include "lornet/mail/MailFormat.h"
#include "lornet/mail/MailLogReader.h"
#include "lornet/tableformat/RowWriter.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

void print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void printFailure(const QString &message)
{
    print(stderr, u"lornet-cut: "_s + withClosingFullStop(message) + u'\n');
}

void printWarning(const QString &message)
{
    print(stderr, u"lornet-cut: warning: "_s + withClosingFullStop(message) + u'\n');
}

QString inputName(const QString &path)
{
    return path == u'-' ? path : QFileInfo(path).absoluteFilePath();
}

// Unbuffered: the readers read in large blocks themselves.
constexpr QIODevice::OpenMode InputMode = QIODevice::ReadOnly | QIODevice::Unbuffered;

void openInput(QFile &file, const QString &path)
{
    if (path == u'-') {
        if (!file.open(STDIN_FILENO, InputMode, QFileDevice::DontCloseHandle))
            throw Error(messages::cannotOpenFile(path, file.errorString()));
        return;
    }
    openForReading(file, path, InputMode);
}

// How an opened input holds its log, from its first bytes. They stay to be
// read: a file is not moved, and a pipe keeps them in the device's buffer.
std::optional<MailFormat> mailFormatOf(QFile &file)
{
    return detectMailFormat(file.peek(MailDetectionSampleSize));
}

// Hands out the logs of several inputs one at a time: a text file is one
// log, an e-mail message or mbox one log per message.
class InputLogs
{
public:
    explicit InputLogs(QStringList paths)
        : m_paths(std::move(paths))
    {
    }

    std::optional<QString> next()
    {
        for (;;) {
            if (m_mail) {
                if (std::optional<QString> log = m_mail->nextLog())
                    return log;
                if (m_mail->hadReadError())
                    throw Error(messages::cannotOpenFile(inputName(m_paths[m_current]), m_file->errorString()));
                m_withoutLog += m_mail->messagesWithoutLog();
                m_mail.reset();
                m_file.reset();
            }
            if (m_current + 1 >= m_paths.size())
                return std::nullopt;
            ++m_current;
            m_file = std::make_unique<QFile>();
            openInput(*m_file, m_paths[m_current]);
            if (const std::optional<MailFormat> format = mailFormatOf(*m_file)) {
                m_mail = std::make_unique<MailLogReader>(*m_file, *format);
                continue;
            }
            const QByteArray bytes = m_file->readAll();
            if (m_file->error() != QFileDevice::NoError)
                throw Error(messages::cannotOpenFile(inputName(m_paths[m_current]), m_file->errorString()));
            m_file.reset();
            return decodeLogText(bytes).text;
        }
    }

    // Messages read so far that held no text to take a log from.
    qsizetype messagesWithoutLog() const { return m_withoutLog; }

private:
    QStringList m_paths;
    qsizetype m_current = -1;
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<MailLogReader> m_mail;
    qsizetype m_withoutLog = 0;
};

} // namespace

void cutLog(const CutOptions &options, QIODevice &input, ByteSink &output)
{
    const SettingsValues settings = options.settings();
    const TColumnLayout &layout = settings.layout;
    RowWriter writer(options.format, captionsOf(layout), output);
    AnalysisRun run;
    const AnalysisRun::Inputs inputs{settings.skipLinesText, settings.dataLinesText, layout};
    bool readError = false;
    if (input.isSequential()) {
        LogTextStream lines(input);
        run.run(inputs, lines, writer);
        readError = lines.hadReadError();
    } else {
        // A file is decoded on a second thread while this one cuts and writes.
        PrefetchingLogTextStream lines(input);
        run.run(inputs, lines, writer);
        lines.finish();
        readError = lines.hadReadError();
    }
    // As when the window loads a file, a failed read is reported like a failed open.
    if (readError)
        throw Error(messages::cannotOpenFile(inputName(input.fileName().isEmpty() ? u"-"_s : input.fileName()),
                                             input.errorString()));
    writer.finish();
}

void cutLogs(const CutOptions &options, ByteSink &output)
{
    const QStringList paths = options.inputs();
    if (paths.size() == 1) {
        QFile input;
        openInput(input, paths.front());
        if (!mailFormatOf(input)) {
            // One text file: streamed, and decoded on a second thread where it can be.
            cutLog(options, input, output);
            return;
        }
    }
    const SettingsValues settings = options.settings();
    const TColumnLayout &layout = settings.layout;
    RowWriter writer(options.format, captionsOf(layout), output);
    InputLogs logs(paths);
    CombinedLineSource lines([&logs] { return logs.next(); },
                             logLineCounts(settings.skipLinesText, settings.dataLinesText));
    AnalysisRun run;
    run.run({settings.skipLinesText, settings.dataLinesText, layout}, lines, writer);
    writer.finish();
    if (const qsizetype withoutLog = logs.messagesWithoutLog())
        printWarning(withoutLog == 1 ? u"1 message holds no text to take a log from"_s
                                     : u"%1 messages hold no text to take a log from"_s.arg(withoutLog));
}

int runCutCommand(const QStringList &arguments)
{
    const CommandLine commandLine = parseCommandLine(arguments);
    switch (commandLine.action) {
    case CommandLine::Action::Help:
        print(stdout, helpText());
        return 0;
    case CommandLine::Action::Version:
        print(stdout, versionText());
        return 0;
    case CommandLine::Action::UsageError:
        printFailure(commandLine.usageError);
        print(stderr, usageLine() + u'\n');
        return 2;
    case CommandLine::Action::Cut:
        break;
    }

    const CutOptions &options = commandLine.options;
    try {
        if (options.outputPath.isEmpty()) {
            FileDescriptorSink sink(STDOUT_FILENO);
            cutLogs(options, sink);
        } else {
            OutputFile file(options.outputPath);
            OutputFileSink sink(file);
            cutLogs(options, sink);
            file.commit();
        }
    } catch (const Error &error) {
        printFailure(error.message());
        return 1;
    } catch (const std::exception &error) {
        // Out of memory, for one: still a message and the failure status.
        printFailure(QString::fromLocal8Bit(error.what()));
        return 1;
    }
    return 0;
}

} // namespace lornet
