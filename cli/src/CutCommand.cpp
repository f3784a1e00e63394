#include "lornet/cli/CutCommand.h"

#include "BlockedFileCut.h"
#include "CutRows.h"
#include "InspectingLineSource.h"
#include "RepairingLineSource.h"

#include "lornet/analysis/AnalysisRun.h"
#include "lornet/analysis/Error.h"
#include "lornet/analysis/IntegerConversion.h"
#include "lornet/analysis/LineWidths.h"
#include "lornet/analysis/Messages.h"
#include "lornet/analysis/Parallel.h"
#include "lornet/answers/RowFilter.h"
#include "lornet/cli/FileDescriptorSink.h"
#include "lornet/layoutdesign/LayoutProposal.h"
#include "lornet/logfile/InputFile.h"
#include "lornet/logfile/LogCombination.h"
#include "lornet/logfile/LogTextStream.h"
#include "lornet/logfile/OutputFile.h"
#include "lornet/logfile/OutputFileSink.h"
#include "lornet/logfile/PrefetchingLogTextStream.h"
#include "lornet/logfile/TextLines.h"
#include "lornet/mail/CombinedLogFiles.h"
#include "lornet/mail/MailFolder.h"
#include "lornet/mail/MailFormat.h"
#include "lornet/mail/MailLogReader.h"
#include "lornet/settings/SettingsFile.h"
#include "lornet/tableformat/RowWriter.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <unistd.h>
#include <utility>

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
    // Mail is read with the layout's shape (MailLogReader). The first input
    // may be open already (and may have been peeked at, which a pipe keeps
    // only in this device).
    InputLogs(QStringList paths, std::optional<LogShape> shape, std::unique_ptr<QFile> firstInput = nullptr)
        : m_paths(std::move(paths))
        , m_shape(std::move(shape))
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
                m_notReadingAsLog += m_mail->messagesNotReadingAsLog();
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
                m_mail = std::make_unique<MailLogReader>(*m_file, *format, m_shape);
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
    // Messages read so far of which no part reads as a log of the layout.
    qsizetype messagesNotReadingAsLog() const { return m_notReadingAsLog; }

private:
    QStringList m_paths;
    std::optional<LogShape> m_shape;
    qsizetype m_current = -1;
    std::unique_ptr<QFile> m_opened;
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<MailLogReader> m_mail;
    qsizetype m_withoutLog = 0;
    qsizetype m_notReadingAsLog = 0;
};

// Reads the logs of the inputs on a second thread, a few ahead of the cut:
// parsing mail and decoding its text cost more than cutting it.
class PrefetchingInputLogs
{
public:
    explicit PrefetchingInputLogs(InputLogs &logs)
        : m_logs(logs)
        , m_reader(runAlongside([this] { read(); }))
    {
    }
    ~PrefetchingInputLogs()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_changed.notify_all();
        m_reader.waitForFinished();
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
    QFuture<void> m_reader; // last: starts once everything above is set up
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
DamageFindings cutInspecting(const SettingsValues &settings, LineSource &lines, RowSink &writer)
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

// The failure to report after a read from `input` failed: as when the window
// loads a file, like a failed open.
Error readFailure(const QIODevice &input)
{
    const auto *file = qobject_cast<const QFileDevice *>(&input);
    const QString name = file && !file->fileName().isEmpty() ? file->fileName() : u"-"_s;
    return Error(messages::cannotOpenFile(inputName(name), input.errorString()));
}

// Whether every input can be read a second time: a regular file can, standard
// input or a pipe cannot.
bool readableTwice(const QStringList &paths)
{
    return std::all_of(paths.cbegin(), paths.cend(),
                       [](const QString &path) { return path != u'-' && QFileInfo(path).isFile(); });
}

// The inputs read as one log, streamed as the cut without a repair reads them:
// one text file decoded on a second thread where it can be, else the logs of
// every input combined, read ahead on a second thread. Mail is read with
// `mailShape` (MailLogReader), and the logs are combined by `counts`
// (CombinedLineSource).
class StreamedLog
{
public:
    StreamedLog(const QStringList &paths, std::unique_ptr<QFile> first, const SettingsValues &settings)
        : StreamedLog(paths, std::move(first), shapeOf(settings),
                      logLineCounts(settings.skipLinesText, settings.dataLinesText))
    {
    }
    StreamedLog(const QStringList &paths, std::unique_ptr<QFile> first, std::optional<LogShape> mailShape,
                std::optional<LogLineCounts> counts)
    {
        if (paths.size() == 1 && !mailFormatOf(*first)) {
            m_file = std::move(first);
            if (m_file->isSequential())
                m_stream = std::make_unique<LogTextStream>(*m_file);
            else
                m_prefetching = std::make_unique<PrefetchingLogTextStream>(*m_file);
            return;
        }
        m_logs.emplace(paths, std::move(mailShape), std::move(first));
        m_ahead.emplace(*m_logs);
        const auto next = [this] {
            std::optional<QString> log = m_ahead->next();
            if (log)
                m_lastLogEndsWithLineBreak = log->isEmpty() || log->endsWith(u'\n') || log->endsWith(u'\r');
            return log;
        };
        m_combined.emplace(next, counts);
    }
    StreamedLog(const StreamedLog &) = delete;
    StreamedLog &operator=(const StreamedLog &) = delete;

