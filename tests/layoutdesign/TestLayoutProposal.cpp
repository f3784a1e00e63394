/*
 * Checks the column layout that is proposed for a log from its text alone. Seeded generators build
 * texts with fields at known columns; proposalOf turns a text into a proposal, settingsOf turns
 * that into settings, and cut runs an analysis with them. A test compares either the proposal's
 * own numbers and captions, or the rows it cuts with those of a layout known to fit. Expected
 * starts count from 1 across the joined lines of a record, each line before the last taking its
 * full line width, while the generators place texts at 0-based columns of a single line.
 */
#include "AnalysisFakes.h"
#include "LogGenerator.h"

#include "lornet/analysis/AnalysisRun.h"
#include "lornet/layoutdesign/LayoutProposal.h"
#include "lornet/logfile/TextLines.h"
#include "lornet/settings/SettingsFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

using lornet::LayoutProposal;
using lornet::SettingsValues;

using Rows = QList<QStringList>;

namespace {

QString sourceFile(const QString &relative)
{
    // The test run has to set this variable to the source folder. Without it the path would begin
    // at the root and fileText would end the program.
    return qEnvironmentVariable("LORNET_TEST_SOURCE_DIR") + u'/' + relative;
}

QString fileText(const QString &path)
{
    QFile file(path);
    // QVERIFY returns without a value and so cannot be used in a function that returns a string.
    // An unreadable file ends the whole program instead.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

QString generatedLog(qint64 records)
{
    lornet::LogGeneratorOptions options;
    options.records = records;
    return QString::fromLatin1(lornet::generateLog(options));
}

QString withoutTrailingBlanks(const QString &text)
{
    // The lookahead leaves the line break itself in place: "ab", two blanks and CRLF become "ab"
    // and CRLF. Blanks at the very end of the text, with no break after them, stay.
    static const QRegularExpression trailing(u" +(?=\r?\n)"_s);
    return QString(text).remove(trailing);
}

// The longest line at `lineInRecord` among the records of a text.
qint32 longestLine(const QString &text, int skip, int dataLines, int lineInRecord)
{
    QStringList lines = text.split(u'\n');
    qint32 longest = 0;
    for (qsizetype i = skip + lineInRecord; i + 1 < lines.size(); i += dataLines)
        longest = qMax(longest, qint32(QStringView(lines[i]).chopped(lines[i].endsWith(u'\r') ? 1 : 0).size()));
    return longest;
}

// Texts placed at 0-based columns of a line of blanks (longer texts lengthen it).
QString placed(const QList<std::pair<int, QString>> &pieces)
{
    QString line;
    for (const auto &[column, text] : pieces) {
        // Replacing beyond the end of a string changes nothing, so the line is first filled with
        // blanks up to the column. "Id" at 0 and "Day" at 7 give "Id", five blanks and "Day". An
        // empty text still pads the line up to its column.
        if (line.size() < column)
            line.resize(column, u' ');
        line.replace(column, text.size(), text);
    }
    return line;
}

QString pick(QRandomGenerator &random, const QStringList &choices)
{
    return choices.at(random.bounded(int(choices.size())));
}

QString address(QRandomGenerator &random)
{
    // The upper bounds are exclusive, so the outer numbers run from 1 to 255 and the port from 1
    // to 65535. The result is 9 to 21 characters long, and the callers leave at least 24 columns
    // before a following field.
    return u"%1.%2.%3.%4:%5"_s.arg(random.bounded(1, 256))
        .arg(random.bounded(256))
        .arg(random.bounded(256))
        .arg(random.bounded(1, 256))
        .arg(random.bounded(1, 65536));
}

// Free text of 1 to 14 words, each of 1 to 9 letters.
QString freeText(QRandomGenerator &random)
{
    QStringList words;
    const int count = random.bounded(1, 15);
    for (int w = 0; w < count; ++w) {
        QString word;
        const int length = random.bounded(1, 10);
        for (int c = 0; c < length; ++c)
            word += QChar(u'a' + random.bounded(26));
        words << word;
    }
    return words.join(u' ');
}

// Two-line records whose header names every field where it begins.
QString twoLineLog(int records)
{
    // A fixed seed gives the same text on every run. Adding, removing or reordering a draw changes
    // the values that follow it.
    QRandomGenerator random(7);
    QString text = placed({{0, u"Id"_s}, {7, u"Day"_s}, {18, u"Action"_s}, {26, u"Source"_s}, {50, u"Target"_s}})
        + u'\n' + placed({{4, u"Zone"_s}, {14, u"Rule"_s}, {22, u"Reason"_s}}) + u'\n';
    for (int r = 1; r <= records; ++r) {
        const QString first = placed({{0, QString::number(r)},
                                      {7, u"2024-03-%1"_s.arg(random.bounded(1, 29), 2, 10, QLatin1Char('0'))},
                                      {18, pick(random, {u"ACCEPT"_s, u"DROP"_s, u"REJECT"_s})},
                                      {26, address(random)},
                                      {50, address(random)}});
        const QString second = placed({{4, pick(random, {u"LAN"_s, u"WAN"_s, u"DMZ"_s, u"VPN1"_s})},
                                       {14, QString::number(random.bounded(1, 999))},
                                       {22, freeText(random)}});
        // The last address ends at column 71 at the latest, so padding to 72 gives every first
        // line the same width. That is the single line width expected for this log; the second
        // line of a record needs none.
        text += first.leftJustified(72) + u'\n' + second + u'\n';
    }
    return text;
}

// One-line records without a header: time, level, process, message.
QString oneLineLog(int records)
{
    QRandomGenerator random(11);
    QString text;
    for (int r = 0; r < records; ++r) {
        // The time fills columns 0 to 7, so a single blank separates it from the level at 9. The
        // later fields have wider gaps.
        text += placed({{0,
                         u"%1:%2:%3"_s.arg(random.bounded(24), 2, 10, QLatin1Char('0'))
                             .arg(random.bounded(60), 2, 10, QLatin1Char('0'))
                             .arg(random.bounded(60), 2, 10, QLatin1Char('0'))},
                        {9, pick(random, {u"info"_s, u"warn"_s, u"error"_s})},
                        {16, pick(random, {u"sshd"_s, u"kernel"_s, u"dhcpd"_s, u"cron"_s})},
                        {24, freeText(random)}})
            + u'\n';
    }
    return text;
}

// Three-line records, no header, whose last line is free text of any length, empty too.
QString varyingLastLineLog(int records)
{
    QRandomGenerator random(5);
    QString text;
    for (int r = 0; r < records; ++r) {
        // Padding fixes the first two lines at 40 and 30 characters. The last line is left as long
        // as it falls, and about one in five is empty, so its column has to be found from the
        // other records.
        text += placed({{0, u"#%1"_s.arg(r)}, {8, address(random)}}).leftJustified(40) + u'\n';
        text += placed(
                    {{2, pick(random, {u"tcp"_s, u"udp"_s, u"icmp"_s})}, {10, QString::number(random.bounded(100000))}})
                    .leftJustified(30)
            + u'\n';
        text += (random.bounded(5) == 0 ? QString() : u"  "_s + freeText(random) + u' ' + freeText(random)) + u'\n';
    }
    return text;
}

// What a proposal should hold. Empty captions mean that the captions are not compared; empty
// widths are compared and mean one-line records.
struct Expected
{
    qint64 skip;
    qint64 dataLines;
    lornet::LineWidths widths;
    QList<qint64> starts;
    QStringList captions;
};

LayoutProposal proposalOf(const QString &text)
{
    lornet::TextLines lines(text);
    return lornet::proposeLayout(lines);
}

// The rows a run cuts from a text with the given settings.
Rows cut(const QString &text, const SettingsValues &settings)
{
    lornet::TextLines lines(text);
    RecordingPresentation rows;
    lornet::AnalysisRun run;
    // A new run and a new recorder for each call, so rows from two cuts of the same text can be
    // compared without mixing.
    run.run({settings.skipLinesText, settings.dataLinesText, settings.layout, settings.lineWidthsText}, lines, rows);
    return rows.rows;
}

SettingsValues defaultSettings()
{
    return {lornet::TColumnLayout::withDefaultRows(), u"3"_s, u"3"_s, lornet::DefaultLineWidthsText.toString()};
}

// A source that streams: it does not hold its lines, and reads them only forwards.
class ForwardLines final : public lornet::LineSource
{
public:
    explicit ForwardLines(const QString &text)
        : m_lines(text)
    {
    }
    // Recording the failure does not stop the code under test, so the true count is still returned
    // and the proposal can finish.
    qint64 lineCount() const override
    {
        QTest::qFail("a streaming source was counted", __FILE__, __LINE__);
        return m_lines.lineCount();
    }
    QStringView line(qint64 index) override
    {
        if (index < m_released)
            QTest::qFail("a line was read again after its release", __FILE__, __LINE__);
        return m_lines.line(index);
    }
    bool hasLineAfter(qint64 index) override
    {
        // Asking about a line releases the ones before it. The maximum keeps the mark from moving
        // back when an earlier index is asked about. The count comes from the inner lines, past
        // the override that reports a failure.
        m_released = qMax(m_released, index);
        return index < m_lines.lineCount() - 1;
    }

private:
    lornet::TextLines m_lines;
    qint64 m_released = -1;
};

} // namespace

// The macro specialises a Qt template and has to stand outside the unnamed namespace. Without a
// known metatype Expected could not be a table column.
Q_DECLARE_METATYPE(Expected)

class TestLayoutProposal : public QObject
{
    Q_OBJECT

private slots:
    void proposesTheLayout_data();
    void proposesTheLayout();
    void defaultLogCutsAsTheDefaultLayoutDoes_data();
    void defaultLogCutsAsTheDefaultLayoutDoes();
    void twoLineExampleCutsAsItsSettingsDo();
    void streamingSourceIsReadForwards();
    void columnsOnlyLaterRecordsFillAreFound();
    void captionsAreUniqueAndHoldNoEqualsSign();
    void atMostNineColumnsNamedAndFilledFirst();
    void textOfOneFieldGetsAnEmptySecondColumn_data();
    void textOfOneFieldGetsAnEmptySecondColumn();
    void settingsHoldTheProposal();
};

void TestLayoutProposal::proposesTheLayout_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Expected>("expected");

