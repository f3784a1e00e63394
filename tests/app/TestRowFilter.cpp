// The filter text: its words, column words, whole-cell and prefix words,
// exclusions and quotes, and the
// rows of a ResultTableModel that it shows.
#include "ResultTableModel.h"
#include "lornet/answers/RowFilter.h"
#include "lornet/answers/StoredRows.h"

#include <QItemSelectionModel>
#include <QTest>

using namespace Qt::StringLiterals;
using lornet::ResultTableModel;
using lornet::RowFilter;

namespace {

// A word's caption is looked up in this list, and its index is the column searched. Case does not
// matter: "category:" finds "Category".
const QStringList Captions{u"#"_s, u"Date"_s, u"Time"_s, u"Source"_s, u"Category"_s, u"Message"_s};

// Rows of the cells above; the filter tests pick from them.
const std::vector<QStringList> Rows{
    {u"1"_s, u"2013-06-11"_s, u"14:47:48"_s, u"10.0.0.1:80"_s, u"access control"_s, u"TCP SYN from LAN"_s},
    {u"2"_s, u"2013-06-11"_s, u"14:47:49"_s, u"10.0.0.2:443"_s, u"firewall"_s, u"Say \"hi\" to ÄRGER"_s},
    {u"3"_s, u"2013-06-12"_s, u"09:00:00"_s, u"192.168.1.5:80"_s, u"Access Control"_s, u"udp from WAN len=60"_s},
    {u"4"_s, u"2013-06-12"_s, u"Date:x"_s, u"-"_s, u"firewall"_s, u"TCP FIN*"_s},
};

// Gives the numbers of the passing rows, counted from 1 so that they equal the "#" cells. The
// filter gets the cell count and a function that returns a view of a cell; the views point into
// Rows, so nothing is copied.
QList<int> rowsPassing(const RowFilter &filter)
{
    QList<int> rows;
    for (int row = 0; row < int(Rows.size()); ++row) {
        const QStringList &cells = Rows[size_t(row)];
        if (filter.matches(int(cells.size()), [&cells](int column) { return QStringView(cells.at(column)); }))
            rows.append(row + 1);
    }
    return rows;
}

// Captions are set before the rows, and the rows go in as one batch. It may be called again on a
// model whose rows were cleared, as the batch test does.
void fill(ResultTableModel &model)
{
    for (int column = 0; column < Captions.size(); ++column)
        model.setColumnCaption(column, Captions.at(column));
    model.beginBatch();
    for (const QStringList &cells : Rows) {
        model.appendRow();
        model.setLastRowCaption(cells.first());
        for (qsizetype column = 1; column < cells.size(); ++column)
            model.appendLastRowCell(cells.at(column));
    }
    model.endBatch();
}

// Reads the "#" cells through the model's own indexes, so the result reflects both the filter and
// the sort order.
QStringList shownNumbers(const ResultTableModel &model)
{
    QStringList numbers;
    for (int row = 0; row < model.rowCount(); ++row)
        numbers.append(model.data(model.index(row, 0)).toString());
    return numbers;
}

} // namespace

// Tests the filter in three steps: the parsed words against plain cells, the folded search and
// stored rows beneath them, and last a whole model with its sort order, selection and batches. A
// slot named with _data supplies the rows of the test it is named after.
class TestRowFilter : public QObject
{
    Q_OBJECT

private slots:
    void passingRows_data();
    void passingRows();
    void narrowing_data();
    void narrowing();
    void wordForFindsItsValue_data();
    void wordForFindsItsValue();
    void exactWordForFindsItsCells_data();
    void exactWordForFindsItsCells();
    void quotedCaptionWithSeparators();
    void findsTheNeedleAtEveryPlace_data();
    void findsTheNeedleAtEveryPlace();
    void wordStaysInsideOneCell_data();
    void wordStaysInsideOneCell();
    void modelShowsPassingRowsInSortedOrder();
    void narrowingSearchesOnlyTheRowsShown();
    void selectionFollowsItsRows();
    void batchAppliesTheFilterToNewRows();
    void newCaptionsReparseTheFilter();
};

