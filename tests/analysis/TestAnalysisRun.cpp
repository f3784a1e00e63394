/*
 * Tests how the lines of a log are grouped into records, joined and cut into the cells of a row.
 * Small checks of cutText and trimControls come first, then whole runs over lines held in memory,
 * with a recording list that keeps rows, captions, widths and calls for comparison. Failing runs
 * are checked for what they leave behind as well as for their message. The last tests cut the same
 * records from Latin-1 bytes and take the run's own rows as the expected result.
 */
#include "AnalysisFakes.h"
#include "MailedLog.h"

#include "lornet/analysis/AnalysisRun.h"

#include <QRandomGenerator>
#include <QTest>

#include <limits>

using lornet::AnalysisRun;
using lornet::TColumnLayout;

using Rows = QList<QStringList>;

namespace {

// The message quotes the input as it was typed, blanks included, so a case fills %1 with "3 " and
// not "3".
const QString NotAnInteger = u"'%1' is not a valid integer value"_s;

// A line of `length` blanks with the given texts placed at 1-based positions.
QString placed(int length, const QList<std::pair<int, QString>> &pieces)
{
    // Each text overwrites as many blanks as it is long, so the line keeps its length provided the
    // text ends within it: 13 characters at position 49 end at 61 of 70.
    QString line(length, u' ');
    for (const auto &[position, text] : pieces)
        line.replace(position - 1, text.size(), text);
    return line;
}

QStringList workedExampleRecord()
{
    // The lines are 70, 96 and 60 long, so the second begins at position 71 of the joined record
    // and the third at 167. "notice", at 6 in its line, thus lies at 76, and the message, 55
    // characters from 6, runs from 172 to the last position, 226. The first two lines end in
    // blanks, which the tests of line widths strip.
    return {
        placed(70,
               {{1, u"7"_s},
                {6, u"2013-07-02"_s},
                {17, u"09:15:30"_s},
                {26, u"10.1.2.3:4567"_s},
                {49, u"10.1.2.254:53"_s}}),
        placed(96, {{6, u"notice"_s}, {26, u"firewall"_s}, {49, u"ACCESS BLOCK"_s}}),
        placed(60, {{6, u"priority:3, from WAN to LAN, TCP, service others, BLOCK"_s}}),
    };
}

QStringList workedExampleRow()
{
    return {u"7"_s,
            u"2013-07-02"_s,
            u"09:15:30"_s,
            u"10.1.2.3:4567"_s,
            u"10.1.2.254:53"_s,
            u"notice"_s,
            u"firewall"_s,
            u"ACCESS BLOCK"_s,
            u"priority:3, from WAN to LAN, TCP, service others, BLOCK"_s};
}

QStringList headerLines()
{
    // Three lines, to go with a skip count of 3.
    return {u"Index Time                Source              Destination         Notes"_s,
            u"      Priority            Category            Note"_s, u"      Message"_s};
}

QStringList defaultCaptions()
{
    return {u"No."_s,      u"Date"_s,     u"Time"_s, u"Source"_s, u"Destination"_s,
            u"Priority"_s, u"Category"_s, u"Note"_s, u"Message"_s};
}

// One column holding the whole joined record, so a row shows exactly which lines made it.
QStringList wholeRecordLayout()
{
    // The first cell reaches up to and including the second start, so 100000 gives it the whole of
    // each record used here and leaves the second cell empty. The second row is needed, since a
    // layout of a single row fails at the first record that is not empty.
    return {u"Record=1"_s, u"Rest=100000"_s};
}

} // namespace

// Qt Test runs the private slots in the order they stand. A slot ending in _data fills a table,
// and the slot of the same name without that ending runs once for each table row, fetching the
// columns by name. A slot without a table runs once.
class TestAnalysisRun : public QObject
{
    Q_OBJECT

private slots:
    void cutText_data();
    void cutText();
    void trimControls_data();
    void trimControls();
    void trimControlsEveryPlace();

    void workedExample();
    void recordLoop_data();
    void recordLoop();
    void cutting_data();
    void cutting();
    void presentationSteps_data();
    void presentationSteps();
    void failures_data();
    void failures();
    void dataLinesBelowOne_data();
    void dataLinesBelowOne();
    void examineLineReadsArraySize();

    void lineWidthsRestoreStrippedBlanks_data();
    void lineWidthsRestoreStrippedBlanks();
    void lineWidthsOnGeneratedLog_data();
    void lineWidthsOnGeneratedLog();
    void lineWidthsPadding_data();
    void lineWidthsPadding();
    void lineWidthsFailures_data();
    void lineWidthsFailures();
    void latin1CutGivesTheRunsRows_data();
    void latin1CutGivesTheRunsRows();
    void latin1CutLeavesABadStartToTheRun();
};

void TestAnalysisRun::cutText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QString>("piece");

    // Added to a start above 0 this overflows qint64, so the case that uses it guards against
    // finding the end of the piece with a plain sum.
    constexpr qint64 huge = std::numeric_limits<qint64>::max();
    const QString text = u"abcdef"_s;
    QTest::newRow("inside") << text << qint64(2) << qint64(3) << u"bcd"_s;
    QTest::newRow("whole") << text << qint64(1) << qint64(6) << text;
    QTest::newRow("last character") << text << qint64(6) << qint64(1) << u"f"_s;
    QTest::newRow("runs past the end") << text << qint64(5) << qint64(10) << u"ef"_s;
    QTest::newRow("start just past the end") << text << qint64(7) << qint64(1) << QString();
    QTest::newRow("start far past the end") << text << qint64(100) << qint64(3) << QString();
    // The start is raised to 1 without shortening the piece: three characters are expected, where
    // counting the place before the text would leave "ab".
    QTest::newRow("start 0 counts as 1, length kept") << text << qint64(0) << qint64(3) << u"abc"_s;
    QTest::newRow("negative start counts as 1") << text << qint64(-5) << qint64(2) << u"ab"_s;
    QTest::newRow("length 0") << text << qint64(3) << qint64(0) << QString();
    QTest::newRow("negative length") << text << qint64(3) << qint64(-2) << QString();
    QTest::newRow("largest length") << text << qint64(2) << huge << u"bcdef"_s;
    // Subtracting 1 from this start, as a change to a 0-based index does, would overflow; it has
    // to be raised to 1 first.
    QTest::newRow("smallest start") << text << std::numeric_limits<qint64>::min() << qint64(2) << u"ab"_s;
    QTest::newRow("empty text") << QString() << qint64(1) << qint64(1) << QString();
}