    const QStringList defaultCaptions = lornet::defaultCaptions();
    // The first five starts lie in the 70 characters of line one, and 76, 96 and 119 in line two.
    // The last is on line three: 70 + 96 + 6 = 172.
    const QList<qint64> defaultStarts{1, 5, 17, 26, 49, 76, 96, 119, 172};
    QTest::newRow("default log") << generatedLog(200) << Expected{3, 3, {70, 96}, defaultStarts, defaultCaptions};
    QTest::newRow("examples/sample-log.txt") << fileText(sourceFile(u"examples/sample-log.txt"_s))
                                             << Expected{3, 3, {70, 96}, defaultStarts, defaultCaptions};

    const QString stripped = withoutTrailingBlanks(generatedLog(300));
    const qint32 first = longestLine(stripped, 3, 3, 0);
    const qint32 second = longestLine(stripped, 3, 3, 1);
    // Makes sure that stripping really shortened both lines. Otherwise this row would only repeat
    // the default case.
    QVERIFY(first < 70 && second < 96);
    // Line widths shrink to the longest line left, while each field keeps its place within its own
    // line. The start 119, which is 70 + 49, becomes first + 49, and 172 becomes first + second +
    // 6.
    QTest::newRow("default log without trailing blanks")
        << stripped
        << Expected{3,
                    3,
                    {first, second},
                    {1, 5, 17, 26, 49, first + 6, first + 26, first + 49, first + second + 6},
                    defaultCaptions};

