// lornet-cut end to end: the program is started as a process on small logs.
#include "CutProcess.h"
#include "LogGenerator.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

using Outcome = CutOutcome;

// Empty standard input is the default, so a test that names its files needs only the arguments.
// The path is a string literal set by the build, which is what lets QStringLiteral take it.
Outcome runCut(const QStringList &arguments, const QByteArray &standardInput = {})
{
    return runProgram(QStringLiteral(LORNET_CUT_PATH), arguments, standardInput);
}

// The one-record log of the format description: 70, 96 and 60 characters.
QByteArray workedExampleRecord()
{
    // Start positions run on through the three lines without their line breaks: the first line
    // fills 1 to 70, the second 71 to 166, the third 167 to 226. "notice" is the sixth character
    // of the second line, so it stands at 70 + 6 = 76, and the message at 166 + 6 = 172. The
    // blanks at the line ends therefore count as much as the text.
    return "7    2013-07-02 09:15:30 10.1.2.3:4567          10.1.2.254:53         \r\n"
           "     notice              firewall               ACCESS BLOCK                                    \r\n"
           "     priority:3, from WAN to LAN, TCP, service others, BLOCK\r\n";
}

QByteArray withHeaderAndTrailer(const QByteArray &records)
{
    // Three header lines match the three lines that are skipped when no count is given. The
    // records must end in a line break, or the trailer would run on in the last message line.
    return "No.  Date/Time           Source                 Destination\r\n"
           "     Priority            Category               Note\r\n"
           "     Message\r\n"
        + records + "End of Logs\r\n";
}

// The CSV output ends its lines in CR LF, the TSV output in a bare line feed. Expected texts have
// to keep that difference, since they are compared byte for byte.
const QByteArray csvCaptions = "No.,Date,Time,Source,Destination,Priority,Category,Note,Message\r\n";
// Only the message is quoted, because it alone contains commas. This constant is built from
// csvCaptions and has to stay below it: within one source file such objects are initialised in the
// order of their definitions.
const QByteArray workedExampleCsv = csvCaptions
    + "7,2013-07-02,09:15:30,10.1.2.3:4567,10.1.2.254:53,notice,firewall,ACCESS BLOCK,"
      "\"priority:3, from WAN to LAN, TCP, service others, BLOCK\"\r\n";

// Builds the expected output for the default layout, caption row first. Cells are joined as they
// are, whereas the program writes a tab as \t and a backslash as \\, so this works only for rows
// whose cells contain neither.
QByteArray tsvOf(const std::vector<QStringList> &rows)
{
    QByteArray tsv = lornet::defaultCaptions().join(u'\t').toUtf8() + '\n';
    for (const QStringList &row : rows)
        tsv += row.join(u'\t').toUtf8() + '\n';
    return tsv;
}

} // namespace

// Qt Test pairs a slot with the slot of the same name plus "_data" and runs the test once for each
// row added there. Renaming one of a pair without the other breaks the link.
class TestCutCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void cutsTheWorkedExample_data();
    void cutsTheWorkedExample();
    void cutsAGeneratedLog_data();
    void cutsAGeneratedLog();
    void readsAFileLikeAStream_data();
    void readsAFileLikeAStream();
    void writesEachFormat_data();
    void writesEachFormat();
    void decodesTheInput_data();
    void decodesTheInput();
    void convertsCountTextsLikeTheWindow_data();
    void convertsCountTextsLikeTheWindow();
    void takesAsManyColumnsAsTheLayoutHas();
    void failsWithTheWindowsMessageAndNoRows_data();
    void failsWithTheWindowsMessageAndNoRows();
    void takesTheLayoutFromASettingsFile_data();
    void takesTheLayoutFromASettingsFile();
    void rejectsBadUsage_data();
    void rejectsBadUsage();
    void printsHelp();
    void printsTheVersion();
    void replacesAnOutputFileOnlyOnSuccess();
    void reportsAnOutputThatCannotBeCreated();
    void writesIntoAFifo();

