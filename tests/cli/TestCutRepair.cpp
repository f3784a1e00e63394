// The repair of mail damage as lornet-cut streams it: the lines and rows of a
// log repaired as it is read (or read twice, when it may be quoted) are those
// of the whole text repaired in memory, with the same findings.
#include "MailedLog.h"
#include "RepairingLineSource.h"

#include "lornet/analysis/AnalysisRun.h"
#include "lornet/analysis/LogDamage.h"
#include "lornet/logfile/LogCombination.h"
#include "lornet/logfile/TextLines.h"

#include <QRandomGenerator>
#include <QTest>

#include <memory>
#include <vector>

using lornet::DamageFindings;
using lornet::LogShape;

namespace {

// The logs as the cut combines them: the lines of one, or of several by the rule of CombinedLineSource.
std::unique_ptr<lornet::LineSource> combined(const QStringList &logs, const LogShape &shape)
{
    const lornet::LogLineCounts counts{qMax<qint64>(shape.skipLines, 0), shape.dataLines};
    if (logs.size() == 1)
        return std::make_unique<lornet::TextLines>(logs.front());
    auto next = [logs, at = qsizetype(0)]() mutable -> std::optional<QString> {
        if (at == logs.size())
            return std::nullopt;
        return logs.at(at++);
    };
    return std::make_unique<lornet::CombinedLineSource>(next, counts);
}

// The lines of the logs as a file streams them, held to the line source's
// rules: lines are asked for in increasing order, none before the last
// hasLineAfter() index, and each view goes stale at the next call.
class StreamedLines final : public lornet::LineSource
{
public:
    StreamedLines(const QStringList &logs, const LogShape &shape)
        : m_logs(logs)
        , m_lines(combined(logs, shape))
    {
        m_view.reserve(lornet::MaxLineLength + 1);
    }

    qint64 lineCount() const override
    {
        m_faults << u"counted the lines"_s;
        return m_lines->lineCount();
    }
    QStringView line(qint64 index) override
    {
        if (index < m_gone)
            m_faults << u"line %1 after hasLineAfter(%2)"_s.arg(index).arg(m_gone);
        return fresh(m_lines->line(index));
    }
    bool hasLineAfter(qint64 index) override
    {
        if (index + 1 < m_gone)
            m_faults << u"hasLineAfter(%1) after hasLineAfter(%2)"_s.arg(index).arg(m_gone);
        m_gone = qMax(m_gone, index);
        fresh({});
        const bool more = m_lines->hasLineAfter(index);
        m_ended = m_ended || !more;
        return more;
    }

    // Once the lines have ended, as a stream knows it: whether the text's last
    // line ends with a break. Logs combined have one after every line.
    bool endsWithLineBreak() const
    {
        if (!m_ended)
            m_faults << u"asked for the last line break before the end"_s;
        const QString &text = m_logs.front();
        return m_logs.size() != 1 || text.isEmpty() || text.endsWith(u'\n') || text.endsWith(u'\r');
    }

    // Where the rules were broken; empty when they were kept.
    QStringList faults() const { return m_faults; }
    // Whether the end was reached: the text was read to its last line.
    bool ended() const { return m_ended; }

private:
    // The line in the one buffer every view points into, the old contents overwritten.
    QStringView fresh(QStringView line)
    {
        m_view.fill(u'#');
        m_view.resize(0);
        m_view.append(line);
        return m_view;
    }

