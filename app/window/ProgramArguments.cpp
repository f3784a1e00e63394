/*
 * Turns the command line into an action plus files or an error text, and holds the texts that
 * answer it. QCommandLineParser handles a well-formed line; when it fails, or a long option was
 * written with one dash, the arguments are walked again in order to find the one that decides.
 */
#include "ProgramArguments.h"

#include <QCommandLineParser>

using namespace Qt::StringLiterals;

namespace lornet {

ProgramArguments parseProgramArguments(const QStringList &arguments)
{
    QCommandLineParser parser;
    // "-help" is one word, not the letters h, e, l and p; as the long options
    // take two dashes, it is unknown (see below).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{u"h"_s, u"help"_s});
    const QCommandLineOption version(u"version"_s);
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(u"file"_s, {}, u"[FILE...]"_s);

    ProgramArguments result;
    // Takes a name without dashes; "h" and "help" both count as help, and any other name as
    // version.
    const auto answerOption = [&](const QString &name) {
        result.action
            = help.names().contains(name) ? ProgramArguments::Action::Help : ProgramArguments::Action::Version;
    };
    // The parser takes the program's name first.
    const qsizetype optionsEnd = arguments.indexOf(u"--"_s);
    // What follows "--" is a file name, so "-- -help" must not be reported as an unknown option.
    const QStringList options = optionsEnd < 0 ? arguments : arguments.first(optionsEnd);
    const bool parsed = parser.parse(QStringList{u"lornet"_s} + arguments);
    // The parser accepts these two as the long options, so a successful parse alone would let them
    // through.
    const bool singleDashWord = options.contains(u"-help"_s) || options.contains(u"-version"_s);
    if (parsed && !singleDashWord) {
        // Files are filled in even beside an option: "--help a.log" gives Help with a.log in the
        // list.
        result.files = parser.positionalArguments();
        if (!parser.optionNames().isEmpty())
            answerOption(parser.optionNames().first());
        return result;
    }
    // Of help, version and an unknown option, the one given first decides.
    for (const QString &argument : options) {
        // "--help --bogus" shows the help, while "--bogus --help" is a usage error.
        if (argument == u"-help" || argument == u"-version") {
            result.action = ProgramArguments::Action::UsageError;
            result.usageError = u"unknown option '%1'"_s.arg(argument);
            return result;
        }
        // Skips files, and also a lone "-", which is not an option.
        if (!argument.startsWith(u'-') || argument.size() == 1)
            continue;
        if (argument == u"-h" || argument == u"--help" || argument == u"--version") {
            // Strips the dashes to get the name answerOption() expects: "-h" becomes "h",
            // "--version" becomes "version".
            answerOption(argument.sliced(argument.startsWith(u"--") ? 2 : 1));
            return result;
        }
        // Unknown, or a value given to an option that takes none ("--version=3").
        result.action = ProgramArguments::Action::UsageError;
        result.usageError = u"unknown option '%1'"_s.arg(argument);
        return result;
    }
    // Reached when the parser failed but the loop found no argument to blame; its own message is
    // used then.
    result.action = ProgramArguments::Action::UsageError;
    result.usageError = parser.errorText();
    return result;
}

QString programUsageText()
{
    return u"Usage: lornet [FILE...]\n"
           "       lornet --help | --version\n"_s;
}

QString programHelpText()
{
    return programUsageText()
        + u"\n"
          "Opens the window that cuts a firewall log into a table. Files given are\n"
          "opened at start as one log: a log text file, an e-mail message (.eml) or\n"
          "an mbox file holding many. Several logs become one: the first log's header\n"
          "lines, the records of every log in order, then the last log's trailer.\n"
          "\n"
          "  -h, --help     show this help\n"
          "  --version      show the version\n"_s;
}

QString programVersionText()
{
    // LORNET_VERSION has to be a string literal, since QStringLiteral builds its data at compile
    // time.
    return u"lornet "_s + QStringLiteral(LORNET_VERSION) + u'\n';
}

} // namespace lornet
