/*
 * Turns the arguments of the command line into options, and those options into the settings a log
 * is cut with. parseCommandLine walks the arguments through ArgumentReader, which classifies one
 * argument at a time, and either fills a CommandLine or stops at the first help, version or usage
 * error. CutOptions::settings then layers what was given over the settings file or the built-in
 * defaults. summaryCaptionError takes the captions of a layout, as captionsOf lists them, because
 * the columns may come from a file and are not known while the arguments are read. The usage, help
 * and version texts are written out by hand beside this.
 */
#include "lornet/cli/CutOptions.h"

#include "lornet/answers/ShownRows.h"

#include "lornet/analysis/LineWidths.h"

#include <QCommandLineParser>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lornet {

// Builds the settings in layers, each overriding the one before: the defaults, the settings file
// if one is named, then the single options. The texts are passed on as typed; no number is checked
// here.
SettingsValues CutOptions::settings() const
{
    SettingsValues values{TColumnLayout::withDefaultRows(), u"3"_s, u"3"_s, DefaultLineWidthsText.toString()};
    // With a settings file, given columns replace its layout below but its line widths stay as
    // loaded. Without one, given columns also drop the default widths.
    if (!settingsPath.isEmpty())
        loadSettingsFile(settingsPath, values);
    else if (!columns.empty())
        values.lineWidthsText.clear(); // the default widths fit the default columns only
    // Runs after the widths may have been cleared, so that widths given together with columns
    // survive. The test is whether the option was given, not whether it has text: an empty value
    // still overrides.
    if (lineWidthsText)
        values.lineWidthsText = *lineWidthsText;
    if (skipLinesText)
        values.skipLinesText = *skipLinesText;
    if (dataLinesText)
        values.dataLinesText = *dataLinesText;
    // Given columns replace the whole layout, whether default or loaded; they are not merged into
    // it.
    if (!columns.empty()) {
        // Each column its own row, in order. InsertRow fills an empty current
        // row in place, so an empty column goes in with a placeholder start
        // that is cleared once every row is in.
        values.layout = TColumnLayout();
        std::vector<int> emptyRows;
        for (const auto &[caption, startText] : columns) {
            // An argument such as "--column ==" is not empty, since its start is "="; "--column ="
            // is, with neither caption nor start.
            const bool empty = caption.isEmpty() && startText.isEmpty();
            const int row = values.layout.InsertRow(caption, empty ? u"-"_s : startText, InsertPlacement::AtEnd);
            if (empty)
                emptyRows.push_back(row);
        }
        // Waits until the last insertion, since a row cleared earlier would be filled by the next
        // column and two columns would become one. Rows were added at the end, so the noted
        // numbers still hold. Only cell 1, the start, needs clearing; the caption was empty
        // already.
        for (const int row : emptyRows)
            values.layout.setCells(1, row, QString());
    }
    return values;
}

// Starts at row 1 and leaves row 0 out, so the entry at index i belongs to layout row i + 1. Empty
// captions are kept, which holds that relation.
QStringList captionsOf(const TColumnLayout &layout)
{
    QStringList captions;
    for (int row = 1; row < layout.RowCount(); ++row)
        captions.append(layout.Keys(row));
    return captions;
}

// Returns an empty string when there is nothing to report: no summary was asked for, or
// columnCaptioned finds the caption and gives an index of 0 or more. Otherwise the message lists
// the captions there are, so that the user can see what to type.
QString summaryCaptionError(const CutOptions &options, const QStringList &captions)
{
    if (!options.summaryCaption || columnCaptioned(captions, *options.summaryCaption) >= 0)
        return {};
    QStringList quoted;
    for (const QString &caption : captions)
        quoted << u'"' + caption + u'"';
    // Both texts go into one arg() call, which replaces the markers in a single pass. With two
    // chained calls, a caption containing "%2" would itself be filled in.
    return u"--summarize: no column is captioned \"%1\" (the columns are %2)"_s.arg(*options.summaryCaption,
                                                                                    quoted.join(u", "_s));
}

QString usageLine()
{
    return u"Usage: lornet-cut [--settings FILE] [--skip TEXT] [--lines TEXT] [--line-widths TEXT] [--repair] "
           "[--column CAPTION=START]... [--filter TEXT] [--summarize CAPTION [--by GROUPING]] "
           "[--format csv|tsv|json] [--output FILE] [FILE|-]..."_s;
}