    QStringList m_logs;
    std::unique_ptr<lornet::LineSource> m_lines;
    QString m_view;
    qint64 m_gone = -1;
    bool m_ended = false;
    mutable QStringList m_faults;
};

// The repaired lines, read one after another as a stream.
QStringList linesOf(lornet::LineSource &lines)
{
    QStringList out;
    for (qint64 index = 0; lines.hasLineAfter(index - 1); ++index)
        out << lines.line(index).toString();
    return out;
}

lornet::AnalysisRun::Inputs runInputs(const LogShape &shape, const QString &widths)
{
    static const lornet::TColumnLayout layout = lornet::TColumnLayout::withDefaultRows();
    return {QString::number(shape.skipLines), QString::number(shape.dataLines), layout, widths};
}

// The rows the default layout cuts from the lines.
QList<QStringList> rowsOf(lornet::LineSource &lines, const LogShape &shape, const QString &widths)
{
    RecordingPresentation list;
    lornet::AnalysisRun run;
    run.run(runInputs(shape, widths), lines, list);
    return list.rows;
}

// The whole combined text inspected and repaired in memory, which the streamed repair must equal.
struct WholeText
{
    DamageFindings findings;
    QString repaired;
};

WholeText repairedWhole(const QStringList &logs, const LogShape &shape)
{
    const std::vector<QString> texts(logs.cbegin(), logs.cend());
    const lornet::LogLineCounts counts{qMax<qint64>(shape.skipLines, 0), shape.dataLines};
    const QString text = lornet::combineLogTexts(texts, counts);
    const DamageFindings findings = lornet::inspectLogDamage(text, shape);
    return {findings, lornet::repairedLogText(text, shape, findings)};
}

// A streamed repair as the cut makes it: `use` reads the repaired lines.
struct Streamed
{
    DamageFindings findings;
    int passes = 0;
    QStringList faults;
    bool readToEnd = true;
};

template<typename Use>
Streamed repairStreamed(const QStringList &logs, const LogShape &shape, bool askFirst, Use &&use)
{
    Streamed streamed;
    const auto finished = [&streamed](const StreamedLines &lines) {
        ++streamed.passes;
        streamed.faults += lines.faults();
        streamed.readToEnd = streamed.readToEnd && lines.ended();
    };
    StreamedLines lines(logs, shape);
    lornet::RepairingLineSource repairing(lines, shape, [&lines] { return lines.endsWithLineBreak(); });
    if (askFirst && repairing.startsQuoted()) {
        streamed.findings = repairing.findings();
        finished(lines);
        StreamedLines again(logs, shape);
        lornet::RepairingLineSource repairingAgain(again, shape, streamed.findings,
                                                   [&again] { return again.endsWithLineBreak(); });
        use(repairingAgain);
        if (repairingAgain.findings() != streamed.findings)
            streamed.faults << u"the second pass has other findings"_s;
        finished(again);
        return streamed;
    }
    use(repairing);
    streamed.findings = repairing.findings();
    finished(lines);
    return streamed;
}

QString logOf(quint64 seed, bool trailer = true, qint64 records = 12)
{
    lornet::LogGeneratorOptions options = mailedLogOptions();
    options.seed = seed;
    options.trailer = trailer;
    options.records = records;
    return QString::fromLatin1(lornet::generateLog(options));
}

// The text with its line `index` (0-based) changed.
template<typename Change>
QString withLine(const QString &text, qsizetype index, Change &&change)
{
    QStringList lines = text.split(u'\n');
    lines[index] = change(lines[index]);
    return lines.join(u'\n');
}

} // namespace

class TestCutRepair : public QObject
{
    Q_OBJECT

private slots:
    void sameAsWholeText_data();
    void sameAsWholeText();
    void randomTexts();
};

