// A regular file cut in blocks over several threads must give exactly what
// the streaming cut gives: the same bytes, the same damage findings, the same
// failure, wherever the blocks begin and end.
#include "BlockedFileCut.h"
#include "LogGenerator.h"

#include "lornet/analysis/Error.h"
#include "lornet/cli/CutCommand.h"
#include "lornet/cli/CutOptions.h"
#include "lornet/logfile/LogCombination.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct CutOutcome
{
    QByteArray rows;
    QStringList findings;
    QString failure;
};

QStringList descriptionsOf(const lornet::DamageFindings &findings)
{
    QStringList descriptions;
    for (const lornet::DamageFinding &finding : findings)
        descriptions.append(finding.description());
    return descriptions;
}

lornet::CutOptions optionsOf(const QStringList &arguments)
{
    const lornet::CommandLine commandLine = lornet::parseCommandLine(arguments + QStringList{u"-"_s});
    return commandLine.options;
}

// The streaming cut, as the command runs it on a file it does not cut in blocks.
CutOutcome streamedCut(const lornet::CutOptions &options, const QByteArray &input)
{
    QByteArray bytes = input;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    lornet::ByteArraySink sink;
    CutOutcome outcome;
    try {
        outcome.findings = descriptionsOf(lornet::cutLog(options, buffer, sink));
    } catch (const lornet::Error &error) {
        outcome.failure = error.message();
    }
    outcome.rows = sink.bytes();
    return outcome;
}

QByteArray generated(qint64 records, lornet::LogLineBreak lineBreak, bool finalLineBreak = true)
{
    lornet::LogGeneratorOptions options;
    options.records = records;
    options.lineBreak = lineBreak;
    options.finalLineBreak = finalLineBreak;
    return lornet::generateLog(options);
}

// Every line from the `from`th on with "> " before it, as a mail program quotes a log.
QByteArray quoted(const QByteArray &log, int from)
{
    QList<QByteArray> lines = log.split('\n');
    for (qsizetype line = from; line < lines.size(); ++line) {
        if (!lines[line].isEmpty())
            lines[line].prepend("> ");
    }
    return lines.join('\n');
}

// `log` with `bytes` at the end of its line `line` (counted from 0).
QByteArray withBytesOnLine(QByteArray log, int line, const QByteArray &bytes)
{
    qsizetype at = -1;
    for (int i = 0; i <= line; ++i)
        at = log.indexOf('\n', at + 1);
    if (at > 0 && log[at - 1] == '\r')
        --at;
    return log.insert(at, bytes);
}

// `log` with every line (breaks kept) put through `change`, given the line's number.
template<typename Change>
QByteArray withEachLine(const QByteArray &log, Change change)
{
    QByteArrayList lines = log.split('\n');
    for (qsizetype line = 0; line < lines.size(); ++line) {
        const bool cr = lines[line].endsWith('\r');
        if (cr)
            lines[line].chop(1);
        lines[line] = change(lines[line], line);
        if (cr)
            lines[line].append('\r');
    }
    return lines.join('\n');
}

} // namespace

class TestBlockedFileCut : public QObject
{
    Q_OBJECT

private slots:
    void cutsAsTheStreamingCut_data();
    void cutsAsTheStreamingCut();
    void leavesAFileThatBeginsWithAnotherByteToTheStreamingCut();

private:
    QTemporaryDir m_dir;
};