// Has to begin with the seven characters "Usage: ", because helpText cuts off exactly that many to
// set this form under the first one.
QString proposalUsageLine()
{
    return u"Usage: lornet-cut --propose-settings [--output FILE] [FILE|-]..."_s;
}

// The options and defaults in this text are typed by hand, not taken from declaredOptions or
// settings. A changed default, such as the count 3 or a column start, has to be changed here as
// well.
QString helpText()
{
    // The second form under the first, past "Usage: ".
    return usageLine() + u"\n       "_s + proposalUsageLine().sliced(7)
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
          "  --propose-settings       instead of cutting, write a settings file for\n"
          "                           --settings: the columns, both counts and the line\n"
          "                           widths that the log's first lines suggest (read\n"
          "                           as above; only --output goes with it)\n"
          "  -h, --help               show this help\n"
          "  --version                show the version\n"
          "\n"
          "The first row holds the captions. Output is UTF-8. Exit status: 0 done,\n"
          "1 the log could not be cut (the reason on standard error), 2 usage error.\n"_s;
}

// LORNET_VERSION must expand to a string literal, since QStringLiteral works on literals at
// compile time and takes no variable.
QString versionText()
{
    return u"lornet-cut "_s + QStringLiteral(LORNET_VERSION) + u'\n';
}

namespace {

// Ties a declaration to its handling: an entry in declaredOptions makes the parser know an option,
// and a case in parseCommandLine acts on it. A new option needs both, and goesWithProposal refuses
// it unless it is added there.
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
    ProposeSettings,
    Help,
    Version
};

// The options, as the parser is to know them: those with a value name take one.
struct DeclaredOption
{
    Option option;
    QCommandLineOption declaration;
};

// The descriptions stay empty because helpText supplies the wording. The value name does more than
// document: ArgumentReader tells from its being empty that an option takes no value.
std::vector<DeclaredOption> declaredOptions()
{
    return {
        {Option::Skip, QCommandLineOption(u"skip"_s, {}, u"TEXT"_s)},
        {Option::Lines, QCommandLineOption(u"lines"_s, {}, u"TEXT"_s)},
        {Option::LineWidths, QCommandLineOption(u"line-widths"_s, {}, u"TEXT"_s)},
        {Option::Repair, QCommandLineOption(u"repair"_s)},
        {Option::Column, QCommandLineOption(u"column"_s, {}, u"CAPTION=START"_s)},
        {Option::Settings, QCommandLineOption(u"settings"_s, {}, u"FILE"_s)},
        {Option::Filter, QCommandLineOption(u"filter"_s, {}, u"TEXT"_s)},
        {Option::Summarize, QCommandLineOption(u"summarize"_s, {}, u"CAPTION"_s)},
        {Option::By, QCommandLineOption(u"by"_s, {}, u"GROUPING"_s)},
        {Option::Format, QCommandLineOption(u"format"_s, {}, u"csv|tsv|json"_s)},
        {Option::Output, QCommandLineOption(QStringList{u"o"_s, u"output"_s}, {}, u"FILE"_s)},
        {Option::ProposeSettings, QCommandLineOption(u"propose-settings"_s)},
        {Option::Help, QCommandLineOption(QStringList{u"h"_s, u"help"_s})},
        {Option::Version, QCommandLineOption(u"version"_s)},
    };
}

// What one argument gives, with the argument after it when that is its value.
struct ReadArgument
{
    // OptionsEnd is the bare "--". The last three are usage errors, for which parseCommandLine
    // uses only the name.
    enum class Kind { Input, OptionsEnd, Option, UnknownOption, MissingValue, UnexpectedValue };
    // The default matters: parseCommandLine uses a default-made ReadArgument for whatever follows
    // "--", and that must count as an input.
    Kind kind = Kind::Input;
    // Has a meaning only once a declared option was recognized; Help is just a starting value and
    // does not ask for help.
    Option option = Option::Help;
    // The option as typed, without a value given after "=": "--skip", "-o".
    QString name;
    // Stays empty for an option that takes no value.
    QString value;
    // Is 2 when the value came from the following argument, which the caller then has to step
    // over, and 1 otherwise.
    qsizetype argumentsTaken = 1;
};

