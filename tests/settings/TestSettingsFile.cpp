/*
 * Exercises the writing and reading of lornet's XML settings: the rows of a column table, two line
 * counts and a line-widths text. Save tests compare the written bytes or load them again, while
 * load tests feed hand-built XML to the loader and compare the resulting state with the expected
 * one. Loads start from stateBeforeLoad(), and describe() flattens the whole state into one
 * string, so a field left stale or changed by a failed load shows up in a single comparison.
 * Expected failures arrive as exceptions, with SettingsContentError kept apart from other
 * lornet::Error cases. Tests that touch the disk work in a temporary folder of their own.
 */
#include "FileSizeLimit.h"

#include "lornet/analysis/Messages.h"
#include "lornet/logfile/OutputFile.h"
#include "lornet/settings/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using lornet::SettingsValues;
using lornet::TColumnLayout;

namespace {

// Appends the entries in order; the first entry must not be empty, or the
// later ones would fill it instead of following it.
TColumnLayout layoutOf(const QStringList &entries)
{
    TColumnLayout layout;
    for (const QString &entry : entries)
        layout.InsertRow(lornet::captionOfEntry(entry), lornet::startTextOfEntry(entry),
                         lornet::InsertPlacement::AtEnd);
    // Both inputs and expected values are built here, so a row changed on insertion would bend
    // both sides of a comparison alike. Stopping the whole run is better than a test that passes
    // for the wrong reason.
    if (layout.Strings() != entries)
        qFatal("layoutOf: entries were not appended as given");
    return layout;
}

// All that a load may change, in one comparable text.
QString describe(const SettingsValues &values)
{
    // The arg() call with several strings fills the places in one pass, so a value that itself
    // holds "%1" is not expanded again. The current row is part of the text, so a load that moves
    // it unexpectedly is noticed too.
    return u"rows [%1] current %2 skip [%3] data [%4] widths [%5]"_s.arg(
        values.layout.Strings().join(u'|'), QString::number(values.layout.currentRow()), values.skipLinesText,
        values.dataLinesText, values.lineWidthsText);
}

// Builds the expected side of a comparison. Its current row is whatever layoutOf() leaves after
// its inserts, so a load must end on that same row.
QString describe(const QStringList &entries, const QString &skip, const QString &data,
                 const QString &widths = QString())
{
    // An empty list stands for the one empty row, written "=", that a load without any rows has to
    // produce.
    return describe(SettingsValues{layoutOf(entries.isEmpty() ? QStringList{u"="_s} : entries), skip, data, widths});
}

// A state that no test file holds, so that any change by a load shows.
SettingsValues stateBeforeLoad()
{
    // A field that a load forgets to set keeps its 7, 8 or 9. A file without a Header, for
    // instance, must give count 0 and not leave the 7 standing.
    SettingsValues values{TColumnLayout::withDefaultRows(), u"7"_s, u"8"_s, u"9"_s};
    values.layout.setCurrentRow(5);
    return values;
}

// Wraps both parts as they are, without escaping, so that callers can pass comments, stray text or
// odd elements straight into the file.
QByteArray document(const QByteArray &header, const QByteArray &data)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<LornetSettings>\n" + header + "\n<Data>" + data
        + "</Data>\n</LornetSettings>\n";
}

// Takes captions and starts in turn: {"A", "1", "B", "2"} gives two DataRow elements. Text is not
// escaped, so "<b>B</b>" becomes a child element of Caption, which some failure cases rely on.
QByteArray rows(std::initializer_list<const char *> captionsAndStarts)
{
    QByteArray out;
    // The list must hold an even number of strings. With an odd number the step of two jumps over
    // end() and the loop reads past the list.
    for (auto it = captionsAndStarts.begin(); it != captionsAndStarts.end(); it += 2)
        out += QByteArray("<DataRow><Caption>") + *it + "</Caption><Startposition>" + *(it + 1)
            + "</Startposition></DataRow>\n";
    return out;
}

// The counts 5 and 4 differ from the 7 and 8 set before a load and from the 0 of a missing count,
// so each outcome can be told apart.
const QByteArray standardHeader
    = "<Header><ProgrammVersion>1.0</ProgrammVersion><SkipLines>5</SkipLines><DataLines>4</DataLines></Header>";

} // namespace

