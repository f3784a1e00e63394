/*
 * Opens files and reads them whole, turning failures into an Error that names the absolute path.
 * Without a progress object one readAll() does the work; with one, a loop reads pieces, so that
 * counts and cancels take effect in between.
 */
#include "lornet/logfile/InputFile.h"

#include "lornet/analysis/Error.h"
#include "lornet/analysis/Messages.h"
#include "lornet/logfile/LoadProgress.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace lornet {

namespace {

[[noreturn]] void throwCannotOpen(const QString &path, const QString &reason)
{
    throw Error(messages::cannotOpenFile(QFileInfo(path).absoluteFilePath(), reason));
}

} // namespace

void openForReading(QFile &file, const QString &path, QIODevice::OpenMode mode)
{
    if (QFileInfo(path).isDir())
        throwCannotOpen(path, QString::fromLocal8Bit(std::strerror(EISDIR)));
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly | mode))
        throwCannotOpen(path, file.errorString());
}

QByteArray readWholeFile(const QString &path, LoadProgress *progress)
{
    QFile file;
    openForReading(file, path);
    return readRestOfFile(file, progress);
}

QByteArray readRestOfFile(QFile &file, LoadProgress *progress)
{
    const QString path = file.fileName();
    if (!progress) {
        QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throwCannotOpen(path, file.errorString());
        return bytes;
    }
    constexpr qint64 Piece = 4 << 20;
    QByteArray bytes;
    // One byte beyond the size, so that the read that finds the end needs no more room.
    if (!file.isSequential())
        bytes.reserve(file.size() + 1);
    for (;;) {
        progress->throwIfCancelled();
        const qsizetype had = bytes.size();
        const qint64 room = bytes.capacity() - had;
        // Fills the room already reserved before growing. With exactly size + 1 bytes reserved for
        // 10 MiB, the reads ask for 4 MiB, 4 MiB, 2 MiB + 1 and then 1 byte, which finds the end.
        const qint64 wanted = room > 0 ? qMin(room, Piece) : Piece;
        bytes.resize(had + wanted);
        const qint64 got = file.read(bytes.data() + had, wanted);
        if (got < 0 || file.error() != QFileDevice::NoError)
            throwCannotOpen(path, file.errorString());
        // A read may give less than wanted; cutting back keeps unfilled bytes out of the result
        // and makes the next read continue right after the last byte.
        bytes.resize(had + got);
        if (got == 0)
            break;
        progress->advance(got);
    }
    return bytes;
}

} // namespace lornet
