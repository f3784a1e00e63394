// Log texts out of mail: transfer encodings, charsets, the part a log is taken
// from, mbox, and the streaming reader against the whole-bytes one.
#include "LogGenerator.h"
#include "MailBuilder.h"

#include "lornet/analysis/Error.h"
#include "lornet/mail/MailFormat.h"
#include "lornet/mail/MailLogReader.h"
#include "lornet/mail/MailLogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <thread>

#include <unistd.h>

using namespace Qt::StringLiterals;
using lornet::MailBuilder;
using lornet::MailFormat;
using lornet::MailLogPlacement;
using lornet::MailTransferEncoding;

// QFETCH and addColumn need the type known to Qt's meta-type system, and the declaration has to
// stand outside any namespace.
Q_DECLARE_METATYPE(lornet::MailBuilder)
Q_DECLARE_METATYPE(lornet::MailFormat)

namespace {

// A short log in the mail format whose third record line is `message`; the
// first message line is longer than a quoted-printable line may be.
QString sampleLog(const QString &message)
{
    // The only place marker is %1, so `message` becomes the last line of the second record. Line
    // ends are CR LF because the reader returns them so, which lets a test compare its result with
    // this text directly.
    return u"Index Time                Source                 Destination\r\n"
           u"     Priority            Category               Note\r\n"
           u"     Message\r\n"
           u"1    2013-06-11 14:47:48 192.168.1.45:50033     192.168.1.255:137\r\n"
           u"     notice              firewall               ACCESS FORWARD\r\n"
           u"     priority:12, from LAN1 to ZyWALL, UDP, service others, ACCEPT, rule 3 of 12 (default), "
           u"and the same again\r\n"
           u"2    2013-06-11 14:47:49 192.168.1.46:50034     10.0.0.1:53\r\n"
           u"     warn                firewall               ACCESS BLOCK\r\n"
           u"     %1\r\n"
           u"End of Logs\r\n"_s.arg(message);
}

// An empty `charset` makes the message name none, which the row "8bit, no charset" checks by a
// Content-Type line that ends right after text/plain.
MailBuilder builder(const QByteArray &charset, MailTransferEncoding encoding,
                    MailLogPlacement placement = MailLogPlacement::Body)
{
    MailBuilder mail;
    mail.charset = charset;
    mail.encoding = encoding;
    mail.placement = placement;
    return mail;
}

// A generated log of `records` records, different for each seed.
QString generatedLog(qint64 records, quint64 seed)
{
    // The record count comes before the seed; both are integers, so swapped arguments would still
    // compile.
    lornet::LogGeneratorOptions options;
    options.records = records;
    options.seed = seed;
    return QString::fromLatin1(lornet::generateLog(options));
}

// What the streaming reader gave, gathered so that it can be compared field by field with the
// result of readMailLogs.
struct ReadLogs
{
    QStringList texts;
    qsizetype messageCount = 0;
    qsizetype messagesWithoutLog = 0;
    bool readError = false;
};

// Drains the reader. The loop tests the optional and not the text, so an empty log is kept and
// does not end it. The counts and the error flag are fetched after the last log, when the reader
// has gone through its input.
ReadLogs readAll(lornet::MailLogReader &reader)
{
    ReadLogs logs;
    while (std::optional<QString> text = reader.nextLog())
        logs.texts.append(*text);
    logs.messageCount = reader.messageCount();
    logs.messagesWithoutLog = reader.messagesWithoutLog();
    logs.readError = reader.hadReadError();
    return logs;
}

// Reads `bytes` through a pipe, written from a second thread, after peeking
// at its first bytes as a caller does to detect the format.
ReadLogs readThroughPipe(const QByteArray &bytes, MailFormat format, bool *sequential)
{
    // ends[0] is for reading, ends[1] for writing. If no pipe can be made, `sequential` stays as
    // the caller set it, and the caller's check of it fails.
    int ends[2];
    if (::pipe(ends) != 0)
        return {};
    // A pipe holds only a limited amount, so writing a large mailbox from the reading thread would
    // block for good. `bytes` may be captured by reference because the thread is joined before
    // this function returns. Closing the write end is what gives the reader its end of input.
    std::thread writer([&bytes, writeEnd = ends[1]] {
        for (qsizetype at = 0; at < bytes.size();) {
            // A write to a pipe may take only part of what is offered, so the loop goes on from
            // the bytes already written.
            const ssize_t written = ::write(writeEnd, bytes.constData() + at, size_t(bytes.size() - at));
            // If the reading end is closed early, write() returns -1 here, as initTestCase() has
            // SIGPIPE ignored, and the thread ends.
            if (written <= 0)
                break;
            at += written;
        }
        ::close(writeEnd);
    });
    ReadLogs logs;
    {
        // The inner block destroys the QFile, and with it the read end, before the join. Were it
        // still open, a writer blocked on a full pipe would never return and the join would wait
        // forever.
        QFile input;
        input.open(ends[0], QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle);
        *sequential = input.isSequential();
        // A pipe cannot be rewound, so the peeked bytes have to stay available to the reader. Were
        // they lost, the first message would come back damaged.
        input.peek(lornet::MailDetectionSampleSize);
        lornet::MailLogReader reader(input, format);
        logs = readAll(reader);
    }
    // A std::thread destroyed while still joinable ends the program.
    writer.join();
    return logs;
}

// Stops short of the empty line that ends a header, so that content fields can still follow;
// textMessage() adds that line.
const QByteArray MailHeader = "From: Firewall <firewall@example.net>\n"
                              "Subject: Firewall log\n"
                              "Date: Tue, 11 Jun 2013 14:47:48 +0000\n"
                              "MIME-Version: 1.0\n";

// `contentFields` is either empty or whole lines, each with its line break. With no fields and the
// body "one\n", the message is MailHeader, an empty line and "one".
QByteArray textMessage(const QByteArray &contentFields, const QByteArray &body)
{
    return MailHeader + contentFields + "\n" + body;
}

} // namespace

class TestMailLogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void builtMessagesReadBack_data();
    void builtMessagesReadBack();
    void messages_data();
    void messages();
    void mbox_data();
    void mbox();
    void streamingMatchesWholeBytes_data();
    void streamingMatchesWholeBytes();
    void cannotOpen();
};

void TestMailLogs::initTestCase()
{
    // A pipe's reader that stops early must not end the test by a signal.
    std::signal(SIGPIPE, SIG_IGN);
}

void TestMailLogs::builtMessagesReadBack_data()
{
    QTest::addColumn<MailBuilder>("mail");
    QTest::addColumn<QString>("log");
    // Parts of the message that show it is built as the row says.
    QTest::addColumn<QByteArrayList>("shows");

    using enum MailTransferEncoding;
    // The dash U+2014 does not exist in ISO-8859-1, so the row for that charset uses a shorter
    // text without it.
    const QString french = u"acc\u00E8s refus\u00E9 \u2014 r\u00E8gle 3"_s;
    // The letter U+00E8 is C3 A8 in UTF-8, hence "=C3=A8". The "=\n" is a soft break, which the
    // overlong message line of sampleLog() forces.
    QTest::newRow("quoted-printable, utf-8")
        << builder("utf-8", QuotedPrintable) << sampleLog(french)
        << QByteArrayList{"charset=utf-8", "Content-Transfer-Encoding: quoted-printable", "acc=C3=A8s", "=\n"};
    QTest::newRow("base64, utf-8") << builder("utf-8", Base64) << sampleLog(french)
                                   << QByteArrayList{"Content-Transfer-Encoding: base64"};
    QTest::newRow("8bit, utf-8") << builder("utf-8", EightBit) << sampleLog(french)
                                 << QByteArrayList{"Content-Transfer-Encoding: 8bit", "acc\xC3\xA8s"};
    // With no charset named, the reader has to find out from the bytes themselves that they are
    // UTF-8.
    QTest::newRow("8bit, no charset") << builder("", EightBit) << sampleLog(french)
                                      << QByteArrayList{"Content-Type: text/plain\n"};
    QTest::newRow("quoted-printable, iso-8859-1")
        << builder("iso-8859-1", QuotedPrintable) << sampleLog(u"acc\u00E8s refus\u00E9"_s)
        << QByteArrayList{"charset=iso-8859-1", "acc=E8s"};
    // Windows-1252 has the euro sign and the curly quotes at 80, 91 and 92, where ISO-8859-1 has
    // control characters, so mixing up the two charsets would show.
    QTest::newRow("base64, windows-1252")
        << builder("windows-1252", Base64) << sampleLog(u"acc\u00E8s \u20AC \u2018quoted\u2019"_s)
        << QByteArrayList{"charset=windows-1252", "Content-Transfer-Encoding: base64"};
    QTest::newRow("quoted-printable, koi8-r")
        << builder("koi8-r", QuotedPrintable)
        << sampleLog(u"\u0434\u043E\u0441\u0442\u0443\u043F \u0437\u0430\u043F\u0440\u0435\u0449\u0451\u043D"_s)
        << QByteArrayList{"charset=koi8-r", "=C4=CF=D3=D4=D5=D0"};
    QTest::newRow("multipart/alternative") << builder("utf-8", QuotedPrintable, MailLogPlacement::Alternative)
                                           << sampleLog(french) << QByteArrayList{"multipart/alternative", "text/html"};
    // The HTML body comes first but is not taken for a log; the text is expected from the
    // attachment.
    QTest::newRow("text/html body, base64 log attachment")
        << builder("utf-8", Base64, MailLogPlacement::AttachmentBesideHtml) << sampleLog(french)
        << QByteArrayList{"multipart/mixed", "Content-Type: text/html", "Content-Disposition: attachment",
                          "Content-Transfer-Encoding: base64"};
}

