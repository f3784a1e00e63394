// Logs out of mail as real mail programs write it. The files in data/real were
// written by Debian's mail programs (tools/mailfixtures/make-mail-fixtures.sh;
// data/real/README.md says which program wrote what); each must give back the
// log that was mailed, exactly. Hand-made messages cover what no program here
// writes (DelSp=yes, soft breaks) and what must be left alone.
#include "LogGenerator.h"
#include "MailBuilder.h"
#include "MailedLog.h"

#include "lornet/logfile/LogCombination.h"
#include "lornet/logfile/LogText.h"
#include "lornet/mail/CombinedLogFiles.h"
#include "lornet/mail/MailFolder.h"
#include "lornet/mail/MailFormat.h"
#include "lornet/mail/MailLogs.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;
using lornet::MailFormat;

namespace {

const lornet::LogShape DefaultShape{3, 3, {70, 96}};

QString realMail(const QString &name)
{
    return qEnvironmentVariable("LORNET_TEST_SOURCE_DIR") + u"/tests/mail/data/real/"_s + name;
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// Line breaks as a mail's text has them: CR LF.
QString withCrLf(QString text)
{
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\n', u"\r\n"_s);
    return text;
}

// A log as lornet-loggen wrote it into data/real/logs.
QString sourceLog(const QString &name)
{
    return withCrLf(lornet::decodeLogText(bytesOf(realMail(u"logs/"_s + name))).text);
}

// The generated log that a fixture's log was made from before a tool changed it.
QString generatedLog(quint64 seed, qint64 records)
{
    lornet::LogGeneratorOptions options;
    options.seed = seed;
    options.records = records;
    options.uniformAddresses = true; // as the fixtures were made
    return QString::fromLatin1(lornet::generateLog(options));
}

QString messageHeader(const QByteArray &contentType)
{
    return u"From: firewall@example.org\nTo: admin@example.org\nSubject: log\nMIME-Version: 1.0\n"
           u"Content-Type: %1\n\n"_s.arg(QString::fromLatin1(contentType));
}

// A record of the default layout whose message line is `message`.
QString record(int number, const QString &message)
{
    QString first = u"%1    2013-06-11 14:47:48 192.168.1.45:50033     192.168.1.255:137"_s.arg(number);
    QString second = u"     notice              firewall               ACCESS FORWARD"_s;
    first = first.leftJustified(70);
    second = second.leftJustified(96);
    return first + u"\r\n"_s + second + u"\r\n     "_s + message + u"\r\n"_s;
}

QString logOf(const QStringList &messages)
{
    QString log = u"No.  Date/Time           Source                 Destination\r\n"
                  u"     Priority            Category               Note\r\n"
                  u"     Message\r\n"_s;
    for (qsizetype i = 0; i < messages.size(); ++i)
        log += record(int(i + 1), messages[i]);
    return log + u"End of Logs\r\n"_s;
}

} // namespace

class TestRealMail : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void messageGivesTheLog_data();
    void messageGivesTheLog();
    void mailboxGivesEachLog_data();
    void mailboxGivesEachLog();
    void folderGivesEachLogInDeliveryOrder_data();
    void folderGivesEachLogInDeliveryOrder();
    void handMadeMessages_data();
    void handMadeMessages();
    void mailboxSeparators_data();
    void mailboxSeparators();
    void partThatIsNoLogIsTold();
};