void TestAnalysisRun::cutText()
{
    QFETCH(QString, text);
    QFETCH(qint64, start);
    QFETCH(qint64, length);
    QFETCH(QString, piece);

    // Compared as QString, for which a null and an empty string are equal, so QString() in the
    // table stands for both.
    QCOMPARE(lornet::cutText(text, start, length).toString(), piece);
}

void TestAnalysisRun::trimControls_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");

    QTest::newRow("blanks") << u"  a b  "_s << u"a b"_s;
    QTest::newRow("control characters") << u"\t\r\n\u0001a\u001F\u0000"_s << u"a"_s;
    QTest::newRow("inside kept") << u"a\t \nb"_s << u"a\t \nb"_s;
    QTest::newRow("blanks only") << u"  \t "_s << QString();
    // Only units up to U+0020 are cut. U+00A0 stays, although QString::trimmed() would take it for
    // white space.
    QTest::newRow("no-break space and DEL stay") << u"\u00A0a\u007F"_s << u"\u00A0a\u007F"_s;
    QTest::newRow("empty") << QString() << QString();
    // Long enough to be looked at eight characters at a time.
    QTest::newRow("long padding") << QString(21, u' ') + u"a  b"_s + QString(19, u'\t') << u"a  b"_s;
    // Seven blanks put the first letter at index 7, the last place of a first step of eight; the
    // text ends at index 22 of 30 characters.
    QTest::newRow("word at the eighth character")
        << QString(7, u' ') + u"abcdefghijklmnop"_s + QString(7, u' ') << u"abcdefghijklmnop"_s;
    // As signed 16-bit numbers U+8000 and U+FFFD are negative, so a signed comparison with the
    // blank would take them for control characters.
    QTest::newRow("high characters are not blanks")
        << u"\uFFFD"_s + QString(16, u' ') + u"\u8000"_s << u"\uFFFD"_s + QString(16, u' ') + u"\u8000"_s;
    QTest::newRow("long blanks only") << QString(17, u'\u0001') << QString();
}

void TestAnalysisRun::trimControls()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);

    QCOMPARE(lornet::trimControls(text).toString(), trimmed);
    // Text of Latin-1 characters trims the same as bytes.
    const QByteArray bytes = text.toLatin1();
    // toLatin1() replaces what Latin-1 lacks, so a text with U+FFFD or U+8000 does not come back
    // the same and has no byte form to check.
    if (QString::fromLatin1(bytes) == text)
        QCOMPARE(QString(lornet::trimControls(QLatin1StringView(bytes))), trimmed);
}

void TestAnalysisRun::trimControlsEveryPlace()
{
    // Blanks of every kind around a text that starts at `first` and ends at
    // `last`, across the 8-, 16-, 32- and 64-unit steps of the quick paths.
    const char16_t blanks[] = {u' ', u'\t', u'\0', u'\x1F', u'\r'};
    // Lengths 1 to 70 with every start and end give 59640 texts. A length of 0 skips the inner
    // loops and leaves only the check of a blank text.
    for (qsizetype length = 0; length <= 70; ++length) {
        for (qsizetype first = 0; first < length; ++first) {
            for (qsizetype last = first; last < length; ++last) {
                QString text(length, u' ');
                // 7 and 5 share no factor, so any five neighbours hold all five kinds of blank,
                // and the length shifts where the pattern starts: for length 5 the indices are 0,
                // 2, 4, 1, 3.
                for (qsizetype i = 0; i < length; ++i)
                    text[i] = blanks[(i * 7 + length) % 5];
                // Plain letters take turns with U+007F and U+FFFF, which must not count as blanks.
                // When first equals last, the second assignment wins, and the unit is still no
                // blank.
                text[first] = first % 3 == 0 ? u'\x7F' : u'a';
                text[last] = last % 2 == 0 ? u'\xFFFF' : u'z';
                const QStringView expected = QStringView(text).sliced(first, last - first + 1);
                if (lornet::trimControls(text) != expected)
                    QFAIL(qPrintable(u"length %1, text from %2 to %3"_s.arg(length).arg(first).arg(last)));
            }
        }
        const QString onlyBlanks(length, u'\x01');
        QVERIFY(lornet::trimControls(onlyBlanks).isEmpty());
    }
    // The same for bytes, whose quick paths step by 8 and 16.
    for (qsizetype length = 0; length <= 70; ++length) {
        for (qsizetype first = 0; first < length; ++first) {
            for (qsizetype last = first; last < length; ++last) {
                QByteArray text(length, ' ');
                for (qsizetype i = 0; i < length; ++i)
                    text[i] = char(blanks[(i * 7 + length) % 5]);
                text[first] = first % 3 == 0 ? '\x7F' : 'a';
                // The byte 0xFF is -1 where char is signed, which is below the blank unless it is
                // compared as unsigned.
                text[last] = last % 2 == 0 ? '\xFF' : 'z';
                const QLatin1StringView trimmed = lornet::trimControls(QLatin1StringView(text));
                // Address and size are compared, not the text: the result has to be a view of the
                // very bytes passed in.
                if (trimmed.data() != text.constData() + first || trimmed.size() != last - first + 1)
                    QFAIL(qPrintable(u"bytes: length %1, text from %2 to %3"_s.arg(length).arg(first).arg(last)));
            }
        }
        const QByteArray onlyBlanks(length, '\x01');
        QVERIFY(lornet::trimControls(QLatin1StringView(onlyBlanks)).isEmpty());
    }
}

void TestAnalysisRun::workedExample()
{
    const QStringList record = workedExampleRecord();
    // 70 + 96 + 60: a change to the example's lengths shows here before it shifts any cell.
    QCOMPARE(record.join(QString()).size(), 226);
    VectorLineSource lines(headerLines() + record + QStringList{u"End of Logs"_s});
    const TColumnLayout layout = TColumnLayout::withDefaultRows();
    RecordingPresentation list;
    AnalysisRun run;

    // The three values are the lines to skip, the lines of a record and the layout. The list is
    // given twice, so the rows and the calls on captions and column widths are recorded in one
    // object.
    run.run({u"3"_s, u"3"_s, layout}, lines, list, list);

    QCOMPARE(list.rows, Rows{workedExampleRow()});
    QCOMPARE(list.captions, defaultCaptions());
    QCOMPARE(run.SkipLines(), 3);
    QCOMPARE(run.DataLines(), 3);
    QCOMPARE(run.ArraySize(), 9);
    // Three header lines and three record lines have the indices 0 to 5; the trailer has 6.
    QCOMPARE(lines.highestIndexRead, 5); // the trailer line is never read
    QCOMPARE(list.suspended, 0);
}