void TestMailLogs::builtMessagesReadBack()
{
    QFETCH(MailBuilder, mail);
    QFETCH(QString, log);
    QFETCH(QByteArrayList, shows);

    // The built message is checked before it is read. A builder that ignored its settings would
    // otherwise let every row pass on the same simple message.
    const QByteArray message = mail.message(log);
    for (const QByteArray &part : shows)
        QVERIFY2(message.contains(part), part.constData());
    QCOMPARE(lornet::detectMailFormat(message), std::optional(MailFormat::Message));

    const lornet::MailLogs logs = lornet::readMailLogs(message, MailFormat::Message);
    QCOMPARE(logs.texts, QStringList{log});
    QCOMPARE(logs.messageCount, 1);
    QCOMPARE(logs.messagesWithoutLog, 0);
    QVERIFY(logs.foundLog());
}

// Hand-written messages, for what the builder does not write.
void TestMailLogs::messages_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QStringList>("texts");

    // "line one=" joins the next line, =C3=A8 becomes one letter, =20 keeps a blank at the end of
    // its line, and the "=" after "end" vanishes although no line follows it.
    QTest::newRow("saved with CR LF, quoted-printable soft breaks")
        << QByteArray("From: fw@example.net\r\nSubject: log\r\nMIME-Version: 1.0\r\n"
                      "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable\r\n"
                      "\r\nline one=\r\n continues\r\nacc=C3=A8s=20\r\nend=")
        << QStringList{u"line one continues\r\nacc\u00E8s \r\nend"_s};
    // A message without Content-Type counts as plain text, and its bare LF comes back as CR LF.
    QTest::newRow("no Content-Type") << MailHeader + "\nlog\n" << QStringList{u"log\r\n"_s};
    QTest::newRow("no charset, UTF-8 bytes")
        << textMessage("Content-Type: text/plain\n", "acc\xC3\xA8s\n") << QStringList{u"acc\u00E8s\r\n"_s};
    // E8 followed by "s" is not valid UTF-8, so the bytes are read as Windows-1252, where 80 is
    // the euro sign.
    QTest::newRow("no charset, Windows-1252 bytes")
        << textMessage("Content-Type: text/plain\n", "acc\xE8s \x80\n") << QStringList{u"acc\u00E8s \u20AC\r\n"_s};
    // A charset name that is not known is treated like none: valid UTF-8 is read as such, other
    // bytes as in the next row.
    QTest::newRow("unknown charset, UTF-8 bytes")
        << textMessage("Content-Type: text/plain; charset=x-firewall\n", "acc\xC3\xA8s\n")
        << QStringList{u"acc\u00E8s\r\n"_s};
    QTest::newRow("unknown charset, other bytes")
        << textMessage("Content-Type: text/plain; charset=x-firewall\n", "acc\xE8s\n")
        << QStringList{u"acc\u00E8s\r\n"_s};
    // The named charset has no meaning for E8, yet the letter must not be lost.
    QTest::newRow("us-ascii holding 8-bit bytes")
        << textMessage("Content-Type: text/plain; charset=us-ascii\n", "acc\xE8s\n")
        << QStringList{u"acc\u00E8s\r\n"_s};
    // Here the named charset holds: the bad byte becomes U+FFFD, and the text is not read again as
    // Windows-1252. The literal is split since "b" would otherwise belong to the hex escape.
    QTest::newRow("utf-8 holding an invalid byte") << textMessage("Content-Type: text/plain; charset=utf-8\n",
                                                                  "a\xFF"
                                                                  "b\n")
                                                   << QStringList{u"a\uFFFDb\r\n"_s};
    QTest::newRow("byte-order mark dropped")
        << textMessage("Content-Type: text/plain; charset=utf-8\n", "\xEF\xBB\xBFlog\n") << QStringList{u"log\r\n"_s};
    // Only the first mark goes. The second is text and stays as U+FEFF, so the mark must not be
    // stripped at two stages of decoding.
    QTest::newRow("one of two byte-order marks dropped, no charset")
        << textMessage("Content-Type: text/plain\n", "\xEF\xBB\xBF\xEF\xBB\xBFlog\n")
        << QStringList{u"\uFEFFlog\r\n"_s};
    QTest::newRow("one of two byte-order marks dropped, utf-8")
        << textMessage("Content-Type: text/plain; charset=utf-8\n", "\xEF\xBB\xBF\xEF\xBB\xBFlog\n")
        << QStringList{u"\uFEFFlog\r\n"_s};
    // Base64 carries the text because UTF-16 has zero bytes, at which a plain literal turned into
    // a QByteArray would end.
    QTest::newRow("utf-16 by its byte-order mark, no charset")
        << textMessage("Content-Type: text/plain\nContent-Transfer-Encoding: base64\n", "//5sAG8AZwAKAA==\n")
        << QStringList{u"log\r\n"_s};
    QTest::newRow("lone CR and LF in base64")
        << textMessage("Content-Type: text/plain\nContent-Transfer-Encoding: base64\n", "YQ1iCmMNCg==\n")
        << QStringList{u"a\r\nb\r\nc\r\n"_s};
    // A text part with nothing in it still counts as a log: one empty text and no message without
    // a log. The row "only HTML" is the opposite case, with no text and one such message.
    QTest::newRow("empty body") << textMessage("Content-Type: text/plain\n", "") << QStringList{QString()};

    // The parts below are set off by "--b" and closed by "--b--". The line break before such a
    // line belongs to the boundary, which is why the expected texts end without CR LF.
    const QByteArray mixed = "Content-Type: multipart/mixed; boundary=\"b\"\n";
    // No log layout is passed to readMailLogs here, so the plain body is taken even though the log
    // is in the attachment.
    QTest::newRow("text/plain body before a text attachment")
        << textMessage(mixed,
                       "--b\nContent-Type: text/plain\n\nsee attached\n"
                       "--b\nContent-Type: text/plain\nContent-Disposition: attachment; filename=log.txt\n\n"
                       "log\n--b--\n")
        << QStringList{u"see attached"_s};
    // This part has no Content-Disposition; the name on its Content-Type has to be enough.
    QTest::newRow("text attachment known by its name")
        << textMessage(mixed,
                       "--b\nContent-Type: text/html\n\n<p>log</p>\n"
                       "--b\nContent-Type: text/x-log; name=\"fw.log\"\n\nlog\n--b--\n")
        << QStringList{u"log"_s};
    // The PDF is passed over, text/csv is accepted as text, and the search ends there, so "second"
    // is not returned.
    QTest::newRow("first of two text attachments")
        << textMessage(mixed,
                       "--b\nContent-Type: application/pdf\nContent-Disposition: attachment\n\n%PDF\n"
                       "--b\nContent-Type: text/csv\nContent-Disposition: attachment\n\nfirst\n"
                       "--b\nContent-Type: text/plain\nContent-Disposition: attachment\n\nsecond\n--b--\n")
        << QStringList{u"first"_s};
    QTest::newRow("only HTML") << textMessage("Content-Type: text/html\n", "<p>log</p>\n") << QStringList{};
    QTest::newRow("HTML and a PDF attachment")
        << textMessage(mixed,
                       "--b\nContent-Type: text/html\n\n<p>log</p>\n"
                       "--b\nContent-Type: application/pdf\nContent-Disposition: attachment\n\n%PDF\n--b--\n")
        << QStringList{};
}