void TestCutRepair::sameAsWholeText_data()
{
    QTest::addColumn<QStringList>("logs");
    QTest::addColumn<int>("skip");
    QTest::addColumn<int>("data");
    QTest::addColumn<QString>("widths");
    // Whether the text must be read twice: its first line that is not blank starts with ">".
    QTest::addColumn<bool>("twice");

    const QString log = pristineLog();
    const QString other = logOf(7);
    const QString crlf = pristineLog(lornet::LogLineBreak::CrLf);
    const QString noTrailer = logOf(1, false);
    const QString widths = lornet::DefaultLineWidthsText.toString();
    const auto row
        = [](const char *name, const QStringList &logs, bool twice, int skip = 3, int data = 3,
             const QString &widths = QString()) { QTest::newRow(name) << logs << skip << data << widths << twice; };

    row("sound", {log}, false);
    row("sound, widths set", {log}, false, 3, 3, widths);
    row("stripped, no widths: uneven, not repaired", {stripped(log)}, false);

    row("quoted", {quoted(log, u"> "_s)}, true);
    row("quoted, CR LF", {quoted(crlf, u"> "_s)}, true);
    row("quoted twice, blank lines", {quoted(withLinesBefore(log, {0, 3, recordStart(6)}), u"> > "_s)}, true);
    row("as mailed", {stripped(quoted(withLinesBefore(log, {0, 0, 3, recordStart(7)}), u"> "_s))}, true, 3, 3, widths);
    row("quoted but for a later line",
        {withLine(quoted(log, u"> "_s), recordStart(8) + 1, [](const QString &line) { return line.mid(2); })}, true);
    // Without a final line break a last line that the repair empties is no line,
    // so the trailer before it begins no record.
    row("quoted, a quoted empty line last, no final break", {quoted(log, u"> "_s) + u">"_s}, true);
    row("quoted, a quoted empty line last, final break", {quoted(log, u"> "_s) + u">\n"_s}, true);
    row("quote marks alone first, text not quoted", {withLinesBefore(log, {0}, u">"_s)}, true);
    row("unquoted first line, quoted after",
        {withLine(quoted(log, u"> "_s), 0, [](const QString &line) { return line.mid(2); })}, false);

    row("blank lines before the header", {withLinesBefore(log, {0, 0})}, false);
    row("blank line of blanks and tabs before the header", {withLinesBefore(log, {0}, u" \t"_s)}, false);
    row("blank line after the header", {withLinesBefore(log, {3})}, false);
    row("blank lines between records", {withLinesBefore(log, {recordStart(1), recordStart(4), recordStart(4)}, u" "_s)},
        false);
    row("blank lines between records, CR LF", {withLinesBefore(crlf, {recordStart(2), recordStart(9)})}, false);
    row("blank line before the trailer", {withLinesBefore(log, {recordStart(12)})}, false);
    row("blank line inside a record: kept", {withLinesBefore(log, {recordStart(5) + 1})}, false);
    row("blank lines after the trailer", {log + u"\n\n  \n"_s}, false);
    // Without a trailer the blank lines at the end stand where a record begins:
    // they stay, and a record of blanks is a row.
    row("no trailer, empty lines at the end", {noTrailer + u"\n\n\n"_s}, false);
    row("no trailer, lines of blanks at the end", {noTrailer + u"  \n \n\t\n  \n"_s}, false);
    row("no trailer, blank lines between records and at the end",
        {withLinesBefore(noTrailer, {recordStart(3), recordStart(3)}) + u" \n \n"_s}, false);
    row("blank lines only", {u"\n \n\t\n \n"_s}, false, 0, 3);
    row("blank lines only, one line a record", {u" \n\n \n"_s}, false, 0, 1);
    row("empty text", {QString()}, false);
    row("one line a record, blank lines", {withLinesBefore(log, {0, 10, 20, 20, 39})}, false, 3, 1);
    row("no header lines, blank lines", {withLinesBefore(log, {0, recordStart(2) - 3})}, false, 0, 3);
    row("four lines a record, blank lines", {withLinesBefore(log, {0, 7, 15})}, false, 3, 4);

    const QList<int> manyBlankLines(600, recordStart(4));
    row("many blank lines between records, many at the end",
        {withLinesBefore(noTrailer, manyBlankLines) + u" \n"_s.repeated(500)}, false);
    row("quoted, many blank lines between records", {quoted(withLinesBefore(log, manyBlankLines), u"> "_s)}, true);

    // Where tabs or wrapped lines break the records, the findings speak of
    // those and not of blank lines: the blank lines stay. The first few
    // thousand lines tell; blank lines further on follow them.
    const QString longLog = logOf(3, true, 2000);
    const auto tabbed = [](const QString &text) {
        return eachLine(text, [](QString line) { return line.replace(u"        "_s, u"\t"_s); });
    };
    const auto wrapped = [](const QString &text) {
        return eachLine(
            text, [](const QString &line) { return line.size() > 72 ? line.first(72) + u'\n' + line.mid(72) : line; });
    };
    const QList<int> blankLinesNearAndFar{0, recordStart(3), recordStart(1500), recordStart(1500)};
    row("long, blank lines near the start and far on", {withLinesBefore(longLog, blankLinesNearAndFar)}, false);
    row("long, blank lines far on only", {withLinesBefore(longLog, {recordStart(1800)})}, false);
    row("long, tabs, blank lines near the start and far on", {tabbed(withLinesBefore(longLog, blankLinesNearAndFar))},
        false);
    row("tabs, blank lines between records", {tabbed(withLinesBefore(log, {recordStart(2), recordStart(6)}))}, false);
    row("wrapped, blank lines between records", {wrapped(withLinesBefore(log, {0, recordStart(4)}))}, false);
    row("quoted, tabs, blank lines between records", {quoted(tabbed(withLinesBefore(log, {recordStart(2)})), u"> "_s)},
        true);

    row("several logs", {log, other, log}, false);
    row("several logs, blank lines between records",
        {withLinesBefore(log, {recordStart(2)}), withLinesBefore(other, {recordStart(5), recordStart(5)}), log}, false);
    row("several logs, all quoted", {quoted(log, u"> "_s), quoted(other, u"> "_s)}, true);
    row("several logs, quoted, blank lines",
        {quoted(withLinesBefore(log, {0, recordStart(3)}), u"> "_s),
         quoted(withLinesBefore(other, {recordStart(9)}), u"> "_s)},
        true);
    row("several logs, the first quoted only", {quoted(log, u"> "_s), other}, true);
    row("several logs, a later one quoted", {log, quoted(other, u"> "_s)}, false);
    row("several logs, no trailer, blank lines at the end", {noTrailer, noTrailer + u"\n \n"_s}, false);
}

