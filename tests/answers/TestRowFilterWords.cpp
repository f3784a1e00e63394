// The filter's words beyond plain text: addresses and networks, comparisons
// by the value's kind, alternatives joined by OR, captions that name no
// column, the words the window builds and replaces, narrowing, and the two
// ways of testing a row agreeing on all of them.
#include "lornet/answers/RowFilter.h"
#include "lornet/answers/StoredRows.h"

#include <QTest>

#include <vector>

using namespace Qt::StringLiterals;
using lornet::RowFilter;

namespace {

const QStringList Captions{u"No."_s, u"Date"_s, u"Time"_s, u"Source"_s, u"Destination"_s, u"Category"_s, u"Message"_s};
// The order must follow Captions, since the values serve as column indexes: Source is 3 in both.
enum Column { No, Date, Time, Source, Destination, Category, Message };

// Addresses of both families, with and without ports, written more than one
// way; cells of other kinds where values are expected; a short row.
const std::vector<QStringList> Rows{
    {u"1"_s, u"2024-02-28"_s, u"13:59:59"_s, u"10.0.0.5:443"_s, u"192.168.1.1:53"_s, u"firewall"_s, u"BLOCK tcp"_s},
    {u"2"_s, u"2024-03-01"_s, u"14:00:00"_s, u"10.0.0.5"_s, u"192.168.1.2"_s, u"Access"_s, u"allow udp"_s},
    {u"100"_s, u"2024-03-02"_s, u"14:30:00"_s, u"10.1.2.3:80"_s, u"[2001:db8::5]:443"_s, u"attack"_s, u"BLOCK udp"_s},
    {u"101"_s, u"2023-12-31"_s, u"09:15:00"_s, u"192.168.0.7:443"_s, u"2001:db8::9"_s, u"firewall"_s, u"BLOCK icmp"_s},
    {u"1000"_s, u"-"_s, u"-"_s, u"2001:db8:0:1::5"_s, u"[2001:db8::5]"_s, u"OR"_s, u"Say \"hi\""_s},
    {u"x"_s, QString(), QString(), u"999.1.1.1"_s, u"10.0.0.0/8"_s, QString(), QString()},
    {u"5.5"_s, u"2024-03-01"_s, u"23:59:59"_s, u"010.0.0.5:0443"_s, u"::ffff:10.0.0.5"_s, u"Firewall"_s,
     u"allow tcp"_s},
    {u"7"_s, u"2024-03-01"_s, u"14:00:00"_s},
};

// A filter text and the numbers of the rows it lets through, in rising order as passingRows
// gathers them.
struct PassingCase
{
    const char *name;
    QString text;
    QList<int> rows; // 1-based
};

const std::vector<PassingCase> PassingCases{
    // Addresses
    {"network", u"Source=10.0.0.0/8"_s, {1, 2, 3, 7}},
    {"address, any port or none", u"Source=10.0.0.5"_s, {1, 2, 7}},
    {"address and port", u"Source=10.0.0.5:443"_s, {1, 7}},
    {"port, any address", u"Source=:443"_s, {1, 4, 7}},
    {"port of an IPv6 address", u"Destination=:443"_s, {3}},
    {"IPv6 network", u"Destination=2001:db8::/64"_s, {3, 4, 5}},
    {"IPv6 network, short prefix", u"Source=2001:db8::/32"_s, {5}},
    {"IPv6 address", u"Destination=2001:db8::5"_s, {3, 5}},
    {"IPv6 address in brackets", u"Destination=[2001:db8::5]"_s, {3, 5}},
    {"IPv6 address and port", u"Destination=[2001:db8::5]:443"_s, {3}},
    {"IPv6 address in capitals", u"Destination=2001:DB8::9"_s, {4}},
    {"every IPv4 address", u"Source=0.0.0.0/0"_s, {1, 2, 3, 4, 7}},
    {"every IPv6 address", u"Destination=::/0"_s, {3, 4, 5, 7}},
    {"IPv4 network leaves IPv6 out; a cell that is the text", u"Destination=10.0.0.0/8"_s, {6}},
    {"IPv6 holding IPv4", u"Destination=::ffff:10.0.0.5"_s, {7}},
    {"near miss: no address, the whole text", u"Source=999.1.1.1"_s, {6}},
    {"near miss: prefix too long", u"Source=10.0.0.0/33"_s, {}},
    {"near miss: port too high", u"Destination=:65536"_s, {}},
    {"excluded network", u"-Source=10.0.0.0/8"_s, {4, 5, 6, 8}},
    {"star keeps the prefix", u"Source=10.0.0.*"_s, {1, 2}},
    {"quoted address is text", u"Source=\"10.0.0.5\""_s, {2}},
    // Comparisons
    {"number above", u"No.>100"_s, {4, 5}},
    {"number at or above", u"No.>=100"_s, {3, 4, 5}},
    {"decimal below", u"No.<5.5"_s, {1, 2}},
    {"decimal at or below", u"No.<=5.5"_s, {1, 2, 7}},
    {"date before", u"Date<2024-03-01"_s, {1, 4}},
    {"date from", u"Date>=2024-03-01"_s, {2, 3, 7, 8}},
    {"time from", u"Time>=14:00:00"_s, {2, 3, 7, 8}},
    {"address below", u"Source<10.0.0.128"_s, {1, 2, 7}},
    {"address then port", u"Source>=10.0.0.5:443"_s, {1, 3, 4, 5, 7}},
    {"IPv6 address, then port", u"Destination>[2001:db8::5]"_s, {3, 4}},
    {"text, ignoring case", u"Category>B"_s, {1, 4, 5, 7}},
    {"text equal but for case; the empty cell first", u"Category<=access"_s, {2, 6}},
    {"excluded comparison", u"-No.>100"_s, {1, 2, 3, 6, 7, 8}},
    {"value of no kind compares as text", u"Time>14:00"_s, {2, 3, 7, 8}},
    {"quoted value compares as text", u"No.>\"100\""_s, {2, 4, 5, 6, 7, 8}},
    {"operator with nothing after it", u"No.>"_s, {1, 2, 3, 4, 5, 6, 7, 8}},
    // Alternatives
    {"OR binds tighter", u"Message:BLOCK Source=10.0.0.5 OR Source=192.168.0.7"_s, {1, 4}},
    {"OR before the other word", u"Source=10.0.0.5 OR Source=192.168.0.7 Message:BLOCK"_s, {1, 4}},
    {"OR chained", u"Category=attack OR Category=access OR No.=1000"_s, {2, 3, 5}},
    {"OR first is ignored", u"OR Category=attack"_s, {3}},
    {"OR last is ignored", u"Category=attack OR"_s, {3}},
    {"OR twice", u"Category=attack OR OR Category=access"_s, {2, 3}},
    {"quoted OR is text", u"\"OR\""_s, {5}},
    {"OR as a value", u"Category=OR"_s, {5}},
    {"or in small letters is text", u"attack or access"_s, {}},
    {"OR of an exclusion", u"-Category=firewall OR No.>100"_s, {2, 3, 4, 5, 6, 8}},
    {"OR then an exclusion", u"Message:tcp OR Message:udp -allow"_s, {1, 3}},
    {"OR before an unfinished word", u"Category=attack OR Source= Category=access"_s, {}},
    // Unknown captions
    {"unknown caption searches as text", u"Sorce:10"_s, {}},
};

// Two filter texts and whether the second must be recognised as letting through no row that the
// first stops, whatever the row.
struct NarrowingCase
{
    const char *name;
    QString wider;
    QString narrower;
    bool narrows;
};

const std::vector<NarrowingCase> NarrowingCases{
    {"address within a network", u"Source=10.0.0.0/8"_s, u"Source=10.0.0.5"_s, true},
    {"network within a network: a cell may be the text", u"Destination=10.0.0.0/7"_s, u"Destination=10.0.0.0/8"_s,
     false},
    {"network to address outside", u"Source=10.0.0.0/8"_s, u"Source=11.0.0.5"_s, false},
    {"address to address and port", u"Source=10.0.0.5"_s, u"Source=10.0.0.5:443"_s, true},
    {"address and port to address", u"Source=10.0.0.5:443"_s, u"Source=10.0.0.5"_s, false},
    {"port to address and port", u"Source=:443"_s, u"Source=10.0.0.5:443"_s, true},
    {"port to another", u"Source=:443"_s, u"Source=10.0.0.5:80"_s, false},
    {"IPv4 network to IPv6", u"Source=0.0.0.0/0"_s, u"Source=::1"_s, false},
    {"same network", u"Source=10.0.0.0/8"_s, u"Source=10.0.0.0/8"_s, true},
    {"address to its text", u"Source=10.0.0.5"_s, u"Source=\"10.0.0.5\""_s, true},
    {"text to address", u"Source:10.0.0"_s, u"Source=10.0.0.5"_s, false},
    {"address to another column", u"Source=10.0.0.5"_s, u"Destination=10.0.0.5"_s, false},
    {"excluded address to excluded network", u"-Source=10.0.0.5"_s, u"-Source=10.0.0.0/8"_s, true},
    {"excluded network to excluded address", u"-Source=10.0.0.0/8"_s, u"-Source=10.0.0.5"_s, false},
    {"bound raised", u"No.>10"_s, u"No.>100"_s, true},
    {"bound lowered", u"No.>100"_s, u"No.>10"_s, false},
    {"bound kept, strict", u"No.>=100"_s, u"No.>100"_s, true},
    {"bound kept, not strict", u"No.>100"_s, u"No.>=100"_s, false},
    {"upper bound lowered", u"No.<100"_s, u"No.<=10"_s, true},
    {"other direction", u"No.>1"_s, u"No.<5"_s, false},
    {"other kind", u"No.>10"_s, u"No.>\"100\""_s, false},
    {"text bound raised", u"Category>f"_s, u"Category>fi"_s, true},
    {"date bound lowered", u"Date<2024-03-01"_s, u"Date<2024-01-01"_s, true},
    {"time bound made strict", u"Time>=14:00:00"_s, u"Time>14:00:00"_s, true},
    {"address bound lowered", u"Source<10.0.0.128"_s, u"Source<10.0.0.5"_s, true},
    {"whole cell within bound", u"No.>10"_s, u"No.=100"_s, true},
    {"whole cell outside bound", u"No.>10"_s, u"No.=5"_s, false},
    {"one alternative", u"Category=attack OR Category=access"_s, u"Category=attack"_s, true},
    {"alternative added", u"Category=attack"_s, u"Category=attack OR No.>100"_s, false},
    {"alternatives within alternatives", u"attack OR access"_s, u"Category=attack OR Category=access"_s, true},
    {"alternatives and a word more", u"tcp OR udp"_s, u"tcp OR udp Message:BLOCK"_s, true},
    {"alternatives split up", u"tcp OR udp"_s, u"tcp udp"_s, true},
    {"word joined by an alternative", u"tcp udp"_s, u"tcp OR udp"_s, false},
};

// Tries the filter on Rows cell by cell and gives the numbers of the rows that pass, counted from
// 1. The cell count goes along because a row may be shorter than Captions: row 8 has three cells.
QList<int> passingRows(const RowFilter &filter)
{
    QList<int> passing;
    for (int row = 0; row < int(Rows.size()); ++row) {
        const QStringList &cells = Rows[size_t(row)];
        // The view outlives the call because cells refers to the row inside Rows and not to a
        // copy.
        if (filter.matches(int(cells.size()), [&cells](int column) { return QStringView(cells.at(column)); }))
            passing.append(row + 1);
    }
    return passing;
}

} // namespace