void TestMailLogs::messages()
{
    QFETCH(QByteArray, message);
    QFETCH(QStringList, texts);
    const lornet::MailLogs logs = lornet::readMailLogs(message, MailFormat::Message);
    QCOMPARE(logs.texts, texts);
    QCOMPARE(logs.messageCount, 1);
    // One message goes in, so it is counted as lacking a log exactly when no text came out.
    QCOMPARE(logs.messagesWithoutLog, texts.isEmpty() ? 1 : 0);
    QCOMPARE(logs.foundLog(), !texts.isEmpty());
}

void TestMailLogs::mbox_data()
{
    QTest::addColumn<QByteArray>("mbox");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("messagesWithoutLog");

    using enum MailTransferEncoding;
    // The three logs differ, so a lost, doubled or swapped message shows in the comparison.
    const QStringList logs{sampleLog(u"first"_s), sampleLog(u"second"_s), sampleLog(u"acc\u00E8s"_s)};
    QTest::newRow("quoted-printable bodies") << builder("utf-8", QuotedPrintable).mbox(logs) << logs << 0;
    QTest::newRow("base64 attachments")
        << builder("windows-1252", Base64, MailLogPlacement::AttachmentBesideHtml).mbox(logs) << logs << 0;
    QTest::newRow("one message") << builder("utf-8", EightBit).mbox({logs[0]}) << QStringList{logs[0]} << 0;

    // The writer escapes a body line beginning with "From " as ">From ", and
    // the reader takes the escape off again.
    const QString fromLine = u"From LAN1 to WAN, 3 records\r\nnext\r\n"_s;
    QTest::newRow("8bit line beginning with From")
        << builder("utf-8", EightBit).mbox({fromLine, fromLine}) << QStringList{fromLine, fromLine} << 0;
    QTest::newRow("quoted-printable line beginning with From")
        << builder("utf-8", QuotedPrintable).mbox({fromLine}) << QStringList{fromLine} << 0;
    // Encoded by the writer, the line needs no escape and comes back whole.
    QTest::newRow("quoted-printable From line encoded as =46rom") << "From a@example.net Tue Jun 11 14:47:48 2013\n"
            + textMessage("Content-Transfer-Encoding: quoted-printable\n", "=46rom LAN1 to WAN, 3 records\nnext\n")
                                                                  << QStringList{fromLine} << 0;

    // Three messages give two texts and one without a log. The empty line before each separator
    // belongs to the mailbox, so the first text is "one" with a single line break.
    QTest::newRow("a message without a text part") << "From a@example.net Tue Jun 11 14:47:48 2013\n"
            + textMessage("", "one\n") + "\nFrom a@example.net Tue Jun 11 14:47:48 2013\n"
            + textMessage("Content-Type: text/html\n", "<p>two</p>\n")
            + "\nFrom a@example.net Tue Jun 11 14:47:48 2013\n" + textMessage("", "three\n")
                                                   << QStringList{u"one\r\n"_s, u"three\r\n"_s} << 1;
}

