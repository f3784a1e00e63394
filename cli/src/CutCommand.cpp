#include "lornet/cli/CutCommand.h"

#include "InspectingLineSource.h"

#include "lornet/analysis/AnalysisRun.h"
#include "lornet/analysis/LineWidths.h"
#include "lornet/analysis/Error.h"
#include "lornet/analysis/Messages.h"
#include "lornet/cli/FileDescriptorSink.h"
#include "lornet/logfile/InputFile.h"
#include "lornet/logfile/LogCombination.h"
#include "lornet/logfile/LogTextStream.h"
#include "lornet/logfile/OutputFile.h"
#include "lornet/logfile/OutputFileSink.h"
#include "lornet/logfile/PrefetchingLogTextStream.h"
#include "lornet/logfile/TextLines.h"
#include "lornet/mail/MailFormat.h"
#include "lornet/mail/MailLogReader.h"
#include "lornet/tableformat/RowWriter.h"

#include <QFile>
#include <QFileInfo>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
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
    // The first input is already open (and may have been peeked at, which a
    // pipe keeps only in this device).
    InputLogs(QStringList paths, std::unique_ptr<QFile> firstInput)
        : m_paths(std::move(paths))
        , m_opened(std::move(firstInput))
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
            if (m_opened) {
                m_file = std::move(m_opened);
            } else {
                m_file = std::make_unique<QFile>();
                openInput(*m_file, m_paths[m_current]);
            }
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
    std::unique_ptr<QFile> m_opened;
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<MailLogReader> m_mail;
    qsizetype m_withoutLog = 0;
};

// Reads the logs of the inputs on a second thread, a few ahead of the cut:
// parsing mail and decoding its text cost more than cutting it.
class PrefetchingInputLogs
{
public:
    explicit PrefetchingInputLogs(InputLogs &logs)
        : m_logs(logs)
        , m_reader([this] { read(); })
    {
    }
    ~PrefetchingInputLogs()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_changed.notify_all();
        m_reader.join();
    }
    PrefetchingInputLogs(const PrefetchingInputLogs &) = delete;
    PrefetchingInputLogs &operator=(const PrefetchingInputLogs &) = delete;

    // The next log, or nothing after the last; rethrows what the reading threw.
    std::optional<QString> next()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_ready.empty() || m_finished; });
        if (!m_ready.empty()) {
            QString log = std::move(m_ready.front());
            m_ready.pop_front();
            lock.unlock();
            m_changed.notify_all();
            return log;
        }
        if (m_failure)
            std::rethrow_exception(m_failure);
        return std::nullopt;
    }

private:
    // Logs held ready at most: a few mails' worth, so memory stays small.
    static constexpr size_t Ahead = 4;

    void read()
    {
        try {
            for (;;) {
                {
                    std::unique_lock lock(m_mutex);
                    m_changed.wait(lock, [this] { return m_ready.size() < Ahead || m_stopped; });
                    if (m_stopped)
                        break;
                }
                std::optional<QString> log = m_logs.next();
                const std::lock_guard lock(m_mutex);
                if (!log)
                    break;
                m_ready.push_back(std::move(*log));
                m_changed.notify_all();
            }
        } catch (...) {
            const std::lock_guard lock(m_mutex);
            m_failure = std::current_exception();
        }
        {
            const std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_changed.notify_all();
    }

    InputLogs &m_logs;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QString> m_ready;
    bool m_finished = false;
    bool m_stopped = false;
    std::exception_ptr m_failure;
    std::thread m_reader; // last: starts once everything above is set up
};

} // namespace

namespace {

AnalysisRun::Inputs runInputs(const SettingsValues &settings)
{
    return {settings.skipLinesText, settings.dataLinesText, settings.layout, settings.lineWidthsText};
}

// The shape the run will read the text in; nothing when a count or the
// widths are not valid, which the run then reports.
std::optional<LogShape> shapeOf(const SettingsValues &settings)
{
    const std::optional<LogLineCounts> counts = logLineCounts(settings.skipLinesText, settings.dataLinesText);
    if (!counts)
        return std::nullopt;
    try {
        return LogShape{counts->skipLines, counts->dataLines, parseLineWidths(settings.lineWidthsText)};
    } catch (const Error &) {
        return std::nullopt;
    }
}

// Runs the cut over `lines` into `writer`, inspecting the text for mail damage on the way.
DamageFindings cutInspecting(const SettingsValues &settings, LineSource &lines, RowWriter &writer)
{
    AnalysisRun run;
    const std::optional<LogShape> shape = shapeOf(settings);
    if (!shape) {
        run.run(runInputs(settings), lines, writer); // fails with the reason
        return {};
    }
    InspectingLineSource inspected(lines, *shape);
    run.run(runInputs(settings), inspected, writer);
    return inspected.findings();
}

} // namespace

