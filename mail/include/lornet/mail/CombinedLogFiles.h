#pragma once

#include "lornet/logfile/LogCombination.h"
#include "lornet/logfile/LogText.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace lornet {

class LoadProgress;

// Several files read as one log, as the window opens them.
struct CombinedLogFiles
{
    // The logs combined by combineLogTexts; every line break is CR LF. Empty
    // when `compactText` holds the text.
    QString text;
    // The same text in the narrowest form that holds it, for a load that asked
    // for that (TextForm::Compact).
    CompactText compactText;
    // What a save writes: a single text file's own encoding; else the first
    // text file's; Utf8WithoutMark when every log came from mail.
    TextEncoding encoding = TextEncoding::Utf8WithoutMark;
    // Messages of the mail files that held no text to take a log from.
    qsizetype messagesWithoutLog = 0;
    // Messages whose log was taken though no part reads as a log of the layout.
    qsizetype messagesNotReadingAsLog = 0;
    // The files for the user: "a.txt", "a.txt and b.eml", "a.txt and 2 more files".
    QString displayName;
};

// Reads the files, in order, and combines their logs. A folder stands for its
// message files (mailFolderFiles). Each file is taken by
// its content: an e-mail message or mbox gives one log per message that has
// one (readMailLogs), any other file is one log (decodeLogText). So a single
// text file gives exactly what readLogTextFile gives. Throws lornet::Error
// "Cannot open file "PATH". REASON" for the first file that cannot be read.
// With `progress`, sets its total (each byte of the files counts once read and
// once decoded; 0 when a file is no regular file) and counts the work as it
// goes; throws LoadCancelled between pieces once it is cancelled.
// Mail is read with `shape` (MailLogReader), and the logs combined with its counts.
// With TextForm::Compact, the text comes in `compactText`, one byte a
// character when every character fits; a single text file is then never held
// in UTF-16.
enum class TextForm { Utf16, Compact };
CombinedLogFiles loadLogFiles(const QStringList &paths, std::optional<LogShape> shape, LoadProgress *progress = nullptr,
                              TextForm form = TextForm::Utf16);

// The files for the user, as CombinedLogFiles::displayName names them.
QString logFilesDisplayName(const QStringList &paths);

// "1 message in NAME holds no text to take a log from.", or "N messages ... hold ...".
QString messagesWithoutLogNotice(qsizetype count, const QString &displayName);
// That no part of COUNT messages reads as a log of the layout, for the window
// (with the files' name) and for lornet-cut (without).
QString messagesNotReadingAsLogNotice(qsizetype count, const QString &displayName = QString());

} // namespace lornet