    LineSource &lines()
    {
        if (m_stream)
            return *m_stream;
        if (m_prefetching)
            return *m_prefetching;
        return *m_combined;
    }

    // Once the lines have ended: whether the log's last line ends with a line
    // break. Several logs are combined with a break after every line.
    bool endsWithLineBreak() const
    {
        if (m_stream)
            return m_stream->endsWithLineBreak();
        if (m_prefetching)
            return m_prefetching->endsWithLineBreak();
        return m_combined->logsRead() != 1 || m_lastLogEndsWithLineBreak;
    }

    // Once the lines are read: throws when a read failed, and takes the counts
    // of the mail messages into the report.
    void finish(CutReport &report)
    {
        if (m_file) {
            if (m_prefetching)
                m_prefetching->finish();
            if (m_prefetching ? m_prefetching->hadReadError() : m_stream->hadReadError())
                throw readFailure(*m_file);
            return;
        }
        m_ahead.reset(); // the reading thread has ended: its counts may be read
        report.messagesWithoutLog = m_logs->messagesWithoutLog();
        report.messagesNotReadingAsLog = m_logs->messagesNotReadingAsLog();
    }

private:
    // In this order: each reads from those before it.
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<LogTextStream> m_stream;
    std::unique_ptr<PrefetchingLogTextStream> m_prefetching;
    std::optional<InputLogs> m_logs;
    std::optional<PrefetchingInputLogs> m_ahead;
    std::optional<CombinedLineSource> m_combined;
    bool m_lastLogEndsWithLineBreak = true;
};

// Cuts the inputs as one log with its mail damage repaired, streamed. A text
// whose first line that is not blank does not start with ">" is not quoted:
// it is repaired as it is read. Otherwise the quote prefix is known only at
// the end, so the inputs are read twice, once to inspect the text and once to
// repair and cut it; standard input or a pipe cannot be read twice, and such
// a text is then held in memory whole.
// `first` is paths.front(), opened.
CutReport cutRepairing(const CutOptions &options, const QStringList &paths, const SettingsValues &settings,
                       const LogShape &shape, std::unique_ptr<QFile> first, ByteSink &output)
{
    CutRows rows(options, settings, output);
    RowSink &writer = rows.rows();
    CutReport report;
    report.repaired = true;
    AnalysisRun run;
    {
        StreamedLog log(paths, std::move(first), settings);
        RepairingLineSource repairing(log.lines(), shape, [&log] { return log.endsWithLineBreak(); });
        if (!repairing.startsQuoted() || !readableTwice(paths)) {
            run.run(runInputs(settings), repairing, writer);
            report.damage = repairing.findings();
            log.finish(report);
            rows.finish();
            return report;
        }
        report.damage = repairing.findings(); // inspected only: no row yet
        log.finish(report);
    }
    std::unique_ptr<QFile> again = std::make_unique<QFile>();
    openInput(*again, paths.front());
    StreamedLog log(paths, std::move(again), settings);
    RepairingLineSource repairing(log.lines(), shape, report.damage, [&log] { return log.endsWithLineBreak(); });
    run.run(runInputs(settings), repairing, writer);
    log.finish(report);
    rows.finish();
    return report;
}

} // namespace

DamageFindings cutLog(const CutOptions &options, QIODevice &input, ByteSink &output)
{
    const SettingsValues settings = options.settings();
    CutRows rows(options, settings, output);
    RowSink &writer = rows.rows();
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
    if (readError)
        throw readFailure(input);
    rows.finish();
    return findings;
}

CutReport cutLogs(const CutOptions &options, ByteSink &output)
{
    const QStringList paths = withMailFoldersExpanded(options.inputs());
    CutReport report;
    std::unique_ptr<QFile> first = std::make_unique<QFile>();
    openInput(*first, paths.front());
    if (paths.size() == 1 && !options.repair && !mailFormatOf(*first)) {
        // One regular text file: cut in blocks over several threads where it
        // can be; else streamed, and decoded on a second thread where it can be.
        if (!first->isSequential() && !options.summaryCaption) {
            const SettingsValues settings = options.settings();
            // A negative skip starts the first record before the first line: streamed.
            const std::optional<qint32> skip = parseInteger(settings.skipLinesText);
            if (const std::optional<LogShape> shape = shapeOf(settings); shape && skip && *skip >= 0) {
                if (std::optional<DamageFindings> findings
                    = cutFileInBlocks(options, settings, *shape, *first, output)) {
                    report.damage = std::move(*findings);
                    return report;
                }
            }
        }
        report.damage = cutLog(options, *first, output);
        return report;
    }
    const SettingsValues settings = options.settings();
    if (options.repair) {
        // Without a valid shape the run below fails with the reason.
        if (const std::optional<LogShape> shape = shapeOf(settings))
            return cutRepairing(options, paths, settings, *shape, std::move(first), output);
    }
    CutRows rows(options, settings, output);
    RowSink &writer = rows.rows();
    InputLogs logs(paths, shapeOf(settings), std::move(first));
    const std::optional<LogLineCounts> counts = logLineCounts(settings.skipLinesText, settings.dataLinesText);
    {
        std::optional<PrefetchingInputLogs> ahead;
        ahead.emplace(logs);
        CombinedLineSource prefetched([&ahead] { return ahead->next(); }, counts);
        report.damage = cutInspecting(settings, prefetched, writer);
        ahead.reset(); // the reading thread has ended: its counts may be read
    }
    rows.finish();
    report.messagesWithoutLog = logs.messagesWithoutLog();
    report.messagesNotReadingAsLog = logs.messagesNotReadingAsLog();
    return report;
}

