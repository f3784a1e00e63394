#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

class QFile;

namespace lornet {

// Opens `file` on `path` for reading, in `mode` besides ReadOnly. Throws Error
// with "Cannot open file "PATH". REASON" (PATH made absolute) when it cannot,
// a folder included: opening one succeeds on Linux, only reading it fails.
void openForReading(QFile &file, const QString &path, QIODevice::OpenMode mode = {});

// The whole content of the file at `path`; throws as openForReading does,
// also when a read fails part of the way.
QByteArray readWholeFile(const QString &path);

} // namespace lornet
