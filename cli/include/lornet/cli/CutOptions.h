#pragma once

#include "lornet/analysis/ColumnLayout.h"
#include "lornet/answers/ColumnSummary.h"
#include "lornet/settings/SettingsFile.h"
#include "lornet/tableformat/OutputFormat.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace lornet {

// What a cut does, as the command line gives it.
struct CutOptions
{
    // Converted by the run, like the Settings page's boxes. Not given: the
    // settings file's text, else "3".
    std::optional<QString> skipLinesText;
    std::optional<QString> dataLinesText;
    // --line-widths. Not given: the settings file's text, else "70, 96" for
    // the default columns and none for columns given with --column.
    std::optional<QString> lineWidthsText;
    // --repair: undo the mail damage that the inspection finds before cutting.
    bool repair = false;
    // The --column rows in order, each split at its first "=": caption, start text.
    // None: the settings file's rows, else the nine default rows.
    std::vector<std::pair<QString, QString>> columns;
    // --settings: a settings file the layout and both counts start from.
    QString settingsPath;
    OutputFormat format = OutputFormat::Csv;
    // The logs to cut, in order, as one log; "-" is standard input. None:
    // standard input.
    QStringList inputPaths;
    // Empty: standard output.
    QString outputPath;
    // --filter: the words of the window's filter box; only the rows the
    // window would show are written (or summarized).
    std::optional<QString> filterText;
    // --summarize: the caption of the column to count the values of, instead
    // of writing the rows.
    std::optional<QString> summaryCaption;
    // --by: how the values are grouped. Not given: by address when the first
    // non-empty cell of the column is an address, else by value.
    std::optional<SummaryGrouping> summaryGrouping;

    // The inputs with standard input spelt "-".
    QStringList inputs() const { return inputPaths.isEmpty() ? QStringList{QStringLiteral("-")} : inputPaths; }
    // The layout and counts the cut uses: the defaults or the settings file's,
    // with --skip, --lines and --column over them. Throws lornet::Error with the
    // settings reader's message for a file that cannot be read, and with the
    // table's message for a caption given twice.
    SettingsValues settings() const;
    TColumnLayout layout() const { return settings().layout; }
};

// The command line read: a cut to run, settings to propose for the inputs
// (--propose-settings), a request for help or for the version, or a usage
// error.
struct CommandLine
{
    enum class Action { Cut, ProposeSettings, Help, Version, UsageError };
    Action action = Action::Cut;
    CutOptions options;
    QString usageError; // what is wrong, for UsageError
    // The usage line shown with the error: the cut's, or the proposal's for an
    // option that does not go with --propose-settings.
    QString usage;
};

// Reads the arguments after the program name.
CommandLine parseCommandLine(const QStringList &arguments);

QString usageLine();
QString proposalUsageLine();
QString helpText();
// "lornet-cut " and the project's version, with a line end.
QString versionText();

// The header row: the captions of layout rows 1..RowCount-1. The window's
// table shows the same captions, and the filter words are read against them.
QStringList captionsOf(const TColumnLayout &layout);

// The usage error for a --summarize caption that names no column; empty when
// the options summarize no column or the caption names one.
QString summaryCaptionError(const CutOptions &options, const QStringList &captions);

} // namespace lornet
