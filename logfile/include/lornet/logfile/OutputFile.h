#pragma once

#include <QByteArrayView>
#include <QString>

#include <memory>

class QIODevice;

namespace lornet {

// A file written so that a failure never destroys what was there before.
// A regular file, or a path that does not exist yet, is written to a
// temporary file in the same folder that replaces the target only on
// commit(). A target that exists and is no regular file (a device, a FIFO, or
// a symbolic link to one) is written directly, since replacing it would turn
// it into a regular file.
//
// Failures throw lornet::Error: "Cannot create file "PATH". REASON" when the
// file cannot be created, "Stream write error" when a write makes no progress.
// A file destroyed without commit() leaves an existing target untouched
// (a direct write keeps what was written).
class OutputFile
{
public:
    explicit OutputFile(const QString &path);
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    void write(QByteArrayView bytes);
    void commit();

    bool writesDirectly() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};

// Writes `bytes` to `path` by the rule above and commits.
void writeFileSafely(const QString &path, QByteArrayView bytes);

} // namespace lornet
