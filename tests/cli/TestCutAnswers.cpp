// lornet-cut's answers: the rows a filter passes, and the summary of a
// column's values, from every kind of input and in every format.
#include "CutProcess.h"
#include "LogGenerator.h"
#include "MailBuilder.h"
#include "MailedLog.h"
#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Runs the built program as a process of its own, from the path compiled in as LORNET_CUT_PATH, so
// the tests see what a user gets: exit code, standard output and standard error. Input is empty
// unless a test passes some.
CutOutcome runCut(const QStringList &arguments, const QByteArray &standardInput = {})
{
    return runProgram(QStringLiteral(LORNET_CUT_PATH), arguments, standardInput);
}

// Holds just the cells that differ between records in a way the tests ask about; fixtureLog()
// fills in the others. A record's number is its place in the table, counted from 1.
struct Record
{
    const char *date;
    const char *time;
    const char *source;
    const char *destination;
    const char *note;
};

// Six records. The first Source is empty and the second no address, so that
// the grouping a summary picks depends on the rows the filter passes; the
// last has a date that does not parse, so it has no time.
constexpr Record Records[] = {
    {"2013-06-11", "10:00:00", "", "192.168.1.1:443", "ACCESS BLOCK"},
    {"2013-06-11", "11:00:00", "unknown", "192.168.1.2", "ACCESS DENY"},
    {"2013-06-11", "14:00:00", "10.0.0.5:1000", "192.168.1.1:443", "ACCESS BLOCK"},
    {"2013-06-11", "13:00:00", "10.0.0.5:2000", "192.168.1.1:80", "ACCESS ALLOW"},
    {"2013-06-12", "09:00:00", "10.0.1.7:1000", "[2001:db8::5]:443", "ACCESS BLOCK"},
    {"11.06.2013", "15:00:00", "[2001:db8::9]:5000", "192.168.1.2:53", "ACCESS BLOCK"},
};

// Lays the table's cells over generated records, so the log keeps the generator's layout while the
// answers stay known. The text is Latin-1 both ways, so callers can slice it as a QString and turn
// it back into bytes without loss.
QString fixtureLog()
{
    lornet::LogGeneratorOptions options;
    options.records = qint64(std::size(Records));
    options.lineBreak = lornet::LogLineBreak::Lf;
    lornet::LogGenerator generator(options);
    QByteArray log = generator.header();
    int number = 0;
    for (const Record &record : Records) {
        lornet::LogRecordFields fields = generator.nextRecord();
        // Numbers follow the table rather than the generator, since the filter tests name the rows
        // they expect by these numbers.
        fields.number = QByteArray::number(++number);
        fields.date = record.date;
        fields.time = record.time;
        fields.source = record.source;
        fields.destination = record.destination;
        // These cells are alike in all records and hold none of the words the filters look for, so
        // a word such as BLOCK, DENY or ALLOW can match in Note alone.
        fields.priority = "notice";
        fields.category = "firewall";
        fields.note = record.note;
        fields.message = "rule " + QByteArray::number(number);
        generator.appendRecord(fields, log);
    }
    return QString::fromLatin1(log + generator.trailer());
}

// The record numbers of a CSV cut, in order (the first cell of each row after the captions).
QStringList numbersOf(const QByteArray &csv)
{
    // Splitting at LF leaves the CR at the end of a row, which does no harm because only the text
    // before the first comma is kept. A cell with a line break in it would count as another row;
    // the fixture has none.
    QStringList numbers;
    const QList<QByteArray> lines = csv.split('\n');
    for (qsizetype line = 1; line < lines.size(); ++line) {
        // The break after the last row leaves an empty piece at the end, which is no row.
        if (!lines[line].isEmpty())
            numbers << QString::fromUtf8(lines[line].left(lines[line].indexOf(',')));
    }
    return numbers;
}

// Puts a break after the last line as well as between lines, as the program's CSV has it. The list
// must hold at least the captions, because an empty one would still give a lone CR LF.
QByteArray csvLines(const QStringList &lines)
{
    return (lines.join(u"\r\n"_s) + u"\r\n"_s).toUtf8();
}

} // namespace

class TestCutAnswers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writesTheRowsTheFilterPasses_data();
    void writesTheRowsTheFilterPasses();
    void summarizesAColumn_data();
    void summarizesAColumn();
    void answersAlikeFromEveryInput_data();
    void answersAlikeFromEveryInput();
    void summarizesInEachFormat_data();
    void summarizesInEachFormat();
    void warnsOfUnknownCaptions();
    void writesNothingWhenTheCutFails_data();
    void writesNothingWhenTheCutFails();