// Qt Test pairs slots by name: a slot ending in _data fills a table, and the slot without that
// ending then runs once for each row. Renaming one of a pair without the other breaks the link,
// and column names must match the QFETCH names.
class TestSettingsFile : public QObject
{
    Q_OBJECT

private slots:
    void defaultLayoutWritesTheReferenceFile();
    void saveThenLoad_data();
    void saveThenLoad();
    void lineWidthsSaveAndLoad_data();
    void lineWidthsSaveAndLoad();
    void readingRules_data();
    void readingRules();
    void contentFailureChangesNothing_data();
    void contentFailureChangesNothing();
    void notWellFormed_data();
    void notWellFormed();
    void unreadableFileChangesNothing();
    void failedSaveKeepsTheExistingFile();
    void saveIntoMissingFolderFails();
};

void TestSettingsFile::defaultLayoutWritesTheReferenceFile()
{
    // The raw string is compared byte for byte, so its indentation and the line feed after the
    // closing root tag are part of the expected format.
    const QByteArray expected = R"(<?xml version="1.0" encoding="utf-8"?>
<LornetSettings>
  <Header>
    <ProgrammVersion>1.0</ProgrammVersion>
    <SkipLines>3</SkipLines>
    <DataLines>3</DataLines>
  </Header>
  <Data>
    <DataRow>
      <Caption>No.</Caption>
      <Startposition>1</Startposition>
    </DataRow>
    <DataRow>
      <Caption>Date</Caption>
      <Startposition>5</Startposition>
    </DataRow>
    <DataRow>
      <Caption>Time</Caption>
      <Startposition>17</Startposition>
    </DataRow>
    <DataRow>
      <Caption>Source</Caption>
      <Startposition>26</Startposition>
    </DataRow>
    <DataRow>
      <Caption>Destination</Caption>
      <Startposition>49</Startposition>
    </DataRow>
    <DataRow>
      <Caption>Priority</Caption>
      <Startposition>76</Startposition>
    </DataRow>
    <DataRow>
      <Caption>Category</Caption>
      <Startposition>96</Startposition>
    </DataRow>
    <DataRow>
      <Caption>Note</Caption>
      <Startposition>119</Startposition>
    </DataRow>
    <DataRow>
      <Caption>Message</Caption>
      <Startposition>172</Startposition>
    </DataRow>
  </Data>
</LornetSettings>
)";
    // Checks the expected text itself before it is used: 8 lines down to the opening Data tag, 9
    // rows of 4 lines, and 2 closing lines make 46.
    QCOMPARE(expected.count('\n'), 46);
    // The widths are left out of the initializer and so are empty, which is why no LineWidths line
    // is expected.
    const QByteArray written = lornet::settingsDocument({TColumnLayout::withDefaultRows(), u"3"_s, u"3"_s});
    QCOMPARE(written, expected);
}

void TestSettingsFile::saveThenLoad_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("skip");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QStringList>("loadedEntries");
    QTest::addColumn<QString>("loadedSkip");
    QTest::addColumn<QString>("loadedData");

    const QStringList defaults = TColumnLayout::withDefaultRows().Strings();
    QTest::newRow("default rows, counts 5 and 4") << defaults << u"5"_s << u"4"_s << defaults << u"5"_s << u"4"_s;
    // Each entry is split into caption and start at "=". XML parsers turn a bare carriage return
    // into a line feed, so "\r" survives only if it is written as a character reference. The last
    // entry looks like markup in both halves and must come back as plain text.
    const QStringList markup{u"a<b&c>d=x&y"_s, u"Größe=]]>"_s, u"cr\rlf\ntab\t=1"_s, u"<![CDATA[=&amp;"_s};
    QTest::newRow("markup characters, line breaks, non-ASCII")
        << markup << u"<3"_s << u"a&b"_s << markup << u"<3"_s << u"a&b"_s;
    // XML 1.0 allows neither U+0001 nor U+FFFF, so the save drops them and "a", "b" close up to
    // "ab".
    QTest::newRow("characters XML cannot hold left out")
        << QStringList{u"a\u0001b\uFFFF=1"_s} << u"3"_s << u"3"_s << QStringList{u"ab=1"_s} << u"3"_s << u"3"_s;
    // The counts are texts, not numbers: neither trimming nor a check for digits may happen on the
    // way.
    QTest::newRow("counts kept as typed")
        << QStringList{u"A=1"_s} << u" 5 "_s << u"x"_s << QStringList{u"A=1"_s} << u" 5 "_s << u"x"_s;
    // Blank once the characters XML cannot hold are left out, so the blanks are kept as references.
    QTest::newRow("blanks around characters XML cannot hold")
        << QStringList{u"\u0001 \u0002=\t\uFFFF"_s} << u" \u0001 "_s << u"\u001F\n"_s << QStringList{u" =\t"_s}
        << u"  "_s << u"\n"_s;
    QTest::newRow("empty counts load as 0")
        << QStringList{u"A=1"_s} << QString() << QString() << QStringList{u"A=1"_s} << u"0"_s << u"0"_s;
    QTest::newRow("empty table loads as one empty row")
        << QStringList() << u"3"_s << u"3"_s << QStringList{u"="_s} << u"3"_s << u"3"_s;
    // layoutOf() confirms that the third row goes in with start 7, yet it comes back with the 5 of
    // the first row without a caption. The full row between them keeps its 6.
    QTest::newRow("empty captions all get the first one's start")
        << QStringList{u"=5"_s, u"B=6"_s, u"=7"_s} << u"3"_s << u"3"_s << QStringList{u"=5"_s, u"B=6"_s, u"=5"_s}
        << u"3"_s << u"3"_s;
    QTest::newRow("empty row after a full one stays") << QStringList{u"A=1"_s, u"="_s, u"B=2"_s} << u"3"_s << u"3"_s
                                                      << QStringList{u"A=1"_s, u"="_s, u"B=2"_s} << u"3"_s << u"3"_s;
}