void TestAnalysisRun::recordLoop_data()
{
    QTest::addColumn<QString>("skip");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Rows>("rows");

    const QString trailer = u"End of Logs"_s;
    const QString head = u"h0\nh1\nh2\n"_s;
    const QString twoRecords = head + u"a0\na1\na2\nb0\nb1\nb2\n"_s;
    const Rows both{{u"a0a1a2"_s, QString()}, {u"b0b1b2"_s, QString()}};

    // A record is started only when at least one more line follows its first. With 10 lines,
    // records start at 3 and 6, and 9 is the last line, so the trailer is left out.
    QTest::newRow("trailer not read") << u"3"_s << u"3"_s << twoRecords + trailer << both;
    QTest::newRow("trailer and final line break") << u"3"_s << u"3"_s << twoRecords + trailer + u'\n' << both;
    // Nine lines: the second record starts at 6 and is read to the end at 8, so a text that ends
    // with a full record of several lines loses nothing.
    QTest::newRow("records without trailer") << u"3"_s << u"3"_s << twoRecords << both;
    // Six lines, as the final line break begins no further one: records start at 3 and 4, and 5 is
    // the last line, which starts none.
    QTest::newRow("one line per record, last line unread")
        << u"3"_s << u"1"_s << head + u"l0\nl1\nl2\n"_s << Rows{{u"l0"_s, QString()}, {u"l1"_s, QString()}};
    QTest::newRow("single line after a record")
        << u"3"_s << u"3"_s << head + u"a0\na1\na2\nx"_s << Rows{{u"a0a1a2"_s, QString()}};
    QTest::newRow("short last record") << u"3"_s << u"3"_s << head + u"a0\na1\na2\nb0\nb1"_s
                                       << Rows{{u"a0a1a2"_s, QString()}, {u"b0b1"_s, QString()}};
    // Three empty lines join to an empty record, which is passed over. The next case has blanks in
    // its lines, so its record has a length and makes a row of empty cells.
    QTest::newRow("empty record makes no row")
        << u"3"_s << u"3"_s << head + u"\n\n\nb0\nb1\nb2\n"_s + trailer << Rows{{u"b0b1b2"_s, QString()}};
    QTest::newRow("blank record makes an empty row") << u"3"_s << u"3"_s << head + u" \n\t \n\nb0\nb1\nb2\n"_s + trailer
                                                     << Rows{{QString(), QString()}, {u"b0b1b2"_s, QString()}};
    QTest::newRow("empty text") << u"3"_s << u"3"_s << QString() << Rows();
    // The one line after the header is the last line, so it starts no record; one line more, as in
    // the next case, is enough.
    QTest::newRow("SkipLines + 1 lines") << u"3"_s << u"3"_s << head + u"a0"_s << Rows();
    QTest::newRow("SkipLines + 2 lines") << u"3"_s << u"3"_s << head + u"a0\na1"_s << Rows{{u"a0a1"_s, QString()}};
    QTest::newRow("no header lines") << u"0"_s << u"2"_s << u"a0\na1\nb0\nb1\nt"_s
                                     << Rows{{u"a0a1"_s, QString()}, {u"b0b1"_s, QString()}};

    // Lines before the first read as empty text.
    const QString five = u"l0\nl1\nl2\nl3\nl4"_s;
    // Records start at -2 and 1: the first covers -2, -1 and 0 and so gets only l0.
    QTest::newRow("negative skip, partly before the text")
        << u"-2"_s << u"3"_s << five << Rows{{u"l0"_s, QString()}, {u"l1l2l3"_s, QString()}};
    // Records start at -6, -3, 0 and 3. The first two lie wholly before the text and are empty, so
    // they make no row; the last ends short with l3 and l4.
    QTest::newRow("negative skip, a whole record before the text")
        << u"-6"_s << u"3"_s << five << Rows{{u"l0l1l2"_s, QString()}, {u"l3l4"_s, QString()}};
    // Records start at -7, -4, -1 and 2; the one from -1 takes l0 and l1.
    QTest::newRow("negative skip, records straddle the first line")
        << u"-7"_s << u"3"_s << five << Rows{{u"l0l1"_s, QString()}, {u"l2l3l4"_s, QString()}};

    // Extreme counts end at once instead of looping or overflowing.
    QTest::newRow("lowest skip, one line per record")
        << u"-2147483648"_s << u"1"_s << five
        << Rows{{u"l0"_s, QString()}, {u"l1"_s, QString()}, {u"l2"_s, QString()}, {u"l3"_s, QString()}};
    // The first record covers -2147483648 to -2, so the second starts at -1 and takes all five
    // lines.
    QTest::newRow("lowest skip, largest record")
        << u"-2147483648"_s << u"2147483647"_s << five << Rows{{u"l0l1l2l3l4"_s, QString()}};
    QTest::newRow("largest skip") << u"2147483647"_s << u"1"_s << five << Rows();
    // $ marks a hexadecimal number, here 2147483647 twice; their sum does not fit in 32 bits.
    QTest::newRow("largest skip and record") << u"$7FFFFFFF"_s << u"$7FFFFFFF"_s << five << Rows();
    // The record after this one would start at 1 + 2147483647, one more than a 32-bit int can
    // hold.
    QTest::newRow("largest record") << u"1"_s << u"2147483647"_s << five << Rows{{u"l1l2l3l4"_s, QString()}};
}

void TestAnalysisRun::recordLoop()
{
    QFETCH(QString, skip);
    QFETCH(QString, data);
    QFETCH(QString, text);
    QFETCH(Rows, rows);

    VectorLineSource lines = VectorLineSource::fromText(text);
    const TColumnLayout layout = layoutOf(wholeRecordLayout());
    RecordingPresentation list;
    // A row from before, which must be gone after the run, also in the cases that expect no rows.
    list.rows = {{u"previous run"_s}};
    AnalysisRun run;

    run.run({skip, data, layout}, lines, list, list);

    QCOMPARE(list.rows, rows);
    // The layout has two rows, so only the first two captions are set by the run.
    QCOMPARE(list.captions.first(2), (QStringList{u"Record"_s, u"Rest"_s}));
    QCOMPARE(list.suspended, 0);
}