void TestRealMail::messageGivesTheLog_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("log");

    const QString a = sourceLog(u"log-a.log"_s);
    const QString from = sourceLog(u"log-from.log"_s);
    const QString crlf = sourceLog(u"log-crlf.log"_s);
    // One part, left as it is.
    QTest::newRow("mutt, plain") << u"mutt-plain.eml"_s << a;
    QTest::newRow("s-nail, no MIME header") << u"s-nail-plain.eml"_s << a;
    QTest::newRow("mailutils, plain") << u"mailutils-plain.eml"_s << a;
    QTest::newRow("mutt, a line beginning with From") << u"mutt-plain-from.eml"_s << from;
    QTest::newRow("s-nail, =46rom and soft breaks") << u"s-nail-plain-from.eml"_s << from;
    // Flowed: stuffing undone; lines that end in their own trailing blanks stay apart.
    QTest::newRow("neomutt, flowed, trailing blanks") << u"neomutt-flowed.eml"_s << a;
    QTest::newRow("mutt, flowed, From stuffed") << u"mutt-flowed-from.eml"_s << from;
    QTest::newRow("neomutt, flowed, stripped") << u"neomutt-flowed-stripped.eml"_s << sourceLog(u"log-stripped.log"_s);
    // The part that holds the log.
    QTest::newRow("mutt, empty body beside the log") << u"mutt-attach-only.eml"_s << a;
    QTest::newRow("mutt, attachment in CR LF") << u"mutt-attach-crlf.eml"_s << crlf;
    QTest::newRow("s-nail, attachment alone") << u"s-nail-attach-only.eml"_s << crlf;
    QTest::newRow("s-nail, note beside the log") << u"s-nail-attach-from.eml"_s << from;
    QTest::newRow("neomutt, note beside the log") << u"neomutt-attach-note.eml"_s << sourceLog(u"log-b.log"_s);
    QTest::newRow("neomutt, octet-stream attachment") << u"neomutt-attach-octet.eml"_s << a;
    QTest::newRow("mailutils, empty octet-stream body, base64") << u"mailutils-attach-base64.eml"_s << crlf;
    QTest::newRow("mailutils, note, raw quoted-printable") << u"mailutils-attach-qp.eml"_s << a;
    // Forwarded as attachments.
    QTest::newRow("neomutt, forwarded") << u"neomutt-forward-attached.eml"_s << a;
    QTest::newRow("neomutt, forwarded beside a note") << u"neomutt-forward-note.eml"_s << a;
    QTest::newRow("mutt, forward of a forward") << u"mutt-forward-nested.eml"_s << a;
    QTest::newRow("s-nail, forwarded with its mbox blank line") << u"s-nail-forward-attached.eml"_s << a;
    // Broken by a tool before mailing, put right by the layout.
    QTest::newRow("mutt, wrapped at 72") << u"mutt-fold72.eml"_s << generatedLog(16, 4);
    QTest::newRow("s-nail, blanks made tabs") << u"s-nail-tabs.eml"_s << generatedLog(17, 4);
}

void TestRealMail::messageGivesTheLog()
{
    QFETCH(QString, file);
    QFETCH(QString, log);
    const QByteArray bytes = bytesOf(realMail(file));
    QCOMPARE(lornet::detectMailFormat(bytes), MailFormat::Message);
    const lornet::MailLogs logs = lornet::readMailLogs(bytes, MailFormat::Message, DefaultShape);
    QCOMPARE(logs.texts, QStringList{log});
    QCOMPARE(logs.messagesNotReadingAsLog, 0);
}

void TestRealMail::mailboxGivesEachLog_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("logs");

    const QString a = sourceLog(u"log-a.log"_s);
    const QString from = sourceLog(u"log-from.log"_s);
    const QStringList three{a, from, sourceLog(u"log-b.log"_s)};
    QTest::newRow("procmail, >From escaped") << u"procmail.mbox"_s << three;
    QTest::newRow("formail, >From escaped") << u"formail.mbox"_s << three;
    QTest::newRow("dovecot, Content-Length, no escape") << u"dovecot.mbox"_s << three;
    QTest::newRow("mutt's record, Content-Length") << u"mutt-record.mbox"_s << three;
    QTest::newRow("mailutils' record, escaped") << u"mailutils-record.mbox"_s << three;
    // The third message holds a raw "From " line and no Content-Length.
    QTest::newRow("s-nail's record, no escape, no length") << u"s-nail-record.mbox"_s << QStringList{a, from, from};
}

void TestRealMail::mailboxGivesEachLog()
{
    QFETCH(QString, file);
    QFETCH(QStringList, logs);
    const QByteArray bytes = bytesOf(realMail(file));
    QCOMPARE(lornet::detectMailFormat(bytes), MailFormat::Mbox);
    const lornet::MailLogs read = lornet::readMailLogs(bytes, MailFormat::Mbox, DefaultShape);
    QCOMPARE(read.messageCount, logs.size());
    QCOMPARE(read.texts, logs);
    // The window loads the mailbox one byte a character: the same combined log.
    const lornet::CombinedLogFiles loaded
        = lornet::loadLogFiles({realMail(file)}, DefaultShape, nullptr, lornet::TextForm::Compact);
    QVERIFY(loaded.compactText.isLatin1());
    QCOMPARE(loaded.compactText.toString(),
             lornet::combineLogTexts(std::vector<QString>(logs.begin(), logs.end()), lornet::countsOf(DefaultShape)));
}

void TestRealMail::folderGivesEachLogInDeliveryOrder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addRow("mb2md's Maildir") << u"mb2md-maildir"_s;
    QTest::addRow("neomutt's Maildir") << u"neomutt-maildir"_s;
    QTest::addRow("neomutt's MH folder") << u"neomutt-mh"_s;
}