private:
    // One folder serves the whole run, and tests write their logs to fixed names in it. A later
    // row overwrites the file of an earlier one, so a test must write its input itself and not
    // count on what is there.
    QTemporaryDir m_dir;
    // Path of the worked example with header and trailer. It is set in initTestCase, which runs
    // before the data functions, so their rows can already contain it. Tests only read this file.
    QString m_example;
};

// A failed check here keeps Qt Test from running the tests, so a missing program shows up as one
// clear failure and not as one for each row.
void TestCutCommand::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QFileInfo(QStringLiteral(LORNET_CUT_PATH)).isExecutable());
    const QList<QByteArray> lines = workedExampleRecord().split('\n');
    // Splitting at the line feed leaves the carriage return on each piece, hence the extra
    // character. The lengths are checked because the expected start positions depend on them.
    QCOMPARE(lines[0].size(), 70 + 1);
    QCOMPARE(lines[1].size(), 96 + 1);
    QCOMPARE(lines[2].size(), 60 + 1);
    m_example = m_dir.filePath(u"example.log"_s);
    QVERIFY(writeContent(m_example, withHeaderAndTrailer(workedExampleRecord())));
}

void TestCutCommand::cutsTheWorkedExample_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");

    // Three ways to name the input must give the same CSV: a path, no argument at all, and a dash.
    // The dash row also names csv, so the explicit format has to agree with the default one.
    QTest::newRow("file") << QStringList{m_example} << QByteArray();
    QTest::newRow("standard input") << QStringList{} << withHeaderAndTrailer(workedExampleRecord());
    QTest::newRow("dash") << QStringList{u"--format=csv"_s, u"-"_s} << withHeaderAndTrailer(workedExampleRecord());
    // Without the trailer and the final line break the record is still read.
    QTest::newRow("no trailer, no final break")
        << QStringList{} << withHeaderAndTrailer(workedExampleRecord()).chopped(strlen("End of Logs\r\n") + 2);
}

void TestCutCommand::cutsTheWorkedExample()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);

    const Outcome outcome = runCut(arguments, input);
    // Standard error is compared first, so that when a run fails the test log shows the program's
    // own message and not just an exit code.
    QCOMPARE(outcome.err, QByteArray());
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.out, workedExampleCsv);
}

void TestCutCommand::cutsAGeneratedLog_data()
{
    QTest::addColumn<bool>("lineFeeds");
    QTest::addColumn<bool>("fromStandardInput");

    // Enough lines to span several of the blocks a file is read ahead in.
    QTest::newRow("CR LF, file") << false << false;
    QTest::newRow("LF, file") << true << false;
    QTest::newRow("CR LF, standard input") << false << true;
}

void TestCutCommand::cutsAGeneratedLog()
{
    QFETCH(bool, lineFeeds);
    QFETCH(bool, fromStandardInput);

    // The same options object goes to generateLog and later to expectedRows. Log and expected rows
    // agree only while both calls see the same seed, count and line break.
    lornet::LogGeneratorOptions options;
    options.records = 6000;
    options.lineBreak = lineFeeds ? lornet::LogLineBreak::Lf : lornet::LogLineBreak::CrLf;
    options.seed = 7;
    const QByteArray log = lornet::generateLog(options);
    const QString path = m_dir.filePath(u"generated.log"_s);
    QVERIFY(writeContent(path, log));

    // With no path among the arguments the program reads standard input. This call also covers the
    // form in which an option and its value are two separate arguments.
    const Outcome outcome
        = fromStandardInput ? runCut({u"--format"_s, u"tsv"_s}, log) : runCut({u"--format"_s, u"tsv"_s, path});
    QCOMPARE(outcome.err, QByteArray());
    QCOMPARE(outcome.exitCode, 0);
    const std::vector<QStringList> rows = lornet::expectedRows(options);
    // Checks the expected side on its own, so that a generator yielding too few rows cannot agree
    // with an equally short output. The cast gives QCOMPARE two operands of one type.
    QCOMPARE(qsizetype(rows.size()), 6000);
    QCOMPARE(outcome.out, tsvOf(rows));
}