// Each case gives a filter text and the rows it must let through. Words are separated by blanks
// and must all hold. A caption before ':' asks for a part of that column's cell, a caption before
// '=' for the whole cell or, with a star at the end, for its start. A leading dash turns the word
// round.
void TestRowFilter::passingRows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("rows");
    QTest::newRow("empty: every row") << u"  "_s << QList<int>{1, 2, 3, 4};
    QTest::newRow("word in any cell, ignoring case") << u"tcp"_s << QList<int>{1, 4};
    QTest::newRow("all words must hold") << u"tcp lan"_s << QList<int>{1};
    QTest::newRow("case beyond ASCII") << u"ärger"_s << QList<int>{2};
    QTest::newRow("column word") << u"category:access"_s << QList<int>{1, 3};
    QTest::newRow("column word looks in that column only") << u"Message:firewall"_s << QList<int>{};
    QTest::newRow("no caption: the word is text") << u"14:47"_s << QList<int>{1, 2};
    QTest::newRow("address with port is text") << u"10.0.0.1:80"_s << QList<int>{1};
    QTest::newRow("caption then a colon in the value") << u"Source:0.1:80"_s << QList<int>{1};
    QTest::newRow("exclusion") << u"-firewall"_s << QList<int>{1, 3};
    QTest::newRow("excluded column word") << u"-Category:firewall 2013"_s << QList<int>{1, 3};
    QTest::newRow("quotes group blanks") << u"\"access control\""_s << QList<int>{1, 3};
    QTest::newRow("quoted column value") << u"Category:\"access control\""_s << QList<int>{1, 3};
    QTest::newRow("excluded quoted word") << u"-\"TCP SYN\""_s << QList<int>{2, 3, 4};
    // Within quotes, two quotes stand for one, so the text searched for is: say "hi".
    QTest::newRow("doubled quote inside quotes") << u"\"say \"\"hi\"\"\""_s << QList<int>{2};
    // Every row has a dash in its date, so all of them pass. Read as an exclusion, the dash would
    // have no word to exclude.
    QTest::newRow("quoted dash is text") << u"\"-\""_s << QList<int>{1, 2, 3, 4};
    QTest::newRow("lone dash is text") << u"-"_s << QList<int>{1, 2, 3, 4};
    // Without the quotes this would look for "x" in the Date column. Quoted, it is searched for in
    // all cells and found in the Time cell of row 4.
    QTest::newRow("quoted caption is text") << u"\"Date:x\""_s << QList<int>{4};
    // While a user is still typing the value, the unfinished word lets every row pass, and only
    // 09:00 decides.
    QTest::newRow("caption with nothing after it holds") << u"Date: 09:00"_s << QList<int>{3};
    QTest::newRow("no row") << u"nothing-like-this"_s << QList<int>{};
    QTest::newRow("whole cell, ignoring case") << u"category=FIREWALL"_s << QList<int>{2, 4};
    QTest::newRow("whole cell, not a part") << u"Category=fire"_s << QList<int>{};
    QTest::newRow("whole cell, quoted blanks") << u"Category=\"access control\""_s << QList<int>{1, 3};
    QTest::newRow("whole cell with colons") << u"Source=10.0.0.1:80"_s << QList<int>{1};
    QTest::newRow("whole cell is a dash") << u"Source=-"_s << QList<int>{4};
    QTest::newRow("whole cell beyond ASCII") << u"Message=\"say \"\"HI\"\" to ärger\""_s << QList<int>{2};
    QTest::newRow("excluded whole cell") << u"-Category=firewall"_s << QList<int>{1, 3};
    // The first dash excludes and the one after '=' is the value, so only row 4, whose source is a
    // dash, is left out.
    QTest::newRow("excluded whole cell, dash") << u"-Source=-"_s << QList<int>{1, 2, 3};
    QTest::newRow("prefix") << u"Time=14:*"_s << QList<int>{1, 2};
    QTest::newRow("prefix is not inside") << u"Time=47:*"_s << QList<int>{};
    // The star has to stand outside the quotes to mean a prefix. Inside them it is an ordinary
    // character, as the quoted star cases below show.
    QTest::newRow("prefix, quoted text then star") << u"Category=\"access c\"*"_s << QList<int>{1, 3};
    QTest::newRow("prefix that is the whole cell") << u"Source=10.0.0.1:80*"_s << QList<int>{1};
    QTest::newRow("excluded prefix") << u"-Date=2013-06-11*"_s << QList<int>{3, 4};
    QTest::newRow("prefix meets a star in the cell") << u"Message=tcp*"_s << QList<int>{1, 4};
    QTest::newRow("quoted star is text") << u"Message=\"tcp fin*\""_s << QList<int>{4};
    QTest::newRow("quoted star is not a prefix") << u"Message=\"tcp*\""_s << QList<int>{};
    QTest::newRow("star outside a whole-cell word is text") << u"fin*"_s << QList<int>{4};
    // "len" is no caption, so the whole word including '=' is text, which row 3 has in its
    // message.
    QTest::newRow("no caption before '=': text") << u"len=60"_s << QList<int>{3};
    QTest::newRow("no caption before '=', excluded") << u"-len=60"_s << QList<int>{1, 2, 4};
    QTest::newRow("'=' inside a column word") << u"Message:len=60"_s << QList<int>{3};
    QTest::newRow("quoted '=' is no separator") << u"\"Message=len\""_s << QList<int>{};
    QTest::newRow("whole-cell word with a colon value") << u"Time=date:X"_s << QList<int>{4};
    QTest::newRow("caption and '=' alone hold") << u"Time= tcp"_s << QList<int>{1, 4};
    // A prefix without text holds even when excluded. If the excluded one were taken literally,
    // each cell would start with nothing and no row would be left.
    QTest::newRow("caption and star alone hold") << u"Time=* -Time=*"_s << QList<int>{1, 2, 3, 4};
    // Quoted nothing is a real value, unlike the bare "Time=" above: it asks for an empty cell,
    // and none of these rows has one in Time.
    QTest::newRow("quoted nothing: the empty cell") << u"Time=\"\""_s << QList<int>{};
}

