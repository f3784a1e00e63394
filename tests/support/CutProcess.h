#pragma once

#include <QByteArray>
#include <QStringList>

// lornet-cut run as a process, as a script runs it.
struct CutOutcome
{
    int exitCode = -1; // -1: it did not start, did not end in time or crashed
    QByteArray out;
    QByteArray err;
};

// Runs the program at `program` with the arguments, `standardInput` written
// to it and then closed.
CutOutcome runProgram(const QString &program, const QStringList &arguments, const QByteArray &standardInput = {});