// Column 1 starts at 1 whatever its own start says and ends at the second start, included. A
// column in between ends one before the next start, and the last runs to the end of the record.
// For starts 1, 3 and 5 that is 1 to 3, 3 to 4 and 5 to 8: "abc", "cd", "efgh".
void TestAnalysisRun::cutting_data()
{
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QStringList>("row");

    // Each case cuts the one-line record "abcdefgh".
    QTest::newRow("column 1 overlaps column 2 by one character")
        << QStringList{u"A=1"_s, u"B=3"_s, u"C=5"_s} << QStringList{u"abc"_s, u"cd"_s, u"efgh"_s};
    QTest::newRow("first start is never read")
        << QStringList{u"A=99"_s, u"B=3"_s, u"C=5"_s} << QStringList{u"abc"_s, u"cd"_s, u"efgh"_s};
    QTest::newRow("second start moves column 1 end and column 2 start")
        << QStringList{u"A=1"_s, u"B=4"_s, u"C=5"_s} << QStringList{u"abcd"_s, u"d"_s, u"efgh"_s};
    // The second column's length is 3 - 5, which is negative, so it is empty; the third still
    // starts at 3.
    QTest::newRow("start before the previous one empties that column")
        << QStringList{u"A=1"_s, u"B=5"_s, u"C=3"_s} << QStringList{u"abcde"_s, QString(), u"cdefgh"_s};
    // Two rows have an empty caption, and the start found for either is that of the first, 4. So
    // the second column has length 4 - 4 = 0 and the third starts at 4, not 7.
    QTest::newRow("empty captions share the first one's start")
        << QStringList{u"A=1"_s, u"=4"_s, u"=7"_s} << QStringList{u"abcd"_s, QString(), u"defgh"_s};
    QTest::newRow("starts past the end") << QStringList{u"A=1"_s, u"B=20"_s, u"C=30"_s}
                                         << QStringList{u"abcdefgh"_s, QString(), QString()};
    // The first column has length 0. The second has 2 - 0 = 2 and its start counts as 1, giving
    // "ab", as in the cutText cases.
    QTest::newRow("start 0") << QStringList{u"A=1"_s, u"B=0"_s, u"C=2"_s}
                             << QStringList{QString(), u"ab"_s, u"bcdefgh"_s};
    QTest::newRow("hexadecimal and blank-led starts")
        << QStringList{u"A=1"_s, u"B=$3"_s, u"C= 0x5"_s} << QStringList{u"abc"_s, u"cd"_s, u"efgh"_s};
    QTest::newRow("one column per character")
        << QStringList{u"A=1"_s, u"B=1"_s, u"C=2"_s, u"D=3"_s} << QStringList{u"a"_s, u"a"_s, u"b"_s, u"cdefgh"_s};
}

void TestAnalysisRun::cutting()
{
    QFETCH(QStringList, layout);
    QFETCH(QStringList, row);

    // The second line lets the first start a record; a single line would make no row.
    VectorLineSource lines({u"abcdefgh"_s, u"unread last line"_s});
    RecordingPresentation list;
    AnalysisRun run;

    run.run({u"0"_s, u"1"_s, layoutOf(layout)}, lines, list, list);

    QCOMPARE(list.rows, Rows{row});
}

void TestAnalysisRun::presentationSteps_data()
{
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QList<int>>("widths");

    // The fitted widths are written as characters times this constant: "2013-07-02" has 10,
    // "09:15:30" has 8 and both addresses have 13.
    const int fit = RecordingPresentation::PixelsPerCharacter;
    const QStringList fiveRows{u"No.=1"_s, u"Date=5"_s, u"Time=17"_s, u"Source=26"_s, u"Destination=49"_s};
    // Columns 1 to 4 get their widths before the list is cleared, column 0 none. After the rows
    // each column is set to -1, the request to fit it, and the captions come last, after resume,
    // in the order of the layout.
    QTest::newRow("five layout rows") << fiveRows << QStringList{u"suspend"_s,          u"minWidth 1"_s,
                                                                 u"width 1 45"_s,       u"minWidth 2"_s,
                                                                 u"width 2 45"_s,       u"minWidth 3"_s,
                                                                 u"width 3 45"_s,       u"minWidth 4"_s,
                                                                 u"width 4 70"_s,       u"clear"_s,
                                                                 u"addRow"_s,           u"width 0 -1"_s,
                                                                 u"width 1 -1"_s,       u"width 2 -1"_s,
                                                                 u"width 3 -1"_s,       u"width 4 -1"_s,
                                                                 u"resume"_s,           u"caption 0 No."_s,
                                                                 u"caption 1 Date"_s,   u"caption 2 Time"_s,
                                                                 u"caption 3 Source"_s, u"caption 4 Destination"_s}
                                      << QStringList{u"No."_s,      u"Date"_s,        u"Time"_s,
                                                     u"Source"_s,   u"Destination"_s, u"Priority"_s,
                                                     u"Category"_s, u"Note"_s,        u"Message"_s}
                                      // Only the fitted columns change; the others keep the widths they had.
                                      << QList<int>{35, 10 * fit, 8 * fit, 13 * fit, 13 * fit, 200, 200, 200, 200};
    // Column 0 is still fitted and gets an empty caption, as an empty layout counts as one column;
    // failures_data() expects an ArraySize of 1 for it.
    QTest::newRow("empty layout") << QStringList()
                                  << QStringList{u"suspend"_s, u"clear"_s, u"width 0 -1"_s, u"resume"_s,
                                                 u"caption 0 "_s}
                                  << QStringList{QString(),     u"Date"_s,     u"Time"_s, u"Source"_s, u"Destination"_s,
                                                 u"Priority"_s, u"Category"_s, u"Note"_s, u"Message"_s}
                                  << QList<int>{35, 200, 200, 200, 200, 200, 200, 200, 200};
}

void TestAnalysisRun::presentationSteps()
{
    QFETCH(QStringList, layout);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, captions);
    QFETCH(QList<int>, widths);

    // An empty layout fails at the first non-empty record, so it gets only an empty
    // record: its run ends normally, since the cutting is never reached.
    const QString record = layout.isEmpty() ? QString() : workedExampleRecord().first();
    VectorLineSource lines({record, u"End of Logs"_s});
    RecordingPresentation list;
    list.widths.fill(200);
    AnalysisRun run;

    run.run({u"0"_s, u"1"_s, layoutOf(layout)}, lines, list, list);

    QCOMPARE(list.calls, calls);
    QCOMPARE(list.captions, captions);
    QCOMPARE(list.widths, widths);
}

