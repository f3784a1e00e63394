/*
 * Writes bytes to a path in one of two ways, chosen on construction. A regular or new file goes
 * through a QSaveFile, so the target changes only when commit() succeeds; a device, FIFO or socket
 * is opened and written in place. Callers write as often as they need and then commit; dropping
 * the object before that abandons the QSaveFile. Failures are thrown as Error.
 */
#include "lornet/logfile/OutputFile.h"

#include "lornet/analysis/Error.h"
#include "lornet/analysis/Messages.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

namespace lornet {

namespace {

QString reasonText(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

} // namespace

class OutputFile::Private
{
public:
    QString absolutePath;
    std::unique_ptr<QSaveFile> atomicFile;
    std::unique_ptr<QFile> directFile;
    bool committed = false;

    // The constructor sets exactly one of the two, or throws.
    QFileDevice &device() { return atomicFile ? static_cast<QFileDevice &>(*atomicFile) : *directFile; }
};

OutputFile::OutputFile(const QString &path)
    : d(std::make_unique<Private>())
{
    const QFileInfo info(path);
    d->absolutePath = info.absoluteFilePath();
    if (info.isDir())
        throw Error(messages::cannotCreateFile(d->absolutePath, reasonText(EISDIR)));

    if (info.exists() && !info.isFile()) {
        // A device, FIFO or socket (or a link to one): replacing it would turn it into a regular file.
        d->directFile = std::make_unique<QFile>(path);
        if (!d->directFile->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            throw Error(messages::cannotCreateFile(d->absolutePath, d->directFile->errorString()));
        return;
    }

    // A link to a regular file keeps being a link: the file it points to is replaced.
    const QString target = info.isSymLink() ? info.canonicalFilePath() : path;
    // A link whose target does not exist has no canonical path; the path as given is used then.
    d->atomicFile = std::make_unique<QSaveFile>(target.isEmpty() ? path : target);
    if (!d->atomicFile->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw Error(messages::cannotCreateFile(d->absolutePath, d->atomicFile->errorString()));
}

OutputFile::~OutputFile()
{
    if (d->atomicFile && !d->committed)
        d->atomicFile->cancelWriting();
}

bool OutputFile::writesDirectly() const
{
    return d->directFile != nullptr;
}

void OutputFile::write(QByteArrayView bytes)
{
    const char *data = bytes.data();
    qint64 remaining = bytes.size();
    // A write may take only part: 4 of 10 bytes leaves 6 for the next round. Zero counts as
    // failure, or the loop might never end.
    while (remaining > 0) {
        const qint64 written = d->device().write(data, remaining);
        if (written <= 0)
            throw Error(messages::streamWriteError());
        data += written;
        remaining -= written;
    }
}

void OutputFile::commit()
{
    if (d->committed)
        return;
    // Set before the attempt, so a call after a failed commit returns without trying again.
    d->committed = true;
    if (d->directFile) {
        d->directFile->close();
        // close() returns nothing, so a failure shows only in error().
        if (d->directFile->error() != QFileDevice::NoError)
            throw Error(messages::streamWriteError());
        return;
    }
    if (!d->atomicFile->commit()) {
        if (d->atomicFile->error() == QFileDevice::WriteError)
            throw Error(messages::streamWriteError());
        throw Error(messages::cannotCreateFile(d->absolutePath, d->atomicFile->errorString()));
    }
}

void writeFileSafely(const QString &path, QByteArrayView bytes)
{
    OutputFile file(path);
    file.write(bytes);
    file.commit();
}

} // namespace lornet
