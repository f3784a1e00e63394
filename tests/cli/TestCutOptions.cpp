// The cutter's command line: options, values, and what is a usage error.
#include "lornet/analysis/Error.h"
#include "lornet/cli/CutCommand.h"
#include "lornet/cli/CutOptions.h"

#include <QBuffer>
#include <QTest>

using namespace Qt::StringLiterals;
using lornet::CommandLine;
using lornet::OutputFormat;

// Checks how the cutter's arguments become a CommandLine, and how the parsed columns become a
// table layout, all within the test process. Qt Test pairs a slot with the slot of the same name
// plus _data: the latter fills a table, and the former runs once per row and fetches its cells by
// column name. Most slots stop at the parser's action, options and message; the later ones go on
// to layout() and, once, to cutLog() with a buffer as input. No state is kept between slots, so
// they may run in any order.
class TestCutOptions : public QObject
{
    Q_OBJECT

private slots:
    void readsOptions_data();
    void readsOptions();
    void rejectsBadUsage_data();
    void rejectsBadUsage();
    void helpWins();
    void firstGivenDecides_data();
    void firstGivenDecides();
    void buildsTheLayout();
    void takesColumnsAsGiven_data();
    void takesColumnsAsGiven();
    void cutsWithAnEmptyFirstColumn();
    void repeatedCaptionFailsWithTheTableMessage();
};

// Each row lists the arguments and then the full parse expected, untouched settings included. An
// option that disturbed another one's default ("3", "3", Csv, no columns, no paths) would
// therefore fail too.
void TestCutOptions::readsOptions_data()
{
    // The cells streamed into a row must follow the order and the exact types of these columns,
    // since Qt Test checks each value against its column.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("skip");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QStringList>("columns"); // caption and start, in turn
    // Carried as int, so rows cast their OutputFormat and readsOptions() casts the parsed one the
    // same way.
    QTest::addColumn<int>("format");
    // The input paths joined by one space: two paths a.log and b.log are expected as "a.log
    // b.log".
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");

    QTest::newRow("defaults") << QStringList{} << u"3"_s << u"3"_s << QStringList{} << int(OutputFormat::Csv)
                              << QString() << QString();
    QTest::newRow("separate values") << QStringList{u"--skip"_s, u"4"_s,  u"--lines"_s, u"2"_s,     u"--format"_s,
                                                    u"tsv"_s,    u"-o"_s, u"out.tsv"_s, u"in.log"_s}
                                     << u"4"_s << u"2"_s << QStringList{} << int(OutputFormat::Tsv) << u"in.log"_s
                                     << u"out.tsv"_s;
    // Only the first equals sign ends the option name, so --output=a=b names the file "a=b". The
    // space in " 7" must survive, because values are not trimmed here.
    QTest::newRow("joined values") << QStringList{u"--skip= 7"_s, u"--lines=$3"_s, u"--format=json"_s,
                                                  u"--output=a=b"_s, u"-"_s}
                                   << u" 7"_s << u"$3"_s << QStringList{} << int(OutputFormat::Json) << u"-"_s
                                   << u"a=b"_s;
    // An option that needs a value takes the next argument whatever it looks like, so "--x"
    // becomes the lines text and is not reported as an unknown option.
    QTest::newRow("value that begins with a minus")
        << QStringList{u"--skip"_s, u"-1"_s, u"--lines"_s, u"--x"_s} << u"-1"_s << u"--x"_s << QStringList{}
        << int(OutputFormat::Csv) << QString() << QString();
    // "abc " is no number, yet parsing still ends in a cut. "--lines=" gives an empty text, which
    // is different from leaving the option out and getting "3".
    QTest::newRow("texts kept as typed, converted later")
        << QStringList{u"--skip"_s, u"abc "_s, u"--lines="_s} << u"abc "_s << QString() << QStringList{}
        << int(OutputFormat::Csv) << QString() << QString();
    // In --column=A=1 the first equals sign ends the option name and the next one parts caption
    // from start. "C==x" gives "C" and "=x", and a bare "=" gives two empty texts.
    QTest::newRow("columns in order, split at the first equals sign")
        << QStringList{u"--column"_s, u"B=5"_s, u"--column=A=1"_s, u"--column"_s, u"C==x"_s, u"--column"_s, u"="_s}
        << u"3"_s << u"3"_s << QStringList{u"B"_s, u"5"_s, u"A"_s, u"1"_s, u"C"_s, u"=x"_s, QString(), QString()}
        << int(OutputFormat::Csv) << QString() << QString();
    QTest::newRow("double dash ends the options")
        << QStringList{u"--"_s, u"-odd name"_s} << u"3"_s << u"3"_s << QStringList{} << int(OutputFormat::Csv)
        << u"-odd name"_s << QString();
    QTest::newRow("the last of a repeated option wins")
        << QStringList{u"--skip"_s, u"1"_s, u"--skip"_s, u"2"_s} << u"2"_s << u"3"_s << QStringList{}
        << int(OutputFormat::Csv) << QString() << QString();
    // -o and --output fill the same setting, so the later b.csv replaces a.csv, just as json
    // replaces tsv.
    QTest::newRow("the last of the short and the long output name wins")
        << QStringList{u"-o"_s, u"a.csv"_s, u"--format=tsv"_s, u"--format"_s, u"json"_s, u"--output"_s, u"b.csv"_s}
        << u"3"_s << u"3"_s << QStringList{} << int(OutputFormat::Json) << QString() << u"b.csv"_s;
    QTest::newRow("options after the inputs")
        << QStringList{u"a.log"_s, u"--skip"_s, u"2"_s, u"b.log"_s} << u"2"_s << u"3"_s << QStringList{}
        << int(OutputFormat::Csv) << u"a.log b.log"_s << QString();
    QTest::newRow("a lone dash among files is standard input")
        << QStringList{u"a.log"_s, u"-"_s, u"b.log"_s} << u"3"_s << u"3"_s << QStringList{} << int(OutputFormat::Csv)
        << u"a.log - b.log"_s << QString();
    // After the double dash even --skip is an input path, so its lack of a value is no error.
    QTest::newRow("a lone dash after the double dash")
        << QStringList{u"--"_s, u"-"_s, u"--skip"_s} << u"3"_s << u"3"_s << QStringList{} << int(OutputFormat::Csv)
        << u"- --skip"_s << QString();
    // Taken as the value of --skip, the double dash does not end the options: --lines after it is
    // still read as one, and its "-" does not count as standard input.
    QTest::newRow("the double dash and a lone dash as values")
        << QStringList{u"--skip"_s, u"--"_s, u"--lines"_s, u"-"_s, u"in.log"_s} << u"--"_s << u"-"_s << QStringList{}
        << int(OutputFormat::Csv) << u"in.log"_s << QString();
    QTest::newRow("an empty argument is an input") << QStringList{QString()} << u"3"_s << u"3"_s << QStringList{}
                                                   << int(OutputFormat::Csv) << QString() << QString();
}