    // Zone stands at column 4 of the second line, so its start is 72 + 4 + 1 = 77. The second
    // column is the exception: Day is placed at column 7 and expected at 7, not 8. The other
    // generated logs expect the same of their second column.
    QTest::newRow("two-line records named by their header")
        << twoLineLog(300)
        << Expected{2,
                    2,
                    {72},
                    {1, 7, 19, 27, 51, 77, 87, 95},
                    {u"Id"_s, u"Day"_s, u"Action"_s, u"Source"_s, u"Target"_s, u"Zone"_s, u"Rule"_s, u"Reason"_s}};
    QTest::newRow("examples/two-line-log.txt") << fileText(sourceFile(u"examples/two-line-log.txt"_s))
                                               << Expected{2,
                                                           2,
                                                           {90},
                                                           {1, 6, 18, 27, 34, 43, 65, 97},
                                                           {u"Entry"_s, u"Date"_s, u"Time"_s, u"Action"_s, u"Proto"_s,
                                                            u"Source"_s, u"Destination"_s, u"Rule"_s}};

    // With no header to take names from, the captions are numbered by position.
    QTest::newRow("one-line records, no header")
        << oneLineLog(400)
        << Expected{0, 1, {}, {1, 9, 17, 25}, {u"Column1"_s, u"Column2"_s, u"Column3"_s, u"Column4"_s}};
    // The last line begins behind 40 + 30 characters and is indented by two, which gives 73. Its
    // captions are left empty and so go unchecked.
    QTest::newRow("last line of any length")
        << varyingLastLineLog(300) << Expected{0, 3, {40, 30}, {1, 8, 43, 51, 73}, {}};
}