void TestAnalysisRun::failures_data()
{
    QTest::addColumn<QString>("skip");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QStringList>("text");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QList<int>>("counts"); // SkipLines, DataLines, ArraySize after the run
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QList<int>>("widths");

    // Before each case a run left SkipLines 7, DataLines 8, ArraySize 9 and the list
    // holds one old row, with every column 200 wide.
    const QStringList defaults = TColumnLayout::withDefaultRows().Strings();
    const QStringList example = headerLines() + workedExampleRecord();
    const Rows oldRows{{u"old"_s}};
    const QList<int> untouched(9, 200);
    // The widths that columns 1 to 8 are given at the start of a run; column 0 gets none and keeps
    // 200.
    const QList<int> reset{200, 45, 45, 45, 70, 50, 60, 40, 55};
    QStringList tenRows = defaults;
    tenRows << u"Extra=300"_s;
    QStringList badDestination = defaults;
    // Index 4 is the fifth row. Its start also ends the Source cell before it, so a cut with this
    // layout gets three cells, No., Date and Time, and fails at the fourth.
    badDestination[4] = u"Destination=4 9"_s;

    // The blank after the 3 is not accepted, and the run stops before anything is changed.
    QTest::newRow("SkipLines no integer") << u"3 "_s << u"3"_s << defaults << example << NotAnInteger.arg(u"3 "_s)
                                          << QList<int>{7, 8, 9} << oldRows << untouched;
    // The skip count was stored before this one was read, so it is 3 while the others are those of
    // the run before.
    QTest::newRow("DataLines no integer") << u"3"_s << u"three"_s << defaults << example << NotAnInteger.arg(u"three"_s)
                                          << QList<int>{3, 8, 9} << oldRows << untouched;
    // The widths of columns 1 to 8 are set before the tenth row fails, and the list is not cleared
    // yet, so the old row is still there.
    QTest::newRow("ten layout rows") << u"3"_s << u"3"_s << tenRows << example << u"Argument out of range"_s
                                     << QList<int>{3, 3, 10} << oldRows << reset;
    // Cutting the first cell needs the second start, at index 1. The row was added by then, so it
    // stays with an empty first cell.
    QTest::newRow("one layout row") << u"3"_s << u"3"_s << QStringList{u"No.=1"_s} << example
                                    << u"List index out of bounds (1)"_s << QList<int>{3, 3, 1} << Rows{{QString()}}
                                    << untouched;
    QTest::newRow("no layout rows") << u"3"_s << u"3"_s << QStringList() << example << NotAnInteger.arg(QString())
                                    << QList<int>{3, 3, 1} << Rows{{QString()}} << untouched;
    // The start is the text after "=", here empty. ArraySize is 2, so column 1 has been given its
    // width of 45 before the cut fails.
    QTest::newRow("empty second layout row")
        << u"3"_s << u"3"_s << QStringList{u"No.=1"_s, u"="_s} << example << NotAnInteger.arg(QString())
        << QList<int>{3, 3, 2} << Rows{{QString()}} << QList<int>{200, 45, 200, 200, 200, 200, 200, 200, 200};
    // Cells before the bad start are cut, as a cut that converts each start when it needs it would.
    QTest::newRow("bad start, part of the row cut")
        << u"3"_s << u"3"_s << badDestination << example << NotAnInteger.arg(u"4 9"_s) << QList<int>{3, 3, 9}
        << Rows{workedExampleRow().first(3)} << reset;
    // The empty first record makes no row and needs no start, so "x" is read only for the second
    // record, "abc".
    QTest::newRow("bad start after an empty record")
        << u"3"_s << u"3"_s << QStringList{u"A=1"_s, u"B=x"_s}
        << headerLines() + QStringList{QString(), QString(), QString(), u"a"_s, u"b"_s, u"c"_s}
        << NotAnInteger.arg(u"x"_s) << QList<int>{3, 3, 2} << Rows{{QString()}}
        << QList<int>{200, 45, 200, 200, 200, 200, 200, 200, 200};
}

void TestAnalysisRun::failures()
{
    QFETCH(QString, skip);
    QFETCH(QString, data);
    QFETCH(QStringList, layout);
    QFETCH(QStringList, text);
    QFETCH(QString, failure);
    QFETCH(QList<int>, counts);
    QFETCH(Rows, rows);
    QFETCH(QList<int>, widths);

    AnalysisRun run;
    RecordingPresentation list;
    VectorLineSource noLines({});
    // Without lines the run makes no rows but stores its counts, so a count that the failing run
    // did not reach still shows 7, 8 or 9.
    run.run({u"7"_s, u"8"_s, TColumnLayout::withDefaultRows()}, noLines, list, list);
    // "#" differs from the default caption "No.", so captions written before the failure would
    // show.
    const QStringList captionsBefore{u"#"_s,        u"Date"_s,     u"Time"_s, u"Source"_s, u"Destination"_s,
                                     u"Priority"_s, u"Category"_s, u"Note"_s, u"Message"_s};
    list.captions = captionsBefore;
    list.rows = {{u"old"_s}};
    list.widths.fill(200);

    VectorLineSource lines(text);
    const TColumnLayout columnLayout = layoutOf(layout);
    QCOMPARE(failureOf([&] { run.run({skip, data, columnLayout}, lines, list, list); }), failure);

    QCOMPARE((QList<int>{run.SkipLines(), run.DataLines(), run.ArraySize()}), counts);
    QCOMPARE(list.rows, rows);
    QCOMPARE(list.widths, widths);
    QCOMPARE(list.captions, captionsBefore);
    // Updates suspended during the run are resumed after a failure too.
    QCOMPARE(list.suspended, 0);
}

void TestAnalysisRun::dataLinesBelowOne_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("dataLines");

    QTest::newRow("zero") << u"0"_s << 0;
    QTest::newRow("negative") << u"-3"_s << -3;
    QTest::newRow("lowest") << u"-2147483648"_s << std::numeric_limits<int>::min();
    // As a signed 32-bit number $FFFFFFFF is -1.
    QTest::newRow("hexadecimal -1") << u"$FFFFFFFF"_s << -1;
}

void TestAnalysisRun::dataLinesBelowOne()
{
    QFETCH(QString, data);
    QFETCH(int, dataLines);

    AnalysisRun run;
    RecordingPresentation list;
    list.rows = {{u"old"_s}};
    VectorLineSource lines(headerLines() + workedExampleRecord());

    QCOMPARE(failureOf([&] {
                 run.run({u"2"_s, data, TColumnLayout::withDefaultRows()}, lines, list, list);
             }),
             u"Data Record must be at least 1 Line"_s);
    // Both counts are stored before the check rejects the second one. ArraySize is still the 0 of
    // a new AnalysisRun, and the list was sent no call.
    QCOMPARE(run.SkipLines(), 2);
    QCOMPARE(run.DataLines(), dataLines);
    QCOMPARE(run.ArraySize(), 0);
    QCOMPARE(list.calls, QStringList());
    QCOMPARE(list.rows, (Rows{{u"old"_s}}));
}