// Reads the arguments with QCommandLineParser one option at a time: of help,
// version and a usage error the one given first decides, and a whole-line
// parse would not tell which came first.
class ArgumentReader
{
public:
    ArgumentReader()
        : m_options(declaredOptions())
    {
        // "-output" is one word, not the letter o and the value "utput".
        m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        for (const DeclaredOption &declared : m_options)
            m_parser.addOption(declared.declaration);
    }

    // Argument `index`, before any "--".
    ReadArgument read(const QStringList &arguments, qsizetype index)
    {
        const QString &argument = arguments[index];
        ReadArgument read;
        // Cuts "--skip=5" down to "--skip" for messages. An argument with one dash is kept whole,
        // so "-o=FILE" is reported as typed.
        read.name = argument.startsWith(u"--") ? argument.section(u'=', 0, 0) : argument;
        // A false result alone does not say what is wrong: an unknown name, a missing value and an
        // unwanted value all give it. The checks below tell them apart, unknown names first.
        const bool parsed = parse({argument});
        if (!m_parser.unknownOptionNames().isEmpty()) {
            read.kind = ReadArgument::Kind::UnknownOption;
            return read;
        }
        // No option was found, known or unknown. A file name or "-" turns up as a positional
        // argument; "--" leaves nothing behind, which is how it is recognized.
        if (m_parser.optionNames().isEmpty()) {
            read.kind
                = m_parser.positionalArguments().isEmpty() ? ReadArgument::Kind::OptionsEnd : ReadArgument::Kind::Input;
            return read;
        }
        // Long names take two dashes, one-letter names one dash and their value
        // in the next argument; the parser would also take "--o", "-output"
        // and "-o=FILE".
        const QString found = m_parser.optionNames().constFirst();
        if (argument.startsWith(u"--") ? found.size() == 1 : argument.size() != 2) {
            read.kind = ReadArgument::Kind::UnknownOption;
            return read;
        }
        const DeclaredOption &declared = declaredNamed(found);
        read.kind = ReadArgument::Kind::Option;
        read.option = declared.option;
        if (!parsed) {
            // A value refused, or one missing that the next argument gives.
            if (declared.declaration.valueName().isEmpty()) {
                // For an option without a value the parse can fail here only because of text after
                // "=", as in "--repair=yes".
                read.kind = ReadArgument::Kind::UnexpectedValue;
                return read;
            }
            // The option is the last argument, so there is nothing left to take as its value.
            if (index + 1 >= arguments.size()) {
                read.kind = ReadArgument::Kind::MissingValue;
                return read;
            }
            // The next argument is taken as the value whatever it looks like. For "--filter -word"
            // the first parse fails for want of a value, and this one yields "-word" rather than
            // an unknown option.
            parse({argument, arguments[index + 1]});
            read.argumentsTaken = 2;
        }
        // Reads from whichever parse ran last, the one that holds the value.
        read.value = m_parser.value(found);
        return read;
    }

private:
    // The parser takes the program's name first.
    bool parse(const QStringList &arguments) { return m_parser.parse(QStringList{u"lornet-cut"_s} + arguments); }

    // The name must be one the parser reported as found. Those come from m_options, so the search
    // finds an entry and its result is used without a check for the end.
    const DeclaredOption &declaredNamed(const QString &name) const
    {
        return *std::find_if(m_options.cbegin(), m_options.cend(), [&name](const DeclaredOption &declared) {
            return declared.declaration.names().contains(name);
        });
    }

    // Filled once and not changed afterwards, so the reference read() takes into it stays valid.
    std::vector<DeclaredOption> m_options;
    // Holds the outcome of the latest parse only; each parse replaces the names and values of the
    // one before.
    QCommandLineParser m_parser;
};

// Starts from a fresh CommandLine, so the options read up to the error are not handed on.
CommandLine usageError(const QString &message, const QString &usage = usageLine())
{
    CommandLine commandLine;
    commandLine.action = CommandLine::Action::UsageError;
    commandLine.usageError = message;
    commandLine.usage = usage;
    return commandLine;
}

// The proposal reads nothing but its inputs and writes one settings file.
bool goesWithProposal(Option option)
{
    // Lists what is allowed, not what is refused. ProposeSettings itself has to be in it, because
    // the list being checked includes that option too.
    return option == Option::Output || option == Option::ProposeSettings;
}

} // namespace