void TestRowFilter::passingRows()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, rows);
    QCOMPARE(rowsPassing(RowFilter::parse(text, Captions)), rows);
}

// A filter narrows another when every row it can pass, in whatever table, also passes the other.
// The answer must come from the words alone: "Category:acc" and "access" pass the same rows here,
// yet the second could also match in another column.
void TestRowFilter::narrowing_data()
{
    QTest::addColumn<QString>("wider");
    QTest::addColumn<QString>("narrower");
    QTest::addColumn<bool>("narrows");
    QTest::newRow("a letter more") << u"tc"_s << u"tcp"_s << true;
    QTest::newRow("a word more") << u"tcp"_s << u"tcp lan"_s << true;
    QTest::newRow("text to column word") << u"acc"_s << u"Category:access"_s << true;
    QTest::newRow("column word to text") << u"Category:acc"_s << u"access"_s << false;
    QTest::newRow("a letter less") << u"tcp"_s << u"tc"_s << false;
    // Exclusions run the other way: a shorter excluded text drops more rows, so "-fir" leaves out
    // all that "-fire" does and perhaps more.
    QTest::newRow("exclusion shortened") << u"-fire"_s << u"-fir"_s << true;
    QTest::newRow("exclusion lengthened") << u"-fir"_s << u"-fire"_s << false;
    QTest::newRow("word to exclusion") << u"tcp"_s << u"-tcp"_s << false;
    QTest::newRow("from nothing") << QString() << u"x"_s << true;
    QTest::newRow("column word to whole cell") << u"Category:fire"_s << u"Category=firewall"_s << true;
    QTest::newRow("text to whole cell") << u"fire"_s << u"Category=firewall"_s << true;
    QTest::newRow("whole cell to column word") << u"Category=firewall"_s << u"Category:firewall"_s << false;
    QTest::newRow("whole cell to prefix") << u"Category=firewall"_s << u"Category=firewall*"_s << false;
    QTest::newRow("prefix to whole cell") << u"Category=fire*"_s << u"Category=firewall"_s << true;
    QTest::newRow("prefix lengthened") << u"Category=fire*"_s << u"Category=firew*"_s << true;
    QTest::newRow("prefix shortened") << u"Category=fire*"_s << u"Category=fir*"_s << false;
    // A cell can contain "firewall" without starting with "fire", so the column word may pass rows
    // that the prefix had dropped.
    QTest::newRow("prefix to column word") << u"Category=fire*"_s << u"Category:firewall"_s << false;
    QTest::newRow("whole cell, other column") << u"Category=firewall"_s << u"Message=firewall"_s << false;
    QTest::newRow("whole cell to another") << u"Category=firewall"_s << u"Category=firewal"_s << false;
    // Leaving out each cell that contains "fire" also leaves out the cells that are exactly
    // "firewall".
    QTest::newRow("excluded whole cell to excluded part") << u"-Category=firewall"_s << u"-Category:fire"_s << true;
    QTest::newRow("excluded part to excluded whole cell") << u"-Category:fire"_s << u"-Category=firewall"_s << false;
    QTest::newRow("excluded prefix shortened") << u"-Time=14:4*"_s << u"-Time=14:*"_s << true;
    QTest::newRow("excluded prefix to excluded whole cell") << u"-Time=14:*"_s << u"-Time=14:47:48"_s << false;
}

