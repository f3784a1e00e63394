#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include "lornet/logfile/OutputFile.h"

namespace lornet {

// Where the cutter's output bytes go. write() takes all of `bytes` or throws
// lornet::Error.
class ByteSink
{
public:
    virtual ~ByteSink() = default;
    virtual void write(QByteArrayView bytes) = 0;
};

// Collects the bytes in memory.
class ByteArraySink final : public ByteSink
{
public:
    void write(QByteArrayView bytes) override { m_bytes.append(bytes); }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Writes into a file opened by the save rule; the caller commits it.
class OutputFileSink final : public ByteSink
{
public:
    explicit OutputFileSink(OutputFile &file)
        : m_file(file)
    {
    }
    void write(QByteArrayView bytes) override { m_file.write(bytes); }

private:
    OutputFile &m_file;
};

} // namespace lornet