void TestAnalysisRun::examineLineReadsArraySize()
{
    // Cuts with the column count of the last run, which it leaves as it is.
    AnalysisRun run;
    RecordingPresentation list;
    const TColumnLayout layout = TColumnLayout::withDefaultRows();
    const QString record = workedExampleRecord().join(QString());

    // No run has set the column count, so it is 0, yet the first column is cut: one cell.
    run.RI_examineLine(record, layout, list);
    QCOMPARE(list.rows, Rows{{u"7"_s}});
    QCOMPARE(run.ArraySize(), 0);

    VectorLineSource noLines({});
    // A run without lines clears the list and sets the count to 3, from the first three layout
    // rows.
    run.run({u"0"_s, u"1"_s, layoutOf(layout.Strings().first(3))}, noLines, list, list);
    run.RI_examineLine(record, layout, list);
    run.RI_examineLine(QString(), layout, list);
    // The third column is now the last, so it runs from position 17, index 16, to the end of the
    // record, although the layout passed has more rows. The empty record added no row.
    QCOMPARE(list.rows, (Rows{workedExampleRow().first(2) << record.mid(16).trimmed()}));
    QCOMPARE(run.ArraySize(), 3);
}

void TestAnalysisRun::lineWidthsRestoreStrippedBlanks_data()
{
    QTest::addColumn<QStringList>("record");
    QTest::addColumn<QString>("widths");
    QTest::addColumn<QStringList>("row");

    QStringList strippedRecord = workedExampleRecord();
    for (QString &line : strippedRecord)
        line = withoutTrailingBlanks(line);
    QCOMPARE(strippedRecord.join(QString()).size(), 181);

    QTest::newRow("pristine, no widths") << workedExampleRecord() << QString() << workedExampleRow();
    QTest::newRow("pristine, default widths") << workedExampleRecord() << u"70, 96"_s << workedExampleRow();
    QTest::newRow("stripped, default widths") << strippedRecord << u"70, 96"_s << workedExampleRow();
    // Without widths the later lines move left and the cut falls inside words.
    QTest::newRow("stripped, no widths") << strippedRecord << QString()
                                         << QStringList{u"7"_s,
                                                        u"2013-07-02"_s,
                                                        u"09:15:30"_s,
                                                        u"10.1.2.3:4567"_s,
                                                        u"10.1.2.254:53     notice"_s,
                                                        u"firewall"_s,
                                                        u"ACCESS BL"_s,
                                                        u"OCK     priority:3, from WAN to LAN, TCP, service oth"_s,
                                                        u"ers, BLOCK"_s};
}

void TestAnalysisRun::lineWidthsRestoreStrippedBlanks()
{
    QFETCH(QStringList, record);
    QFETCH(QString, widths);
    QFETCH(QStringList, row);

    VectorLineSource lines(headerLines() + record + QStringList{u"End of Logs"_s});
    const TColumnLayout layout = TColumnLayout::withDefaultRows();
    RecordingPresentation list;
    AnalysisRun run;

    // At most two widths are given for three lines, as the last line of a record is not padded.
    run.run({u"3"_s, u"3"_s, layout, widths}, lines, list);

    QCOMPARE(list.rows, Rows{row});
}

void TestAnalysisRun::lineWidthsOnGeneratedLog_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("widths");
    QTest::addColumn<bool>("asGenerated");

    const QString pristine = pristineLog();
    // If stripping changed nothing, the stripped cases would test the same text as the pristine
    // ones.
    QVERIFY(stripped(pristine) != pristine);
    QTest::newRow("pristine, no widths") << pristine << QString() << true;
    QTest::newRow("pristine, default widths") << pristine << u"70, 96"_s << true;
    QTest::newRow("stripped, default widths") << stripped(pristine) << u"70, 96"_s << true;
    QTest::newRow("stripped, no widths") << stripped(pristine) << QString() << false;
    // The second line does not get its blanks back, so the third still lies too far left.
    QTest::newRow("stripped, first width only") << stripped(pristine) << u"70"_s << false;
}

void TestAnalysisRun::lineWidthsOnGeneratedLog()
{
    QFETCH(QString, text);
    QFETCH(QString, widths);
    QFETCH(bool, asGenerated);

    const Rows rows = cutRows(text, widths);
    // Stripping changes where cells are cut, not how many lines there are, so twelve rows are
    // expected in each case.
    QCOMPARE(rows.size(), 12);
    // The false cases show that the rows differ without the right widths, so the true ones depend
    // on the padding.
    if (asGenerated)
        QCOMPARE(rows, generatedRows());
    else
        QVERIFY(rows != generatedRows());
}

void TestAnalysisRun::lineWidthsPadding_data()
{
    QTest::addColumn<QString>("skip");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("widths");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Rows>("rows");

    // Each record's last line ends in a letter, so the padding before it shows.
    QTest::newRow("short lines padded") << u"0"_s << u"3"_s << u"4, 3"_s << u"ab\nc\nz\nt"_s
                                        << Rows{{u"ab  c  z"_s, QString()}};
    QTest::newRow("longer line not cut") << u"0"_s << u"2"_s << u"2"_s << u"abcd\nz\nt"_s
                                         << Rows{{u"abcdz"_s, QString()}};
    QTest::newRow("line of its width unchanged")
        << u"0"_s << u"2"_s << u"2"_s << u"ab\nz\nt"_s << Rows{{u"abz"_s, QString()}};
    // The first line is padded to 4 and the second has no width: "ab  " + "c" + "z".
    QTest::newRow("missing width: no padding")
        << u"0"_s << u"3"_s << u"4"_s << u"ab\nc\nz\nt"_s << Rows{{u"ab  cz"_s, QString()}};
    // Widths go by place in the record and start again with each one: a and c, the first lines,
    // are padded to 3, while 5 and 7 belong to no line that is padded.
    QTest::newRow("last line of a record never padded, extra widths unused")
        << u"0"_s << u"2"_s << u"3, 5, 7"_s << u"a\nb\nc\nd\nt"_s
        << Rows{{u"a  b"_s, QString()}, {u"c  d"_s, QString()}};
    QTest::newRow("one line per record: widths unused")
        << u"0"_s << u"1"_s << u"70, 96"_s << u"ab\nc\nt"_s << Rows{{u"ab"_s, QString()}, {u"c"_s, QString()}};
    QTest::newRow("zero width") << u"0"_s << u"2"_s << u"0"_s << u"ab\nz\nt"_s << Rows{{u"abz"_s, QString()}};
    QTest::newRow("header lines not padded")
        << u"1"_s << u"2"_s << u"3"_s << u"h\na\nz\nt"_s << Rows{{u"a  z"_s, QString()}};
    // The second record has two of its three lines. c is padded to 3; blanks after d would be
    // trimmed off its cell.
    QTest::newRow("short last record: its lines padded") << u"0"_s << u"3"_s << u"3, 3"_s << u"a\nb\nz\nc\nd"_s
                                                         << Rows{{u"a  b  z"_s, QString()}, {u"c  d"_s, QString()}};
    // Padding does not turn a record of empty lines into a row; one of blanks makes a row, as always.
    QTest::newRow("empty record still makes no row")
        << u"0"_s << u"3"_s << u"4, 4"_s << u"\n\n\na\nb\nz\nt"_s << Rows{{u"a   b   z"_s, QString()}};
    QTest::newRow("blank record still makes an empty row") << u"0"_s << u"3"_s << u"4, 4"_s << u" \n\n\na\nb\nz\nt"_s
                                                           << Rows{{QString(), QString()}, {u"a   b   z"_s, QString()}};
    // The first record covers -1 and 0, so "a" is its second and last line. In the next record b
    // comes first and is padded to 3.
    QTest::newRow("negative skip: lines before the text add nothing")
        << u"-1"_s << u"2"_s << u"3"_s << u"a\nb\nz\nt"_s << Rows{{u"a"_s, QString()}, {u"b  z"_s, QString()}};
}

