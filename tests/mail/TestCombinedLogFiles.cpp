// Several files read as one log: each file taken by its content, the logs
// combined in order, the encoding a save keeps, and the failure of one file.
#include "LogGenerator.h"
#include "MailBuilder.h"

#include "lornet/analysis/Error.h"
#include "lornet/mail/CombinedLogFiles.h"

#include "TestFiles.h"
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <QTest>

using namespace Qt::StringLiterals;
using lornet::TextEncoding;

// Needed for the TextEncoding columns of the tables below.
Q_DECLARE_METATYPE(lornet::TextEncoding)

namespace {

// A generated log as text. The tables use different seeds and record counts for a, b and c, so
// logs combined in the wrong order would be noticed.
QString logText(quint64 seed, qint64 records)
{
    lornet::LogGeneratorOptions options;
    options.seed = seed;
    options.records = records;
    return QString::fromLatin1(lornet::generateLog(options));
}

// Used for loading and, through countsOf, for building the expected text; the two must get the
// same shape or the combined logs could not be compared.
const lornet::LogShape DefaultShape{3, 3, {70, 96}};

// A message whose only part is HTML: no text to take a log from.
const QByteArray HtmlMessage = "From: firewall@example.org\nSubject: log\nMIME-Version: 1.0\n"
                               "Content-Type: text/html\n\n<p>log</p>\n";

} // namespace

class TestCombinedLogFiles : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each row of a table too, not only once per test.
    void init();
    void oneTextFileLoadsAsItself_data();
    void oneTextFileLoadsAsItself();
    void filesBecomeOneLog_data();
    void filesBecomeOneLog();
    void unreadableFileFails();
    void displayNames_data();
    void displayNames();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestCombinedLogFiles::init()
{
    // Replacing the old folder object removes that folder with its files, so a row never finds a
    // "file0" of the row before.
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void TestCombinedLogFiles::oneTextFileLoadsAsItself_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("encoding");
    // The ü and ß make the encodings tell apart: as single bytes FC DF they are invalid UTF-8, as
    // C3 BC C3 9F they are valid. The end has no line break, so a break added on loading would
    // show.
    const QString text = u"Gr\u00FC\u00DFe\n"_s + logText(1, 2) + u"tail without break"_s;
    QTest::newRow("Windows-1252") << text.toLatin1() << TextEncoding::SystemCodePage;
    QTest::newRow("UTF-8 without mark") << text.toUtf8() << TextEncoding::Utf8WithoutMark;
    // The encoder writes no mark by default, so FE FF is put in front by hand.
    QTest::newRow("UTF-16 big-endian") << QByteArray("\xFE\xFF")
            + QByteArray(QStringEncoder(QStringConverter::Utf16BE).encode(text))
                                       << TextEncoding::Utf16BigEndian;
    QTest::newRow("empty") << QByteArray() << TextEncoding::SystemCodePage;
    // A log that holds a header-like line is still a log.
    QTest::newRow("log with a Subject line")
        << QByteArray("Subject: firewall\r\n1 2 3\r\n") << TextEncoding::SystemCodePage;
}

// The files loaded in the compact form give what the UTF-16 load gave, one
// byte a character exactly when every character fits.
void verifyCompactLoad(const QStringList &paths, const lornet::CombinedLogFiles &loaded)
{
    const lornet::CombinedLogFiles compact
        = lornet::loadLogFiles(paths, DefaultShape, nullptr, lornet::TextForm::Compact);
    // The compact load fills compactText and leaves text empty, so the log is not held twice.
    QVERIFY(compact.text.isEmpty());
    QCOMPARE(compact.compactText.toString(), loaded.text);
    QCOMPARE(compact.compactText.isLatin1(), lornet::fitsLatin1(loaded.text));
    QCOMPARE(compact.encoding, loaded.encoding);
    QCOMPARE(compact.messagesWithoutLog, loaded.messagesWithoutLog);
    QCOMPARE(compact.messagesNotReadingAsLog, loaded.messagesNotReadingAsLog);
}

void TestCombinedLogFiles::oneTextFileLoadsAsItself()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, encoding);
    const QString path = writeTestFile(*m_folder, u"log.txt"_s, bytes);
    const lornet::DecodedText alone = lornet::readLogTextFile(path);
    const lornet::CombinedLogFiles loaded = lornet::loadLogFiles({path}, DefaultShape);
    // A single text file must come out as the plain reader gives it, with nothing added by the
    // combining of logs.
    QCOMPARE(loaded.text, alone.text);
    QCOMPARE(loaded.encoding, encoding);
    QCOMPARE(alone.encoding, encoding);
    QCOMPARE(loaded.messagesWithoutLog, 0);
    verifyCompactLoad({path}, loaded);
}