void TestMailLogs::mbox()
{
    QFETCH(QByteArray, mbox);
    QFETCH(QStringList, texts);
    QFETCH(int, messagesWithoutLog);
    QCOMPARE(lornet::detectMailFormat(mbox), std::optional(MailFormat::Mbox));
    const lornet::MailLogs logs = lornet::readMailLogs(mbox, MailFormat::Mbox);
    QCOMPARE(logs.texts, texts);
    // Messages without a log are still counted: in the last row 2 texts and 1 such message make 3.
    QCOMPARE(logs.messageCount, texts.size() + messagesWithoutLog);
    QCOMPARE(logs.messagesWithoutLog, messagesWithoutLog);
}

void TestMailLogs::streamingMatchesWholeBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<MailFormat>("format");
    QTest::addColumn<int>("messages");

    // Messages of 70 to 130 KB: many reads of the stream's blocks each.
    QStringList logs;
    // The sizes run through 300, 350, 400, 450 and 500 records and start over; seeds 1 to 12 keep
    // all texts different.
    for (int i = 0; i < 12; ++i)
        logs.append(generatedLog(300 + 50 * (i % 5), quint64(i) + 1));
    using enum MailTransferEncoding;
    QTest::newRow("mbox, quoted-printable") << builder("utf-8", QuotedPrintable).mbox(logs) << MailFormat::Mbox << 12;
    QTest::newRow("mbox, base64 attachments")
        << builder("iso-8859-1", Base64, MailLogPlacement::AttachmentBesideHtml).mbox(logs) << MailFormat::Mbox << 12;
    QTest::newRow("one message") << builder("koi8-r", QuotedPrintable).message(logs[0]) << MailFormat::Message << 1;
    // An empty mailbox has to end at once with no messages and no read error.
    QTest::newRow("empty mbox") << QByteArray() << MailFormat::Mbox << 0;
}