namespace {

// The layout proposed for several logs (files, or the messages of mail): the
// counts proposed for the first log combine the logs as a cut with them would
// (CombinedLineSource), so that the later logs' header and trailer lines do
// not stand among the records, and the proposal is made from the combined
// lines. `first` is paths.front(), opened.
LayoutProposal proposeForLogs(const QStringList &paths, std::unique_ptr<QFile> first, CutReport &report)
{
    InputLogs logs(paths, std::nullopt, std::move(first));
    LayoutProposal proposal;
    {
        PrefetchingInputLogs ahead(logs);
        std::optional<QString> held = ahead.next();
        TextLines firstLog(held.value_or(QString()));
        const SettingsValues ofFirst = settingsOf(proposeLayout(firstLog));
        CombinedLineSource combined([&] { return held ? std::exchange(held, std::nullopt) : ahead.next(); },
                                    logLineCounts(ofFirst.skipLinesText, ofFirst.dataLinesText));
        proposal = proposeLayout(combined);
    }
    report.messagesWithoutLog = logs.messagesWithoutLog();
    return proposal;
}

} // namespace

CutReport proposeSettings(const CutOptions &options, ByteSink &output)
{
    const QStringList paths = withMailFoldersExpanded(options.inputs());
    std::unique_ptr<QFile> first = std::make_unique<QFile>();
    openInput(*first, paths.front());
    // No layout to read the text by yet: a message's log is its first text
    // part, and nothing is undone that only a layout shows.
    CutReport report;
    LayoutProposal proposal;
    if (paths.size() == 1 && !mailFormatOf(*first)) {
        StreamedLog log(paths, std::move(first), std::nullopt, std::nullopt);
        proposal = proposeLayout(log.lines());
        log.finish(report);
    } else {
        proposal = proposeForLogs(paths, std::move(first), report);
    }
    output.write(settingsDocument(settingsOf(proposal)));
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
            print(stderr, commandLine.usage + u'\n');
            return 2;
        case CommandLine::Action::Cut:
        case CommandLine::Action::ProposeSettings:
            break;
    }

    const CutOptions &options = commandLine.options;
    try {
        if (options.summaryCaption || options.filterText) {
            // Checked before any output is opened: a caption that names no
            // column is a usage error, an unknown word only a warning.
            const QStringList captions = captionsOf(options.layout());
            if (const QString error = summaryCaptionError(options, captions); !error.isEmpty()) {
                printFailure(error);
                print(stderr, usageLine() + u'\n');
                return 2;
            }
            if (options.filterText) {
                const QString notice
                    = unknownCaptionNotice(RowFilter::parse(*options.filterText, captions).unknownCaptions());
                if (!notice.isEmpty())
                    printWarning(notice);
            }
        }
        const auto writeTo = [&commandLine](ByteSink &sink) {
            return commandLine.action == CommandLine::Action::ProposeSettings
                ? proposeSettings(commandLine.options, sink)
                : cutLogs(commandLine.options, sink);
        };
        CutReport report;
        if (options.outputPath.isEmpty()) {
            FileDescriptorSink sink(STDOUT_FILENO);
            report = writeTo(sink);
        } else {
            OutputFile file(options.outputPath);
            OutputFileSink sink(file);
            report = writeTo(sink);
            file.commit();
        }
        // A repair that leaves records which do not line up is no repair to report.
        const bool recordsBroken = std::any_of(report.damage.cbegin(), report.damage.cend(),
                                               [](const DamageFinding &finding) { return finding.breaksRecords(); });
        for (const DamageFinding &finding : std::as_const(report.damage)) {
            const bool repaired = report.repaired && finding.isRepairable() && !recordsBroken;
            printWarning(finding.description() + (repaired ? u" Repaired."_s : QString()));
        }
        if (const qsizetype notLog = report.messagesNotReadingAsLog)
            printWarning(messagesNotReadingAsLogNotice(notLog));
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