void TestCutCommand::readsAFileLikeAStream_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("rows");

    const QByteArray example = withHeaderAndTrailer(workedExampleRecord());
    lornet::LogGeneratorOptions options;
    options.records = 3000;
    options.lineBreak = lornet::LogLineBreak::Lf;
    const QByteArray generated = lornet::generateLog(options);

    // No rows is a valid result and not an error: the caption row is still written and the exit
    // code is 0.
    QTest::newRow("empty") << QByteArray() << QStringList{} << 0;
    QTest::newRow("header lines only") << example.left(example.indexOf("7    ")) << QStringList{} << 0;
    // The example has seven lines: three of header, three of record and the trailer. Skipping six
    // leaves just the trailer, and since the last line begins no record, no row comes out.
    QTest::newRow("last line never begins a record") << example << QStringList{u"--skip=6"_s} << 0;
    QTest::newRow("negative skip") << example << QStringList{u"--skip=-2"_s} << 3;
    // Four lines follow the header. Each of the three record lines becomes a row of its own, while
    // the trailer is the last line and begins none.
    QTest::newRow("one line a record") << example << QStringList{u"--lines=1"_s} << 3;
    // 3000 records of three lines are 9000 lines, or 4500 pairs. The trailer comes after the last
    // pair and adds no row. An odd grouping like this also cuts across the real records, so a line
    // lost or doubled between two blocks would change the rows that follow.
    QTest::newRow("many blocks, two lines a record") << generated << QStringList{u"--lines=2"_s} << 4500;
}

// A file is read ahead on a second thread, standard input is not: both must give the same rows.
void TestCutCommand::readsAFileLikeAStream()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, arguments);
    QFETCH(int, rows);

    const QString path = m_dir.filePath(u"same.log"_s);
    QVERIFY(writeContent(path, input));
    const Outcome fromFile = runCut(arguments + QStringList{u"--format=tsv"_s, path});
    const Outcome fromStream = runCut(arguments + QStringList{u"--format=tsv"_s}, input);
    QCOMPARE(fromFile.err, QByteArray());
    QCOMPARE(fromFile.exitCode, 0);
    QCOMPARE(fromStream.exitCode, 0);
    // Each row ends in one line feed and the caption row adds one more. The fixed number is needed
    // beside the comparison below, which would also hold if both ways of reading lost the same
    // rows.
    QCOMPARE(fromFile.out.count('\n'), rows + 1);
    QCOMPARE(fromFile.out, fromStream.out);
}

void TestCutCommand::writesEachFormat_data()
{
    QTest::addColumn<QString>("format");
    // The three texts describe the same two records. CSV doubles the quotes and puts quotes around
    // fields holding a comma or a quote, but leaves tab and backslash alone. The first record is
    // shorter than 40 characters, so its second cell is empty and yet still written.
    QTest::addColumn<QByteArray>("expected");

    // One record per line; the layout cuts "say ..." into A and the rest (from position 40) into B.
    QTest::newRow("csv") << u"csv"_s << QByteArray("A,B\r\n\"say \"\"hi\"\", x\ty\\z\",\r\nplain,\"tail,\"\r\n");
    // TSV escapes the tab and the backslash, since a raw tab would look like a cell boundary.
    // Quotes and commas need no treatment here.
    QTest::newRow("tsv") << u"tsv"_s << QByteArray("A\tB\nsay \"hi\", x\\ty\\\\z\t\nplain\ttail,\n");
    // Each row, the captions included, is a JSON array on its own line. The output as a whole is
    // therefore not one JSON document and has to be parsed line by line.
    QTest::newRow("json") << u"json"_s
                          << QByteArray(
                                 "[\"A\",\"B\"]\n[\"say \\\"hi\\\", x\\ty\\\\z\",\"\"]\n[\"plain\",\"tail,\"]\n");
}

