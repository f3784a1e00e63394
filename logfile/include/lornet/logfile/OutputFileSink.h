#pragma once

#include "lornet/logfile/OutputFile.h"
#include "lornet/tableformat/ByteSink.h"

namespace lornet {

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