void TestSettingsFile::saveThenLoad()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, skip);
    QFETCH(QString, data);
    QFETCH(QStringList, loadedEntries);
    QFETCH(QString, loadedSkip);
    QFETCH(QString, loadedData);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"Settings.xml"_s);
    // Here an empty list means a table without rows, whereas describe() turns the same list into
    // one empty row. That difference is what the empty-table case checks.
    const SettingsValues saved{entries.isEmpty() ? TColumnLayout() : layoutOf(entries), skip, data};
    lornet::saveSettingsFile(path, saved);

    SettingsValues loaded = stateBeforeLoad();
    lornet::loadSettingsFile(path, loaded);
    QCOMPARE(describe(loaded), describe(loadedEntries, loadedSkip, loadedData));
}

void TestSettingsFile::lineWidthsSaveAndLoad_data()
{
    QTest::addColumn<QString>("widths");
    QTest::addColumn<QString>("line7"); // of the written file; empty widths write none
    QTest::addColumn<QString>("loadedWidths");

    // With no widths the seventh line is already the closing Header tag, so the file looks just
    // like one without the setting.
    QTest::newRow("none") << QString() << u"  </Header>"_s << QString();
    QTest::newRow("default") << u"70, 96"_s << u"    <LineWidths>70, 96</LineWidths>"_s << u"70, 96"_s;
    QTest::newRow("kept as typed") << u" 70 ,x"_s << u"    <LineWidths> 70 ,x</LineWidths>"_s << u" 70 ,x"_s;
    // The loader takes an element holding only plain blanks as empty, so such a value is written
    // as character references. The text " 70 ,x" above needs none, since it also holds other
    // characters.
    QTest::newRow("blanks only") << u"  "_s << u"    <LineWidths>&#32;&#32;</LineWidths>"_s << u"  "_s;
    QTest::newRow("markup") << u"<&>"_s << u"    <LineWidths>&lt;&amp;&gt;</LineWidths>"_s << u"<&>"_s;
    // Whether a value is blank has to be decided after the forbidden character is dropped; decided
    // before, the two blanks would be written plainly and lost on loading.
    QTest::newRow("blanks around a character XML cannot hold")
        << u" \u0001 "_s << u"    <LineWidths>&#32;&#32;</LineWidths>"_s << u"  "_s;
}

void TestSettingsFile::lineWidthsSaveAndLoad()
{
    QFETCH(QString, widths);
    QFETCH(QString, line7);
    QFETCH(QString, loadedWidths);

    const SettingsValues saved{TColumnLayout::withDefaultRows(), u"3"_s, u"3"_s, widths};
    const QByteArray document = lornet::settingsDocument(saved);
    QStringList lines = QString::fromUtf8(document).split(u'\n');
    // Indexes count from 0, so at(5) is the sixth line and at(6) the seventh. This pins the place
    // of LineWidths directly after DataLines.
    QCOMPARE(lines.at(5), u"    <DataLines>3</DataLines>"_s);
    QCOMPARE(lines.at(6), line7);
    // One extra line, and nothing else changes.
    if (!widths.isEmpty())
        lines.removeAt(6);
    QCOMPARE(lines.join(u'\n').toUtf8(), lornet::settingsDocument({TColumnLayout::withDefaultRows(), u"3"_s, u"3"_s}));

    SettingsValues loaded = stateBeforeLoad();
    lornet::loadSettingsBytes(document, loaded);
    QCOMPARE(describe(loaded), describe(TColumnLayout::withDefaultRows().Strings(), u"3"_s, u"3"_s, loadedWidths));
}

