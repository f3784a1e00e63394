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
    return u"%1 and %2 more files"_s.arg(first, QString::number(paths.size() - 1));
}

namespace {

// Twice the bytes of the files (read, then decoded); 0 when one has no known size.
qint64 loadUnits(const QStringList &paths)
{
    qint64 units = 0;
    for (const QString &path : paths) {
        const QFileInfo file(path);
        if (!file.isFile())
            return 0;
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
    std::vector<QString> logs;
    std::optional<TextEncoding> firstTextEncoding;
    for (const QString &path : paths) {
        // A text file is decoded as it is read, so that its bytes are never all held at once.
        QFile file;
        openForReading(file, path);
        if (!file.isSequential() && !detectMailFormat(file.peek(MailDetectionSampleSize))) {
            if (form == TextForm::Compact && paths.size() == 1) {
                DecodedCompactText decoded = decodeLogFileCompact(file, progress);
                if (progress)
                    progress->throwIfCancelled();
                combined.compactText = std::move(decoded.text);
                combined.encoding = decoded.encoding;
                combined.displayName = logFilesDisplayName(pathsGiven);
                return combined;
            }
            DecodedText decoded = decodeLogFile(file, progress);
            if (!firstTextEncoding)
                firstTextEncoding = decoded.encoding;
            logs.push_back(std::move(decoded.text));
            continue;
        }
        const QByteArray bytes = readRestOfFile(file, progress);
        file.close();
        if (const std::optional<MailFormat> format
            = detectMailFormat(QByteArrayView(bytes).first(qMin(bytes.size(), MailDetectionSampleSize)))) {
            MailLogs mail = readMailLogs(bytes, *format, shape);
            if (progress)
                progress->advance(bytes.size());
            combined.messagesWithoutLog += mail.messagesWithoutLog;
            combined.messagesNotReadingAsLog += mail.messagesNotReadingAsLog;
            for (QString &text : mail.texts)
                logs.push_back(std::move(text));
            continue;
        }
        DecodedText decoded = decodeLogText(bytes, progress);
        if (!firstTextEncoding)
            firstTextEncoding = decoded.encoding;
        logs.push_back(std::move(decoded.text));
    }
    if (progress)
        progress->throwIfCancelled();
    combined.text = combineLogTexts(std::move(logs), counts);
    if (form == TextForm::Compact)
        combined.compactText = CompactText::narrowed(std::move(combined.text));
    combined.encoding = firstTextEncoding.value_or(TextEncoding::Utf8WithoutMark);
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