void TestCutCommand::writesEachFormat()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, expected);

    // Column 1 takes S(2) = 40 characters, so "tail," begins one blank after it.
    const QByteArray log
        = "say \"hi\", x\ty\\z\n" + QByteArray("plain") + QByteArray(35, ' ') + "tail,\n" + "End of Logs\n";
    // The log has no header and one line for each record, so both counts are given. Without them
    // the default three lines would be skipped and lines joined in threes.
    const Outcome outcome
        = runCut({u"--skip=0"_s, u"--lines=1"_s, u"--column=A=1"_s, u"--column=B=40"_s, u"--format"_s, format}, log);
    QCOMPARE(outcome.err, QByteArray());
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.out, expected);
    if (format == u"json") {
        // The final line feed is trimmed first. Otherwise split would return an empty last piece,
        // which is not valid JSON and would fail the check.
        for (const QByteArray &line : outcome.out.trimmed().split('\n'))
            QVERIFY2(QJsonDocument::fromJson(line).isArray(), line.constData());
    }
}

void TestCutCommand::decodesTheInput_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected"); // the cells of the one row, as CSV

    // Byte 0x80 is the euro sign in Windows-1252 but a control character in ISO 8859-1, so this
    // row tells the two apart. Output is UTF-8 whatever the input was. "End" stands in for the
    // trailer as the last line.
    QTest::newRow("no mark: Windows-1252")
        << QByteArray("caf\xE9 \x80 5\nEnd") << QByteArray("caf\xC3\xA9 \xE2\x82\xAC 5");
    // The literal is split after the mark because a hexadecimal escape takes in all the hex digits
    // that follow, and "caf" consists of nothing else.
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF"
                                              "caf\xC3\xA9\nEnd")
                                << QByteArray("caf\xC3\xA9");
    // 0xFF cannot occur in UTF-8. It becomes one replacement character, EF BF BD, and the text
    // around it is kept, so a damaged byte does not stop the run.
    QTest::newRow("invalid UTF-8") << QByteArray("\xEF\xBB\xBF"
                                                 "a\xFF"
                                                 "b\nEnd")
                                   << QByteArray("a\xEF\xBF\xBD"
                                                 "b");
    // The length is passed because the text contains zero bytes, at the first of which a plain C
    // string would end. The twelve bytes are the mark and five two-byte units. CR and LF must be
    // recognised as one break after decoding, or an empty row would follow.
    QTest::newRow("UTF-16 LE mark") << QByteArray("\xFF\xFE"
                                                  "c\0\xE9\0\r\0\n\0E\0",
                                                  12)
                                    << QByteArray("c\xC3\xA9");
    QTest::newRow("UTF-16 BE mark") << QByteArray("\xFE\xFF\0c\0\xE9\0\r\0E", 10) << QByteArray("c\xC3\xA9");
    // The CR after "End" closes that line and does not open another. If it did, "End" would no
    // longer be the last line and would come out as a second row.
    QTest::newRow("lone CR breaks") << QByteArray("abc\rEnd\r") << QByteArray("abc");
}

void TestCutCommand::decodesTheInput()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);

    // Column B starts far beyond the end of the text, so A receives the whole line and B stays
    // empty. That is where the lone comma after the expected cell comes from.
    const Outcome outcome = runCut({u"--skip=0"_s, u"--lines=1"_s, u"--column=A=1"_s, u"--column=B=999"_s}, input);
    QCOMPARE(outcome.err, QByteArray());
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.out, "A,B\r\n" + expected + ",\r\n");
}