private:
    // Holds the fixture, the other inputs and the summaries written with -o; the folder goes when
    // the test object is destroyed.
    QTemporaryDir m_folder;
    // Full path of the fixture, set once in initTestCase(), which Qt Test runs before the other
    // test functions and their data.
    QString m_log;
};

void TestCutAnswers::initTestCase()
{
    // A failure here makes Qt Test skip the remaining test functions, so none of them runs without
    // its fixture.
    QVERIFY(m_folder.isValid());
    m_log = m_folder.filePath(u"fixture.log"_s);
    QVERIFY(writeContent(m_log, fixtureLog().toLatin1()));
}

void TestCutAnswers::writesTheRowsTheFilterPasses_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("numbers");

    QTest::newRow("no words") << u""_s << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s};
    QTest::newRow("text anywhere, any case") << u"block"_s << QStringList{u"1"_s, u"3"_s, u"5"_s, u"6"_s};
    QTest::newRow("excluded") << u"-BLOCK"_s << QStringList{u"2"_s, u"4"_s};
    // The inner quotes keep the blank inside one word: "ACCESS B" is found in "ACCESS BLOCK" but
    // not in "ACCESS DENY" or "ACCESS ALLOW".
    QTest::newRow("quoted blanks") << u"\"ACCESS B\""_s << QStringList{u"1"_s, u"3"_s, u"5"_s, u"6"_s};
    QTest::newRow("one column") << u"Source:1000"_s << QStringList{u"3"_s, u"5"_s};
    QTest::newRow("whole cell") << u"Destination=192.168.1.2"_s << QStringList{u"2"_s, u"6"_s};
    // The empty cell, "unknown" and the IPv6 address lie in no IPv4 network, so records 1, 2 and 6
    // fail without an error.
    QTest::newRow("network") << u"Source=10.0.0.0/8"_s << QStringList{u"3"_s, u"4"_s, u"5"_s};
    QTest::newRow("address with any port") << u"Source=10.0.0.5"_s << QStringList{u"3"_s, u"4"_s};
    // A port alone matches behind an IPv4 address and behind a bracketed IPv6 one, as in record 5.
    QTest::newRow("port") << u"Destination=:443"_s << QStringList{u"1"_s, u"3"_s, u"5"_s};
    // The bound is included, so record 3 at 14:00:00 passes. Record 6 passes at 15:00:00 although
    // its date does not parse: Time is compared by its own cell.
    QTest::newRow("time from") << u"Time>=14:00:00"_s << QStringList{u"3"_s, u"6"_s};
    QTest::newRow("record number") << u"No.>4"_s << QStringList{u"5"_s, u"6"_s};
    QTest::newRow("either word") << u"DENY OR ALLOW"_s << QStringList{u"2"_s, u"4"_s};
    // BLOCK leaves records 1, 3, 5 and 6, the network leaves 3 and 5, and both of those go to port
    // 443, so no row is left.
    QTest::newRow("words that must all hold") << u"BLOCK Source=10.0.0.0/8 -Destination=:443"_s << QStringList{};
}

void TestCutAnswers::writesTheRowsTheFilterPasses()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, numbers);

    const CutOutcome outcome = runCut({u"--filter"_s, filter, m_log});
    QCOMPARE(outcome.err, QByteArray());
    QCOMPARE(outcome.exitCode, 0);
    // The captions are checked apart from the rows, as they must be there even when no row passes.
    QVERIFY(outcome.out.startsWith("No.,Date,Time,Source,"));
    QCOMPARE(numbersOf(outcome.out), numbers);
}