void TestAnalysisRun::lineWidthsPadding()
{
    QFETCH(QString, skip);
    QFETCH(QString, data);
    QFETCH(QString, widths);
    QFETCH(QString, text);
    QFETCH(Rows, rows);

    VectorLineSource lines = VectorLineSource::fromText(text);
    const TColumnLayout layout = layoutOf(wholeRecordLayout());
    RecordingPresentation list;
    AnalysisRun run;

    run.run({skip, data, layout, widths}, lines, list);

    QCOMPARE(list.rows, rows);
    QCOMPARE(run.lineWidths(), lornet::parseLineWidths(widths));
}

void TestAnalysisRun::lineWidthsFailures_data()
{
    QTest::addColumn<QString>("skip");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QList<int>>("counts"); // SkipLines, DataLines, ArraySize after the run

    // Each case has bad widths; the failures of the boxes above the widths come first.
    const QStringList defaults = TColumnLayout::withDefaultRows().Strings();
    QStringList tenRows = defaults;
    tenRows << u"Extra=300"_s;
    const QString badWidths = u"Line widths: 'x' is not a valid integer value"_s;
    QTest::newRow("SkipLines first") << u"3 "_s << u"3"_s << defaults << NotAnInteger.arg(u"3 "_s)
                                     << QList<int>{7, 8, 9};
    QTest::newRow("DataLines next") << u"3"_s << u"y"_s << defaults << NotAnInteger.arg(u"y"_s) << QList<int>{3, 8, 9};
    QTest::newRow("DataLines below one next")
        << u"3"_s << u"0"_s << defaults << u"Data Record must be at least 1 Line"_s << QList<int>{3, 0, 9};
    QTest::newRow("then the widths") << u"3"_s << u"3"_s << defaults << badWidths << QList<int>{3, 3, 9};
    // Ten rows are too many as well, yet the widths fail first: ArraySize is still 9, where
    // failures_data() has 10 for the same layout.
    QTest::newRow("widths before the layout") << u"3"_s << u"3"_s << tenRows << badWidths << QList<int>{3, 3, 9};
}

void TestAnalysisRun::lineWidthsFailures()
{
    QFETCH(QString, skip);
    QFETCH(QString, data);
    QFETCH(QStringList, layout);
    QFETCH(QString, failure);
    QFETCH(QList<int>, counts);

    AnalysisRun run;
    RecordingPresentation list;
    VectorLineSource noLines({});
    // Leaves the counts at 7, 8 and 9 and the widths at a single 5, so that a change by the
    // failing run shows.
    run.run({u"7"_s, u"8"_s, TColumnLayout::withDefaultRows(), u"5"_s}, noLines, list);
    // Drops that run's calls, so that an empty list of calls speaks for the failing run alone.
    list.calls.clear();
    list.rows = {{u"old"_s}};

    VectorLineSource lines(headerLines() + workedExampleRecord());
    const TColumnLayout columnLayout = layoutOf(layout);
    // 70 is valid and x is not: the widths must not be stored in part.
    QCOMPARE(failureOf([&] { run.run({skip, data, columnLayout, u"70, x"_s}, lines, list); }), failure);

    QCOMPARE((QList<int>{run.SkipLines(), run.DataLines(), run.ArraySize()}), counts);
    // The widths of the last run that read them stay, like the counts.
    QCOMPARE(run.lineWidths(), lornet::LineWidths{5});
    QCOMPARE(list.calls, QStringList());
    QCOMPARE(list.rows, (Rows{{u"old"_s}}));
}