void TestCutOptions::readsOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, skip);
    QFETCH(QString, lines);
    QFETCH(QStringList, columns);
    QFETCH(int, format);
    QFETCH(QString, input);
    QFETCH(QString, output);

    const CommandLine commandLine = lornet::parseCommandLine(arguments);
    // Checked first, because a usage error would otherwise show up as a puzzling difference in
    // some option.
    QCOMPARE(commandLine.action, CommandLine::Action::Cut);
    const lornet::CutOptions &options = commandLine.options;
    QCOMPARE(options.settings().skipLinesText, skip);
    QCOMPARE(options.settings().dataLinesText, lines);
    // The pairs are flattened to caption, start, caption, start, which compares order and content
    // with the row's list in one step.
    QStringList readColumns;
    for (const auto &[caption, start] : options.columns)
        readColumns << caption << start;
    QCOMPARE(readColumns, columns);
    QCOMPARE(int(options.format), format);
    QCOMPARE(options.inputPaths.join(u' '), input);
    QCOMPARE(options.outputPath, output);
}

// The whole message is compared, so rewording one in the parser means changing its rows here.
void TestCutOptions::rejectsBadUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("unknown option") << QStringList{u"--frob"_s} << u"unknown option \"--frob\""_s;
    QTest::newRow("unknown short option") << QStringList{u"-x"_s} << u"unknown option \"-x\""_s;
    QTest::newRow("missing value") << QStringList{u"in.log"_s, u"--skip"_s} << u"option \"--skip\" needs a value"_s;
    QTest::newRow("unknown format") << QStringList{u"--format"_s, u"xml"_s}
                                    << u"unknown format \"xml\" (csv, tsv or json)"_s;
    QTest::newRow("format is case-sensitive")
        << QStringList{u"--format=CSV"_s} << u"unknown format \"CSV\" (csv, tsv or json)"_s;
    QTest::newRow("column without equals sign")
        << QStringList{u"--column"_s, u"Date"_s} << u"--column needs CAPTION=START, not \"Date\""_s;
    // "--output=" does carry a value, an empty one, so the complaint is about the file name and
    // not about a missing value.
    QTest::newRow("empty output name") << QStringList{u"--output="_s} << u"option \"--output\" needs a file name"_s;
    // The two dashes need not be neighbours; the file between them does not matter.
    QTest::newRow("standard input twice")
        << QStringList{u"-"_s, u"a.log"_s, u"-"_s} << u"standard input (\"-\") may be given only once"_s;
    QTest::newRow("help with a value") << QStringList{u"--help=1"_s} << u"option \"--help\" takes no value"_s;
    QTest::newRow("version with a value") << QStringList{u"--version=2"_s} << u"option \"--version\" takes no value"_s;
    // The equals sign alone makes this a value, even with nothing after it.
    QTest::newRow("repair with an empty value")
        << QStringList{u"--repair="_s} << u"option \"--repair\" takes no value"_s;
    // A long name is quoted without its value, while the short form in the next row is quoted
    // whole as "-x=3".
    QTest::newRow("unknown option with a value") << QStringList{u"--frob=3"_s} << u"unknown option \"--frob\""_s;
    QTest::newRow("unknown short option with a value") << QStringList{u"-x=3"_s} << u"unknown option \"-x=3\""_s;
    // This is not the double dash that ends the options: the name before the equals sign is empty,
    // so just the two dashes are quoted.
    QTest::newRow("no name before the equals sign") << QStringList{u"--=x"_s} << u"unknown option \"--\""_s;
    QTest::newRow("three dashes") << QStringList{u"---skip"_s, u"1"_s} << u"unknown option \"---skip\""_s;
    QTest::newRow("long name after one dash")
        << QStringList{u"-output"_s, u"out.csv"_s} << u"unknown option \"-output\""_s;
    QTest::newRow("help after one dash") << QStringList{u"-help"_s} << u"unknown option \"-help\""_s;
    QTest::newRow("short name after two dashes") << QStringList{u"--o"_s, u"out.csv"_s} << u"unknown option \"--o\""_s;
    // With nothing after it, "--o" is still reported as unknown rather than as lacking a value, so
    // the name is judged before the value is looked for.
    QTest::newRow("short name after two dashes, last") << QStringList{u"--o"_s} << u"unknown option \"--o\""_s;
    // A short option takes its value from the next argument only; this row and the next two rule
    // out joined values and bundled letters.
    QTest::newRow("short option with its value joined")
        << QStringList{u"-oout.csv"_s} << u"unknown option \"-oout.csv\""_s;
    QTest::newRow("short option with an equals sign")
        << QStringList{u"-o=out.csv"_s} << u"unknown option \"-o=out.csv\""_s;
    QTest::newRow("short options run together") << QStringList{u"-ho"_s} << u"unknown option \"-ho\""_s;
    // Long names must be written in full: "--out" is not accepted as short for --output.
    QTest::newRow("prefix of a long name") << QStringList{u"--out"_s, u"x"_s} << u"unknown option \"--out\""_s;
    QTest::newRow("short option without its value") << QStringList{u"-o"_s} << u"option \"-o\" needs a value"_s;
    // The message names the option as it was typed, "-o" here and "--output" in the row for the
    // long form.
    QTest::newRow("empty short output name") << QStringList{u"-o"_s, QString()} << u"option \"-o\" needs a file name"_s;
    // The double dash stops option parsing but leaves "-" meaning standard input, so the limit of
    // one still holds.
    QTest::newRow("standard input twice after the double dash")
        << QStringList{u"--"_s, u"-"_s, u"-"_s} << u"standard input (\"-\") may be given only once"_s;
}