// Groups are expected with the largest count first and ties in ascending order of their text.
// First and Last are the earliest and latest times in a group, not those of its first and last
// record in the log.
void TestCutAnswers::summarizesAColumn_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("first non-empty cell no address: by value")
        << QStringList{u"--summarize"_s, u"Source"_s}
        << QStringList{u"Source,Records,First,Last"_s,
                       u",1,2013-06-11 10:00:00,2013-06-11 10:00:00"_s,
                       u"10.0.0.5:1000,1,2013-06-11 14:00:00,2013-06-11 14:00:00"_s,
                       u"10.0.0.5:2000,1,2013-06-11 13:00:00,2013-06-11 13:00:00"_s,
                       u"10.0.1.7:1000,1,2013-06-12 09:00:00,2013-06-12 09:00:00"_s,
                       u"[2001:db8::9]:5000,1,,"_s,
                       u"unknown,1,2013-06-11 11:00:00,2013-06-11 11:00:00"_s};
    QTest::newRow("first non-empty cell of the rows passed an address: by address")
        << QStringList{u"--filter"_s, u"-unknown"_s, u"--summarize"_s, u"source"_s}
        << QStringList{u"Source,Records,First,Last"_s, u"10.0.0.5,2,2013-06-11 13:00:00,2013-06-11 14:00:00"_s,
                       u",1,2013-06-11 10:00:00,2013-06-11 10:00:00"_s,
                       u"10.0.1.7,1,2013-06-12 09:00:00,2013-06-12 09:00:00"_s, u"2001:db8::9,1,,"_s};
    QTest::newRow("by value, given") << QStringList{u"--filter"_s,    u"BLOCK"_s, u"--summarize"_s,
                                                    u"Destination"_s, u"--by"_s,  u"value"_s}
                                     << QStringList{u"Destination,Records,First,Last"_s,
                                                    u"192.168.1.1:443,2,2013-06-11 10:00:00,2013-06-11 14:00:00"_s,
                                                    u"192.168.1.2:53,1,,"_s,
                                                    u"[2001:db8::5]:443,1,2013-06-12 09:00:00,2013-06-12 09:00:00"_s};
    QTest::newRow("by address, the default for addresses")
        << QStringList{u"--summarize"_s, u"Destination"_s}
        << QStringList{u"Destination,Records,First,Last"_s, u"192.168.1.1,3,2013-06-11 10:00:00,2013-06-11 14:00:00"_s,
                       u"192.168.1.2,2,2013-06-11 11:00:00,2013-06-11 11:00:00"_s,
                       u"2001:db8::5,1,2013-06-12 09:00:00,2013-06-12 09:00:00"_s};
    // An address without a port is a group of its own, apart from the same address with port 53.
    QTest::newRow("by address and port") << QStringList{u"--summarize"_s, u"Destination"_s, u"--by=address-port"_s}
                                         << QStringList{
                                                u"Destination,Records,First,Last"_s,
                                                u"192.168.1.1:443,2,2013-06-11 10:00:00,2013-06-11 14:00:00"_s,
                                                u"192.168.1.1:80,1,2013-06-11 13:00:00,2013-06-11 13:00:00"_s,
                                                u"192.168.1.2,1,2013-06-11 11:00:00,2013-06-11 11:00:00"_s,
                                                u"192.168.1.2:53,1,,"_s,
                                                u"[2001:db8::5]:443,1,2013-06-12 09:00:00,2013-06-12 09:00:00"_s};
    // The filter leaves the sources of records 1, 3, 5 and 6. Port 1000 joins two different
    // addresses, and the empty cell keeps a group with an empty name.
    QTest::newRow("by port") << QStringList{u"--filter"_s, u"Note:BLOCK"_s, u"--summarize"_s,
                                            u"Source"_s,   u"--by"_s,       u"port"_s}
                             << QStringList{u"Source,Records,First,Last"_s,
                                            u"1000,2,2013-06-11 14:00:00,2013-06-12 09:00:00"_s,
                                            u",1,2013-06-11 10:00:00,2013-06-11 10:00:00"_s, u"5000,1,,"_s};
    // IPv4 addresses are grouped by /24 and IPv6 ones by /64. The first group holds every record
    // but the fifth.
    QTest::newRow("by network") << QStringList{u"--summarize"_s, u"Destination"_s, u"--by"_s, u"network"_s}
                                << QStringList{u"Destination,Records,First,Last"_s,
                                               u"192.168.1.0/24,5,2013-06-11 10:00:00,2013-06-11 14:00:00"_s,
                                               u"2001:db8::/64,1,2013-06-12 09:00:00,2013-06-12 09:00:00"_s};
    QTest::newRow("text column, caption named as the layout names it")
        << QStringList{u"--summarize"_s, u"NOTE"_s}
        << QStringList{u"Note,Records,First,Last"_s, u"ACCESS BLOCK,4,2013-06-11 10:00:00,2013-06-12 09:00:00"_s,
                       u"ACCESS ALLOW,1,2013-06-11 13:00:00,2013-06-11 13:00:00"_s,
                       u"ACCESS DENY,1,2013-06-11 11:00:00,2013-06-11 11:00:00"_s};
    // A summary of nothing is still a success and consists of the captions alone.
    QTest::newRow("no row passes") << QStringList{u"--filter"_s, u"nothing"_s, u"--summarize"_s, u"Source"_s}
                                   << QStringList{u"Source,Records,First,Last"_s};
    // The same counts as by address above, but with date and time in a column named When there is
    // nothing to take First and Last from.
    QTest::newRow("layout without Date and Time: no times")
        << QStringList{u"--column"_s,
                       u"No.=1"_s,
                       u"--column"_s,
                       u"When=5"_s,
                       u"--column"_s,
                       u"Source=26"_s,
                       u"--column"_s,
                       u"Destination=49"_s,
                       u"--column"_s,
                       u"Rest=76"_s,
                       u"--line-widths=70, 96"_s,
                       u"--summarize"_s,
                       u"Destination"_s}
        << QStringList{u"Destination,Records,First,Last"_s, u"192.168.1.1,3,,"_s, u"192.168.1.2,2,,"_s,
                       u"2001:db8::5,1,,"_s};
}