void TestBlockedFileCut::cutsAsTheStreamingCut_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<qsizetype>("blockSize");

    const QByteArray crLf = generated(40, lornet::LogLineBreak::CrLf);
    const QByteArray lf = generated(40, lornet::LogLineBreak::Lf, false);
    QByteArray mixed = generated(40, lornet::LogLineBreak::CrLf);
    mixed.replace("\r\n     notice", "\r     notice").replace("\r\n     error", "\n     error");
    mixed.insert(mixed.indexOf("\r\n1 ") + 2, "\r\n\n\r\r\n");
    // Lines whose trailing blanks were stripped, so padding and joins fall in
    // other places from record to record; some end in tabs or other controls.
    const QByteArray ragged = withEachLine(crLf, [](QByteArray line, qsizetype number) {
        line = line.trimmed().prepend(number % 3 == 0 ? "" : "     ");
        if (number % 7 == 2)
            line.append("\t\t");
        if (number % 11 == 5)
            line.append("\x01 \x1F");
        if (number % 5 == 1)
            line.replace(' ', '\t');
        return line;
    });
    // Records whose last line is shorter than the start of the last columns.
    const QByteArray shortLast
        = withEachLine(lf, [](QByteArray line, qsizetype number) { return number % 3 == 2 ? line.left(3) : line; });
    // Past the first few thousand lines the inspector follows only where blank lines are.
    QByteArray lateBlankLines = generated(1500, lornet::LogLineBreak::CrLf);
    for (const char *record : {"\r\n1400 ", "\r\n1200 "})
        lateBlankLines.insert(lateBlankLines.indexOf(record) + 2, "\r\n \t\r\n");
    lateBlankLines.insert(lateBlankLines.indexOf("\r\n1300 ") + 2, "\r\n          \t \r\n");
    lateBlankLines.insert(lateBlankLines.indexOf("\r\n1100 ") + 5, "\r\n");
    QByteArray longLine = generated(20, lornet::LogLineBreak::Lf);
    longLine.insert(longLine.indexOf("\n5 "), QByteArray(5000, 'x'));

    const struct
    {
        const char *name;
        QByteArray input;
        QStringList arguments;
    } inputs[] = {
        {"CR LF", crLf, {}},
        {"LF, no break after the last line", lf, {}},
        {"lone CRs, lone LFs and blank lines", mixed, {}},
        {"a line longer than a line is cut to", longLine, {}},
        // The ends of blocks are found in reads of 4096 bytes: a break on their edge.
        {"CR LF across the reads that find a block's end", QByteArray(4095, 'h') + "\r\n" + crLf, {}},
        {"lone CR last in such a read", QByteArray(4095, 'h') + "\r" + lf, {}},
        {"a line of megabytes, streamed", withBytesOnLine(lf, 95, QByteArray(3 * 1024 * 1024, 'w')), {}},
        {"stripped lines, tabs and trailing controls", ragged, {}},
        {"stripped lines, tabs and trailing controls, as JSON Lines", ragged, {u"--format=json"_s}},
        {"stripped lines, tabs and trailing controls, as CSV", ragged, {u"--format=csv"_s}},
        {"stripped lines, filtered", ragged, {u"--filter=-debug"_s, u"--format=csv"_s}},
        {"a last line shorter than a start", shortLast, {}},
        {"blank lines between and inside late records", lateBlankLines, {}},
        {"blank lines between and inside late records, no widths", lateBlankLines, {u"--line-widths="_s}},
        {"columns across joins, one of them past every line",
         lf,
         {u"--column=A=3"_s, u"--column=B=60"_s, u"--column=C=160"_s, u"--column=D=900"_s}},
        {"one line a record", crLf, {u"--skip=0"_s, u"--lines=1"_s}},
        {"records of four lines, padded", lf, {u"--lines=4"_s, u"--line-widths=70, 96, 10"_s}},
        {"skip past the last line", crLf, {u"--skip=500"_s}},
        {"filtered", crLf, {u"--filter=BLOCK"_s, u"--format=csv"_s}},
        {"JSON Lines", mixed, {u"--format=json"_s}},
        {"quoted from the ninth line: damage found", quoted(lf, 9), {}},
        // The blocks before it are copied as they are; its own is escaped.
        {"a tab in a late record", withBytesOnLine(crLf, 95, "a\tb"), {}},
        {"a tab in a late record, as JSON Lines", withBytesOnLine(crLf, 95, "a\tb"), {u"--format=json"_s}},
        {"a backslash in a late record", withBytesOnLine(crLf, 95, "a\\b"), {}},
        {"a backslash in a late record, as JSON Lines", withBytesOnLine(crLf, 95, "a\\b"), {u"--format=json"_s}},
        {"a quote in a late record, as JSON Lines", withBytesOnLine(crLf, 95, "a\"b"), {u"--format=json"_s}},
        {"a quote in a late record, as CSV", withBytesOnLine(crLf, 95, "a\"b"), {u"--format=csv"_s}},
        {"Windows-1252 byte in a late record", withBytesOnLine(crLf, 95, "\xE9"), {}},
        {"UTF-8 in a late record", withBytesOnLine(lf, 95, "\xC3\xA9"), {}},
        {"UTF-8 in a late record of one-line records", withBytesOnLine(lf, 95, "\xC3\xA9"), {u"--lines=1"_s}},
        {"a start that is no number", crLf, {u"--column=No.=1"_s, u"--column=Date=x5"_s}},
        {"empty", QByteArray(), {}},
    };
    // Blocks of a byte, a few bytes, about a line, a few records, and more than the file.
    const qsizetype blockSizes[] = {1, 3, 17, 100, 1000, lornet::DefaultCutBlockSize};
    for (const auto &input : inputs) {
        for (const qsizetype size : blockSizes)
            QTest::addRow("%s, blocks of %lld", input.name, qlonglong(size)) << input.input << input.arguments << size;
    }
    // A block whose rows fill the writer's buffer before the rows ahead of them are written.
    QTest::newRow("rows of a block beyond a writer's buffer")
        << generated(6000, lornet::LogLineBreak::CrLf) << QStringList{} << qsizetype(8 * 1024 * 1024);
}