void TestRowFilter::narrowing()
{
    QFETCH(QString, wider);
    QFETCH(QString, narrower);
    QFETCH(bool, narrows);
    const RowFilter wide = RowFilter::parse(wider, Captions);
    const RowFilter narrow = RowFilter::parse(narrower, Captions);
    QCOMPARE(narrow.narrows(wide), narrows);
    // Only a yes can be checked against the rows. After a no, the narrower rows may still happen
    // to lie within the wider ones, as with "Category=firewall" and "Category:firewall", which
    // both pass 2 and 4.
    if (narrows) {
        const QList<int> widerRows = rowsPassing(wide);
        for (const int row : rowsPassing(narrow))
            QVERIFY(widerRows.contains(row));
    }
}

// Checks the exact word built for a value and then parses it again, so writing and reading must
// agree. Quotes are added where the bare value could be read otherwise, as with a blank, a quote,
// a leading dash or a colon.
void TestRowFilter::wordForFindsItsValue_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QList<int>>("rows");
    QTest::newRow("plain") << u"Category"_s << u"firewall"_s << u"Category:firewall"_s << QList<int>{2, 4};
    QTest::newRow("blank") << u"Category"_s << u"access control"_s << u"Category:\"access control\""_s
                           << QList<int>{1, 3};
    // The value already has a quote at each end. Each is doubled and one more pair goes round the
    // whole, which makes three in a row on both sides.
    QTest::newRow("quote") << u"Message"_s << u"\"hi\""_s << u"Message:\"\"\"hi\"\"\""_s << QList<int>{2};
    QTest::newRow("leading dash") << u"Source"_s << u"-"_s << u"Source:\"-\""_s << QList<int>{4};
    QTest::newRow("colon") << u"Time"_s << u"Date:x"_s << u"Time:\"Date:x\""_s << QList<int>{4};
}

void TestRowFilter::wordForFindsItsValue()
{
    QFETCH(QString, caption);
    QFETCH(QString, value);
    QFETCH(QString, word);
    QFETCH(QList<int>, rows);
    QCOMPARE(RowFilter::wordFor(caption, value), word);
    QCOMPARE(rowsPassing(RowFilter::parse(word, Captions)), rows);
}