void TestCutCommand::convertsCountTextsLikeTheWindow_data()
{
    QTest::addColumn<QString>("skip");
    QTest::addColumn<QString>("lines");

    // Leading blanks and a plus sign are accepted, while a blank after the number is an error, as
    // the row "skip text" further down shows.
    QTest::newRow("leading blanks and sign") << u"  +3"_s << u" 3"_s;
    // Hexadecimal may be written with $, 0x or a bare x, and leading zeros do not matter. All
    // these texts stand for 3, so the result is the ordinary cut of the example.
    QTest::newRow("hexadecimal forms") << u"$3"_s << u"0x03"_s;
    QTest::newRow("32-bit hexadecimal") << u"x00000003"_s << u"$00000003"_s;
}

void TestCutCommand::convertsCountTextsLikeTheWindow()
{
    QFETCH(QString, skip);
    QFETCH(QString, lines);

    // The arguments reach the program as a list without a shell in between, so the blanks in the
    // texts arrive unchanged.
    const Outcome outcome = runCut({u"--skip"_s, skip, u"--lines"_s, lines, m_example});
    QCOMPARE(outcome.err, QByteArray());
    QCOMPARE(outcome.out, workedExampleCsv);
}

void TestCutCommand::takesAsManyColumnsAsTheLayoutHas()
{
    // Twelve columns, more than the window's list shows: the message is cut into four.
    QStringList arguments{u"--format=tsv"_s};
    const QStringList starts{u"1"_s,  u"5"_s,   u"17"_s,  u"26"_s,  u"49"_s,  u"76"_s,
                             u"96"_s, u"119"_s, u"172"_s, u"184"_s, u"195"_s, u"200"_s};
    // The message begins at 172 and is cut again at 184, 195 and 200. Positions 172 to 183 hold
    // "priority:3," and a blank, 184 to 194 "from WAN to", 195 to 199 " LAN,", and the last column
    // takes the rest. Blanks at the edges of a cell are dropped.
    for (qsizetype i = 0; i < starts.size(); ++i)
        arguments << u"--column"_s << u"C%1=%2"_s.arg(i + 1).arg(starts[i]);
    arguments << m_example;

    const Outcome outcome = runCut(arguments);
    QCOMPARE(outcome.err, QByteArray());
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.out,
             QByteArray("C1\tC2\tC3\tC4\tC5\tC6\tC7\tC8\tC9\tC10\tC11\tC12\n"
                        "7\t2013-07-02\t09:15:30\t10.1.2.3:4567\t10.1.2.254:53\tnotice\tfirewall\t"
                        "ACCESS BLOCK\tpriority:3,\tfrom WAN to\tLAN,\tTCP, service others, BLOCK\n"));
}