void TestCutOptions::rejectsBadUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    const CommandLine commandLine = lornet::parseCommandLine(arguments);
    QCOMPARE(commandLine.action, CommandLine::Action::UsageError);
    QCOMPARE(commandLine.usageError, message);
}

// Help and version end the parse where they stand, so the unknown --frob behind them is never
// reported, and of the two the first given wins.
void TestCutOptions::helpWins()
{
    QCOMPARE(lornet::parseCommandLine({u"--skip"_s, u"1"_s, u"-h"_s, u"--frob"_s}).action, CommandLine::Action::Help);
    QCOMPARE(lornet::parseCommandLine({u"--help"_s}).action, CommandLine::Action::Help);
    QCOMPARE(lornet::parseCommandLine({u"in.log"_s, u"--version"_s, u"--frob"_s}).action, CommandLine::Action::Version);
    QCOMPARE(lornet::parseCommandLine({u"--version"_s, u"--help"_s}).action, CommandLine::Action::Version);
    // As a value it is just a value.
    QCOMPARE(lornet::parseCommandLine({u"--skip"_s, u"--help"_s}).action, CommandLine::Action::Cut);
    // The added newline makes sure the usage line is the complete first line of the help, not just
    // its beginning.
    QVERIFY(lornet::helpText().startsWith(lornet::usageLine() + u'\n'));
}