// The same round trip for whole-cell and prefix words. Their quoting differs from wordFor(): after
// '=' a dash or a colon may stand bare, while a star at the end of the value needs quotes.
void TestRowFilter::exactWordForFindsItsCells_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("prefix");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QList<int>>("rows");
    QTest::newRow("plain") << u"Category"_s << u"firewall"_s << false << u"Category=firewall"_s << QList<int>{2, 4};
    QTest::newRow("blank") << u"Category"_s << u"access control"_s << false << u"Category=\"access control\""_s
                           << QList<int>{1, 3};
    QTest::newRow("quote") << u"Message"_s << u"Say \"hi\" to ÄRGER"_s << false
                           << u"Message=\"Say \"\"hi\"\" to ÄRGER\""_s << QList<int>{2};
    QTest::newRow("dash") << u"Source"_s << u"-"_s << false << u"Source=-"_s << QList<int>{4};
    QTest::newRow("colon") << u"Time"_s << u"Date:x"_s << false << u"Time=Date:x"_s << QList<int>{4};
    // Unquoted, the star of the value would turn the whole-cell word into a prefix.
    QTest::newRow("trailing star") << u"Message"_s << u"TCP FIN*"_s << false << u"Message=\"TCP FIN*\""_s
                                   << QList<int>{4};
    QTest::newRow("empty") << u"Time"_s << QString() << false << u"Time=\"\""_s << QList<int>{};
    QTest::newRow("prefix") << u"Time"_s << u"14:"_s << true << u"Time=14:*"_s << QList<int>{1, 2};
    QTest::newRow("prefix with blank") << u"Message"_s << u"TCP "_s << true << u"Message=\"TCP \"*"_s
                                       << QList<int>{1, 4};
    // The star inside the quotes belongs to the value and the one after them makes the word a
    // prefix.
    QTest::newRow("prefix ending in star")
        << u"Message"_s << u"tcp fin*"_s << true << u"Message=\"tcp fin*\"*"_s << QList<int>{4};
    // Every cell starts with the empty text, so all four rows pass. The quotes keep it a real
    // word, and the test expects it to be parsed as one StartsWith word.
    QTest::newRow("empty prefix") << u"Time"_s << QString() << true << u"Time=\"\"*"_s << QList<int>{1, 2, 3, 4};
    QTest::newRow("caption that is no column")
        << u"Date Time"_s << u"x"_s << false << u"\"Date Time\"=x"_s << QList<int>{};
}

void TestRowFilter::exactWordForFindsItsCells()
{
    QFETCH(QString, caption);
    QFETCH(QString, value);
    QFETCH(bool, prefix);
    QFETCH(QString, word);
    QFETCH(QList<int>, rows);
    QCOMPARE(prefix ? RowFilter::prefixWordFor(caption, value) : RowFilter::exactWordFor(caption, value), word);
    const RowFilter filter = RowFilter::parse(word, Captions);
    // A caption that is no column leaves only text, so the kind of match is checked just for known
    // captions. One word in the result shows that blanks in the value did not split it.
    if (Captions.contains(caption)) {
        QCOMPARE(filter.words().size(), size_t(1));
        QCOMPARE(filter.words().front().match, prefix ? RowFilter::Match::StartsWith : RowFilter::Match::Equals);
    }
    QCOMPARE(rowsPassing(filter), rows);
}

// Captions that contain '=' or ':' are quoted on their own, with the separator after the closing
// quote. The parser must take the quoted part as the caption and not split at the sign inside it.
void TestRowFilter::quotedCaptionWithSeparators()
{
    const QStringList captions{u"a=b"_s, u"c:d"_s};
    const std::vector<QStringList> rows{{u"x"_s, u"y"_s}, {u"xy"_s, u"yx"_s}};
    const auto passing = [&](const QString &word) {
        QList<int> passed;
        const RowFilter filter = RowFilter::parse(word, captions);
        for (int row = 0; row < int(rows.size()); ++row) {
            const QStringList &cells = rows[size_t(row)];
            if (filter.matches(int(cells.size()), [&cells](int column) { return QStringView(cells.at(column)); }))
                passed.append(row + 1);
        }
        return passed;
    };
    QCOMPARE(RowFilter::exactWordFor(u"a=b"_s, u"x"_s), u"\"a=b\"=x"_s);
    QCOMPARE(passing(RowFilter::exactWordFor(u"a=b"_s, u"x"_s)), QList<int>{1});
    QCOMPARE(passing(RowFilter::exactWordFor(u"c:d"_s, u"y"_s)), QList<int>{1});
    QCOMPARE(passing(RowFilter::prefixWordFor(u"c:d"_s, u"y"_s)), (QList<int>{1, 2}));
    // The part "y" is in column "a=b" of the second row only, in "xy". The first row has a "y"
    // too, but in the other column.
    QCOMPARE(passing(RowFilter::wordFor(u"a=b"_s, u"y"_s)), QList<int>{2});
}

