/*
 * Reads, writes and inspects files for tests, and reads this process's own memory figures.
 * writeTestFile builds on writeContent and stops the program on failure, while the other helpers
 * report failure in their return value. Both memory functions share one parser of
 * /proc/self/status and give -1 where that file cannot be opened.
 */
#include "TestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeContent(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as failure, and flush() brings out errors that buffering would
    // otherwise hide until the file closes.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

QString writeTestFile(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder.filePath(name);
    if (!writeContent(path, bytes))
        qFatal("cannot write the test file %s", qPrintable(path));
    return path;
}

bool isFifo(const QString &path)
{
    struct stat status
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISFIFO(status.st_mode);
}

namespace {

// A "Name:   1234 kB" entry of /proc/self/status.
qint64 statusKilobytes(const QByteArray &name)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // With "VmHWM:", the line "VmHWM:   1234 kB" is cut to "1234 kB" and gives 1234.
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace

qint64 peakKilobytesOfThisProcess()
{
    return statusKilobytes("VmHWM:");
}

qint64 currentKilobytesOfThisProcess()
{
    return statusKilobytes("VmRSS:");
}
