#pragma once

#include "lornet/analysis/LineWidths.h"

namespace lornet {

class AnalysisRun;

// How a log text is laid out in lines: header lines, lines per record and the
// widths of a record's lines, as an analysis run read them.
struct LogShape
{
    qint64 skipLines = 0;
    qint64 dataLines = 1;
    LineWidths lineWidths;

    static LogShape ofLastRun(const AnalysisRun &run);
};

} // namespace lornet
