/*
 * Blocks until the program has ended, and turns a failed start, a run of more than 60 seconds and
 * a crash into the same default outcome.
 */
#include "CutProcess.h"

#include <QProcess>

CutOutcome runProgram(const QString &program, const QStringList &arguments, const QByteArray &standardInput)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted())
        return {};
    process.write(standardInput);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}