void TestCutAnswers::summarizesAColumn()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, lines);

    const CutOutcome outcome = runCut(arguments << m_log);
    QCOMPARE(outcome.err, QByteArray());
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.out, csvLines(lines));
}

void TestCutAnswers::answersAlikeFromEveryInput_data()
{
    QTest::addColumn<QStringList>("inputs"); // file names in the folder; "-" for standard input
    QTest::addColumn<QByteArray>("standardInput");
    QTest::addColumn<bool>("repair");

    const QString log = fixtureLog();
    // Two halves that cut as one: the first with the header, the second with the trailer.
    const qsizetype half = log.indexOf(u"\n4 "_s) + 1;
    // The cut falls right after the line break before record 4, so this half ends with record 3
    // complete.
    const QString firstHalf = log.left(half);
    // The header is repeated before records 4 to 6, so that each half is a log the default layout
    // can cut by itself.
    const QString secondHalf = log.left(log.indexOf(u"\n1 "_s) + 1) + log.mid(half);
    const QByteArray quoted = eachLine(log, [](const QString &line) { return u"> "_s + line; }).toLatin1();
    const lornet::MailBuilder mail;

    // The inputs are written here because Qt Test calls this function once, before the first row
    // runs. The rows name files relative to this folder.
    QDir folder(m_folder.path());
    QVERIFY(folder.mkpath(u"messages"_s));
    QVERIFY(writeContent(folder.filePath(u"messages/1"_s), mail.message(firstHalf)));
    QVERIFY(writeContent(folder.filePath(u"messages/2"_s), mail.message(secondHalf)));
    QVERIFY(writeContent(folder.filePath(u"one.eml"_s), mail.message(log)));
    QVERIFY(writeContent(folder.filePath(u"both.mbox"_s), mail.mbox({firstHalf, secondHalf})));
    QVERIFY(writeContent(folder.filePath(u"first.log"_s), firstHalf.toLatin1()));
    QVERIFY(writeContent(folder.filePath(u"second.log"_s), secondHalf.toLatin1()));
    QVERIFY(writeContent(folder.filePath(u"quoted.log"_s), quoted));

    QTest::newRow("standard input") << QStringList{u"-"_s} << log.toLatin1() << false;
    QTest::newRow("two files as one log") << QStringList{u"first.log"_s, u"second.log"_s} << QByteArray() << false;
    QTest::newRow("a message") << QStringList{u"one.eml"_s} << QByteArray() << false;
    QTest::newRow("an mbox") << QStringList{u"both.mbox"_s} << QByteArray() << false;
    QTest::newRow("a folder of messages") << QStringList{u"messages"_s} << QByteArray() << false;
    QTest::newRow("repaired, read twice") << QStringList{u"quoted.log"_s} << QByteArray() << true;
    QTest::newRow("repaired from standard input") << QStringList{u"-"_s} << quoted << true;
    // The fixture is undamaged, so asking for a repair must not change the answer.
    QTest::newRow("repaired as it streams") << QStringList{u"fixture.log"_s} << QByteArray() << true;
}

