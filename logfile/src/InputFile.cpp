#include "lornet/logfile/InputFile.h"

#include "lornet/analysis/Error.h"
#include "lornet/analysis/Messages.h"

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

QByteArray readWholeFile(const QString &path)
{
    QFile file;
    openForReading(file, path);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throwCannotOpen(path, file.errorString());
    return bytes;
}

} // namespace lornet