// The rows here are failures with exit code 1, found while texts are converted or files are read.
// Mistakes in the use of the command line end with code 2 and are listed in rejectsBadUsage_data.
void TestCutCommand::failsWithTheWindowsMessageAndNoRows_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    const QString missing = m_dir.filePath(u"missing.log"_s);
    QTest::newRow("skip text") << QStringList{u"--skip"_s, u"3 "_s, m_example}
                               << u"'3 ' is not a valid integer value."_s;
    QTest::newRow("empty lines text") << QStringList{u"--lines="_s, m_example} << u"'' is not a valid integer value."_s;
    QTest::newRow("no line per record") << QStringList{u"--lines"_s, u"0"_s, m_example}
                                        << u"Data Record must be at least 1 Line."_s;
    // A layout needs at least two columns, because the first cell is measured by the start of the
    // second. The index in the message counts from 0, so (1) is that second column.
    QTest::newRow("one column") << QStringList{u"--column"_s, u"A=1"_s, m_example} << u"List index out of bounds (1)"_s;
    // The dollar sign announces hexadecimal, and G is no hex digit. The two good columns before it
    // do not matter: one bad start rejects the whole layout.
    QTest::newRow("start text") << QStringList{u"--column"_s, u"A=1"_s,  u"--column"_s, u"B=5"_s,
                                               u"--column"_s, u"C=$G"_s, m_example}
                                << u"'$G' is not a valid integer value."_s;
    // Captions are compared without regard to case, and the message quotes the later spelling,
    // "date", not the first.
    QTest::newRow("repeated caption") << QStringList{u"--column=Date=1"_s, u"--column=date=5"_s, m_example}
                                      << u"A key with the name of \"date\" already exists."_s;
    QTest::newRow("missing input") << QStringList{missing}
                                   << u"Cannot open file \"%1\". No such file or directory."_s.arg(missing);
    QTest::newRow("folder as input") << QStringList{m_dir.path()}
                                     << u"Cannot open file \"%1\". Is a directory."_s.arg(m_dir.path());

    // The same clash as above, "A" against "a", but found inside a settings file. There the user
    // gets the general message about the file and not the one that names the caption.
    const QString repeated = m_dir.filePath(u"repeated.xml"_s);
    QVERIFY(writeContent(repeated,
                         "<S><Data><R><Caption>A</Caption><Startposition>1</Startposition></R>"
                         "<R><Caption>a</Caption><Startposition>2</Startposition></R></Data></S>"));
    QTest::newRow("settings file with a repeated caption")
        << QStringList{u"--settings"_s, repeated, m_example} << u"There was an Error when parsing the XML-File."_s;
    const QString broken = m_dir.filePath(u"broken.xml"_s);
    QVERIFY(writeContent(broken, "<S>\n<Data></S>\n"));
    QTest::newRow("settings file not well-formed") << QStringList{u"--settings"_s, broken, m_example}
                                                   << u"Opening and ending tag mismatch.\nLine: 2\n<Data></S>."_s;
    const QString missingSettings = m_dir.filePath(u"missing.xml"_s);
    QTest::newRow("missing settings file")
        << QStringList{u"--settings"_s, missingSettings, m_example}
        << u"Cannot open file \"%1\". No such file or directory."_s.arg(missingSettings);
}

void TestCutCommand::takesTheLayoutFromASettingsFile_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("tsv");

    QTest::newRow("as saved") << QStringList() << QByteArray("Key\tValue\nalpha\t1\nbeta\t2\n");
    // The file skips one line, the header. The option replaces that 1 by 2, so the "alpha" line
    // goes as well, while columns and line count still come from the file.
    QTest::newRow("--skip over the file's") << QStringList{u"--skip=2"_s} << QByteArray("Key\tValue\nbeta\t2\n");
    // Columns given as options replace those of the file entirely, but its two counts stay. The
    // first cell takes as many characters as the second start says, three, and the second begins
    // at position 3, so the third character is in both: "alp" and "pha  1".
    QTest::newRow("--column over the file's rows")
        << QStringList{u"--column=K=1"_s, u"--column=Rest=3"_s} << QByteArray("K\tRest\nalp\tpha  1\nbet\tta   2\n");
}

// A settings file as the window saves it gives the layout and both counts.
void TestCutCommand::takesTheLayoutFromASettingsFile()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, tsv);
    const QString settings = m_dir.filePath(u"two-columns.xml"_s);
    QVERIFY(writeContent(settings,
                         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<LornetSettings>\n  <Header>\n"
                         "    <ProgrammVersion>1.0</ProgrammVersion>\n    <SkipLines>1</SkipLines>\n"
                         "    <DataLines>1</DataLines>\n  </Header>\n  <Data>\n    <DataRow>\n"
                         "      <Caption>Key</Caption>\n      <Startposition>1</Startposition>\n"
                         "    </DataRow>\n    <DataRow>\n      <Caption>Value</Caption>\n"
                         "      <Startposition>7</Startposition>\n    </DataRow>\n  </Data>\n"
                         "</LornetSettings>\n"));
    const QString log = m_dir.filePath(u"pairs.log"_s);
    QVERIFY(writeContent(log, "header\nalpha  1\nbeta   2\nEnd of Logs\n"));
    // The options follow --settings on the command line and still have to win over the values in
    // the file.
    const Outcome outcome
        = runCut(QStringList{u"--settings"_s, settings, u"--format=tsv"_s} + options + QStringList{log});
    QCOMPARE(QString::fromUtf8(outcome.err), QString());
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.out, tsv);
}