void TestLayoutProposal::proposesTheLayout()
{
    QFETCH(QString, text);
    QFETCH(Expected, expected);

    const LayoutProposal proposal = proposalOf(text);
    QCOMPARE(proposal.skipLines, expected.skip);
    QCOMPARE(proposal.dataLines, expected.dataLines);
    QCOMPARE(proposal.lineWidths, expected.widths);
    QList<qint64> starts;
    QStringList captions;
    for (const lornet::ProposedColumn &column : proposal.columns) {
        starts << column.start;
        captions << column.caption;
    }
    QCOMPARE(starts, expected.starts);
    if (!expected.captions.isEmpty())
        QCOMPARE(captions, expected.captions);
}

void TestLayoutProposal::defaultLogCutsAsTheDefaultLayoutDoes_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("as generated") << generatedLog(1000);
    // The options must be filled in before use, so a lambda that is called on the spot builds the
    // text within the row.
    QTest::newRow("LF line breaks, no trailer") << [] {
        lornet::LogGeneratorOptions options;
        options.records = 500;
        options.lineBreak = lornet::LogLineBreak::Lf;
        options.trailer = false;
        options.seed = 3;
        return QString::fromLatin1(lornet::generateLog(options));
    }();
    QTest::newRow("without trailing blanks") << withoutTrailingBlanks(generatedLog(1000));
}

// Compares rows, not settings, because the settings may differ: for the stripped text the proposed
// line widths are smaller than the default 70 and 96, and the cells must still be equal.
void TestLayoutProposal::defaultLogCutsAsTheDefaultLayoutDoes()
{
    QFETCH(QString, text);
    const Rows proposed = cut(text, lornet::settingsOf(proposalOf(text)));
    const Rows byDefault = cut(text, defaultSettings());
    // Two empty results would compare equal, so the reference has to contain rows first.
    QVERIFY(!byDefault.isEmpty());
    QCOMPARE(proposed, byDefault);
}

void TestLayoutProposal::twoLineExampleCutsAsItsSettingsDo()
{
    const QString text = fileText(sourceFile(u"examples/two-line-log.txt"_s));
    SettingsValues example;
    lornet::loadSettingsFile(sourceFile(u"examples/two-line-settings.xml"_s), example);
    const Rows byExample = cut(text, example);
    QVERIFY(!byExample.isEmpty());
    QCOMPARE(cut(text, lornet::settingsOf(proposalOf(text))), byExample);
}

void TestLayoutProposal::streamingSourceIsReadForwards()
{
    const QString text = generatedLog(5000);
    // The source itself fails the test if its lines are counted or a released one is read again.
    // The checks below only make sure that the result is still the default layout.
    ForwardLines streaming(text);
    const LayoutProposal fromStream = lornet::proposeLayout(streaming);
    QCOMPARE(fromStream.skipLines, 3);
    QCOMPARE(fromStream.dataLines, 3);
    QCOMPARE(fromStream.columns.size(), 9u);
    QCOMPARE(lornet::settingsOf(fromStream).layout.Strings(), lornet::TColumnLayout::withDefaultRows().Strings());
}

void TestLayoutProposal::columnsOnlyLaterRecordsFillAreFound()
{
    // The third field is empty in the first 4,000 records and filled in the
    // last 2,000: a source holding its lines is sampled further on too.
    QString text;
    for (int r = 0; r < 6000; ++r)
        text += placed({{0, u"%1"_s.arg(r)}, {8, u"x%1"_s.arg(r % 97)}, {16, r >= 4000 ? u"late"_s : QString()}})
            + u'\n';
    QList<qint64> starts;
    for (const lornet::ProposedColumn &column : proposalOf(text).columns)
        starts << column.start;
    QCOMPARE(starts, (QList<qint64>{1, 8, 17}));

    ForwardLines streaming(text);
    // The same text read as a stream yields just two columns, because the field that is filled
    // from record 4,000 on is not found there.
    QCOMPARE(lornet::proposeLayout(streaming).columns.size(), 2u);
}

