// Several logs combined into one: the line rule, the whole-text form and the
// streaming line source, which must agree; and the rows of the combined log
// are the rows of every log in order.
#include "AnalysisFakes.h"

#include "lornet/analysis/AnalysisRun.h"
#include "lornet/logfile/LogCombination.h"
#include "lornet/logfile/TextLines.h"

#include <QTest>

#include <deque>

using namespace Qt::StringLiterals;
using lornet::LogLineCounts;

namespace {

// A log of `skip` header lines, `records` records of `dataLines` lines and
// the given trailer lines, with texts that say where they come from.
QString logText(const QString &name, int skip, int records, int dataLines, int trailer)
{
    QString text;
    for (int i = 0; i < skip; ++i)
        text += u"%1 header %2\r\n"_s.arg(name).arg(i);
    for (int r = 0; r < records; ++r) {
        for (int l = 0; l < dataLines; ++l)
            text += u"%1 record %2 line %3\r\n"_s.arg(name).arg(r).arg(l);
    }
    for (int i = 0; i < trailer; ++i)
        text += u"%1 trailer %2\r\n"_s.arg(name).arg(i);
    return text;
}

// Asks hasLineAfter(i - 1) before it reads line i, as a streaming source learns of a line only by
// reading on. Each line is copied to a string of its own, so the result does not depend on what
// the source still holds.
QStringList linesOf(lornet::LineSource &source)
{
    QStringList lines;
    for (qint64 i = 0; i == 0 ? source.hasLineAfter(-1) : source.hasLineAfter(i - 1); ++i)
        lines << source.line(i).toString();
    return lines;
}

// Hands the texts to the source one at a time in their order; nullopt tells it that no more come.
// The callback refers to the local queue, so the source must not outlive this function, and only
// its lines leave it.
QStringList streamedLines(const std::vector<QString> &texts, std::optional<LogLineCounts> counts)
{
    std::deque<QString> queue(texts.begin(), texts.end());
    lornet::CombinedLineSource source(
        [&queue]() -> std::optional<QString> {
            if (queue.empty())
                return std::nullopt;
            QString text = queue.front();
            queue.pop_front();
            return text;
        },
        counts);
    return linesOf(source);
}

// Runs the analysis over one text. Column A takes characters 1 and 2, where the log's one-letter
// name stands, and B starts at 3 with the words after it, so the rows show which log and record
// they came from.
QList<QStringList> rowsOf(const QString &text, int skip, int dataLines)
{
    lornet::TextLines lines(text);
    lornet::AnalysisRun run;
    RecordingPresentation list;
    run.run({QString::number(skip), QString::number(dataLines), layoutOf({u"A=1"_s, u"B=3"_s})}, lines, list);
    return list.rows;
}

} // namespace

class TestLogCombination : public QObject
{
    Q_OBJECT

private slots:
    void counts_data();
    void counts();
    void combines_data();
    void combines();
    void rowsOfEveryLogInOrder();
    void oneLogIsLeftAsItIs();
    void streamingHoldsFewLogs();
    void bytesCombineAsText_data();
    void bytesCombineAsText();
};

void TestLogCombination::counts_data()
{
    QTest::addColumn<QString>("skip");
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("skipLines");
    QTest::newRow("defaults") << u"3"_s << u"3"_s << true << qint64(3);
    // A leading space is accepted, and "$" marks hexadecimal: $A gives 10.
    QTest::newRow("hexadecimal") << u" $A"_s << u"2"_s << true << qint64(10);
    // A negative skip is still valid and counts as 0, while a record of 0 lines, below, makes the
    // counts invalid as a whole.
    QTest::newRow("negative skip reads from the start") << u"-4"_s << u"2"_s << true << qint64(0);
    QTest::newRow("no number") << u"x"_s << u"3"_s << false << qint64(0);
    QTest::newRow("no record lines") << u"3"_s << u"0"_s << false << qint64(0);
}

void TestLogCombination::counts()
{
    QFETCH(QString, skip);
    QFETCH(QString, data);
    QFETCH(bool, valid);
    QFETCH(qint64, skipLines);
    const std::optional<LogLineCounts> counts = lornet::logLineCounts(skip, data);
    QCOMPARE(counts.has_value(), valid);
    if (valid)
        QCOMPARE(counts->skipLines, skipLines);

    // The shape from the same texts: its counts are these; widths that are no
    // widths count as none, so that the counts still serve.
    const std::optional<lornet::LogShape> shape = lornet::logShape(skip, data, u"70, 96"_s);
    QCOMPARE(shape.has_value(), valid);
    // Without a shape there is nothing to look into; the lines below dereference it.
    if (!valid)
        return;
    QCOMPARE(lornet::countsOf(*shape).skipLines, skipLines);
    QCOMPARE(shape->lineWidths, (lornet::LineWidths{70, 96}));
    // One bad width discards the whole list, the good 70 included, but leaves the shape usable.
    QCOMPARE(lornet::logShape(skip, data, u"70, x"_s)->lineWidths, lornet::LineWidths{});
}

