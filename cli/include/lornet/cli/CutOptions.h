#pragma once

#include "lornet/analysis/ColumnLayout.h"
#include "lornet/cli/OutputFormat.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace lornet {

// What a cut does, as the command line gives it.
struct CutOptions
{
    // Converted by the run, like the Settings page's boxes.
    QString skipLinesText = QStringLiteral("3");
    QString dataLinesText = QStringLiteral("3");
    // The --column rows in order, each split at its first "=": caption, start text.
    // None: the nine default rows.
    std::vector<std::pair<QString, QString>> columns;
    OutputFormat format = OutputFormat::Csv;
    // Empty or "-": standard input.
    QString inputPath;
    // Empty: standard output.
    QString outputPath;

    bool readsStandardInput() const { return inputPath.isEmpty() || inputPath == u'-'; }
    // The layout the cut uses. Throws lornet::Error with the table's message
    // for a caption given twice.
    TColumnLayout layout() const;
};

// The command line read: a cut to run, a request for help, or a usage error.
struct CommandLine
{
    enum class Action { Cut, Help, UsageError };
    Action action = Action::Cut;
    CutOptions options;
    QString usageError; // what is wrong, for UsageError
};

// Reads the arguments after the program name.
CommandLine parseCommandLine(const QStringList &arguments);

QString usageLine();
QString helpText();

// The header row: the captions of layout rows 1..RowCount-1.
QStringList captionsOf(const TColumnLayout &layout);

} // namespace lornet