void TestSettingsFile::readingRules_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("skip");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("widths");

    // Neither the root's name nor the version is a condition for loading.
    QTest::newRow("other root name, no version, no declaration")
        << QByteArray("<Other><Header><SkipLines>2</SkipLines><DataLines>1</DataLines></Header>"
                      "<Data><DataRow><Caption>A</Caption><Startposition>1</Startposition></DataRow></Data></Other>")
        << QStringList{u"A=1"_s} << u"2"_s << u"1"_s << QString();
    // The replacement applies to the document only, and the mark is put in front afterwards. Line
    // ends between rows must count neither as rows nor as stray text.
    QTest::newRow("byte-order mark and CR LF line ends")
        << "\xEF\xBB\xBF" + document(standardHeader, "\r\n" + rows({"A", "1", "B", "2"})).replace("\n", "\r\n")
        << QStringList{u"A=1"_s, u"B=2"_s} << u"5"_s << u"4"_s << QString();
    QTest::newRow("no Header: counts 0") << QByteArray("<LornetSettings><Data>" + rows({"A", "1"})
                                                       + "</Data></LornetSettings>")
                                         << QStringList{u"A=1"_s} << u"0"_s << u"0"_s << QString();
    QTest::newRow("blanks-only SkipLines counts as empty")
        << document("<Header><SkipLines>  \t </SkipLines><DataLines/></Header>", rows({"A", "1"}))
        << QStringList{u"A=1"_s} << u"0"_s << u"0"_s << QString();
    QTest::newRow("no Data: one empty row") << QByteArray("<LornetSettings>" + standardHeader + "</LornetSettings>")
                                            << QStringList() << u"5"_s << u"4"_s << QString();
    QTest::newRow("empty Data: one empty row")
        << document(standardHeader, "\n  \n") << QStringList() << u"5"_s << u"4"_s << QString();
    // The prefix x is never declared, so a reader that insists on declared namespaces would reject
    // this file. The second row also has its two children in reverse order.
    QTest::newRow("Data children of any name, taken by position")
        << document(standardHeader,
                    "<Row><Caption>A</Caption><Startposition>1</Startposition></Row>"
                    "<x:y><Startposition>2</Startposition><Caption>B</Caption></x:y>")
        << QStringList{u"A=1"_s, u"B=2"_s} << u"5"_s << u"4"_s << QString();
    // The first row has no caption but does have a start, so it is not an empty row and is not
    // dropped.
    QTest::newRow("missing Caption or Startposition reads empty")
        << document(standardHeader,
                    "<DataRow><Startposition>1</Startposition></DataRow>"
                    "<DataRow><Caption>B</Caption></DataRow>")
        << QStringList{u"=1"_s, u"B="_s} << u"5"_s << u"4"_s << QString();
    // Three empty rows lead here, two from rows() and one from the childless DataRow, and all
    // three vanish. The one between A and B stays because a full row comes before it.
    QTest::newRow("leading empty rows dropped, later empty rows kept")
        << document(standardHeader, rows({"", "", "", ""}) + "<DataRow/>" + rows({"A", "1", "", "", "B", "2"}))
        << QStringList{u"A=1"_s, u"="_s, u"B=2"_s} << u"5"_s << u"4"_s << QString();
    // The empty second Data must not wipe the row from the first, and neither the 9 nor the 8 may
    // replace the 5. Data standing before Header makes no difference.
    QTest::newRow("first of repeated names counts, order of names free")
        << QByteArray("<LornetSettings><Data><DataRow><Startposition>1</Startposition><Caption>A</Caption>"
                      "<Caption>Z</Caption></DataRow></Data><Data/>"
                      "<Header><DataLines>4</DataLines><SkipLines>5</SkipLines><SkipLines>9</SkipLines></Header>"
                      "<Header><SkipLines>8</SkipLines></Header></LornetSettings>")
        << QStringList{u"A=1"_s} << u"5"_s << u"4"_s << QString();
    // "header" is not taken as Header, so both counts become 0, and "caption" is not taken as
    // Caption, so the row keeps only its start.
    QTest::newRow("names match letter case exactly")
        << QByteArray("<LornetSettings><header><SkipLines>5</SkipLines></header>"
                      "<Data><DataRow><caption>A</caption><Startposition>1</Startposition></DataRow></Data>"
                      "</LornetSettings>")
        << QStringList{u"=1"_s} << u"0"_s << u"0"_s << QString();
    // A CDATA section that is the element's whole content is accepted; mixed with ordinary text it
    // is a content failure, as tested further down.
    QTest::newRow("references and CDATA restored")
        << document(standardHeader, rows({"a&lt;b&amp;c&#62;", "<![CDATA[<&>]]>"})) << QStringList{u"a<b&c>=<&>"_s}
        << u"5"_s << u"4"_s << QString();

    // Header's children are found by name: LineWidths, wherever it stands, leaves the rest as it was.
    QTest::newRow("LineWidths among the counts") << document(
        "<Header><ProgrammVersion>1.0</ProgrammVersion><LineWidths>70, 96</LineWidths><SkipLines>5</SkipLines>"
        "<DataLines>4</DataLines><LineWidths>1</LineWidths></Header>",
        rows({"A", "1"})) << QStringList{u"A=1"_s}
                                                 << u"5"_s << u"4"_s << u"70, 96"_s;
    QTest::newRow("LineWidths outside Header not read")
        << document(standardHeader + "<LineWidths>70</LineWidths>", rows({"A", "1"})) << QStringList{u"A=1"_s} << u"5"_s
        << u"4"_s << QString();
    // Blank widths stay empty where a blank count would become "0". The absent DataLines gives
    // that 0 here.
    QTest::newRow("blanks-only LineWidths reads empty")
        << document("<Header><SkipLines>5</SkipLines><LineWidths> </LineWidths></Header>", rows({"A", "1"}))
        << QStringList{u"A=1"_s} << u"5"_s << u"0"_s << QString();
}