void TestCutRepair::sameAsWholeText()
{
    QFETCH(QStringList, logs);
    QFETCH(int, skip);
    QFETCH(int, data);
    QFETCH(QString, widths);
    QFETCH(bool, twice);

    const LogShape shape{skip, data, lornet::parseLineWidths(widths)};
    const WholeText whole = repairedWhole(logs, shape);
    lornet::TextLines repaired(whole.repaired);
    const QStringList expectedLines = linesOf(repaired);
    const QList<QStringList> expectedRows = rowsOf(repaired, shape, widths);

    // As the cut reads: a text that may be quoted is read twice, else once.
    QStringList lines;
    const Streamed streamed
        = repairStreamed(logs, shape, true, [&lines](lornet::LineSource &source) { lines = linesOf(source); });
    QCOMPARE(streamed.faults, QStringList());
    QVERIFY(streamed.readToEnd);
    QCOMPARE(streamed.passes, twice ? 2 : 1);
    QCOMPARE(lines, expectedLines);
    QCOMPARE(streamed.findings, whole.findings);

    // The run reads as it does, from the first record on.
    QList<QStringList> rows;
    const Streamed cut
        = repairStreamed(logs, shape, true, [&](lornet::LineSource &source) { rows = rowsOf(source, shape, widths); });
    QCOMPARE(cut.faults, QStringList());
    QCOMPARE(rows, expectedRows);
    QCOMPARE(cut.findings, whole.findings);

    // Read once without asking, as from standard input: a text that may be quoted is held whole.
    const Streamed once = repairStreamed(logs, shape, false, [&rows, &shape, &widths](lornet::LineSource &source) {
        rows = rowsOf(source, shape, widths);
    });
    QCOMPARE(once.faults, QStringList());
    QCOMPARE(once.passes, 1);
    QCOMPARE(rows, expectedRows);
    QCOMPARE(once.findings, whole.findings);
}

void TestCutRepair::randomTexts()
{
    // Short texts of a few kinds of line, mostly sound, as records of up to four lines.
    QRandomGenerator random(20261217);
    const QStringList content{u"abcd"_s, u"  ab"_s, u"abcdefg"_s, u"ab\tcd"_s, u"abcdefghij"_s.repeated(5)};
    const QStringList stray{QString(), u"  "_s, u" \t"_s, u">"_s, u"> >"_s, u"x"_s, u"> x"_s, u">> x"_s};
    const QStringList prefixes{QString(), QString(), u"> "_s, u">"_s, u"> > "_s};
    for (int round = 0; round < 1000; ++round) {
        const QString prefix = prefixes.at(random.bounded(int(prefixes.size())));
        const int data = random.bounded(1, 5);
        const int damage = random.bounded(2, 25); // percent of stray lines
        QStringList lines;
        const int lineCount = random.bounded(40);
        for (int i = 0; i < lineCount; ++i) {
            if (random.bounded(100) < damage)
                lines << stray.at(random.bounded(int(stray.size())));
            else
                lines << prefix + content.at(random.bounded(100) < 90 ? i % data % 2 : random.bounded(2, 5));
        }
        QString text = lines.join(u'\n');
        if (random.bounded(2))
            text += u'\n';
        QStringList logs{text};
        if (random.bounded(4) == 0) {
            // A second log, cut after its first lines.
            logs << lines.mid(random.bounded(qMax(int(lines.size()), 1))).join(u'\n');
        }
        const QStringList widthChoices{QString(), u"4"_s, u"4, 4"_s};
        const QString widths = widthChoices.at(random.bounded(int(widthChoices.size())));
        const LogShape shape{random.bounded(0, 5), data, lornet::parseLineWidths(widths)};

        const WholeText whole = repairedWhole(logs, shape);
        lornet::TextLines repaired(whole.repaired);
        const QList<QStringList> expectedRows = rowsOf(repaired, shape, widths);
        for (const bool askFirst : {true, false}) {
            QList<QStringList> rows;
            const Streamed streamed = repairStreamed(
                logs, shape, askFirst, [&](lornet::LineSource &source) { rows = rowsOf(source, shape, widths); });
            const QString where = u"in\n%1\nskip %2, %3 lines a record%4"_s.arg(logs.join(u"\n----\n"))
                                      .arg(shape.skipLines)
                                      .arg(data)
                                      .arg(askFirst ? u", read twice where quoted"_s : QString());
            QVERIFY2(streamed.faults.isEmpty(), qPrintable(streamed.faults.join(u", "_s) + where));
            QVERIFY2(rows == expectedRows, qPrintable(u"other rows "_s + where));
            QVERIFY2(streamed.findings == whole.findings, qPrintable(u"other findings "_s + where));
        }
    }
}

QTEST_GUILESS_MAIN(TestCutRepair)
#include "TestCutRepair.moc"