// The first argument that decides ends the reading: "--help --bogus" gives the help, "--bogus
// --help" a usage error. Checks that involve several options wait until after the loop, so the
// order in which they are given does not matter.
CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine commandLine;
    CutOptions &options = commandLine.options;
    ArgumentReader reader;
    bool optionsEnded = false;
    // The options given, each as typed, for the check of what goes with a proposal.
    std::vector<std::pair<Option, QString>> given;

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // After "--" the reader is no longer asked, so a file called "--skip" can be named as an
        // input.
        const ReadArgument read = optionsEnded ? ReadArgument{} : reader.read(arguments, i);
        const QString &name = read.name;
        switch (read.kind) {
            case ReadArgument::Kind::Input:
                // Standard input can be read through only once. Repeated file names are accepted,
                // and "-" means standard input after "--" too.
                if (arguments[i] == u'-' && options.inputPaths.contains(arguments[i]))
                    return usageError(u"standard input (\"-\") may be given only once"_s);
                options.inputPaths << arguments[i];
                continue;
            case ReadArgument::Kind::OptionsEnd:
                optionsEnded = true;
                continue;
            case ReadArgument::Kind::UnknownOption:
                return usageError(u"unknown option \"%1\""_s.arg(name));
            case ReadArgument::Kind::MissingValue:
                return usageError(u"option \"%1\" needs a value"_s.arg(name));
            case ReadArgument::Kind::UnexpectedValue:
                return usageError(u"option \"%1\" takes no value"_s.arg(name));
            case ReadArgument::Kind::Option:
                break;
        }
        // Steps over a value that stood in its own argument: for "--skip 5" two were taken, so i
        // moves on by one here and by one more in the loop.
        i += read.argumentsTaken - 1;
        given.emplace_back(read.option, name);

        const QString &value = read.value;
        // An option given again overwrites its earlier value; only Column adds to what is there.
        switch (read.option) {
            // Returns without looking at the rest, and replaces the action even if
            // --propose-settings came before.
            case Option::Help:
                commandLine.action = CommandLine::Action::Help;
                return commandLine;
            case Option::Version:
                commandLine.action = CommandLine::Action::Version;
                return commandLine;
            case Option::Repair:
                options.repair = true;
                break;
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
                // Splits at the first "=": "No.=1" gives the caption "No." and the start "1",
                // while "a=b=5" gives "a" and "b=5". So a caption given here cannot contain "=".
                // Either part may be empty, and the start remains text.
                const qsizetype split = value.indexOf(u'=');
                if (split < 0)
                    return usageError(u"--column needs CAPTION=START, not \"%1\""_s.arg(value));
                options.columns.emplace_back(value.left(split), value.mid(split + 1));
                break;
            }
            case Option::Settings:
                // An empty path has to be refused here, because settings() reads it as no settings
                // file given and would quietly use the defaults.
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
                // An unknown name leaves the grouping unset, which the next check turns into an
                // error. A grouping that stays unset later therefore means that --by was not
                // given.
                options.summaryGrouping = groupingNamed(value);
                if (!options.summaryGrouping)
                    return usageError(
                        u"unknown grouping \"%1\" (address, address-port, port, network or value)"_s.arg(value));
                break;
            case Option::Format:
                // The comparison is exact, so "CSV" is refused.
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
            case Option::ProposeSettings:
                // Only notes the action and reads on, since options that do not go with it may
                // come before or after.
                commandLine.action = CommandLine::Action::ProposeSettings;
                break;
        }
    }
    if (commandLine.action == CommandLine::Action::ProposeSettings) {
        // Goes through the options in the order given and names the first that does not fit, in
        // the form it was typed. Inputs are not in this list and are allowed.
        for (const auto &[option, name] : given) {
            if (!goesWithProposal(option))
                return usageError(u"%1 cannot be given with --propose-settings"_s.arg(name), proposalUsageLine());
        }
        return commandLine;
    }
    // Tested only now so that --by may stand before --summarize. Whether the caption exists is
    // left to summaryCaptionError, which needs the captions of the columns.
    if (options.summaryGrouping && !options.summaryCaption)
        return usageError(u"--by needs --summarize"_s);
    return commandLine;
}

} // namespace lornet