void TestLogCombination::combines_data()
{
    QTest::addColumn<QList<QList<int>>>("logs"); // per log: skip, records, trailer lines
    QTest::addColumn<int>("dataLines");
    QTest::addColumn<QStringList>("expected");

    // The first log keeps its header and its record and loses the single line left over. The
    // second loses its header but, being the last, keeps its trailer.
    QTest::newRow("headers and trailers between logs go")
        << QList<QList<int>>{{2, 1, 1}, {2, 1, 1}} << 2
        << QStringList{u"a header 0"_s,        u"a header 1"_s,        u"a record 0 line 0"_s, u"a record 0 line 1"_s,
                       u"b record 0 line 0"_s, u"b record 0 line 1"_s, u"b trailer 0"_s};
    // Two lines are left over after a's record of three, so they count as the start of another
    // record, and one empty line fills it up. Without it b's first line would be read as the third
    // line of that record.
    QTest::newRow("an incomplete record is filled up") << QList<QList<int>>{{1, 1, 2}, {1, 1, 0}} << 3
                                                       << QStringList{u"a header 0"_s,
                                                                      u"a record 0 line 0"_s,
                                                                      u"a record 0 line 1"_s,
                                                                      u"a record 0 line 2"_s,
                                                                      u"a trailer 0"_s,
                                                                      u"a trailer 1"_s,
                                                                      QString(),
                                                                      u"b record 0 line 0"_s,
                                                                      u"b record 0 line 1"_s,
                                                                      u"b record 0 line 2"_s};
    // The middle log is just its header line, so c's record follows a's directly, with no filler
    // between them.
    QTest::newRow("a log shorter than its header gives nothing")
        << QList<QList<int>>{{1, 1, 0}, {1, 0, 0}, {1, 1, 0}} << 1
        << QStringList{u"a header 0"_s, u"a record 0 line 0"_s, u"c record 0 line 0"_s};
}

void TestLogCombination::combines()
{
    QFETCH(QList<QList<int>>, logs);
    QFETCH(int, dataLines);
    QFETCH(QStringList, expected);
    std::vector<QString> texts;
    // Names the logs a, b, c by their index, which the expected lines rely on.
    for (qsizetype i = 0; i < logs.size(); ++i)
        texts.push_back(logText(QString(QChar(char16_t(u'a' + i))), logs[i][0], logs[i][1], dataLines, logs[i][2]));
    // The skip count comes from the first log and applies to all, so the logs of a row must share
    // the same header length.
    const LogLineCounts counts{logs[0][0], dataLines};

    lornet::TextLines whole(lornet::combineLogTexts(texts, counts));
    QCOMPARE(linesOf(whole), expected);
    QCOMPARE(streamedLines(texts, counts), expected);
    // The form that lets go of the logs as it goes gives the same text.
    std::vector<QString> given = texts;
    // Works on a copy, because moving from it may empty it and the texts are needed again below.
    QCOMPARE(lornet::combineLogTexts(std::move(given), counts), whole.text());
    // So do the logs one byte a character, and with one log in UTF-16 among them.
    for (const bool oneWide : {false, true}) {
        std::vector<lornet::CompactText> compact;
        for (const QString &text : texts)
            compact.push_back(lornet::CompactText::narrowed(text));
        // Its characters would fit one byte each, but built this way the log stays in UTF-16, and
        // one such log is enough to make the combined text UTF-16 too.
        if (oneWide)
            compact.back() = lornet::CompactText(texts.back());
        const lornet::CompactText combined = lornet::combineLogTexts(std::move(compact), counts);
        QCOMPARE(combined.isLatin1(), !oneWide || texts.size() == 1);
        // The storage may differ, the characters may not: both forms must give the text of the
        // first combination.
        QCOMPARE(combined.toString(), whole.text());
    }
}

void TestLogCombination::rowsOfEveryLogInOrder()
{
    const std::vector<QString> texts{logText(u"a"_s, 3, 4, 3, 1), logText(u"b"_s, 3, 2, 3, 2),
                                     logText(u"c"_s, 3, 5, 3, 1)};
    QList<QStringList> expected;
    // Each log is analysed on its own, so every one has its three header lines skipped and its own
    // end handled.
    for (const QString &text : texts)
        expected += rowsOf(text, 3, 3);
    // The single line left over in a and in c makes no row, while b's two make one more: 4 + (2 +
    // 1) + 5 = 12.
    QCOMPARE(expected.size(), 4 + 3 + 5); // b's two trailer lines are read as an incomplete record
    // Skips three lines once for the whole text. That fits only if the headers of b and c are gone
    // and b's incomplete record is filled up to three lines; otherwise the records of c would be
    // read out of step.
    QCOMPARE(rowsOf(lornet::combineLogTexts(texts, LogLineCounts{3, 3}), 3, 3), expected);
}