void TestRealMail::folderGivesEachLogInDeliveryOrder()
{
    QFETCH(QString, folder);
    const QString path = realMail(folder);
    const QStringList files = lornet::mailFolderFiles(path);
    QCOMPARE(files.size(), 3); // no dot file taken for a message
    const std::vector<QString> logs{sourceLog(u"log-a.log"_s), sourceLog(u"log-from.log"_s), sourceLog(u"log-b.log"_s)};
    const lornet::CombinedLogFiles loaded = lornet::loadLogFiles({path}, DefaultShape);
    QCOMPARE(loaded.text, lornet::combineLogTexts(logs, lornet::countsOf(DefaultShape)));
    QCOMPARE(loaded.displayName, folder);
    const lornet::CombinedLogFiles compact
        = lornet::loadLogFiles({path}, DefaultShape, nullptr, lornet::TextForm::Compact);
    QCOMPARE(compact.compactText.toString(), loaded.text);
    QCOMPARE(lornet::withMailFoldersExpanded({path}), files);
}

void TestRealMail::handMadeMessages_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("log");

    const QString longMessage
        = u"priority:12, from LAN1 to ZyWALL, UDP, service others, ACCEPT, rule 3 of 12 (default)"_s;
    // A flowed writer trims the blanks before hard breaks: the log arrives
    // stripped, which its line widths make up for.
    QString log = logOf({longMessage, u"priority:3, from WAN to LAN, TCP, BLOCK"_s});
    static const QRegularExpression trailingBlanks(u" +\r\n"_s);
    log.replace(trailingBlanks, u"\r\n"_s);
    // Flowed with soft breaks at 72, as a wrapping mail program writes them:
    // with DelSp=yes a blank is added before each soft break, without it the
    // line is broken after a blank of its own.
    auto flowed = [&](bool delSp) {
        QString body;
        const QStringList lines = log.split(u"\r\n"_s, Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            QString rest = line.startsWith(u' ') ? u' ' + line : line; // stuffed
            while (rest.size() > 72) {
                qsizetype at = rest.lastIndexOf(u' ', 71);
                if (at <= 0)
                    break;
                body += delSp ? rest.first(at) + u" \n"_s : rest.first(at + 1) + u'\n';
                rest = rest.sliced(at + (delSp ? 0 : 1));
                if (rest.startsWith(u' '))
                    rest.prepend(u' '); // stuffed
            }
            body += rest + u'\n';
        }
        return body;
    };
    const QString withTrailing = u"text/plain; charset=us-ascii; format=flowed"_s;
    QTest::newRow("flowed, soft breaks, DelSp=no")
        << (messageHeader(withTrailing.toLatin1()) + flowed(false)).toLatin1() << log;
    QTest::newRow("flowed, soft breaks, DelSp=yes")
        << (messageHeader(withTrailing.toLatin1() + "; delsp=yes") + flowed(true)).toLatin1() << log;

    // A record line that really begins with ">From " is no escape outside an mbox.
    const QString quotedFrom = logOf({u"ok"_s}).replace(u"     ok"_s, u">From the outside, BLOCK"_s);
    QTest::newRow("a line beginning with >From")
        << (messageHeader("text/plain") + QString(quotedFrom).replace(u"\r\n"_s, u"\n"_s)).toLatin1() << quotedFrom;

    // A note as the body and the log as a text attachment: the log is taken.
    const QString mixed = u"multipart/mixed; boundary=\"b\""_s;
    const QString attachment = u"--b\nContent-Type: text/plain\n\nHi, the log is attached.\n\n"
                               u"--b\nContent-Type: text/plain; name=\"fw.log\"\n"
                               u"Content-Disposition: attachment; filename=\"fw.log\"\n\n%1\n--b--\n"_s;
    QTest::newRow("note beside the log")
        << (messageHeader(mixed.toLatin1()) + attachment.arg(QString(log).replace(u"\r\n"_s, u"\n"_s))).toLatin1()
        << log;
    // Hard-wrapped as fold -s does, on traffic whose wrapped message lines go
    // on with a number ("42 of DMZ ..."), as a record's first line begins.
    for (const quint64 seed : {1, 2, 3}) {
        lornet::LogGeneratorOptions options;
        options.seed = seed;
        options.records = 300;
        const QString generated = QString::fromLatin1(lornet::generateLog(options));
        for (const qsizetype width : {72, 76}) {
            QTest::addRow("seed %d, 300 records wrapped at %d", int(seed), int(width))
                << (messageHeader("text/plain") + wrapped(QString(generated).remove(u'\r'), width)).toLatin1()
                << withCrLf(generated);
        }
    }
    // Forwarded as the whole message.
    QTest::newRow("message/rfc822 as the whole message")
        << (messageHeader("message/rfc822") + messageHeader("text/plain") + QString(log).replace(u"\r\n"_s, u"\n"_s))
               .toLatin1()
        << log;
}