// The cut of records straight from their bytes gives the cells the run gives
// for the same lines, record for record, wherever a cell lies: within a line,
// across a line's padding or a join, past the record's end.
void TestAnalysisRun::latin1CutGivesTheRunsRows_data()
{
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("widths");
    QTest::addColumn<QStringList>("lines");

    const QStringList threeColumns{u"A=1"_s, u"B=4"_s, u"C=9"_s};
    // Records of two lines: "abcdef" + "ghijkl" is cut to "abcd", "defgh" and "ijkl", so the
    // second cell crosses the join after f.
    QTest::newRow("cells within lines and across joins")
        << threeColumns << u"2"_s << QString() << QStringList{u"abcdef"_s, u"ghijkl"_s, u"mnopqr"_s, u"st"_s};
    QTest::newRow("blanks at a join: the cell is the text before it")
        << threeColumns << u"2"_s << QString() << QStringList{u"ab  "_s, u"  cdefgh"_s, u"x"_s};
    QTest::newRow("text on both sides of a join, with a tab and controls between")
        << QStringList{u"A=1"_s, u"B=2"_s, u"C=12"_s} << u"2"_s << QString()
        << QStringList{u"xab\t"_s, u"\u0001 cd\u001F"_s, u"x"_s};
    // Padded, the first record is "xab   c    d  ": cell B takes 2 to 19 and becomes "ab   c
    // d", with the padding inside it kept.
    QTest::newRow("padding inside a cell, trimmed at its ends")
        << QStringList{u"A=1"_s, u"B=2"_s, u"C=20"_s} << u"3"_s << u"6, 5"_s
        << QStringList{u"xab"_s, u"c"_s, u"d  "_s, u"next"_s, u"x"_s};
    // The first line fills 10 places, of which 4 to 10 are padding. Cell B takes 4 to 7 and is
    // empty; C starts at 8 and trims to "z".
    QTest::newRow("a cell of padding alone")
        << QStringList{u"A=1"_s, u"B=4"_s, u"C=8"_s} << u"2"_s << u"10"_s << QStringList{u"abc"_s, u"z"_s, u"t"_s};
    QTest::newRow("a cell from a line's text into its padding, the text's length changing")
        << QStringList{u"A=1"_s, u"B=3"_s, u"C=10"_s} << u"2"_s << u"10"_s
        << QStringList{u"abcde"_s, u"fghij"_s, u"ab d"_s, u"klm"_s, u"abcde"_s, u"n"_s, u"t"_s};
    QTest::newRow("trailing controls and tabs on every line")
        << QStringList{u"A=1"_s, u"B=3"_s, u"C=7"_s} << u"2"_s << u"8"_s
        << QStringList{u"ab\t\t"_s, u"cd\u0001\u0002"_s, u"ef \t"_s, u"\t\tgh"_s, u"x"_s};
    // The first record has 11 characters, so the starts 12 and 20 lie past its end; the second has
    // 24 and reaches both.
    QTest::newRow("a last line shorter than a start")
        << QStringList{u"A=1"_s, u"B=5"_s, u"C=12"_s, u"D=20"_s} << u"2"_s << QString()
        << QStringList{u"abcdefghij"_s, u"k"_s,    u"abcdefghij"_s, u"klmnopqrstuvwx"_s,
                       u"abcdefghij"_s, QString(), u"t"_s};
    QTest::newRow("lines of changing lengths")
        << QStringList{u"A=1"_s, u"B=3"_s, u"C=6"_s} << u"3"_s << u"4"_s
        << QStringList{u"ab"_s,      u"cdef"_s, u"gh"_s,   u"abcdef"_s, u"g"_s, u"hij"_s, u"a"_s,
                       u"bcdefgh"_s, u"i"_s,    u"abcd"_s, u"ef"_s,     u"g"_s, u"t"_s};
    QTest::newRow("empty records make no row, blank ones an empty row")
        << threeColumns << u"2"_s << u"5"_s
        << QStringList{QString(), QString(), u"  "_s, QString(), u"ab"_s, u"c"_s, QString(), u"d"_s, u"t"_s};
    QTest::newRow("a record cut short by the end of the text")
        << threeColumns << u"3"_s << u"5, 5"_s << QStringList{u"abcdefg"_s, u"hij"_s, u"klm"_s, u"nop"_s, u"q"_s};
    // Cell B has length 7 - 0 and C has 3 - 7, so C is empty; D runs from 3 to the end of the
    // record and E starts past it.
    QTest::newRow("starts out of order, zero and far past the end")
        << QStringList{u"A=1"_s, u"B=0"_s, u"C=7"_s, u"D=3"_s, u"E=900"_s} << u"2"_s << QString()
        << QStringList{u"abcdef"_s, u"ghijkl"_s, u"x"_s};
    // Cells of one to 40 characters and longer, in one line and across
    // joins, with blanks, tabs and controls in random places.
    QStringList randomLines;
    // A fixed seed gives the same lines in every test run, so a failure can be repeated.
    QRandomGenerator random(2027);
    for (int line = 0; line < 300; ++line) {
        QString text;
        // The first line of each record as long as the one before, so most records share a plan.
        const int length = line % 2 == 0 ? 90 : 60 + int(random.bounded(60));
        // Three of the six characters are trimmed at a cell's ends and three are letters, so about
        // half of a line is blank.
        for (int at = 0; at < length; ++at)
            text.append(QLatin1Char(" \t\1abc"[random.bounded(6)]));
        randomLines.append(text);
    }
    // Records have 150 to 209 characters with the join after 90, inside cell G, which takes 64 to
    // 104. The first line is longer than its width of 70, so nothing is padded.
    QTest::newRow("cells of every length with blanks in random places")
        << QStringList{u"A=1"_s, u"B=2"_s, u"C=4"_s, u"D=8"_s, u"E=15"_s, u"F=31"_s, u"G=64"_s, u"H=105"_s, u"I=130"_s}
        << u"2"_s << u"70"_s << randomLines;
    QTest::newRow("the worked example, two records")
        << QStringList() << u"3"_s << u"70, 96"_s
        << workedExampleRecord() + workedExampleRecord() + QStringList{u"End of Logs"_s};
}

void TestAnalysisRun::latin1CutGivesTheRunsRows()
{
    QFETCH(QStringList, layout);
    QFETCH(QString, data);
    QFETCH(QString, widths);
    QFETCH(QStringList, lines);

    const TColumnLayout columns = layout.isEmpty() ? TColumnLayout::withDefaultRows() : layoutOf(layout);
    VectorLineSource source(lines);
    RecordingPresentation expected;
    AnalysisRun run;
    // The run comes first: its rows are what is expected, and the cut takes its record length and
    // widths from it.
    run.run({u"0"_s, data, columns, widths}, source, expected);

    std::optional<lornet::Latin1RecordCut> cut
        = lornet::Latin1RecordCut::forLayout(columns, run.DataLines(), run.lineWidths());
    // The cut is dereferenced below, so an absent one has to end the test here.
    QVERIFY(cut);
    // Holds the bytes for as long as the views in `record` point at them.
    QList<QByteArray> bytes;
    for (const QString &line : lines)
        bytes.append(line.toLatin1());
    Rows rows;
    const qsizetype count = bytes.size();
    // Stops before the last line, which never starts a record; a last record with fewer lines is
    // cut from what there is.
    for (qsizetype first = 0; first < count - 1; first += run.DataLines()) {
        std::vector<QLatin1StringView> record;
        for (qsizetype line = first; line < qMin(first + run.DataLines(), count); ++line)
            record.emplace_back(bytes[line]);
        // False means an empty record, which makes no row in the run either.
        if (!cut->cut(record.data(), qsizetype(record.size())))
            continue;
        // The cells are copied into strings before the same object cuts the next record.
        QStringList row;
        for (qsizetype cell = 0; cell < cut->cellCount(); ++cell)
            row.append(QString(cut->cells()[cell]));
        rows.append(row);
    }
    QCOMPARE(rows, expected.rows);
}

// A start that is no integer, or one missing, fails the run after the row of
// the cells before it: the cut from bytes leaves that to the run.
void TestAnalysisRun::latin1CutLeavesABadStartToTheRun()
{
    QVERIFY(!lornet::Latin1RecordCut::forLayout(layoutOf({u"A=1"_s, u"B=x"_s}), 1, {}));
    QVERIFY(!lornet::Latin1RecordCut::forLayout(layoutOf({u"A=1"_s}), 1, {}));
    // The first start is never read, as in the cutting case with A=99, so a bad one does not
    // prevent the cut.
    QVERIFY(lornet::Latin1RecordCut::forLayout(layoutOf({u"A=x"_s, u"B=2"_s}), 1, {}));
}

// Creates a QCoreApplication without a GUI. The .moc include below is needed because the class
// with Q_OBJECT stands in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAnalysisRun)
#include "TestAnalysisRun.moc"