// The row numbers in PassingCases are checked through matches alone; bothTestsAgreeOnEveryRow then
// holds matchesRow to the same answers. A text added to either table is therefore tried both ways.
class TestRowFilterWords : public QObject
{
    Q_OBJECT

private slots:
    void passingRows_data();
    void passingRows();
    void bothTestsAgreeOnEveryRow();
    void narrowing_data();
    void narrowing();
    void unknownCaptions_data();
    void unknownCaptions();
    void unknownCaptionNotice();
    void builtWordsFindTheirRows_data();
    void builtWordsFindTheirRows();
    void captionWithAnOperatorIsQuoted();
    void replacingColumnWords_data();
    void replacingColumnWords();
    void wordColumns();
};

void TestRowFilterWords::passingRows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("rows");
    for (const PassingCase &test : PassingCases)
        QTest::newRow(test.name) << test.text << test.rows;
}

void TestRowFilterWords::passingRows()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, rows);
    // The leading :: reaches the free function; without it the name would mean this slot.
    QCOMPARE(::passingRows(RowFilter::parse(text, Captions)), rows);
}

// Compares the two tests with each other and not with expected numbers, so the texts of
// NarrowingCases can join in though they have no row lists.
void TestRowFilterWords::bothTestsAgreeOnEveryRow()
{
    QStringList texts;
    for (const PassingCase &test : PassingCases)
        texts.append(test.text);
    for (const NarrowingCase &test : NarrowingCases)
        texts << test.wider << test.narrower;
    // Each row as it is, stored one byte a character, and with a further
    // cell that makes it UTF-16.
    std::vector<QStringList> tested;
    lornet::StoredRows stored;
    // A row lands at an even index of tested and its widened copy right after it. In a full row
    // the added cell is an eighth, past the last caption; in the row of three cells it becomes the
    // Source cell.
    for (const QStringList &cells : Rows) {
        tested.push_back(cells);
        tested.push_back(cells + QStringList{u"Ωmega"_s});
    }
    // tested is complete before views into it are taken, since growing it could move the lists.
    // Appending in the same order lets one index serve both tested and stored.
    for (const QStringList &cells : tested) {
        const std::vector<QStringView> views(cells.cbegin(), cells.cend());
        stored.appendRowWithCells(views.data(), qsizetype(views.size()));
    }
    for (const QString &text : std::as_const(texts)) {
        const RowFilter filter = RowFilter::parse(text, Captions);
        for (int row = 0; row < int(tested.size()); ++row) {
            const QStringList &cells = tested[size_t(row)];
            const bool byCells
                = filter.matches(int(cells.size()), [&cells](int column) { return QStringView(cells.at(column)); });
            // The message gives the cell count to tell a row from its widened copy, as both begin
            // with the same cell.
            if (filter.matchesRow(stored.cells(row)) != byCells)
                QFAIL(qPrintable(u"\"%1\" on row %2 of %3 cells"_s.arg(text, cells.first()).arg(cells.size())));
        }
    }
}