// The fillers are chosen to resemble the needle, so that a search that compares too loosely stops
// at a wrong place.
void TestRowFilter::findsTheNeedleAtEveryPlace_data()
{
    QTest::addColumn<QString>("written"); // as it stands in the text
    QTest::addColumn<QString>("needle");  // case-folded
    QTest::addColumn<QChar>("filler");
    QTest::newRow("letters in any case") << u"TcP"_s << u"tcp"_s << QChar(u'x');
    QTest::newRow("one letter") << u"Q"_s << u"q"_s << QChar(u'x');
    // The control character 0x11 and the digit '1' (0x31) differ only in bit 0x20, the bit that
    // tells small ASCII letters from capitals. Folding by setting that bit on everything would
    // find a '1' in each filler.
    QTest::newRow("digits among controls") << u"1.5"_s << u"1.5"_s << QChar(u'\x11');
    // The same trap the other way round: '@' is 0x40 and the filler 0x60, so they differ only in
    // the case bit but are not a pair of letters.
    QTest::newRow("signs without the case bit") << u"@[_"_s << u"@[_"_s << QChar(u'`');
    QTest::newRow("beyond ASCII") << u"ÄrGER"_s << u"ärger"_s << QChar(u'ä');
    QTest::newRow("long needle") << u"from LAN1 to ZyWALL, UDP"_s << u"from lan1 to zywall, udp"_s << QChar(u' ');
}

void TestRowFilter::findsTheNeedleAtEveryPlace()
{
    QFETCH(QString, written);
    QFETCH(QString, needle);
    QFETCH(QChar, filler);
    // Every text length and place, across the quick path's blocks and its end.
    for (qsizetype length = written.size(); length <= 48; ++length) {
        const QString empty(length, filler);
        // A text of filler alone must give no match, which shows that a hit below comes from the
        // text put in.
        QCOMPARE(RowFilter::indexOfFolded(empty, needle, 0), -1);
        for (qsizetype place = 0; place + written.size() <= length; ++place) {
            QString text = empty;
            text.replace(place, written.size(), written);
            QCOMPARE(RowFilter::indexOfFolded(text, needle, 0), place);
            QCOMPARE(RowFilter::indexOfFolded(text, needle, place), place);
            // The text occurs once, so a search that starts one character later finds nothing.
            // With a one-letter needle at the last place the start equals the text's length, and
            // the answer must still be -1.
            QCOMPARE(RowFilter::indexOfFolded(text, needle, place + 1), -1);
            // The view ends one character before the match is complete, while that character still
            // follows in memory. A search that read past the view's end would find the needle.
            QVERIFY(!RowFilter::containsFolded(QStringView(text).first(place + written.size() - 1), needle));
        }
    }
}