void TestSettingsFile::readingRules()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, entries);
    QFETCH(QString, skip);
    QFETCH(QString, data);
    QFETCH(QString, widths);

    SettingsValues values = stateBeforeLoad();
    lornet::loadSettingsBytes(file, values);
    QCOMPARE(describe(values), describe(entries, skip, data, widths));
}

void TestSettingsFile::contentFailureChangesNothing_data()
{
    // Each of these files is well-formed XML whose content breaks a rule of the loader. Several
    // fail only after good rows, so a loader that filled the caller's values row by row would be
    // caught.
    QTest::addColumn<QByteArray>("file");

    // "DATE" clashes with "Date" because captions are compared without regard to letter case.
    // Empty captions may repeat, as the saveThenLoad cases show.
    QTest::newRow("third row repeats the first caption in other case")
        << document(standardHeader, rows({"Date", "5", "Time", "17", "DATE", "20"}));
    QTest::newRow("comment inside Data after two rows")
        << document(standardHeader, rows({"A", "1", "B", "2"}) + "<!-- a comment -->");
    QTest::newRow("element inside Caption") << document(standardHeader, rows({"A", "1", "<b>B</b>", "2"}));
    QTest::newRow("text and a comment in SkipLines")
        << document("<Header><SkipLines>5<!-- five --></SkipLines></Header>", rows({"A", "1"}));
    // The two pieces are not joined to "12"; a value has to come as a single piece of text.
    QTest::newRow("text and CDATA in Startposition") << document(standardHeader, rows({"A", "1<![CDATA[2]]>"}));
    QTest::newRow("processing instruction inside Data") << document(standardHeader, "<?pi x?>");
    QTest::newRow("text inside Data") << document(standardHeader, rows({"A", "1"}) + "stray text");
}

void TestSettingsFile::contentFailureChangesNothing()
{
    QFETCH(QByteArray, file);

    const SettingsValues before = stateBeforeLoad();
    SettingsValues values = before;
    try {
        lornet::loadSettingsBytes(file, values);
        // QFAIL leaves the function, so the comparison of the two states is reached only when the
        // expected exception was caught.
        QFAIL("the load did not fail");
    } catch (const lornet::SettingsContentError &error) {
        QCOMPARE(error.message(), lornet::messages::errorWhenParsingXmlFile());
    }
    QCOMPARE(describe(values), describe(before));
}

