/*
 * Checks that mail is told from plain logs by the content of a sample alone. The data rows build
 * samples, many of them from a shared log header, log record and set of mail fields, and name the
 * expected format; an empty optional stands for no mail. The test function hands each sample to
 * detectMailFormat and compares the answer. A separate test cuts one message at chosen lengths to
 * pin down where its header block begins to count.
 */
#include "lornet/mail/MailFormat.h"

#include <QTest>

#include <optional>

Q_DECLARE_METATYPE(std::optional<lornet::MailFormat>)

using lornet::MailFormat;

class TestMailFormat : public QObject
{
    Q_OBJECT

private slots:
    void detectsByContent_data();
    void detectsByContent();
    void headerBlockMustEndInsideTheSample();
};

namespace {

const QByteArray LogHeader = "Index Time                Source                 Destination\r\n"
                             "     Priority            Category               Note\r\n"
                             "     Message\r\n";
// A record holds colons too, as in "14:47:48" and "priority:12", but they follow blanks, so its
// lines must not pass for header fields.
const QByteArray LogRecord = "1    2013-06-11 14:47:48 192.168.1.45:50033     192.168.1.255:137\r\n"
                             "     notice              firewall               ACCESS FORWARD\r\n"
                             "     priority:12, from LAN1 to ZyWALL, UDP, service others, ACCEPT\r\n";
// The empty line that ends a header block is left out; the rows add it, and the cut-off test
// counts on its absence.
const QByteArray Headers = "Received: from fw.example.net by mail.example.net\n"
                           "From: Firewall <firewall@example.net>\n"
                           "Subject: Firewall log\n"
                           "Date: Tue, 11 Jun 2013 14:47:48 +0000\n";

} // namespace

void TestMailFormat::detectsByContent_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<std::optional<MailFormat>>("format");
    const std::optional<MailFormat> plain;

    QTest::newRow("empty file") << QByteArray() << plain;
    QTest::newRow("log") << LogHeader + LogRecord << plain;
    QTest::newRow("log without header") << LogRecord << plain;
    QTest::newRow("free text") << QByteArray("The log of Tuesday, as sent.\n\n") + LogRecord << plain;
    QTest::newRow("log whose first line is a Subject field")
        << QByteArray("Subject: nightly log\r\n") + LogHeader + LogRecord << plain;
    // The block is complete, but Subject alone is not enough; further down, Subject beside
    // X-Mailer is.
    QTest::newRow("a Subject field and a blank line")
        << QByteArray("Subject: nightly log\r\n\r\n") + LogHeader + LogRecord << plain;
    QTest::newRow("log holding Subject and From lines")
        << LogHeader + "Subject: a\r\nFrom: b\r\n\r\n" + LogRecord << plain;
    QTest::newRow("fields none of them typical of mail") << QByteArray("X-Run: 1\nX-Host: fw\n\nbody\n") << plain;
    QTest::newRow("field name with a blank") << QByteArray("Log Type: firewall\nDate: today\n\n") + LogRecord << plain;
    QTest::newRow("folded line first") << QByteArray(" Subject: a\nFrom: b\n\n") << plain;
    // The length is given because the first zero byte would otherwise end the array: 2 bytes for
    // the mark and 2 for each of 5 letters make 12.
    QTest::newRow("utf-16 log") << QByteArray("\xFF\xFEI\0n\0d\0e\0x\0", 12) << plain;
    QTest::newRow("From line without headers") << QByteArray("From the firewall, the log:\n\n") + LogRecord << plain;

    QTest::newRow("message, LF") << Headers + "\n" + LogHeader << std::optional(MailFormat::Message);
    QTest::newRow("message, CR LF") << QByteArray(Headers).replace("\n", "\r\n") + "\r\n" + LogHeader
                                    << std::optional(MailFormat::Message);
    // The line that starts with a tab continues Subject and must not break the block.
    QTest::newRow("message with folded field and no body")
        << QByteArray("Subject: a long\n\tsubject\nX-Mailer: fw\n\n") << std::optional(MailFormat::Message);
    QTest::newRow("MIME part fields") << QByteArray("MIME-Version: 1.0\nContent-Type: text/plain\n\nlog\n")
                                      << std::optional(MailFormat::Message);
    // The fields are those of the single message above; the "From " line in front makes the
    // difference.
    QTest::newRow("mbox") << "From firewall@example.net Tue Jun 11 14:47:48 2013\n" + Headers + "\n" + LogHeader
                          << std::optional(MailFormat::Mbox);
    QTest::newRow("mbox, CR LF") << QByteArray("From - Tue Jun 11 14:47:48 2013\r\n")
            + QByteArray(Headers).replace("\n", "\r\n")
            + "\r\nx" << std::optional(MailFormat::Mbox);
}

void TestMailFormat::detectsByContent()
{
    QFETCH(QByteArray, bytes);
    QFETCH(std::optional<MailFormat>, format);
    QCOMPARE(lornet::detectMailFormat(bytes), format);
}

// A header block cut off by the end of the sample is not taken for one.
void TestMailFormat::headerBlockMustEndInsideTheSample()
{
    const QByteArray message = Headers + "\n" + LogHeader;
    // This sample ends right after the last field's line break. One byte more takes in the empty
    // line, and the same block counts.
    QCOMPARE(lornet::detectMailFormat(message.first(Headers.size())), std::nullopt);
    QCOMPARE(lornet::detectMailFormat(message.first(Headers.size() + 1)), std::optional(MailFormat::Message));
    QCOMPARE(lornet::detectMailFormat(Headers.first(20)), std::nullopt);
}

QTEST_APPLESS_MAIN(TestMailFormat)
#include "TestMailFormat.moc"
