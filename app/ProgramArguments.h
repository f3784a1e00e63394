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

// Reads the arguments after the program name. Qt's own options (-platform,
// -style, ...) have been taken out by QApplication before; "--" ends the
// options, so a file may start with "-".
ProgramArguments parseProgramArguments(const QStringList &arguments);

QString programHelpText();
QString programVersionText();

} // namespace lornet
