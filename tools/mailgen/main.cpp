// lornet-mailgen: writes an mbox of generated firewall-log mails, as a
// firewall sends them each time its log fills, for tests and benchmarks.
#include "LogGenerator.h"
#include "MailBuilder.h"

#include <QString>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Returns the exit status 2 so that main can end with `return usage()`; a failed write gives 1
// instead.
int usage()
{
    std::fputs("Usage: lornet-mailgen [--encoding qp|base64|8bit] RECORDS MAILS FILE\n"
               "Writes MAILS mails holding RECORDS generated records in all, each mail a\n"
               "log of its own (header, records, \"End of Logs\"), as one mbox file.\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    lornet::MailBuilder builder;
    QStringList positional;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        // As the last argument, `--encoding` has no value to take, fails this test and ends in the
        // usage text through the `--` branch below.
        if (argument == u"--encoding"_s && i + 1 < argc) {
            const QString name = QString::fromLocal8Bit(argv[++i]);
            if (name == u"qp"_s)
                builder.encoding = lornet::MailTransferEncoding::QuotedPrintable;
            else if (name == u"base64"_s)
                builder.encoding = lornet::MailTransferEncoding::Base64;
            else if (name == u"8bit"_s)
                builder.encoding = lornet::MailTransferEncoding::EightBit;
            else
                return usage();
        } else if (argument.startsWith(u"--"_s)) {
            return usage();
        } else {
            // A single dash does not make an option: "-5" lands here and is turned down by the
            // range check once parsed.
            positional << argument;
        }
    }
    bool recordsOk = false;
    bool mailsOk = false;
    if (positional.size() != 3)
        return usage();
    const qint64 records = positional[0].toLongLong(&recordsOk);
    const qint64 mails = positional[1].toLongLong(&mailsOk);
    // Text that is no number, or one too large for qint64, clears its flag. Zero records are
    // accepted, but at least one mail is required.
    if (!recordsOk || !mailsOk || records < 0 || mails < 1)
        return usage();

    QString error;
    // The callback makes each mail's log from its index when asked, so main never holds a list of
    // all logs.
    const bool written = builder.writeMboxFile(
        positional[2], mails,
        [records, mails](qsizetype mail) { return lornet::generatedMailLog(records, mails, mail); }, &error);
    if (!written) {
        std::fprintf(stderr, "lornet-mailgen: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
