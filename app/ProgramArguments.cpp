/*
 * Turns the argument list into one result and builds the usage, help and version texts for the
 * caller to print. Parsing runs from left to right and returns at the first help, version or
 * unknown option, so the earliest of these decides the action. Files met before that point stay in
 * the result.
 */
#include "ProgramArguments.h"

using namespace Qt::StringLiterals;

namespace lornet {

ProgramArguments parseProgramArguments(const QStringList &arguments)
{
    ProgramArguments result;
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        // A lone "-" is too short to be an option and counts as a file. Once "--" has been seen
        // everything does: "-- -h" gives one file called "-h", and a second "--" is a file too.
        if (!optionsEnded && argument.startsWith(u'-') && argument.size() > 1) {
            if (argument == u"--") {
                optionsEnded = true;
            } else if (argument == u"-h" || argument == u"--help") {
                result.action = ProgramArguments::Action::Help;
                return result;
            } else if (argument == u"--version") {
                result.action = ProgramArguments::Action::Version;
                return result;
            } else {
                result.action = ProgramArguments::Action::UsageError;
                result.usageError = u"unknown option '%1'"_s.arg(argument);
                return result;
            }
            continue;
        }
        result.files << argument;
    }
    return result;
}

QString programUsageText()
{
    return u"Usage: lornet [FILE...]\n"
           "       lornet --help | --version\n"_s;
}

QString programHelpText()
{
    return programUsageText() + u"\n"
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
    return u"lornet "_s + QStringLiteral(LORNET_VERSION) + u'\n';
}

} // namespace lornet
