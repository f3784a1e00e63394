#include "lornet/cli/CutCommand.h"

#include "lornet/analysis/AnalysisRun.h"
#include "lornet/analysis/Error.h"
#include "lornet/analysis/Messages.h"
#include "lornet/cli/FileDescriptorSink.h"
#include "lornet/logfile/InputFile.h"
#include "lornet/logfile/LogTextStream.h"
#include "lornet/logfile/OutputFile.h"
#include "lornet/logfile/OutputFileSink.h"
#include "lornet/logfile/PrefetchingLogTextStream.h"
#include "lornet/tableformat/RowWriter.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <exception>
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

QString inputName(const CutOptions &options)
{
    return options.readsStandardInput() ? u"-"_s : QFileInfo(options.inputPath).absoluteFilePath();
}

void openInput(QFile &file, const CutOptions &options)
{
    // Unbuffered: the stream reads in large blocks itself.
    constexpr QIODevice::OpenMode mode = QIODevice::ReadOnly | QIODevice::Unbuffered;
    if (options.readsStandardInput()) {
        if (!file.open(STDIN_FILENO, mode, QFileDevice::DontCloseHandle))
            throw Error(messages::cannotOpenFile(inputName(options), file.errorString()));
        return;
    }
    openForReading(file, options.inputPath, mode);
}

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
        throw Error(messages::cannotOpenFile(inputName(options), input.errorString()));
    writer.finish();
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
        QFile input;
        openInput(input, options);
        if (options.outputPath.isEmpty()) {
            FileDescriptorSink sink(STDOUT_FILENO);
            cutLog(options, input, sink);
        } else {
            OutputFile file(options.outputPath);
            OutputFileSink sink(file);
            cutLog(options, input, sink);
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
