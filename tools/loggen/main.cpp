// lornet-loggen: writes a generated firewall log for tests and benchmarks.
#include "LogGenerator.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

int usage()
{
    // Exit code 2 marks a wrong command line, as against 1 for a failed write.
    std::fputs("Usage: lornet-loggen [--lf] [--seed N] [--no-trailer] [--uniform-addresses] RECORDS FILE|-\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    lornet::LogGeneratorOptions options;
    QString path;
    bool haveRecords = false;
    // Options may stand before, between or after the two positional arguments; the first
    // positional is the record count, the second the path.
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        bool ok = true;
        if (argument == u"--lf"_s) {
            options.lineBreak = lornet::LogLineBreak::Lf;
        } else if (argument == u"--no-trailer"_s) {
            options.trailer = false;
        } else if (argument == u"--uniform-addresses"_s) {
            options.uniformAddresses = true;
        } else if (argument == u"--seed"_s && i + 1 < argc) {
            // A --seed without a value fails the test above and ends in the usage text through the
            // "--" branch.
            options.seed = QString::fromLocal8Bit(argv[++i]).toULongLong(&ok);
        } else if (argument.startsWith(u"--"_s)) {
            return usage();
        } else if (!haveRecords) {
            options.records = argument.toLongLong(&ok);
            // A negative count such as -5 has a single dash, so it gets this far and is refused
            // here.
            ok = ok && options.records >= 0;
            haveRecords = true;
        } else if (path.isEmpty()) {
            path = argument;
        } else {
            return usage();
        }
        if (!ok)
            return usage();
    }
    if (!haveRecords || path.isEmpty())
        return usage();

    // A lone dash passes the "--" test and arrives as the path.
    if (path == u"-"_s) {
        QFile out;
        // The flush is checked too, so buffered output that cannot be written still gives exit
        // code 1.
        if (!out.open(stdout, QIODevice::WriteOnly) || !lornet::writeLog(out, options) || !out.flush()) {
            std::fputs("lornet-loggen: cannot write to standard output\n", stderr);
            return 1;
        }
        return 0;
    }
    QString error;
    if (!lornet::writeLogFile(path, options, &error)) {
        std::fprintf(stderr, "lornet-loggen: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
