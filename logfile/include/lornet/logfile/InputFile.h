#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

class QFile;

namespace lornet {

class LoadProgress;

// Opens `file` on `path` for reading, in `mode` besides ReadOnly. Throws Error
// with "Cannot open file "PATH". REASON" (PATH made absolute) when it cannot,
// a folder included: opening one succeeds on Linux, only reading it fails.
void openForReading(QFile &file, const QString &path, QIODevice::OpenMode mode = {});

// The whole content of the file at `path`; throws as openForReading does,
// also when a read fails part of the way. With `progress`, reads in pieces,
// counting each byte read and throwing LoadCancelled between pieces once it
// is cancelled.
QByteArray readWholeFile(const QString &path, LoadProgress *progress = nullptr);

// The rest of `file`, open for reading, from where it stands; throws and
// counts as readWholeFile does. A pipe must be read through the one open it
// was given: a writer that finds no reader between a close and a new open
// loses what it wrote.
QByteArray readRestOfFile(QFile &file, LoadProgress *progress = nullptr);

} // namespace lornet