DamageFindings cutLog(const CutOptions &options, QIODevice &input, ByteSink &output)
{
    const SettingsValues settings = options.settings();
    RowWriter writer(options.format, captionsOf(settings.layout), output);
    DamageFindings findings;
    bool readError = false;
    if (input.isSequential()) {
        LogTextStream lines(input);
        findings = cutInspecting(settings, lines, writer);
        readError = lines.hadReadError();
    } else {
        // A file is decoded on a second thread while this one cuts and writes.
        PrefetchingLogTextStream lines(input);
        findings = cutInspecting(settings, lines, writer);
        lines.finish();
        readError = lines.hadReadError();
    }
    // As when the window loads a file, a failed read is reported like a failed open.
    if (readError)
    {
        const auto *file = qobject_cast<const QFileDevice *>(&input);
        const QString name = file && !file->fileName().isEmpty() ? file->fileName() : u"-"_s;
        throw Error(messages::cannotOpenFile(inputName(name), input.errorString()));
    }
    writer.finish();
    return findings;
}

CutReport cutLogs(const CutOptions &options, ByteSink &output)
{
    const QStringList paths = options.inputs();
    CutReport report;
    std::unique_ptr<QFile> first = std::make_unique<QFile>();
    openInput(*first, paths.front());
    if (paths.size() == 1 && !options.repair && !mailFormatOf(*first)) {
        // One text file: streamed, and decoded on a second thread where it can be.
        report.damage = cutLog(options, *first, output);
        return report;
    }
    const SettingsValues settings = options.settings();
    RowWriter writer(options.format, captionsOf(settings.layout), output);
    InputLogs logs(paths, std::move(first));
    const std::optional<LogLineCounts> counts = logLineCounts(settings.skipLinesText, settings.dataLinesText);
    const std::optional<LogShape> shape = shapeOf(settings);
    if (options.repair && shape) {
        // The whole log in memory: a repair must know the whole text's damage before its first line.
        std::vector<QString> texts;
        while (std::optional<QString> log = logs.next())
            texts.push_back(std::move(*log));
        const QString text = combineLogTexts(texts, counts);
        texts.clear();
        report.damage = inspectLogDamage(text, *shape);
        TextLines repaired(repairedLogText(text, *shape, report.damage));
        report.repaired = true;
        AnalysisRun run;
        run.run(runInputs(settings), repaired, writer);
    } else {
        std::optional<PrefetchingInputLogs> ahead;
        ahead.emplace(logs);
        CombinedLineSource prefetched([&ahead] { return ahead->next(); }, counts);
        report.damage = cutInspecting(settings, prefetched, writer);
        ahead.reset(); // the reading thread has ended: its counts may be read
    }
    writer.finish();
    report.messagesWithoutLog = logs.messagesWithoutLog();
    return report;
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
        CutReport report;
        if (options.outputPath.isEmpty()) {
            FileDescriptorSink sink(STDOUT_FILENO);
            report = cutLogs(options, sink);
        } else {
            OutputFile file(options.outputPath);
            OutputFileSink sink(file);
            report = cutLogs(options, sink);
            file.commit();
        }
        for (const DamageFinding &finding : std::as_const(report.damage)) {
            const bool repaired = report.repaired && finding.isRepairable();
            printWarning(finding.description() + (repaired ? u" Repaired."_s : QString()));
        }
        if (const qsizetype withoutLog = report.messagesWithoutLog)
            printWarning(withoutLog == 1 ? u"1 message holds no text to take a log from"_s
                                         : u"%1 messages hold no text to take a log from"_s.arg(withoutLog));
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