// Of help, version and a usage error, the one given first decides.
void TestCutOptions::firstGivenDecides_data()
{
    // Rows that do not end in a usage error expect an empty message, which shows that no text is
    // left behind by arguments after the deciding one.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<QString>("message");

    const auto usage = CommandLine::Action::UsageError;
    const auto help = CommandLine::Action::Help;
    const QString unknownFrob = u"unknown option \"--frob\""_s;
    const QString unknownXml = u"unknown format \"xml\" (csv, tsv or json)"_s;
    const QString inputTwice = u"standard input (\"-\") may be given only once"_s;
    QTest::newRow("unknown option, then help") << QStringList{u"--frob"_s, u"--help"_s} << usage << unknownFrob;
    QTest::newRow("help, then an unknown option") << QStringList{u"--help"_s, u"--frob"_s} << help << QString();
    QTest::newRow("bad value, then help") << QStringList{u"--format"_s, u"xml"_s, u"-h"_s} << usage << unknownXml;
    QTest::newRow("help, then a bad value") << QStringList{u"-h"_s, u"--format=xml"_s} << help << QString();
    // The second dash is an error as soon as it is met. If repeats were counted only after all
    // arguments, the help behind it would win.
    QTest::newRow("standard input twice, then help") << QStringList{u"-"_s, u"-"_s, u"--help"_s} << usage << inputTwice;
    QTest::newRow("help, then standard input twice") << QStringList{u"--help"_s, u"-"_s, u"-"_s} << help << QString();
    QTest::newRow("help, then an option without its value")
        << QStringList{u"--help"_s, u"--skip"_s} << help << QString();
    QTest::newRow("help with one dash, then help")
        << QStringList{u"-help"_s, u"--help"_s} << usage << u"unknown option \"-help\""_s;
    // "--help=" is a usage error and not a request for help, so the valid --version after it comes
    // too late.
    QTest::newRow("help with a value, then version")
        << QStringList{u"--help="_s, u"--version"_s} << usage << u"option \"--help\" takes no value"_s;
    QTest::newRow("the first of two bad values")
        << QStringList{u"--by"_s, u"host"_s, u"--format"_s, u"xml"_s} << usage
        << u"unknown grouping \"host\" (address, address-port, port, network or value)"_s;
    // --by stands first and has no --summarize to go with it, yet the message is about the format:
    // a bad value is reported ahead of an option that lacks its partner.
    QTest::newRow("bad value before the missing summary")
        << QStringList{u"--by"_s, u"port"_s, u"--format"_s, u"xml"_s} << usage << unknownXml;
    // The output option and an input file go together with a proposal, so this is no usage error.
    QTest::newRow("a proposal") << QStringList{u"a.log"_s, u"--propose-settings"_s, u"-o"_s, u"b.xml"_s}
                                << CommandLine::Action::ProposeSettings << QString();
    // --skip does not go with a proposal, but help given later still wins. The clash must
    // therefore wait until all arguments are read, unlike a bad value, which is reported at once.
    QTest::newRow("a proposal with a cut's option, then help")
        << QStringList{u"--propose-settings"_s, u"--skip"_s, u"1"_s, u"--help"_s} << help << QString();
    QTest::newRow("help after the double dash is an input")
        << QStringList{u"--"_s, u"--help"_s, u"--frob"_s} << CommandLine::Action::Cut << QString();
}

void TestCutOptions::firstGivenDecides()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, message);

    const CommandLine commandLine = lornet::parseCommandLine(arguments);
    QCOMPARE(commandLine.action, action);
    QCOMPARE(commandLine.usageError, message);
}