void TestCombinedLogFiles::filesBecomeOneLog_data()
{
    QTest::addColumn<QList<QByteArray>>("files");
    // The logs expected to be found, in order. Their number need not match that of the files: an
    // mbox holds several and a message without text none.
    QTest::addColumn<QStringList>("logs");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<int>("messagesWithoutLog");

    const lornet::MailBuilder mail;
    const QString a = logText(1, 2), b = logText(2, 3), c = logText(3, 1);
    // The files differ in encoding, the second having a UTF-8 mark, but a save can use only one,
    // and the first text file decides it.
    QTest::newRow("two text files: the first one's encoding")
        << QList<QByteArray>{a.toLatin1(), "\xEF\xBB\xBF" + b.toUtf8()} << QStringList{a, b}
        << TextEncoding::SystemCodePage << 0;
    // Messages settle no encoding for a save; with no text file among the inputs the result is
    // Utf8WithoutMark.
    QTest::newRow("an mbox: one log per message")
        << QList<QByteArray>{mail.mbox({a, b, c})} << QStringList{a, b, c} << TextEncoding::Utf8WithoutMark << 0;
    // The message comes first but is passed over for the encoding, which the later text file
    // gives.
    QTest::newRow("a message, then a text file: the text file's encoding")
        << QList<QByteArray>{mail.message(a),
                             "\xFF\xFE" + QByteArray(QStringEncoder(QStringConverter::Utf16LE).encode(b))}
        << QStringList{a, b} << TextEncoding::Utf16LittleEndian << 0;
    // The last file starts with a "From " line, which makes it an mbox. The HTML message is thus
    // counted once as a bare message and once inside an mbox.
    QTest::newRow("messages without text are counted")
        << QList<QByteArray>{HtmlMessage, mail.message(a),
                             "From x@example.org Tue Jun 11 14:47:48 2013\n" + HtmlMessage}
        << QStringList{a} << TextEncoding::Utf8WithoutMark << 2;
    // A single € in the first log means the combined text can't be held at one byte a character,
    // even though b and c could.
    const QString wide = a + u"\u20AC at the end"_s;
    QTest::newRow("a character beyond one byte in the first log")
        << QList<QByteArray>{wide.toUtf8(), mail.mbox({b, c})} << QStringList{wide, b, c}
        << TextEncoding::Utf8WithoutMark << 0;
    // No log at all is no failure: the load gives the text of an empty combination and reports the
    // one message.
    QTest::newRow("nothing but a message without text")
        << QList<QByteArray>{HtmlMessage} << QStringList{} << TextEncoding::Utf8WithoutMark << 1;
}

void TestCombinedLogFiles::filesBecomeOneLog()
{
    QFETCH(QList<QByteArray>, files);
    QFETCH(QStringList, logs);
    QFETCH(TextEncoding, encoding);
    QFETCH(int, messagesWithoutLog);
    QStringList paths;
    // The names have no extension, so only the content can tell a message or an mbox from a text
    // file.
    for (qsizetype i = 0; i < files.size(); ++i)
        paths << writeTestFile(*m_folder, u"file%1"_s.arg(i), files[i]);

    const lornet::CombinedLogFiles loaded = lornet::loadLogFiles(paths, DefaultShape);
    QCOMPARE(loaded.text,
             lornet::combineLogTexts(std::vector<QString>(logs.begin(), logs.end()), lornet::countsOf(DefaultShape)));
    QCOMPARE(loaded.encoding, encoding);
    QCOMPARE(loaded.messagesWithoutLog, messagesWithoutLog);
    verifyCompactLoad(paths, loaded);
}

void TestCombinedLogFiles::unreadableFileFails()
{
    // The first file is readable, so a load that returned what it had so far would reach QFAIL.
    // The error must name the second file; the system's reason after it is left open.
    const QString log = writeTestFile(*m_folder, u"a.log"_s, logText(1, 2).toLatin1());
    const QString missing = m_folder->filePath(u"missing.log"_s);
    try {
        (void)lornet::loadLogFiles({log, missing}, DefaultShape);
        QFAIL("no failure");
    } catch (const lornet::Error &error) {
        QVERIFY2(error.message().startsWith(u"Cannot open file \"%1\". "_s.arg(missing)), qPrintable(error.message()));
    }
}

void TestCombinedLogFiles::displayNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("notice");
    QTest::newRow("one") << QStringList{u"a.mbox"_s} << u"a.mbox"_s
                         << u"1 message in a.mbox holds no text to take a log from."_s;
    QTest::newRow("two") << QStringList{u"a.mbox"_s, u"b.eml"_s} << u"a.mbox and b.eml"_s
                         << u"1 message in a.mbox and b.eml holds no text to take a log from."_s;
    // The name holds "%2", which QString::arg would take for a placeholder if the name were
    // inserted before a later argument. It has to come out unchanged in both texts. From three
    // names on, only the first is given and the others are counted.
    QTest::newRow("three, one with a percent sign")
        << QStringList{u"a%2.mbox"_s, u"b.eml"_s, u"c.txt"_s} << u"a%2.mbox and 2 more files"_s
        << u"1 message in a%2.mbox and 2 more files holds no text to take a log from."_s;
}

void TestCombinedLogFiles::displayNames()
{
    QFETCH(QStringList, names);
    QFETCH(QString, displayName);
    QFETCH(QString, notice);
    QStringList paths;
    // The files hold a message without a log, and the names lie in a temporary folder that must
    // not appear in the display name.
    for (const QString &name : std::as_const(names))
        paths << writeTestFile(*m_folder, name, HtmlMessage);
    const lornet::CombinedLogFiles loaded = lornet::loadLogFiles(paths, DefaultShape);
    QCOMPARE(loaded.displayName, displayName);
    // The count is passed by hand, and it alone chooses between "message holds" and "messages
    // hold"; the number of files named has no influence.
    QCOMPARE(lornet::messagesWithoutLogNotice(1, loaded.displayName), notice);
    QCOMPARE(lornet::messagesWithoutLogNotice(3, u"x.mbox"_s),
             u"3 messages in x.mbox hold no text to take a log from."_s);
}

QTEST_MAIN(TestCombinedLogFiles)
#include "TestCombinedLogFiles.moc"