void TestCutCommand::failsWithTheWindowsMessageAndNoRows()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    const Outcome outcome = runCut(arguments);
    QCOMPARE(outcome.exitCode, 1);
    QCOMPARE(QString::fromUtf8(outcome.err), u"lornet-cut: "_s + message + u'\n');
    // Not even the caption row may appear, so a program reading the output never mistakes a failed
    // run for an empty log.
    QCOMPARE(outcome.out, QByteArray());
}

void TestCutCommand::rejectsBadUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("problem");

    QTest::newRow("unknown option") << QStringList{u"--frob"_s} << QByteArray("unknown option \"--frob\"");
    QTest::newRow("unknown format") << QStringList{u"--format"_s, u"xml"_s, m_example}
                                    << QByteArray("unknown format \"xml\" (csv, tsv or json)");
    QTest::newRow("column without equals sign")
        << QStringList{u"--column"_s, u"Date"_s, m_example} << QByteArray("--column needs CAPTION=START, not \"Date\"");
    QTest::newRow("standard input twice")
        << QStringList{u"-"_s, m_example, u"-"_s} << QByteArray("standard input (\"-\") may be given only once.");
    QTest::newRow("grouping without a summary")
        << QStringList{u"--by"_s, u"port"_s, m_example} << QByteArray("--by needs --summarize.");
    QTest::newRow("unknown grouping") << QStringList{
        u"--summarize"_s, u"Source"_s, u"--by=host"_s,
        m_example} << QByteArray("unknown grouping \"host\" (address, address-port, port, network or value)");
    QTest::newRow("summary without a caption")
        << QStringList{u"--summarize="_s, m_example} << QByteArray("option \"--summarize\" needs a caption.");
    // The list in the message comes from the layout in force, here the nine default columns. With
    // columns given as options, as in the next row, it lists those instead.
    QTest::newRow("summary of a column that does not exist")
        << QStringList{u"--summarize"_s, u"Sorce"_s, m_example}
        << QByteArray("--summarize: no column is captioned \"Sorce\" (the columns are \"No.\", \"Date\", \"Time\", "
                      "\"Source\", \"Destination\", \"Priority\", \"Category\", \"Note\", \"Message\")");
    QTest::newRow("summary of a column the given layout lacks")
        << QStringList{u"--column"_s, u"A=1"_s, u"--column"_s, u"B=5"_s, u"--summarize"_s, u"Source"_s, m_example}
        << QByteArray("--summarize: no column is captioned \"Source\" (the columns are \"A\", \"B\")");
}

void TestCutCommand::rejectsBadUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, problem);

    const Outcome outcome = runCut(arguments);
    QCOMPARE(outcome.exitCode, 2);
    // The usage text is compared in full, so a new or changed option has to be entered here too,
    // or every row of this test fails.
    QCOMPARE(outcome.err,
             "lornet-cut: " + problem
                 + "\nUsage: lornet-cut [--settings FILE] [--skip TEXT] [--lines TEXT] "
                   "[--line-widths TEXT] [--repair] [--column CAPTION=START]... [--filter TEXT] "
                   "[--summarize CAPTION [--by GROUPING]] [--format csv|tsv|json] [--output FILE] [FILE|-]...\n");
    QCOMPARE(outcome.out, QByteArray());
}

void TestCutCommand::printsHelp()
{
    const Outcome outcome = runCut({u"--help"_s});
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.err, QByteArray());
    // Help was asked for, so it goes to standard output with code 0, while the usage text after a
    // mistake goes to standard error. Only its start and one option are checked, which leaves the
    // rest free to change.
    QVERIFY(outcome.out.startsWith("Usage: lornet-cut "));
    QVERIFY(outcome.out.contains("--column CAPTION=START"));
}