// With no columns given the layout falls back to the default rows; with some given it holds just
// those, in their order.
void TestCutOptions::buildsTheLayout()
{
    lornet::CutOptions options;
    QCOMPARE(options.layout(), lornet::TColumnLayout::withDefaultRows());
    QCOMPARE(lornet::captionsOf(options.layout()),
             (QStringList{u"No."_s, u"Date"_s, u"Time"_s, u"Source"_s, u"Destination"_s, u"Priority"_s, u"Category"_s,
                          u"Note"_s, u"Message"_s}));

    // Each pair is joined again by an equals sign, so "A" and " x" give "A= x" with the space
    // kept. Two rows without a caption are accepted, though a repeated caption is not.
    options.columns = {{u"B"_s, u"5"_s}, {u"A"_s, u" x"_s}, {QString(), u"9"_s}, {QString(), u"7"_s}};
    const lornet::TColumnLayout layout = options.layout();
    QCOMPARE(layout.Strings(), (QStringList{u"B=5"_s, u"A= x"_s, u"=9"_s, u"=7"_s}));
    QCOMPARE(lornet::captionsOf(layout), (QStringList{u"B"_s, u"A"_s, QString(), QString()}));
}

// The entries expected are the layout's own lines, so each row follows a column from the argument
// through the split into caption and start and back to one text.
void TestCutOptions::takesColumnsAsGiven_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("entries");

    const QString column = u"--column"_s;
    QTest::newRow("empty column first") << QStringList{column, u"="_s, column, u"B=3"_s}
                                        << QStringList{u"="_s, u"B=3"_s};
    // "--column==" is the option name, its equals sign and the value "=", which makes the same
    // empty column as the separate form before it.
    QTest::newRow("empty columns in a row")
        << QStringList{column, u"="_s, u"--column=="_s, column, u"C=1"_s} << QStringList{u"="_s, u"="_s, u"C=1"_s};
    QTest::newRow("empty column between")
        << QStringList{column, u"A=1"_s, column, u"="_s, column, u"B=3"_s} << QStringList{u"A=1"_s, u"="_s, u"B=3"_s};
    QTest::newRow("empty column last") << QStringList{column, u"A=1"_s, column, u"="_s}
                                       << QStringList{u"A=1"_s, u"="_s};
    QTest::newRow("start without caption first")
        << QStringList{column, u"=5"_s, column, u"B=3"_s} << QStringList{u"=5"_s, u"B=3"_s};
}

// Every --column is a row of its own, in order, also an empty one.
void TestCutOptions::takesColumnsAsGiven()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, entries);
    const CommandLine commandLine = lornet::parseCommandLine(arguments);
    QCOMPARE(commandLine.action, CommandLine::Action::Cut);
    QCOMPARE(commandLine.options.layout().Strings(), entries);
}

// Takes an empty column all the way to the output: it must still fill its place in the header,
// leaving nothing before the first comma.
void TestCutOptions::cutsWithAnEmptyFirstColumn()
{
    const CommandLine commandLine = lornet::parseCommandLine(
        {u"--skip"_s, u"0"_s, u"--lines"_s, u"1"_s, u"--column"_s, u"="_s, u"--column"_s, u"B=3"_s});
    QByteArray log("abcdef\n");
    // QBuffer reads from the array it is pointed at, so log must outlive input.
    QBuffer input(&log);
    QVERIFY(input.open(QIODevice::ReadOnly));
    lornet::ByteArraySink output;
    lornet::cutLog(commandLine.options, input, output);
    // Only the header row is compared, with the CSV line end. On failure the whole output is
    // shown.
    QVERIFY2(output.bytes().startsWith(",B\r\n"), output.bytes().constData());
}

void TestCutOptions::repeatedCaptionFailsWithTheTableMessage()
{
    lornet::CutOptions options;
    // "Date" and "DATE" differ only in case and still count as the same caption.
    options.columns = {{u"Date"_s, u"5"_s}, {u"Time"_s, u"17"_s}, {u"DATE"_s, u"1"_s}};
    try {
        (void)options.layout();
        // Reached only if layout() returns, which would mean the repeated caption passed.
        QFAIL("a repeated caption was accepted");
    } catch (const lornet::Error &error) {
        // The message quotes the later spelling, "DATE", so it points at the column that caused
        // the clash.
        QCOMPARE(error.message(), u"A key with the name of \"DATE\" already exists"_s);
    }
}

// Runs without an application object; the slots need only strings and memory buffers.
QTEST_APPLESS_MAIN(TestCutOptions)
#include "TestCutOptions.moc"