void TestRowFilterWords::narrowing_data()
{
    QTest::addColumn<QString>("wider");
    QTest::addColumn<QString>("narrower");
    QTest::addColumn<bool>("narrows");
    for (const NarrowingCase &test : NarrowingCases)
        QTest::newRow(test.name) << test.wider << test.narrower << test.narrows;
}

void TestRowFilterWords::narrowing()
{
    QFETCH(QString, wider);
    QFETCH(QString, narrower);
    QFETCH(bool, narrows);
    const RowFilter wide = RowFilter::parse(wider, Captions);
    const RowFilter narrow = RowFilter::parse(narrower, Captions);
    // The narrower filter is asked, with the wider as argument; the direction matters, as No.>100
    // narrows No.>10 but not the other way round.
    QCOMPARE(narrow.narrows(wide), narrows);
    // Only a claimed narrowing is tried on the rows. Where none is claimed, Rows need not hold a
    // counterexample: Source=::1 passes no row here and so would look narrower than anything.
    if (narrows) {
        const QList<int> widerRows = ::passingRows(wide);
        for (const int row : ::passingRows(narrow))
            QVERIFY2(widerRows.contains(row), qPrintable(u"row %1"_s.arg(row)));
    }
}

// A caption is reported when a name that a caption could have stands before the word's first
// separator and no column bears it.
void TestRowFilterWords::unknownCaptions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("unknown");
    QTest::newRow("misspelt caption") << u"Sorce:10.0.0.9"_s << QStringList{u"Sorce"_s};
    // A leading digit rules a caption out, so a typed time is not reported.
    QTest::newRow("starts with a digit") << u"14:47"_s << QStringList();
    QTest::newRow("before '='") << u"a=b"_s << QStringList{u"a"_s};
    QTest::newRow("before a comparison") << u"Dst>3"_s << QStringList{u"Dst"_s};
    // Names that differ only in case count once, in the first spelling, and the list keeps the
    // order of typing.
    QTest::newRow("each once, as first typed") << u"Sorce:x sorce=y Dst>3"_s << QStringList{u"Sorce"_s, u"Dst"_s};
    QTest::newRow("excluded") << u"-Sorce:x"_s << QStringList{u"Sorce"_s};
    QTest::newRow("signs a caption may hold") << u"x.y/z#1-2_3:q"_s << QStringList{u"x.y/z#1-2_3"_s};
    QTest::newRow("a sign no caption holds") << u"a+b:c"_s << QStringList();
    QTest::newRow("known caption") << u"source:x"_s << QStringList();
    // Only the first separator splits the word: Message is a column and Sorce:x is its value.
    QTest::newRow("known caption, separator in the value") << u"Message:Sorce:x"_s << QStringList();
    QTest::newRow("quoted separator") << u"\"Sorce:x\""_s << QStringList();
    QTest::newRow("in an alternative") << u"Source=10.0.0.1 OR Sorce=10.0.0.2"_s << QStringList{u"Sorce"_s};
}