// The cells stand in the columns #, Date, Time and Source. They are chosen so that texts such as
// "bc" and "da" would appear if neighbouring cells were searched as one text.
void TestRowFilter::wordStaysInsideOneCell_data()
{
    // Of the cells "ab", "cd", "", "abcd", the row has the first `cells`.
    QTest::addColumn<QString>("words");
    QTest::addColumn<int>("cells");
    QTest::addColumn<bool>("passes");
    QTest::newRow("in the last cell") << u"bc"_s << 4 << true;
    // With three cells "bc" could only come from the end of "ab" and the start of "cd". The fourth
    // cell contains it by itself, which is why the case above passes.
    QTest::newRow("only across the first two") << u"bc"_s << 3 << false;
    QTest::newRow("in the second cell") << u"cd"_s << 2 << true;
    QTest::newRow("capitals") << u"Source:BCD"_s << 4 << true;
    QTest::newRow("excluded, in the last cell") << u"-bc"_s << 4 << false;
    QTest::newRow("excluded, only across cells") << u"-bc"_s << 3 << true;
    QTest::newRow("in its column") << u"Date:cd"_s << 4 << true;
    QTest::newRow("across its column's end") << u"Date:bc"_s << 4 << false;
    // The Time cell is empty and the next one begins with "a", so a search that ignored the cell's
    // end would succeed.
    QTest::newRow("the empty cell") << u"Time:a"_s << 4 << false;
    QTest::newRow("in a later column") << u"Source:bcd"_s << 4 << true;
    QTest::newRow("not in a later column") << u"Source:da"_s << 4 << false;
    QTest::newRow("no such cell in the row") << u"Category:a"_s << 4 << false;
    QTest::newRow("whole cell in capitals") << u"Date=CD"_s << 4 << true;
    QTest::newRow("whole cell, only its start") << u"Date=c"_s << 4 << false;
    QTest::newRow("start of the cell") << u"Date=c*"_s << 4 << true;
    QTest::newRow("not the start of the cell") << u"Date=d*"_s << 4 << false;
    QTest::newRow("whole empty cell") << u"Time=\"\""_s << 4 << true;
    QTest::newRow("whole last cell") << u"Source=abcd"_s << 4 << true;
    QTest::newRow("whole last cell, only its start") << u"Source=abc"_s << 4 << false;
    QTest::newRow("start of the last cell") << u"Source=abc*"_s << 4 << true;
    QTest::newRow("excluded whole cell") << u"-Source=abc"_s << 4 << true;
    QTest::newRow("start of a cell the row lacks") << u"Category=a*"_s << 4 << false;
    // A row without the column cannot match the word, so the plain word fails and the excluded one
    // holds.
    QTest::newRow("excluded start of a cell the row lacks") << u"-Category=a*"_s << 4 << true;
    QTest::newRow("no words, no cells") << QString() << 0 << true;
    QTest::newRow("a word, no cells") << u"a"_s << 0 << false;
}

void TestRowFilter::wordStaysInsideOneCell()
{
    QFETCH(QString, words);
    QFETCH(int, cells);
    QFETCH(bool, passes);
    // The row one byte a character, and in UTF-16 with every b written as ƀ
    // (whose capital is Ƀ), so the same words hold.
    for (const bool wide : {false, true}) {
        // The letters put in lie beyond U+00FF, which a one-byte row cannot hold. The replacement
        // also runs over the captions in the words; this works because none of those used here
        // contains a b.
        const auto spelt = [wide](QString text) { return wide ? text.replace(u'b', u'ƀ').replace(u'B', u'Ƀ') : text; };
        QStringList row;
        for (const QString &cell : QStringList{u"ab"_s, u"cd"_s, QString(), u"abcd"_s}.first(cells))
            row.append(spelt(cell));
        const std::vector<QStringView> views(row.cbegin(), row.cend());
        lornet::StoredRows stored;
        stored.appendRowWithCells(views.data(), qsizetype(views.size()));
        // Makes sure that each pass really tests its own form of storage. Every row that has cells
        // begins with "ab", so the wide row always contains a replaced letter; a row without cells
        // has nothing to check.
        if (cells > 0)
            QCOMPARE(stored.rowText(0).isLatin1(), !wide);
        QCOMPARE(RowFilter::parse(spelt(words), Captions).matchesRow(stored.cells(0)), passes);
    }
}

