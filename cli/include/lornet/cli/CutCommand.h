#pragma once

#include "lornet/analysis/LogDamage.h"
#include "lornet/cli/CutOptions.h"
#include "lornet/tableformat/ByteSink.h"

#include <QStringList>

class QIODevice;

namespace lornet {

// Cuts the log read from `input` and writes the rows to `output` (those that
// pass --filter, or the --summarize summary of them); returns the mail damage
// found in the text. Throws lornet::Error; since a cut can only
// fail before its first row is complete, nothing has been written then (a
// failing sink or input aside).
DamageFindings cutLog(const CutOptions &options, QIODevice &input, ByteSink &output);

struct CutReport
{
    DamageFindings damage;
    // The repairable damage was undone before cutting (--repair).
    bool repaired = false;
    // Messages of the mail inputs that held no text to take a log from.
    qsizetype messagesWithoutLog = 0;
    // Messages of the mail inputs of which no part reads as a log of the layout.
    qsizetype messagesNotReadingAsLog = 0;
};

// Cuts the options' inputs as one log: one text file as cutLog() does, and
// several files, e-mail messages and mbox files (found by their content)
// combined by the rule of CombinedLineSource, read one log at a time.
//
// With --repair the mail damage of the combined log is undone as
// repairedLogText() undoes it and the findings are those of
// inspectLogDamage() on the original lines, while the log streams as without
// it: a log whose first line that is not blank does not start with ">" is not
// quoted, and is inspected and repaired as it is read (blank lines set aside
// are held until a line of text shows they are to go). A log that may be
// quoted is read twice, once to inspect it and once to repair and cut it, as
// its quote prefix is known only at its end; when an input cannot be read
// twice (standard input, a pipe), such a log is held in memory whole.
CutReport cutLogs(const CutOptions &options, ByteSink &output);

// --propose-settings: the inputs read as one log, as cutLogs() reads them but
// with no layout (a message's log is its first text part), combined by the
// counts proposed for the first log, and the settings document of the layout
// proposed for that log written to `output`. The log is read no further than
// the proposal asks (a whole log at a time from several inputs). Throws
// lornet::Error.
CutReport proposeSettings(const CutOptions &options, ByteSink &output);

// The whole command: reads the arguments (after the program name), cuts, and
// returns the exit status (a proposal as a cut): 0 done, 1 failed (the message on standard error as
// "lornet-cut: MESSAGE."), 2 usage error.
int runCutCommand(const QStringList &arguments);

} // namespace lornet
