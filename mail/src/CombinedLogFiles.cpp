/*
 * Loads one or more log files, mail files among them, into one combined text. Each path is opened
 * in turn: plain text is decoded straight from the file, while a file detected as mail goes
 * through readMailLogs, which hands back the logs of its messages one by one. The pieces gather in
 * path order and are combined once, after the last file. The remaining functions word the display
 * name and the notices about messages.
 */
#include "lornet/mail/CombinedLogFiles.h"

#include "lornet/logfile/InputFile.h"
#include "lornet/logfile/LoadProgress.h"
#include "lornet/mail/MailFolder.h"
#include "lornet/mail/MailFormat.h"
#include "lornet/mail/MailLogs.h"

#include <QFile>
#include <QFileInfo>

#include <vector>

using namespace Qt::StringLiterals;

namespace lornet {

QString logFilesDisplayName(const QStringList &paths)
{
    if (paths.isEmpty())
        return QString();
    const QString first = QFileInfo(paths.first()).fileName();
    if (paths.size() == 1)
        return first;
    if (paths.size() == 2)
        return u"%1 and %2"_s.arg(first, QFileInfo(paths.last()).fileName());
    // The first file is named and the rest counted, so three paths give "a.log and 2 more files".
    // Both values go into one arg call, so a "%2" within a file name is not taken for a
    // placeholder.
    return u"%1 and %2 more files"_s.arg(first, QString::number(paths.size() - 1));
}

namespace {

// Twice the bytes of the files (read, then decoded); 0 when one has no known size.
qint64 loadUnits(const QStringList &paths)
{
    qint64 units = 0;
    for (const QString &path : paths) {
        const QFileInfo file(path);
        // One such path discards the sum so far, since a total that left out a file would be too
        // small.
        if (!file.isFile())
            return 0;
        // A file of 1000 bytes counts 2000 units.
        units += 2 * file.size();
    }
    return units;
}

} // namespace

CombinedLogFiles loadLogFiles(const QStringList &pathsGiven, std::optional<LogShape> shape, LoadProgress *progress,
                              TextForm form)
{
    const QStringList paths = withMailFoldersExpanded(pathsGiven);
    const std::optional<LogLineCounts> counts = shape ? std::optional(countsOf(*shape)) : std::nullopt;
    if (progress)
        progress->setTotal(loadUnits(paths));
    CombinedLogFiles combined;
    // The logs in the form asked for: each compact one is narrowed as it
    // comes, so that no more than one is held in UTF-16 at a time.
    const bool compact = form == TextForm::Compact;
    std::vector<QString> logs;
    std::vector<CompactText> compactLogs;
    // Takes ownership of one decoded log. It captures the vectors by reference, so it must not be
    // called after this function returns.
    const auto keep = [&](QString &&text) {
        if (compact)
            compactLogs.push_back(CompactText::narrowed(std::move(text)));
        else
            logs.push_back(std::move(text));
    };
    std::optional<TextEncoding> firstTextEncoding;
    for (const QString &path : paths) {
        // A text file is decoded as it is read, so that its bytes are never all held at once.
        QFile file;
        openForReading(file, path);
        // Peeking leaves the sample in the file, so decoding still starts at its first byte.
        // Sequential input such as a pipe is not peeked at and takes the path below, where it is
        // read whole first.
        if (!file.isSequential() && !detectMailFormat(file.peek(MailDetectionSampleSize))) {
            if (compact) {
                DecodedCompactText decoded = decodeLogFileCompact(file, progress);
                if (!firstTextEncoding)
                    firstTextEncoding = decoded.encoding;
                compactLogs.push_back(std::move(decoded.text));
                continue;
            }
            DecodedText decoded = decodeLogFile(file, progress);
            if (!firstTextEncoding)
                firstTextEncoding = decoded.encoding;
            logs.push_back(std::move(decoded.text));
            continue;
        }
        const QByteArray bytes = readRestOfFile(file, progress);
        file.close();
        // Detected again on the bytes in memory, as a sequential input has not been looked at yet.
        // The sample is capped at the array's size because first() must not reach past its end.
        if (const std::optional<MailFormat> format
            = detectMailFormat(QByteArrayView(bytes).first(qMin(bytes.size(), MailDetectionSampleSize)))) {
            const MailLogs mail = readMailLogs(bytes, *format, shape, keep);
            // The second half of the file's units, for the parsing that stands in for decoding.
            if (progress)
                progress->advance(bytes.size());
            combined.messagesWithoutLog += mail.messagesWithoutLog;
            combined.messagesNotReadingAsLog += mail.messagesNotReadingAsLog;
            continue;
        }
        DecodedText decoded = decodeLogText(bytes, progress);
        if (!firstTextEncoding)
            firstTextEncoding = decoded.encoding;
        keep(std::move(decoded.text));
    }
    if (progress)
        progress->throwIfCancelled();
    if (compact)
        combined.compactText = combineLogTexts(std::move(compactLogs), counts);
    else
        combined.text = combineLogTexts(std::move(logs), counts);
    // Mail never sets the encoding: it comes from the first text file, and input of mail alone
    // reports UTF-8 without a mark.
    combined.encoding = firstTextEncoding.value_or(TextEncoding::Utf8WithoutMark);
    // Named after the paths as given, so a mail folder appears under its own name and not as the
    // files it expanded to.
    combined.displayName = logFilesDisplayName(pathsGiven);
    return combined;
}

QString messagesWithoutLogNotice(qsizetype count, const QString &displayName)
{
    return count == 1
        ? u"1 message in %1 holds no text to take a log from."_s.arg(displayName)
        : u"%1 messages in %2 hold no text to take a log from."_s.arg(QString::number(count), displayName);
}

QString messagesNotReadingAsLogNotice(qsizetype count, const QString &displayName)
{
    const QString where = displayName.isEmpty() ? QString() : u" in %1"_s.arg(displayName);
    return count == 1 ? u"No part of 1 message%1 reads as a log of the layout: its first text was taken."_s.arg(where)
                      : u"No part of %1 messages%2 reads as a log of the layout: their first texts were taken."_s.arg(
                          QString::number(count), where);
}

} // namespace lornet