void TestRowFilterWords::unknownCaptions()
{
    QFETCH(QString, text);
    QFETCH(QStringList, unknown);
    QCOMPARE(RowFilter::parse(text, Captions).unknownCaptions(), unknown);
}

void TestRowFilterWords::unknownCaptionNotice()
{
    QCOMPARE(lornet::unknownCaptionNotice({}), QString());
    QCOMPARE(lornet::unknownCaptionNotice({u"Sorce"_s}), u"No column is captioned \"Sorce\"."_s);
    QCOMPARE(lornet::unknownCaptionNotice({u"Sorce"_s, u"Dst"_s}), u"No columns are captioned \"Sorce\", \"Dst\"."_s);
}

// Each row holds a word made by one of the builders, the exact text expected of it and the rows it
// must find.
void TestRowFilterWords::builtWordsFindTheirRows_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QList<int>>("rows");
    QTest::newRow("address") << RowFilter::addressWordFor(u"Source"_s, u"10.0.0.5"_s) << u"Source=10.0.0.5"_s
                             << QList<int>{1, 2, 7};
    QTest::newRow("address and port") << RowFilter::addressWordFor(u"Destination"_s, u"[2001:db8::5]:443"_s)
                                      << u"Destination=[2001:db8::5]:443"_s << QList<int>{3};
    // Without an address the builder falls back to a word for the whole cell. Case is ignored,
    // which is why access finds Access in row 2.
    QTest::newRow("no address: the whole text")
        << RowFilter::addressWordFor(u"Category"_s, u"access"_s) << u"Category=access"_s << QList<int>{2};
    // Unquoted, the blank would split this into two words.
    QTest::newRow("no address, a blank") << RowFilter::addressWordFor(u"Message"_s, u"allow tcp"_s)
                                         << u"Message=\"allow tcp\""_s << QList<int>{7};
    QTest::newRow("network") << RowFilter::networkWordFor(u"Source"_s, u"10.0.0.0/8"_s) << u"Source=10.0.0.0/8"_s
                             << QList<int>{1, 2, 3, 7};
    QTest::newRow("IPv6 network") << RowFilter::networkWordFor(u"Destination"_s, u"2001:db8::/64"_s)
                                  << u"Destination=2001:db8::/64"_s << QList<int>{3, 4, 5};
    QTest::newRow("port") << RowFilter::portWordFor(u"Source"_s, 443) << u"Source=:443"_s << QList<int>{1, 4, 7};
    // Behind Category= the letters OR can only be a value and need no quotes; standing alone, as
    // in the next row, they would be read as the operator.
    QTest::newRow("OR as a value") << RowFilter::exactWordFor(u"Category"_s, u"OR"_s) << u"Category=OR"_s
                                   << QList<int>{5};
    QTest::newRow("OR as text") << RowFilter::wordFor(QString(), u"OR"_s) << u"\"OR\""_s << QList<int>{5};
}

