#pragma once

#include <QByteArray>
#include <QString>

class QTemporaryDir;

// Small file helpers that many tests share.

// The whole content of a file, or "<unreadable>" when it cannot be read.
QByteArray contentOf(const QString &path);
// Creates or replaces a file with these bytes; false when that failed.
[[nodiscard]] bool writeContent(const QString &path, const QByteArray &bytes);
// Writes a file of this name into a test's folder and gives its path; ends
// the test program when that fails, as nothing after it could be trusted.
QString writeTestFile(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes);
bool isFifo(const QString &path);
// The peak resident memory of this process so far (VmHWM), -1 when unknown.
qint64 peakKilobytesOfThisProcess();
// The resident memory of this process now (VmRSS), -1 when unknown.
qint64 currentKilobytesOfThisProcess();