void TestBlockedFileCut::cutsAsTheStreamingCut()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, arguments);
    QFETCH(qsizetype, blockSize);

    const lornet::CutOptions options = optionsOf(arguments);
    const lornet::SettingsValues settings = options.settings();
    const std::optional<lornet::LogShape> shape
        = lornet::logShape(settings.skipLinesText, settings.dataLinesText, settings.lineWidthsText);
    QVERIFY(shape);
    const CutOutcome expected = streamedCut(options, input);

    const QString path = m_dir.filePath(u"blocks.log"_s);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(input), input.size());
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    lornet::ByteArraySink sink;
    CutOutcome outcome;
    try {
        std::optional<lornet::DamageFindings> findings
            = lornet::cutFileInBlocks(options, settings, *shape, file, sink, blockSize);
        if (!findings) {
            // The first block is not ASCII: left untouched to the usual cut.
            QCOMPARE(sink.bytes(), QByteArray());
            QCOMPARE(file.pos(), 0);
            findings = lornet::cutLog(options, file, sink);
        }
        outcome.findings = descriptionsOf(*findings);
    } catch (const lornet::Error &error) {
        outcome.failure = error.message();
    }
    outcome.rows = sink.bytes();
    QCOMPARE(outcome.failure, expected.failure);
    QCOMPARE(outcome.rows, expected.rows);
    QCOMPARE(outcome.findings, expected.findings);
}

// A byte-order mark is not ASCII: the file is the usual cut's from its start.
void TestBlockedFileCut::leavesAFileThatBeginsWithAnotherByteToTheStreamingCut()
{
    const QByteArray input = "\xEF\xBB\xBF" + generated(5, lornet::LogLineBreak::CrLf);
    const QString path = m_dir.filePath(u"marked.log"_s);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(input), input.size());
    }
    const lornet::CutOptions options = optionsOf({});
    const lornet::SettingsValues settings = options.settings();
    const std::optional<lornet::LogShape> shape
        = lornet::logShape(settings.skipLinesText, settings.dataLinesText, settings.lineWidthsText);
    QVERIFY(shape);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    lornet::ByteArraySink sink;
    QVERIFY(!lornet::cutFileInBlocks(options, settings, *shape, file, sink, 64));
    QCOMPARE(sink.bytes(), QByteArray());
    QCOMPARE(file.pos(), 0);
    QCOMPARE(file.readAll(), input);
}

QTEST_GUILESS_MAIN(TestBlockedFileCut)
#include "TestBlockedFileCut.moc"