// The reader over a file and over a pipe gives what reading the whole bytes gives.
void TestMailLogs::streamingMatchesWholeBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(MailFormat, format);
    QFETCH(int, messages);

    const lornet::MailLogs whole = lornet::readMailLogs(bytes, format);
    // The whole-bytes result is the yardstick below, so its own number of texts is checked first;
    // two equally empty results would otherwise agree.
    QCOMPARE(whole.texts.size(), messages);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"logs.mbox"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    // Closing flushes what QFile still buffers; the reader opens the path on its own and would
    // otherwise find a shorter file.
    file.close();
    lornet::MailLogReader reader(path, format);
    const ReadLogs fromPath = readAll(reader);
    bool sequential = false;
    const ReadLogs fromPipe = readThroughPipe(bytes, format, &sequential);
    // Shows that the second run really read from a device that cannot seek; the value is still
    // false if the pipe could not be made.
    QVERIFY(sequential);
    for (const ReadLogs &streamed : {fromPath, fromPipe}) {
        QCOMPARE(streamed.texts, whole.texts);
        QCOMPARE(streamed.messageCount, whole.messageCount);
        QCOMPARE(streamed.messagesWithoutLog, whole.messagesWithoutLog);
        QVERIFY(!streamed.readError);
    }
}

void TestMailLogs::cannotOpen()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The path is absolute because the expected error message repeats it word for word.
    const QString missing = QDir(dir.path()).absoluteFilePath(u"missing.mbox"_s);
    try {
        // The constructor opens the file, so the error is expected here, before any log is asked
        // for.
        lornet::MailLogReader reader(missing, MailFormat::Mbox);
        QFAIL("a missing file was opened");
    } catch (const lornet::Error &error) {
        QCOMPARE(error.message(), u"Cannot open file \"%1\". No such file or directory"_s.arg(missing));
    }
    try {
        // Unix lets a folder be opened for reading and fails only when it is read, so this expects
        // the folder to be refused already at construction.
        lornet::MailLogReader reader(dir.path(), MailFormat::Message);
        QFAIL("a folder was opened as a file");
    } catch (const lornet::Error &error) {
        QCOMPARE(error.message(), u"Cannot open file \"%1\". Is a directory"_s.arg(dir.path()));
    }
}

QTEST_APPLESS_MAIN(TestMailLogs)
#include "TestMailLogs.moc"
