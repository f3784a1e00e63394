#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace lornet {

// Where written rows go. write() takes all of `bytes` or throws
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

} // namespace lornet
