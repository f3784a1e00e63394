#pragma once

#include <QString>
#include <QStringList>

namespace lornet {

// The window program's command line: `lornet [FILE...]`, `--help`,
// `--version`. Help and version are answered on standard output before any
// window exists, so they work without a display.
struct ProgramArguments
{
    enum class Action { OpenWindow, Help, Version, UsageError };
    Action action = Action::OpenWindow;
    // Opened at start as one log, in this order.
    QStringList files;
    QString usageError;
};

// Reads the arguments after the program name; "--" ends the options, so a
// file may start with "-". Qt's own options (-platform, -style, ...) are
// unknown here: they are usage errors until QApplication has taken them out.
ProgramArguments parseProgramArguments(const QStringList &arguments);

// The two usage lines, as help and a usage error show them.
QString programUsageText();
QString programHelpText();
QString programVersionText();

} // namespace lornet
