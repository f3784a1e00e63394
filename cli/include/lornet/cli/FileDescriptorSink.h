#pragma once

#include "lornet/tableformat/ByteSink.h"

namespace lornet {

// Writes straight to an open file descriptor (standard output), retrying
// partial writes. Throws lornet::Error "Stream write error" when a write
// makes no progress.
class FileDescriptorSink final : public ByteSink
{
public:
    explicit FileDescriptorSink(int descriptor)
        : m_descriptor(descriptor)
    {
    }
    void write(QByteArrayView bytes) override;

private:
    int m_descriptor;
};

} // namespace lornet