void TestSettingsFile::notWellFormed_data()
{
    QTest::addColumn<QByteArray>("file");
    // Holds everything after the first line of the message: the line number, then the source line
    // where parsing stopped.
    QTest::addColumn<QString>("lineAndSource");

    // The quoted source keeps its leading blanks but not the carriage return that ends the line in
    // the file.
    QTest::newRow("tag mismatch") << QByteArray("<r>\r\n  <a>1</a>\r\n  <b>2</c>\r\n</r>") << u"Line: 3\n  <b>2</c>"_s;
    // The tag takes 9 characters, which leaves room for 31 of the 40 digits.
    QTest::newRow("source cut at 40 characters")
        << QByteArray("<r>\n<Caption>0123456789012345678901234567890123456789</Captio>\n</r>")
        << u"Line: 2\n<Caption>0123456789012345678901234567890"_s;
    // There is no source to quote, yet the line feed after the line number stays, so the message
    // keeps its three-part form.
    QTest::newRow("empty file") << QByteArray() << u"Line: 1\n"_s;
    QTest::newRow("harmless DOCTYPE refused")
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE LornetSettings>\n<LornetSettings/>")
        << u"Line: 2\n<!DOCTYPE LornetSettings>"_s;
    QTest::newRow("DOCTYPE with an internal entity refused where it starts")
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ENTITY e \"xxxxxxxx\">\n]>\n<r>&e;&e;&e;</r>")
        << u"Line: 2\n<!DOCTYPE r ["_s;
}

void TestSettingsFile::notWellFormed()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, lineAndSource);

    const SettingsValues before = stateBeforeLoad();
    SettingsValues values = before;
    try {
        lornet::loadSettingsBytes(file, values);
        // This handler has to come before the one for lornet::Error, which would also take any
        // type derived from it and so hide the wrong kind of failure.
        QFAIL("the load did not fail");
    } catch (const lornet::SettingsContentError &) {
        QFAIL("failed as a content error");
    } catch (const lornet::Error &error) {
        // The wording of the reason is not fixed by this test; it only has to be present. The rest
        // of the message is compared exactly.
        const QString reason = error.message().section(u'\n', 0, 0);
        QVERIFY2(!reason.isEmpty(), qPrintable(error.message()));
        QCOMPARE(error.message().section(u'\n', 1), lineAndSource);
    }
    QCOMPARE(describe(values), describe(before));
}

void TestSettingsFile::unreadableFileChangesNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"missing.xml"_s);
    const SettingsValues before = stateBeforeLoad();
    SettingsValues values = before;
    try {
        lornet::loadSettingsFile(path, values);
        QFAIL("the load did not fail");
    } catch (const lornet::Error &error) {
        QCOMPARE(error.message(), u"Cannot open file \"%1\". No such file or directory"_s.arg(path));
    }
    QCOMPARE(describe(values), describe(before));
}

void TestSettingsFile::failedSaveKeepsTheExistingFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"Settings.xml"_s);
    // The old file holds counts 3 and 3 and the failing save tries 5 and 4, so even a partly
    // replaced file would differ.
    const QByteArray old = lornet::settingsDocument({TColumnLayout::withDefaultRows(), u"3"_s, u"3"_s});
    {
        // The inner block closes the file, and so flushes it, before the save works on the same
        // path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(old), old.size());
    }

    {
        // The object lives only while the save runs, and the document to be written is far longer
        // than 100 bytes.
        const FileSizeLimit full(100);
        QVERIFY_THROWS_EXCEPTION(lornet::Error,
                                 lornet::saveSettingsFile(path, {TColumnLayout::withDefaultRows(), u"5"_s, u"4"_s}));
    }

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), old);
    // Hidden files are listed as well, so a temporary file left behind by the failed save would be
    // found even if its name starts with a dot.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Settings.xml"_s});
}

void TestSettingsFile::saveIntoMissingFolderFails()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The temporary folder exists but its subfolder "missing" does not, and the save must report
    // that instead of creating it.
    const QString path = dir.filePath(u"missing/Settings.xml"_s);
    try {
        lornet::saveSettingsFile(path, {TColumnLayout::withDefaultRows(), u"3"_s, u"3"_s});
        QFAIL("the save did not fail");
    } catch (const lornet::Error &error) {
        // Only the start of the message is compared, since the reason that follows may be worded
        // differently from system to system.
        QVERIFY2(error.message().startsWith(u"Cannot create file \"%1\". "_s.arg(path)), qPrintable(error.message()));
    }
    QVERIFY(!QFileInfo::exists(path));
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "TestSettingsFile.moc"