void TestRealMail::handMadeMessages()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, log);
    const lornet::MailLogs logs = lornet::readMailLogs(message, MailFormat::Message, DefaultShape);
    QCOMPARE(logs.texts, QStringList{log});
}

void TestRealMail::mailboxSeparators_data()
{
    QTest::addColumn<QByteArray>("mbox");
    QTest::addColumn<QStringList>("bodies");

    const QByteArray head = "From a@example.org Tue Jun 11 14:47:48 2013\nFrom: a@example.org\nSubject: log\n";
    QTest::newRow("From line inside a paragraph") << head + "\nline one\nFrom WAN to LAN\nline three\n\n"
                                                  << QStringList{u"line one\r\nFrom WAN to LAN\r\nline three\r\n"_s};
    QTest::newRow("From line after an empty line, no header after it")
        << head + "\nline one\n\nFrom WAN to LAN\nline three\n\n"
        << QStringList{u"line one\r\n\r\nFrom WAN to LAN\r\nline three\r\n"_s};
    QTest::newRow("two messages, the mbox's empty lines dropped") << head + "\nfirst\n\n" + head + "\nsecond\n\n"
                                                                  << QStringList{u"first\r\n"_s, u"second\r\n"_s};
    QTest::newRow("Content-Length across a separator-like line")
        << head + "Content-Length: 30\n\nfirst\n\nFrom x Tue\nSubject: no\n\n" + head + "\nsecond\n"
        << QStringList{u"first\r\n\r\nFrom x Tue\r\nSubject: no\r\n"_s, u"second\r\n"_s};
    QTest::newRow("Content-Length too long: the separators decide") << head + "Content-Length: 500\n\nfirst\n\n" + head
            + "\nsecond\n" << QStringList{u"first\r\n"_s, u"second\r\n"_s};
    QTest::newRow("escaped From line") << head + "\nfirst\n>From WAN\n>>From LAN\n\n"
                                       << QStringList{u"first\r\nFrom WAN\r\n>From LAN\r\n"_s};
    QTest::newRow("Content-Length: a >From line is text") << head + "Content-Length: 11\n\n>From here\n\n"
                                                          << QStringList{u">From here\r\n"_s};
    // The writer escapes the stored line, here after a quoted-printable soft break.
    QTest::newRow("escape after a soft break")
        << head + "Content-Transfer-Encoding: quoted-printable\n\none=\n>From two\n\n"
        << QStringList{u"oneFrom two\r\n"_s};
    QTest::newRow("=3EFrom is no escape") << head + "Content-Transfer-Encoding: quoted-printable\n\n=3EFrom two\n\n"
                                          << QStringList{u">From two\r\n"_s};
    QTest::newRow("CR LF mbox") << QByteArray(head + "\nfirst\n\n" + head + "\nsecond\n\n").replace("\n", "\r\n")
                                << QStringList{u"first\r\n"_s, u"second\r\n"_s};
}

void TestRealMail::mailboxSeparators()
{
    QFETCH(QByteArray, mbox);
    QFETCH(QStringList, bodies);
    // Without a layout the texts come as the messages hold them.
    const lornet::MailLogs logs = lornet::readMailLogs(mbox, MailFormat::Mbox);
    QCOMPARE(logs.texts, bodies);
}

void TestRealMail::partThatIsNoLogIsTold()
{
    // A note alone: taken, as before, but told.
    const QByteArray note = (messageHeader("text/plain") + u"Hi, the log is attached.\nRegards\n"_s).toLatin1();
    const lornet::MailLogs logs = lornet::readMailLogs(note, MailFormat::Message, DefaultShape);
    QCOMPARE(logs.texts, QStringList{u"Hi, the log is attached.\r\nRegards\r\n"_s});
    QCOMPARE(logs.messagesNotReadingAsLog, 1);
    QCOMPARE(lornet::messagesNotReadingAsLogNotice(1, u"a.eml"_s),
             u"No part of 1 message in a.eml reads as a log of the layout: its first text was taken."_s);
    // Without a layout nothing is judged.
    QCOMPARE(lornet::readMailLogs(note, MailFormat::Message).messagesNotReadingAsLog, 0);
}

QTEST_GUILESS_MAIN(TestRealMail)
#include "TestRealMail.moc"
