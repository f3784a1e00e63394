#pragma once

#include "lornet/tableformat/ByteSink.h"
#include "lornet/cli/CutOptions.h"

#include <QStringList>

class QIODevice;

namespace lornet {

// Cuts the log read from `input` and writes the rows to `output`. Throws
// lornet::Error; since a cut can only fail before its first row is complete,
// nothing has been written then (a failing sink or input aside).
void cutLog(const CutOptions &options, QIODevice &input, ByteSink &output);

// Cuts the options' inputs as one log: one text file as cutLog() does, and
// several files, e-mail messages and mbox files (found by their content)
// combined by the rule of CombinedLineSource, read one log at a time.
void cutLogs(const CutOptions &options, ByteSink &output);

// The whole command: reads the arguments (after the program name), cuts, and
// returns the exit status: 0 done, 1 failed (the message on standard error as
// "lornet-cut: MESSAGE."), 2 usage error.
int runCutCommand(const QStringList &arguments);

} // namespace lornet