// Filter and sort order are kept apart: a row hidden during the sort must take its sorted place
// when the filter goes. Here only rows 4 and 2 are shown when the order is set, and removing the
// filter gives 4 3 2 1.
void TestRowFilter::modelShowsPassingRowsInSortedOrder()
{
    ResultTableModel model;
    fill(model);
    model.setFilterText(u"-Category:control"_s);
    QCOMPARE(shownNumbers(model), (QStringList{u"2"_s, u"4"_s}));
    QCOMPARE(model.storedRowCount(), 4);
    model.sortRows(0, Qt::DescendingOrder);
    QCOMPARE(shownNumbers(model), (QStringList{u"4"_s, u"2"_s}));
    // Log rows count from 0, so the first row shown, record 4, is log row 3.
    QCOMPARE(model.logRow(0), 3);
    model.setFilterText(QString());
    QCOMPARE(shownNumbers(model), (QStringList{u"4"_s, u"3"_s, u"2"_s, u"1"_s}));
    model.setFilterText(u"2013-06-12"_s);
    QCOMPARE(shownNumbers(model), (QStringList{u"4"_s, u"3"_s}));
    model.showLogOrder();
    QCOMPARE(shownNumbers(model), (QStringList{u"3"_s, u"4"_s}));
    // The way back from a log row to its place on the screen: record 4 is second of the two rows
    // shown, and record 1 is hidden, which gives -1.
    QCOMPARE(model.shownRow(3), 1);
    QCOMPARE(model.shownRow(0), -1);
}

void TestRowFilter::narrowingSearchesOnlyTheRowsShown()
{
    ResultTableModel model;
    fill(model);
    model.setFilterText(u"w"_s);
    QCOMPARE(shownNumbers(model), (QStringList{u"2"_s, u"3"_s, u"4"_s}));
    // "wal" narrows "w", so the three rows shown are enough to search. The step back to "w" must
    // bring row 3 again, which a search limited to the present rows would miss.
    model.setFilterText(u"wal"_s);
    QCOMPARE(shownNumbers(model), (QStringList{u"2"_s, u"4"_s}));
    // Widening searches all rows again.
    model.setFilterText(u"w"_s);
    QCOMPARE(shownNumbers(model), (QStringList{u"2"_s, u"3"_s, u"4"_s}));
    model.setFilterText(u"w -wan"_s);
    QCOMPARE(shownNumbers(model), (QStringList{u"2"_s, u"4"_s}));
}

void TestRowFilter::selectionFollowsItsRows()
{
    ResultTableModel model;
    fill(model);
    QItemSelectionModel selection(&model);
    // Whole rows are selected because selectedRows() returns only rows selected in all columns.
    selection.select(model.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection.select(model.index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    model.setFilterText(u"firewall"_s); // hides row 3, keeps row 2 at the top
    QCOMPARE(model.rowCount(), 2);
    // Record 2 moves from row 1 to row 0 and stays selected, while record 3 is hidden and drops
    // out. A model reset would clear the selection, so the filter has to change the rows without
    // one.
    const QModelIndexList selected = selection.selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().row(), 0);
    QCOMPARE(model.logRow(selected.first().row()), 1);
}

// The filter belongs to the model and not to its rows, so it survives clearing. The second fill
// adds all four rows, and only those with "tcp" may show when its batch ends.
void TestRowFilter::batchAppliesTheFilterToNewRows()
{
    ResultTableModel model;
    fill(model);
    model.setFilterText(u"tcp"_s);
    QCOMPARE(model.rowCount(), 2);
    model.beginBatch();
    model.clearRows();
    model.endBatch();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.filterText(), u"tcp"_s);
    fill(model);
    QCOMPARE(shownNumbers(model), (QStringList{u"1"_s, u"4"_s}));
}

// The same text changes its meaning with the captions: first it is plain text that no cell
// contains, then, once column 4 is called "Kind", a word for that column. The model has to parse
// the filter again and show rows 2 and 4 without a new call of setFilterText().
void TestRowFilter::newCaptionsReparseTheFilter()
{
    ResultTableModel model;
    fill(model);
    model.setFilterText(u"Kind:firewall"_s); // no such column yet: text
    QCOMPARE(model.rowCount(), 0);
    model.setColumnCaption(4, u"Kind"_s);
    QCOMPARE(shownNumbers(model), (QStringList{u"2"_s, u"4"_s}));
}

// Runs without a GUI application, as no test here creates a widget and QItemSelectionModel belongs
// to Qt Core.
QTEST_GUILESS_MAIN(TestRowFilter)
#include "TestRowFilter.moc"