void TestCutAnswers::answersAlikeFromEveryInput()
{
    QFETCH(QStringList, inputs);
    QFETCH(QByteArray, standardInput);
    QFETCH(bool, repair);

    QStringList paths;
    // "-" must reach the program as it is; joined to the folder it would name a file.
    for (const QString &input : std::as_const(inputs))
        paths << (input == u"-"_s ? input : m_folder.filePath(input));
    const QStringList before = repair ? QStringList{u"--repair"_s} : QStringList{};
    const QStringList filter{u"--filter"_s, u"Note:BLOCK -Destination=:443 OR Source=10.0.0.0/8"_s};
    // Each input is asked twice, for the filtered rows and for their summary, and each answer is
    // held against that of the plain fixture file.
    for (const QStringList &answer : {filter, filter + QStringList{u"--summarize"_s, u"Destination"_s}}) {
        const CutOutcome expected = runCut(answer + QStringList{m_log});
        QCOMPARE(expected.exitCode, 0);
        const CutOutcome outcome = runCut(before + answer + paths, standardInput);
        QCOMPARE(outcome.exitCode, 0);
        QCOMPARE(outcome.out, expected.out);
    }
    // Pins down the reference itself; the comparisons above would also hold if both runs were
    // wrong in the same way.
    QCOMPARE(numbersOf(runCut(filter + QStringList{m_log}).out), (QStringList{u"3"_s, u"5"_s, u"6"_s}));
}

// CSV ends its lines in CR LF, the other two in LF, and JSON writes the count as a string like the
// other cells.
void TestCutAnswers::summarizesInEachFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("csv") << u"csv"_s
                         << QByteArray("Destination,Records,First,Last\r\n"
                                       "192.168.1.0/24,2,2013-06-11 10:00:00,2013-06-11 11:00:00\r\n");
    QTest::newRow("tsv") << u"tsv"_s
                         << QByteArray("Destination\tRecords\tFirst\tLast\n"
                                       "192.168.1.0/24\t2\t2013-06-11 10:00:00\t2013-06-11 11:00:00\n");
    QTest::newRow("json") << u"json"_s
                          << QByteArray("[\"Destination\",\"Records\",\"First\",\"Last\"]\n"
                                        "[\"192.168.1.0/24\",\"2\",\"2013-06-11 10:00:00\",\"2013-06-11 11:00:00\"]\n");
}

void TestCutAnswers::summarizesInEachFormat()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, expected);

    // A file for each format, so that no row can read what an earlier one wrote.
    const QString output = m_folder.filePath(u"summary."_s + format);
    const CutOutcome outcome
        = runCut({u"--format"_s, format, u"--filter"_s, u"Time<12:00:00 Date=2013-06-11"_s, u"--summarize"_s,
                  u"Destination"_s, u"--by"_s, u"network"_s, u"-o"_s, output, m_log});
    QCOMPARE(outcome.err, QByteArray());
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(contentOf(output), expected);
}

void TestCutAnswers::warnsOfUnknownCaptions()
{
    // A caption that names no column searches as text, as in the window, with a warning.
    const CutOutcome outcome = runCut({u"--filter"_s, u"Sorce:10.0.0.5"_s, m_log});
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.err, QByteArray("lornet-cut: warning: No column is captioned \"Sorce\".\n"));
    QCOMPARE(numbersOf(outcome.out), QStringList());
}

void TestCutAnswers::writesNothingWhenTheCutFails_data()
{
    QTest::addColumn<QStringList>("answer");

    // The first record's row is cut before the start that is no number is read.
    QTest::newRow("filtered rows") << QStringList{u"--filter"_s, u"-nothing"_s};
    // A is a column with a valid start, so the failure comes from column B of the layout, not from
    // the column summarized.
    QTest::newRow("summary") << QStringList{u"--summarize"_s, u"A"_s};
}

void TestCutAnswers::writesNothingWhenTheCutFails()
{
    QFETCH(QStringList, answer);

    // The bad start stands between two good ones, and the fixture is otherwise cut without
    // trouble, so the exit code and message come from B alone.
    const CutOutcome outcome
        = runCut(QStringList{u"--column"_s, u"A=1"_s, u"--column"_s, u"B=x"_s, u"--column"_s, u"C=9"_s} + answer
                 + QStringList{m_log});
    QCOMPARE(outcome.exitCode, 1);
    // Not even the captions may be written, so that a failed cut cannot be taken for an empty
    // answer.
    QCOMPARE(outcome.out, QByteArray());
    QVERIFY(outcome.err.contains("'x' is not a valid integer"));
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCutAnswers)
#include "TestCutAnswers.moc"
