#include "lornet/cli/CutOptions.h"

#include "lornet/answers/ShownRows.h"

#include "lornet/analysis/LineWidths.h"

using namespace Qt::StringLiterals;

namespace lornet {

SettingsValues CutOptions::settings() const
{
    SettingsValues values{TColumnLayout::withDefaultRows(), u"3"_s, u"3"_s, DefaultLineWidthsText.toString()};
    if (!settingsPath.isEmpty())
        loadSettingsFile(settingsPath, values);
    else if (!columns.empty())
        values.lineWidthsText.clear(); // the default widths fit the default columns only
    if (lineWidthsText)
        values.lineWidthsText = *lineWidthsText;
    if (skipLinesText)
        values.skipLinesText = *skipLinesText;
    if (dataLinesText)
        values.dataLinesText = *dataLinesText;
    if (!columns.empty()) {
        // Each column its own row, in order. InsertRow fills an empty current
        // row in place, so an empty column goes in with a placeholder start
        // that is cleared once every row is in.
        values.layout = TColumnLayout();
        std::vector<int> emptyRows;
        for (const auto &[caption, startText] : columns) {
            const bool empty = caption.isEmpty() && startText.isEmpty();
            const int row = values.layout.InsertRow(caption, empty ? u"-"_s : startText, InsertPlacement::AtEnd);
            if (empty)
                emptyRows.push_back(row);
        }
        for (const int row : emptyRows)
            values.layout.setCells(1, row, QString());
    }
    return values;
}

QStringList captionsOf(const TColumnLayout &layout)
{
    QStringList captions;
    for (int row = 1; row < layout.RowCount(); ++row)
        captions.append(layout.Keys(row));
    return captions;
}

QString summaryCaptionError(const CutOptions &options, const QStringList &captions)
{
    if (!options.summaryCaption || columnCaptioned(captions, *options.summaryCaption) >= 0)
        return {};
    QStringList quoted;
    for (const QString &caption : captions)
        quoted << u'"' + caption + u'"';
    return u"--summarize: no column is captioned \"%1\" (the columns are %2)"_s.arg(*options.summaryCaption,
                                                                                    quoted.join(u", "_s));
}

QString usageLine()
{
    return u"Usage: lornet-cut [--settings FILE] [--skip TEXT] [--lines TEXT] [--line-widths TEXT] [--repair] "
           "[--column CAPTION=START]... [--filter TEXT] [--summarize CAPTION [--by GROUPING]] "
           "[--format csv|tsv|json] [--output FILE] [FILE|-]..."_s;
}

QString helpText()
{
    return usageLine()
        + u"\n\n"
          "Cuts a log of fixed-column, multi-line records into rows: skips the header\n"
          "lines, joins each record's lines and cuts the joined text at the columns'\n"
          "start positions (1-based). Reads FILE, or standard input for \"-\" or none:\n"
          "UTF-8 or UTF-16 by its byte-order mark; without one, UTF-8 when its bytes\n"
          "are UTF-8, else Windows-1252. A FILE may also be an e-mail message or an\n"
          "mbox file of many (found by its content): the log is each message's text.\n"
          "A FILE that is a folder stands for its messages (a Maildir, or a folder of\n"
          "message files), in the order they were delivered.\n"
          "Several logs are cut as one: the first log's header lines, the records of\n"
          "every log in order, then the last log's trailer.\n"
          "\n"
          "  --settings FILE          take the columns and both counts from a settings\n"
          "                           file saved by the window; the options below\n"
          "                           override what it holds\n"
          "  --skip TEXT              header lines to skip (default 3)\n"
          "  --lines TEXT             lines that make one record (default 3)\n"
          "  --line-widths TEXT       widths of a record's lines but the last, such as\n"
          "                           \"70, 96\" (the default with the default columns):\n"
          "                           a shorter line is padded with blanks, as when a\n"
          "                           mail program stripped its trailing blanks\n"
          "  --repair                 remove a reply's quote marks and the blank lines\n"
          "                           a mail program put in, as the warnings report\n"
          "                           them (holds the whole log in memory)\n"
          "  --column CAPTION=START   one column, its caption and start position; give\n"
          "                           it once per column, in order (default: No.=1\n"
          "                           Date=5 Time=17 Source=26 Destination=49\n"
          "                           Priority=76 Category=96 Note=119 Message=172)\n"
          "  --filter TEXT            write only the rows the window's filter box shows\n"
          "                           for TEXT: words that must all be found in a row\n"
          "                           (letter case ignored); -word: rows without it;\n"
          "                           Caption:text in that column only; Caption=text\n"
          "                           the whole cell (text* its start); Caption=address\n"
          "                           by address, network (10.0.0.0/8) or port (:443);\n"
          "                           Caption>value, >=, <, <= compare numbers, dates,\n"
          "                           times and addresses by value; a OR b either word;\n"
          "                           \"two words\" quoted as one\n"
          "  --summarize CAPTION      instead of the rows, one row per distinct value of\n"
          "                           the column CAPTION among the rows written: the\n"
          "                           value, Records (how many), First and Last (the\n"
          "                           earliest and latest Date and Time holding it,\n"
          "                           \"yyyy-MM-dd HH:mm:ss\"); most records first, equal\n"
          "                           counts in the order of the values\n"
          "  --by GROUPING            with --summarize, how values are grouped:\n"
          "                           address (port left out), address-port, port,\n"
          "                           network (/24 or /64) or value (the cell's text);\n"
          "                           cells that are no address group by their text.\n"
          "                           Default: address when the column's first\n"
          "                           non-empty cell among those rows is an address,\n"
          "                           else value\n"
          "  --format csv|tsv|json    csv (default): RFC 4180; tsv: tab-separated with\n"
          "                           \\\\ \\t \\r \\n escaped; json: JSON Lines of arrays\n"
          "  -o, --output FILE        write to FILE; a regular file is replaced only\n"
          "                           when the cut succeeds (default: standard output)\n"
          "  -h, --help               show this help\n"
          "  --version                show the version\n"
          "\n"
          "The first row holds the captions. Output is UTF-8. Exit status: 0 done,\n"
          "1 the log could not be cut (the reason on standard error), 2 usage error.\n"_s;
}

QString versionText()
{
    return u"lornet-cut "_s + QStringLiteral(LORNET_VERSION) + u'\n';
}

namespace {

enum class Option {
    Skip,
    Lines,
    LineWidths,
    Repair,
    Column,
    Settings,
    Filter,
    Summarize,
    By,
    Format,
    Output,
    Help,
    Version,
    Unknown
};

Option optionNamed(QStringView name)
{
    if (name == u"--skip")
        return Option::Skip;
    if (name == u"--lines")
        return Option::Lines;
    if (name == u"--line-widths")
        return Option::LineWidths;
    if (name == u"--repair")
        return Option::Repair;
    if (name == u"--column")
        return Option::Column;
    if (name == u"--settings")
        return Option::Settings;
    if (name == u"--filter")
        return Option::Filter;
    if (name == u"--summarize")
        return Option::Summarize;
    if (name == u"--by")
        return Option::By;
    if (name == u"--format")
        return Option::Format;
    if (name == u"--output" || name == u"-o")
        return Option::Output;
    if (name == u"--help" || name == u"-h")
        return Option::Help;
    if (name == u"--version")
        return Option::Version;
    return Option::Unknown;
}

CommandLine usageError(const QString &message)
{
    CommandLine commandLine;
    commandLine.action = CommandLine::Action::UsageError;
    commandLine.usageError = message;
    return commandLine;
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine commandLine;
    CutOptions &options = commandLine.options;
    bool optionsEnded = false;

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const bool isOption = !optionsEnded && argument.size() > 1 && argument.startsWith(u'-');
        if (!isOption) {
            if (argument == u'-' && options.inputPaths.contains(argument))
                return usageError(u"standard input (\"-\") may be given only once"_s);
            options.inputPaths << argument;
            continue;
        }
        if (argument == u"--") {
            optionsEnded = true;
            continue;
        }

        // "--name=value" or "--name value"; a value may begin with "-".
        const qsizetype equals = argument.startsWith(u"--") ? argument.indexOf(u'=') : -1;
        const QString name = equals < 0 ? argument : argument.left(equals);
        const Option option = optionNamed(name);
        if (option == Option::Unknown)
            return usageError(u"unknown option \"%1\""_s.arg(name));
        if (option == Option::Repair) {
            if (equals >= 0)
                return usageError(u"option \"%1\" takes no value"_s.arg(name));
            options.repair = true;
            continue;
        }
        if (option == Option::Help || option == Option::Version) {
            if (equals >= 0)
                return usageError(u"option \"%1\" takes no value"_s.arg(name));
            commandLine.action = option == Option::Help ? CommandLine::Action::Help : CommandLine::Action::Version;
            return commandLine;
        }
        QString value;
        if (equals >= 0) {
            value = argument.mid(equals + 1);
        } else {
            if (i + 1 >= arguments.size())
                return usageError(u"option \"%1\" needs a value"_s.arg(name));
            value = arguments[++i];
        }

        switch (option) {
            case Option::Skip:
                options.skipLinesText = value;
                break;
            case Option::Lines:
                options.dataLinesText = value;
                break;
            case Option::LineWidths:
                options.lineWidthsText = value;
                break;
            case Option::Column: {
                const qsizetype split = value.indexOf(u'=');
                if (split < 0)
                    return usageError(u"--column needs CAPTION=START, not \"%1\""_s.arg(value));
                options.columns.emplace_back(value.left(split), value.mid(split + 1));
                break;
            }
            case Option::Settings:
                if (value.isEmpty())
                    return usageError(u"option \"%1\" needs a file name"_s.arg(name));
                options.settingsPath = value;
                break;
            case Option::Filter:
                options.filterText = value;
                break;
            case Option::Summarize:
                if (value.isEmpty())
                    return usageError(u"option \"%1\" needs a caption"_s.arg(name));
                options.summaryCaption = value;
                break;
            case Option::By:
                options.summaryGrouping = groupingNamed(value);
                if (!options.summaryGrouping)
                    return usageError(
                        u"unknown grouping \"%1\" (address, address-port, port, network or value)"_s.arg(value));
                break;
            case Option::Format:
                if (value == u"csv")
                    options.format = OutputFormat::Csv;
                else if (value == u"tsv")
                    options.format = OutputFormat::Tsv;
                else if (value == u"json")
                    options.format = OutputFormat::Json;
                else
                    return usageError(u"unknown format \"%1\" (csv, tsv or json)"_s.arg(value));
                break;
            case Option::Output:
                if (value.isEmpty())
                    return usageError(u"option \"%1\" needs a file name"_s.arg(name));
                options.outputPath = value;
                break;
            case Option::Repair:
            case Option::Help:
            case Option::Version:
            case Option::Unknown:
                break;
        }
    }
    if (options.summaryGrouping && !options.summaryCaption)
        return usageError(u"--by needs --summarize"_s);
    return commandLine;
}

} // namespace lornet