void TestLogCombination::oneLogIsLeftAsItIs()
{
    // Saved back, a single opened file must give its own bytes.
    const QString text = u"h\r\nr1\nr2\rEnd"_s;
    QCOMPARE(lornet::combineLogTexts({text}, LogLineCounts{1, 1}), text);
    const std::vector<QString> one{text};
    // The call above passes a temporary, this one a named vector, so both the form that may take
    // the texts over and the one that must leave them alone are checked.
    QCOMPARE(lornet::combineLogTexts(one, LogLineCounts{1, 1}), text);
    // The streaming form gives lines without their breaks, so here only the lines can be compared.
    QCOMPARE(streamedLines({text}, LogLineCounts{1, 1}), (QStringList{u"h"_s, u"r1"_s, u"r2"_s, u"End"_s}));
    QCOMPARE(streamedLines({}, LogLineCounts{1, 1}), QStringList());
}

void TestLogCombination::streamingHoldsFewLogs()
{
    // Without counts every line of every log is taken; a thousand logs
    // stream through while the source asks for them one at a time.
    int handedOut = 0;
    lornet::CombinedLineSource source(
        [&handedOut]() -> std::optional<QString> {
            if (handedOut == 1000)
                return std::nullopt;
            // Counts up after use, so the logs are numbered 0 to 999 and the next request gets
            // nullopt. Each has two lines: line n belongs to log n / 2.
            return u"log %1\r\nsecond line\r\n"_s.arg(handedOut++);
        },
        std::nullopt);
    qint64 lines = 0;
    for (qint64 i = -1; source.hasLineAfter(i); ++i) {
        ++lines;
        if (i + 1 == 1001)
            QCOMPARE(source.line(i + 1), u"second line"_s);
        QVERIFY(handedOut <= (i + 1) / 2 + 3);
    }
    QCOMPARE(lines, 2000);
    QCOMPARE(source.logsRead(), 1000);
}

void TestLogCombination::bytesCombineAsText_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("skip");
    QTest::addColumn<int>("data");
    // Logs of CR LF breaks are combined from their bytes, others line by line: alike.
    QTest::newRow("CR LF, the last log without a final break")
        << QStringList{u"h\r\na\r\nb\r\n"_s, u"h\r\nc\r\nd"_s} << 1 << 1;
    QTest::newRow("lone LF in the first log") << QStringList{u"h\na\nb\n"_s, u"h\r\nc\r\n"_s} << 1 << 1;
    // The CR ends a line without an LF after it, so cutting at CR LF alone would take "a" and "b"
    // for one line.
    QTest::newRow("lone CR in a line") << QStringList{u"h\r\na\rb\r\n"_s, u"h\r\nc"_s} << 1 << 1;
    // The first log ends with a CR that has no LF, and the next log's text follows it in the
    // combination.
    QTest::newRow("CR at the very end") << QStringList{u"h\r\na\r"_s, u"h\r\nc\r\n"_s} << 1 << 1;
    QTest::newRow("empty logs") << QStringList{QString(), u"h\r\nx\r\n"_s, QString()} << 1 << 1;
    // With records of two lines, "End" is one line over in the first log and "b3" in the second,
    // while the last log has just one line after its header.
    QTest::newRow("a trailer left out, a record filled up")
        << QStringList{u"h\r\na1\r\na2\r\nEnd\r\n"_s, u"h\r\nb1\r\nb2\r\nb3\r\n"_s, u"h\r\nc1\r\n"_s} << 1 << 2;
    // U+00FF is the highest character that fits one byte, so these logs can still be held narrow.
    QTest::newRow("Latin-1 letters") << QStringList{u"h\r\ncaf\u00e9\r\n"_s, u"h\r\n\u00ff"_s} << 1 << 1;
}

void TestLogCombination::bytesCombineAsText()
{
    QFETCH(QStringList, texts);
    QFETCH(int, skip);
    QFETCH(int, data);
    const LogLineCounts counts{skip, data};
    // The combination of plain strings serves as the reference. This test shows that the forms
    // agree; what the line rule gives is fixed by the literal lines in combines().
    const QString expected = lornet::combineLogTexts(std::vector<QString>(texts.begin(), texts.end()), counts);
    std::vector<lornet::CompactText> compact;
    // as_const keeps the loop from detaching the list, which would copy it if it is shared.
    for (const QString &text : std::as_const(texts))
        compact.push_back(lornet::CompactText::narrowed(text));
    const lornet::CompactText combined = lornet::combineLogTexts(std::move(compact), counts);
    // All the logs are Latin-1, so their combination must stay at one byte a character, also where
    // it is made line by line.
    QVERIFY(combined.isLatin1());
    QCOMPARE(combined.toString(), expected);
}

QTEST_GUILESS_MAIN(TestLogCombination)
#include "TestLogCombination.moc"