void TestRowFilterWords::builtWordsFindTheirRows()
{
    QFETCH(QString, word);
    QFETCH(QString, expected);
    QFETCH(QList<int>, rows);
    QCOMPARE(word, expected);
    // Parsing the word again shows that parser and builder agree: the quoted "allow tcp" must come
    // back as one value and find row 7 only.
    QCOMPARE(::passingRows(RowFilter::parse(word, Captions)), rows);
}

void TestRowFilterWords::captionWithAnOperatorIsQuoted()
{
    // With a column captioned "a", an unquoted "a>b=x" would compare column "a".
    const QStringList captions{u"a"_s, u"a>b"_s};
    const QString word = RowFilter::exactWordFor(u"a>b"_s, u"x"_s);
    QCOMPARE(word, u"\"a>b\"=x"_s);
    const RowFilter filter = RowFilter::parse(word, captions);
    // One word on column 1 shows that the quotes held the caption together; two words or column 0
    // would mean it had been cut at the operator.
    QCOMPARE(filter.words().size(), size_t(1));
    QCOMPARE(filter.words().front().column, 1);
    QCOMPARE(filter.words().front().match, RowFilter::Match::Equals);
}

// Words on the given column go, the others stay in their order, and the new words come last.
void TestRowFilterWords::replacingColumnWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("newWords");
    QTest::addColumn<QString>("expected");
    const QString word = u"Source=10.0.0.2"_s;
    // For the cases that differ only in text and result; the column and the new word are fixed. It
    // refers to word, so that must stay in scope.
    const auto row = [&](const char *name, const QString &text, const QString &expected) {
        QTest::newRow(name) << text << int(Source) << word << expected;
    };
    row("word replaced", u"Message:BLOCK Source=10.0.0.1"_s, u"Message:BLOCK Source=10.0.0.2"_s);
    row("every word on the column", u"source:10 Message:BLOCK -Source=1.2.3.4"_s, u"Message:BLOCK Source=10.0.0.2"_s);
    // An OR group goes as a whole when each of its words is on the column.
    row("OR group of the column", u"Source=10.0.0.1 OR Source=10.0.0.3 Message:BLOCK"_s,
        u"Message:BLOCK Source=10.0.0.2"_s);
    row("mixed OR group kept", u"Source=10.0.0.1 OR Message:x"_s, u"Source=10.0.0.1 OR Message:x Source=10.0.0.2"_s);
    // The two blanks inside the quotes and the doubled quote marks must come back unchanged,
    // unlike blanks between words, which shrink to one.
    row("quoted words kept as typed", u"\"access  control\" -Source=\"a b\" Message:\"say \"\"hi\"\"\""_s,
        u"\"access  control\" Message:\"say \"\"hi\"\"\" Source=10.0.0.2"_s);
    row("quoted caption", u"\"Source\"=1.2.3.4 tcp"_s, u"tcp Source=10.0.0.2"_s);
    // An OR with nothing on one side joins nothing, so leaving it out keeps the meaning.
    row("stray ORs dropped", u"OR tcp OR"_s, u"tcp Source=10.0.0.2"_s);
    row("OR group spacing", u"tcp   OR  udp"_s, u"tcp OR udp Source=10.0.0.2"_s);
    // Source= lacks a value but names the column, so it goes; Message: in the next row names
    // another and stays.
    row("unfinished word on the column", u"tcp Source="_s, u"tcp Source=10.0.0.2"_s);
    row("unfinished word elsewhere kept", u"tcp Message:"_s, u"tcp Message: Source=10.0.0.2"_s);
    row("unknown caption is text", u"Sorce:1.2.3.4"_s, u"Sorce:1.2.3.4 Source=10.0.0.2"_s);
    row("from nothing", QString(), word);
    // Empty new words only remove, and leave neither a double blank nor one at the end.
    QTest::newRow("words removed") << u"tcp Source=1.2.3.4 udp"_s << int(Source) << QString() << u"tcp udp"_s;
    QTest::newRow("no column: nothing dropped")
        << u"tcp OR Source=1.2.3.4"_s << -1 << word << u"tcp OR Source=1.2.3.4 Source=10.0.0.2"_s;
}

void TestRowFilterWords::replacingColumnWords()
{
    QFETCH(QString, text);
    QFETCH(int, column);
    QFETCH(QString, newWords);
    QFETCH(QString, expected);
    const QString replaced = RowFilter::replacingColumnWords(text, Captions, column, newWords);
    QCOMPARE(replaced, expected);
}

void TestRowFilterWords::wordColumns()
{
    // Message comes up twice but counts once, at its first place, and source matches Source
    // despite its case. The plain tcp and the unknown Sorce add nothing, which leaves 6, 3, 0.
    QCOMPARE(RowFilter::wordColumns(u"Message:x tcp source=1.2.3.4 OR Message=y No.>3 Sorce:z"_s, Captions),
             (QList<int>{Message, Source, No}));
    // A word still lacking its value gives no column here, although replacingColumnWords drops
    // such a word.
    QCOMPARE(RowFilter::wordColumns(u"tcp Source="_s, Captions), QList<int>());
}

QTEST_GUILESS_MAIN(TestRowFilterWords)
#include "TestRowFilterWords.moc"