void TestLayoutProposal::captionsAreUniqueAndHoldNoEqualsSign()
{
    QRandomGenerator random(3);
    // Each header name tests one rule. "addr" equals "Addr" apart from case and gets a number, "="
    // has nothing left without its equals sign and falls back to its position, and "a=b" loses
    // only the sign. Entries have the form caption=start, so a sign within a caption would make
    // them ambiguous.
    QString text = placed({{0, u"Addr"_s}, {24, u"addr"_s}, {48, u"="_s}, {62, u"a=b"_s}}) + u'\n';
    for (int r = 0; r < 200; ++r)
        text += placed({{0, address(random)},
                        {24, address(random)},
                        {48, QString::number(random.bounded(9))},
                        {62, pick(random, {u"x"_s, u"yy"_s})}})
            + u'\n';
    QStringList captions;
    for (const lornet::ProposedColumn &column : proposalOf(text).columns)
        captions << column.caption;
    QCOMPARE(captions, (QStringList{u"Addr"_s, u"addr 2"_s, u"Column3"_s, u"ab"_s}));
    // The layout takes them as they are.
    QCOMPARE(lornet::settingsOf(proposalOf(text)).layout.entryCount(), 4);
}

void TestLayoutProposal::atMostNineColumnsNamedAndFilledFirst()
{
    // Twelve fields, six characters apart: the ninth is filled in nine records
    // of ten, the tenth to twelfth in three of ten; the header names the twelfth.
    QRandomGenerator random(9);
    // Column 66 is 6 * 11, the place of the twelfth field. This single word must be enough for the
    // line to be taken as a header and skipped.
    QString text = placed({{66, u"Last"_s}}) + u'\n';
    for (int r = 0; r < 500; ++r) {
        QList<std::pair<int, QString>> fields;
        for (int field = 0; field < 12; ++field) {
            const int percentFilled = field < 8 ? 100 : field == 8 ? 90 : 30;
            // Values have two to four digits, so at least two blanks remain between neighbouring
            // fields that are six columns apart.
            if (random.bounded(100) < percentFilled)
                fields.append({6 * field, QString::number(random.bounded(10, 10000))});
        }
        text += placed(fields) + u'\n';
    }
    const LayoutProposal proposal = proposalOf(text);
    QCOMPARE(proposal.skipLines, 1);
    QList<qint64> starts;
    QStringList captions;
    for (const lornet::ProposedColumn &column : proposal.columns) {
        starts << column.start;
        captions << column.caption;
    }
    // The eight fields that are filled in every record stay, and one place is left. The named
    // twelfth takes it at 66 + 1 = 67, though it is filled far less often than the unnamed ninth
    // at 49.
    QCOMPARE(starts, (QList<qint64>{1, 6, 13, 19, 25, 31, 37, 43, 67}));
    QCOMPARE(captions.last(), u"Last"_s);
}

void TestLayoutProposal::textOfOneFieldGetsAnEmptySecondColumn_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("one line") << u"just one line of text"_s;
    QTest::newRow("blank lines") << u"\n\n   \n\n"_s;
}

// Even a text without any fields must give settings that a run accepts, which means at least one
// line per record and two columns.
void TestLayoutProposal::textOfOneFieldGetsAnEmptySecondColumn()
{
    QFETCH(QString, text);
    const LayoutProposal proposal = proposalOf(text);
    QVERIFY(proposal.dataLines >= 1);
    // One field, and an empty second column, which a run needs.
    QCOMPARE(proposal.columns.size(), 2u);
    QCOMPARE(proposal.columns.front().start, 1);
    // The added line stands where a log has its trailer, so the text itself is not the last line.
    // Whatever rows are cut, their second cell must be empty.
    const Rows rows = cut(text + u"\ntrailer"_s, lornet::settingsOf(proposal));
    for (const QStringList &row : rows)
        QCOMPARE(row.last(), QString());
}

void TestLayoutProposal::settingsHoldTheProposal()
{
    LayoutProposal proposal;
    proposal.skipLines = 2;
    proposal.dataLines = 3;
    // Three lines per record need only two widths, as the last line has none. The start 91 is then
    // the first character of the second line, 90 + 1.
    proposal.lineWidths = {90, 12};
    proposal.columns = {{u"Entry"_s, 1}, {u"Rule"_s, 91}};
    const SettingsValues values = lornet::settingsOf(proposal);
    QCOMPARE(values.skipLinesText, u"2"_s);
    QCOMPARE(values.dataLinesText, u"3"_s);
    QCOMPARE(values.lineWidthsText, u"90, 12"_s);
    QCOMPARE(values.layout.Strings(), (QStringList{u"Entry=1"_s, u"Rule=91"_s}));
}

// Nothing here opens a window, so the test runs without a GUI application or a display.
QTEST_GUILESS_MAIN(TestLayoutProposal)
#include "TestLayoutProposal.moc"
