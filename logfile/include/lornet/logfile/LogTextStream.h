#pragma once

#include "lornet/analysis/LineSource.h"
#include "lornet/logfile/LogText.h"

#include <memory>

class QIODevice;

namespace lornet {

// The lines of a log text read from a device piece by piece, decoded by the
// same rules as decodeLogText. Memory stays bounded by the lines the analysis
// run still needs (a record), not by the size of the input. Lines are asked
// for in increasing order; hasLineAfter() lets go of the lines before it.
class LogTextStream final : public LineSource
{
public:
    explicit LogTextStream(QIODevice &device);
    ~LogTextStream() override;

    // Reads to the end of the input to count: use hasLineAfter() to stream.
    qint64 lineCount() const override;
    QStringView line(qint64 index) override;
    bool hasLineAfter(qint64 index) override;

    // Known once the first bytes are read (SystemCodePage for no input).
    TextEncoding encoding() const;
    // A read from the device failed; the text ends there.
    bool hadReadError() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace lornet
