/*
 * Replaces the mail folders in a list of paths by their message files, sorted by date. Each
 * candidate file is opened once, and the sample read from it serves both to tell whether it is a
 * message and to find its Date field. A folder that yields no message comes back as an empty list,
 * which makes the expansion keep the folder's own path.
 */
#include "lornet/mail/MailFolder.h"

#include "lornet/mail/MailFormat.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

// The Date field of a message's header, unfolded; an invalid time when it has none.
QDateTime messageDate(QByteArrayView head)
{
    // Stands at the start of a line on each pass, so a field such as "Resent-Date:" does not match
    // below.
    qsizetype at = 0;
    while (at < head.size()) {
        qsizetype end = head.indexOf('\n', at);
        if (end < 0)
            end = head.size();
        QByteArrayView line = head.sliced(at, end - at);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            break; // the end of the header
        // The size test comes first because first(5) needs at least five bytes.
        if (line.size() > 5 && line.first(5).compare("Date:", Qt::CaseInsensitive) == 0) {
            QByteArray value = line.sliced(5).toByteArray();
            // Folded continuation lines belong to the field.
            qsizetype next = end + 1;
            while (next < head.size() && (head[next] == ' ' || head[next] == '\t')) {
                qsizetype nextEnd = head.indexOf('\n', next);
                if (nextEnd < 0)
                    nextEnd = head.size();
                // Trimming drops the indent and a trailing CR, and one space stands for the break:
                // "10:00:00" followed by a line "\t+0100" gives "10:00:00 +0100".
                value += ' ' + head.sliced(next, nextEnd - next).trimmed().toByteArray();
                next = nextEnd + 1;
            }
            // A comment such as "(UTC)" after the zone is no part of the date.
            if (const qsizetype comment = value.indexOf('('); comment >= 0)
                value.truncate(comment);
            // The first Date field decides. If its value does not parse, the time is invalid and
            // no later field is tried.
            return QDateTime::fromString(QString::fromLatin1(value.trimmed()), Qt::RFC2822Date);
        }
        at = end + 1;
    }
    return QDateTime();
}

struct FolderMessage
{
    QString path;
    QDateTime date;
    QString name;
};

void collectMessages(const QDir &dir, std::vector<FolderMessage> &messages)
{
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &file : files) {
        if (file.fileName().startsWith(u'.'))
            continue;
        QFile device(file.filePath());
        // A file that cannot be opened is left out without an error.
        if (!device.open(QIODevice::ReadOnly))
            continue;
        const QByteArray head = device.read(MailDetectionSampleSize);
        // An mbox does not match either, so it is left out of the folder's messages.
        if (detectMailFormat(head) != MailFormat::Message)
            continue;
        messages.push_back({file.filePath(), messageDate(head), file.fileName()});
    }
}

} // namespace

QStringList mailFolderFiles(const QString &folder)
{
    const QDir dir(folder);
    std::vector<FolderMessage> messages;
    // One of the two subfolders is enough. Files lying directly in the folder are then not looked
    // at.
    const bool maildir = dir.exists(u"cur"_s) || dir.exists(u"new"_s);
    if (maildir) {
        collectMessages(QDir(dir.filePath(u"cur"_s)), messages);
        collectMessages(QDir(dir.filePath(u"new"_s)), messages);
    } else {
        collectMessages(dir, messages);
    }
    // Messages without a date keep their place by name after those with one.
    std::stable_sort(messages.begin(), messages.end(), [](const FolderMessage &a, const FolderMessage &b) {
        if (a.date.isValid() != b.date.isValid())
            return a.date.isValid();
        // Times are compared as instants, whatever their zones: 10:00 +0200 sorts before 09:00
        // +0000.
        if (a.date.isValid() && a.date != b.date)
            return a.date < b.date;
        // Compares names without their folder, so messages from cur and new with equal dates mix
        // by name.
        return QString::compare(a.name, b.name) < 0;
    });
    QStringList paths;
    paths.reserve(qsizetype(messages.size()));
    for (const FolderMessage &message : messages)
        paths.append(message.path);
    return paths;
}

QStringList withMailFoldersExpanded(const QStringList &paths)
{
    QStringList expanded;
    for (const QString &path : paths) {
        // "-" is passed through as it is, even if a folder has that name.
        const QStringList messages = path != u"-" && QFileInfo(path).isDir() ? mailFolderFiles(path) : QStringList();
        // Empty for a path that is no folder as well as for a folder without messages.
        if (messages.isEmpty())
            expanded.append(path);
        else
            expanded += messages;
    }
    return expanded;
}

} // namespace lornet