void TestCutCommand::printsTheVersion()
{
    const Outcome outcome = runCut({u"--version"_s});
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.err, QByteArray());
    // LORNET_VERSION must be a string literal, since the compiler joins it with its neighbours.
    QCOMPARE(outcome.out, QByteArray("lornet-cut " LORNET_VERSION "\n"));
}

void TestCutCommand::replacesAnOutputFileOnlyOnSuccess()
{
    // A folder of its own is needed because its whole content is compared below, and m_dir holds
    // the files of other tests.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(u"rows.csv"_s);

    Outcome outcome = runCut({u"-o"_s, target, m_example});
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.out, QByteArray());
    QCOMPARE(contentOf(target), workedExampleCsv);

    QVERIFY(writeContent(target, "old rows\n"));
    // A layout of one column fails, and it does so with an existing target. The old content must
    // survive, which means the file may not be emptied before the cut has succeeded.
    outcome = runCut({u"--output"_s, target, u"--column"_s, u"A=1"_s, m_example});
    QCOMPARE(outcome.exitCode, 1);
    QCOMPARE(contentOf(target), QByteArray("old rows\n"));
    // No temporary file is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"rows.csv"_s});

    outcome = runCut({u"--output="_s + target, u"--format=tsv"_s, m_example});
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY(contentOf(target).startsWith("No.\tDate\t"));
}

void TestCutCommand::reportsAnOutputThatCannotBeCreated()
{
    const QString inMissingFolder = m_dir.filePath(u"no such folder/rows.csv"_s);
    Outcome outcome = runCut({u"-o"_s, inMissingFolder, m_example});
    QCOMPARE(outcome.exitCode, 1);
    // Only the beginning is compared, as the system's own reason follows it.
    QVERIFY2(outcome.err.startsWith("lornet-cut: Cannot create file \"" + inMissingFolder.toUtf8() + "\". "),
             outcome.err.constData());

    outcome = runCut({u"-o"_s, m_dir.path(), m_example});
    QCOMPARE(outcome.exitCode, 1);
    QCOMPARE(QString::fromUtf8(outcome.err),
             u"lornet-cut: Cannot create file \"%1\". Is a directory.\n"_s.arg(m_dir.path()));
}

void TestCutCommand::writesIntoAFifo()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fifo = dir.filePath(u"rows.fifo"_s);
    // 0600 lets the owner read and write, which both processes need. encodeName turns the path
    // into the bytes the system call expects.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // Each pass needs a new reader, since cat ends once the writer has closed the FIFO. It is
    // started before the program because opening a FIFO for writing normally waits until somebody
    // reads.
    for (const bool failing : {false, true}) {
        QProcess reader;
        reader.start(u"cat"_s, {fifo});
        QVERIFY(reader.waitForStarted());
        const Outcome outcome
            = failing ? runCut({u"-o"_s, fifo, u"--lines=x"_s, m_example}) : runCut({u"-o"_s, fifo, m_example});
        // In the failing pass, too, the program must open and close the FIFO. Otherwise cat would
        // go on waiting for a writer, and this check would fail after 30 seconds.
        QVERIFY(reader.waitForFinished(30000));
        QCOMPARE(outcome.exitCode, failing ? 1 : 0);
        QCOMPARE(reader.readAllStandardOutput(), failing ? QByteArray() : workedExampleCsv);
        // An ordinary target is replaced on success. A FIFO must be written to directly, and still
        // be a FIFO afterwards, or a reader waiting on it would get nothing.
        QVERIFY(isFifo(fifo));
    }
}

// The tests need no window system, so this main function creates only a core application. The
// include below it brings in the meta-object code, required because the class is declared in this
// source file.
QTEST_GUILESS_MAIN(TestCutCommand)
#include "TestCutCommand.moc"
