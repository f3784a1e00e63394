/*
 * Checks that rows sorted through compact keys come out in the order their cell texts call for,
 * ascending and descending. Cells become CellText views, the views become SortKeys or ranks, and
 * sortedRows or rowsByRank turns those into row numbers, which are compared with lists written by
 * hand or with a reference made by std::stable_sort. Two rules run through the checks: equal rows
 * keep their row order in both directions, and the result does not depend on how work is split
 * into parts. Generated texts come from generators with a fixed start, so a failing run can be
 * repeated.
 */
#include "lornet/analysis/Parallel.h"
#include "lornet/answers/SortKey.h"

#include <QSet>
#include <QTest>

#include <algorithm>
#include <map>
#include <vector>

using namespace Qt::StringLiterals;
using lornet::SortKey;
using lornet::ValueKind;

// QTest passes column values through Qt's meta-type system, so the types used as columns here are
// made known to it.
Q_DECLARE_METATYPE(lornet::ValueKind)
Q_DECLARE_METATYPE(lornet::PartRunner)

namespace {

// The cells in the order the keys give them.
QStringList sorted(ValueKind kind, const QStringList &cells, bool descending)
{
    const std::vector<lornet::CellText> views(cells.begin(), cells.end());
    // Sorting works on row numbers: for the numbers "10" and "9" ascending, sortedRows gives {1,
    // 0}, which the loop turns back into "9", "10".
    const std::vector<SortKey> keys = lornet::sortKeys(kind, views);
    QStringList shown;
    for (const int row : lornet::sortedRows(keys, views, descending))
        shown.append(cells.at(row));
    return shown;
}

int sign(int value)
{
    // The comparisons are judged by their sign alone, so results of any size are brought to -1, 0
    // or 1 before they are compared with each other.
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Parts one after the other, last first: the result must not depend on the order.
void runPartsBackwards(qsizetype parts, const std::function<void(qsizetype)> &work)
{
    // qsizetype is signed, so the count can pass below 0 and end the loop: 3 parts run as 2, 1, 0,
    // and 0 parts run nothing.
    for (qsizetype part = parts - 1; part >= 0; --part)
        work(part);
}

// A small random number generator, the same on every machine.
class Draw
{
public:
    quint32 below(quint32 bound)
    {
        // Unsigned arithmetic wraps at 32 bits by definition, which keeps the sequence the same
        // everywhere. From the start value 12345 the first step gives 3554416254.
        m_seed = m_seed * 1103515245u + 12345u;
        // The upper 16 bits are used because the low bits of such a generator repeat after short
        // cycles. The first draw is 54236, so below(5000) gives 4236. The bound must not be 0, and
        // results stay under 65536 however large it is.
        return (m_seed >> 16) % bound;
    }

private:
    // Each new Draw starts here, so a test that makes its own gets the same data on each run,
    // whatever ran before it.
    quint32 m_seed = 12345;
};

} // namespace

class TestSortKey : public QObject
{
    Q_OBJECT

private slots:
    void orderByKind_data();
    void orderByKind();
    void equalValuesKeepTheirOrder();
    void dateAndTimeTogether();
    void recordNumbersThenText();
    void textKeysAgreeWithTextOrder_data();
    void textKeysAgreeWithTextOrder();
    void textRowsInTextOrder();
    void manyTextsRankedInTextOrder_data();
    void manyTextsRankedInTextOrder();
    void keysInBlocksSortAsOne();
};

// Values within one data row must all differ in order: orderByKind expects the descending result
// to be the exact reverse, and equal values would not be reversed. That case has its own test,
// equalValuesKeepTheirOrder.
void TestSortKey::orderByKind_data()
{
    QTest::addColumn<ValueKind>("kind");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("ascending");

    QTest::newRow("IPv4 by value, not by text")
        << ValueKind::Address << QStringList{u"10.0.0.10"_s, u"9.0.0.1"_s, u"10.0.0.9"_s, u"10.0.1.0"_s}
        << QStringList{u"9.0.0.1"_s, u"10.0.0.9"_s, u"10.0.0.10"_s, u"10.0.1.0"_s};
    // The family counts before the value: ::1 is a tiny number, yet it follows 255.255.255.255.
    QTest::newRow("IPv4 before IPv6, empty first")
        << ValueKind::Address << QStringList{u"::1"_s, u"255.255.255.255"_s, QString(), u"0.0.0.0"_s}
        << QStringList{QString(), u"0.0.0.0"_s, u"255.255.255.255"_s, u"::1"_s};
    QTest::newRow("IPv6 by value") << ValueKind::Address
                                   << QStringList{u"2001:db8::10"_s, u"2001:db8::9"_s, u"fe80::1"_s,
                                                  u"::ffff:1.2.3.4"_s}
                                   << QStringList{u"::ffff:1.2.3.4"_s, u"2001:db8::9"_s, u"2001:db8::10"_s,
                                                  u"fe80::1"_s};
    QTest::newRow("no port before ports, ports by value")
        << ValueKind::Address
        << QStringList{u"10.0.0.1:443"_s,      u"10.0.0.1:80"_s, u"10.0.0.1"_s,        u"10.0.0.0:9999"_s,
                       u"[2001:db8::5]:443"_s, u"2001:db8::5"_s, u"[2001:db8::5]:80"_s}
        << QStringList{u"10.0.0.0:9999"_s, u"10.0.0.1"_s,         u"10.0.0.1:80"_s,      u"10.0.0.1:443"_s,
                       u"2001:db8::5"_s,   u"[2001:db8::5]:80"_s, u"[2001:db8::5]:443"_s};
    // The longest number has 21 digits, more than a 64-bit integer can hold, and must still land
    // after 10. Explicit signs are read as part of the number.
    QTest::newRow("numbers by value")
        << ValueKind::Number
        << QStringList{u"10"_s, u"9"_s, u"-2.5"_s, u"0.75"_s, u"+3"_s, u"-10"_s, u"123456789012345678901"_s, u"-0"_s}
        << QStringList{u"-10"_s, u"-2.5"_s, u"-0"_s, u"0.75"_s, u"+3"_s, u"9"_s, u"10"_s, u"123456789012345678901"_s};
    // Near 9e17 neighbouring doubles lie 128 apart, so a key made through a double would see these
    // two as equal. The larger one is given first, so such a tie would keep the input order and
    // fail the check.
    QTest::newRow("large integers exactly")
        << ValueKind::Number << QStringList{u"900000000000000001"_s, u"900000000000000000"_s}
        << QStringList{u"900000000000000000"_s, u"900000000000000001"_s};
    QTest::newRow("dates") << ValueKind::Date << QStringList{u"2024-01-10"_s, u"2023-12-31"_s, u"2024-01-09"_s}
                           << QStringList{u"2023-12-31"_s, u"2024-01-09"_s, u"2024-01-10"_s};
    QTest::newRow("times") << ValueKind::Time << QStringList{u"10:00:00"_s, u"09:59:59"_s, u"23:00:00"_s}
                           << QStringList{u"09:59:59"_s, u"10:00:00"_s, u"23:00:00"_s};
    // "A" and "a" differ only by case, which decides when the folded texts are equal. "Block"
    // precedes "block all" because it is the shorter of two texts with the same folded start.
    QTest::newRow("text ignoring case first")
        << ValueKind::Text << QStringList{u"b"_s, u"A"_s, u"a"_s, u"C"_s, u"block all"_s, u"Block"_s}
        << QStringList{u"A"_s, u"a"_s, u"b"_s, u"Block"_s, u"block all"_s, u"C"_s};
    // Three groups in one column: the empty cell, then the readable number, then the text that is
    // no number.
    QTest::newRow("a cell not of the kind goes last")
        << ValueKind::Number << QStringList{u"x"_s, u"5"_s, QString()} << QStringList{QString(), u"5"_s, u"x"_s};
}

void TestSortKey::orderByKind()
{
    QFETCH(ValueKind, kind);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, ascending);

    QCOMPARE(sorted(kind, cells, false), ascending);
    QStringList descending(ascending.rbegin(), ascending.rend());
    QCOMPARE(sorted(kind, cells, true), descending);
}

void TestSortKey::equalValuesKeepTheirOrder()
{
    // Equal values, in different spellings: log order in both directions.
    const QStringList cells{u"2"_s, u"1"_s, u"2.0"_s, u"+2"_s, u"1.00"_s};
    const std::vector<lornet::CellText> views(cells.begin(), cells.end());
    const std::vector<SortKey> keys = lornet::sortKeys(ValueKind::Number, views);
    // Rows 1 and 4 hold the value 1, rows 0, 2 and 3 the value 2. Descending swaps the two groups
    // but not the rows inside them, so reversing the ascending result, {3, 2, 0, 4, 1}, would be
    // wrong.
    QCOMPARE(lornet::sortedRows(keys, views, false), (std::vector<int>{1, 4, 0, 2, 3}));
    QCOMPARE(lornet::sortedRows(keys, views, true), (std::vector<int>{0, 2, 3, 1, 4}));
}

void TestSortKey::dateAndTimeTogether()
{
    const QStringList dates{u"2024-01-02"_s, u"2024-01-01"_s, u"2024-01-01"_s, u"2023-12-31"_s, QString()};
    const QStringList times{u"00:00:01"_s, u"23:59:59"_s, u"00:00:00"_s, u"23:59:59"_s, QString()};
    std::vector<SortKey> keys;
    for (qsizetype row = 0; row < dates.size(); ++row)
        keys.push_back(lornet::dateTimeKey(dates.at(row), times.at(row)));
    // No texts are passed, so the keys alone must decide. Rows 1 and 2 share a date and are split
    // by the time; row 3 has a late time but an earlier date, and the row with neither comes
    // first.
    QCOMPARE(lornet::sortedRows(keys, {}, false), (std::vector<int>{4, 3, 2, 1, 0}));
    QCOMPARE(lornet::sortedRows(keys, {}, true), (std::vector<int>{0, 1, 2, 3, 4}));
}

void TestSortKey::recordNumbersThenText()
{
    const QStringList cells{u"10"_s, u"9"_s, u"x"_s, u"2"_s, u"11"_s, u"9"_s, u"X"_s};
    const std::vector<lornet::CellText> views(cells.begin(), cells.end());
    std::vector<SortKey> keys;
    for (const lornet::CellText cell : views)
        keys.push_back(lornet::recordNumberKey(cell));
    // By cell this reads 2, 9, 9, 10, 11, X, x: numbers by value, then the rest as text. The two
    // nines, rows 1 and 5, keep that order in the descending list too.
    QCOMPARE(lornet::sortedRows(keys, views, false), (std::vector<int>{3, 1, 5, 0, 4, 6, 2}));
    QCOMPARE(lornet::sortedRows(keys, views, true), (std::vector<int>{2, 6, 4, 0, 1, 5, 3}));
}

void TestSortKey::textKeysAgreeWithTextOrder_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");

    QTest::newRow("case only") << u"Block"_s << u"block"_s;
    QTest::newRow("shorter first") << u"bloc"_s << u"block"_s;
    QTest::newRow("differs past the key") << u"firewall: a"_s << u"firewall: b"_s;
    QTest::newRow("differs past the key by case") << u"firewall: A"_s << u"firewall: a"_s;
    // The first letters are equal once case is folded, so the order must come from a against b.
    QTest::newRow("folds beyond ASCII") << u"\u00C4a"_s << u"\u00E4b"_s;
    QTest::newRow("ASCII against beyond") << u"z"_s << u"\u00E9"_s;
    // The second text is two characters long; a NUL counts as a character and must not be taken
    // for the end.
    QTest::newRow("NUL against the end") << u"a"_s << u"a\u0000"_s;
    QTest::newRow("empty") << QString() << u"a"_s;
    QTest::newRow("equal") << u"same"_s << u"same"_s;
}

void TestSortKey::textKeysAgreeWithTextOrder()
{
    QFETCH(QString, a);
    QFETCH(QString, b);

    // The key never contradicts the text order; it may leave it undecided.
    const int byText = sign(lornet::compareText(a, b));
    const int byKey = sign(lornet::compareKeys(lornet::textKey(a), lornet::textKey(b)));
    QVERIFY2(byKey == 0 || byKey == byText, qPrintable(u"%1 against %2"_s.arg(byKey).arg(byText)));
    // Swapping the arguments must flip the sign, which a sort relies on to get a consistent order.
    QCOMPARE(sign(lornet::compareText(b, a)), -byText);
    const std::vector<lornet::CellText> views{a, b};
    const std::vector<SortKey> keys{lornet::textKey(a), lornet::textKey(b)};
    // Where the keys tie, sortedRows has to settle the order from the texts. Rows change places
    // only when a sorts after b; otherwise row 0 stays first.
    QCOMPARE(lornet::sortedRows(keys, views, false), byText > 0 ? (std::vector<int>{1, 0}) : (std::vector<int>{0, 1}));
}

void TestSortKey::textRowsInTextOrder()
{
    // Many texts that share long starts and differ in case, beyond ASCII, in
    // length and with NUL inside: rows as compareText orders them, equal
    // texts in row order, both directions.
    const QString units = u"aAbB\u00E4\u00C4 "_s + QChar(0);
    const QStringList starts{QString(), u"firewall: "_s, u"Firewall: block "_s, u"firewall: block tcp "_s};
    quint32 seed = 12345;
    // The state is captured by reference, so each call moves the shared sequence on. The lengths
    // drawn below run from 0 to 11.
    const auto next = [&seed](quint32 below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % below;
    };
    QStringList cells;
    for (int i = 0; i < 3000; ++i) {
        QString cell = starts.at(next(quint32(starts.size())));
        const quint32 length = next(12);
        for (quint32 j = 0; j < length; ++j)
            cell.append(units.at(next(quint32(units.size()))));
        cells.append(cell);
    }
    const std::vector<lornet::CellText> views(cells.begin(), cells.end());
    std::vector<SortKey> keys;
    for (const lornet::CellText cell : views)
        keys.push_back(lornet::textKey(cell));
    // Ranked instead: the same order, and equal texts share a rank.
    std::vector<SortKey> rankKeys;
    const std::vector<quint32> ranks = lornet::textRanks(views);
    for (size_t row = 0; row < views.size(); ++row) {
        rankKeys.push_back(lornet::rankKey(ranks[row]));
        // Only each 97th earlier row is compared, which takes under 50,000 comparisons instead of
        // about 4.5 million for all pairs.
        for (size_t other = 0; other < row; other += 97)
            QCOMPARE(ranks[row] == ranks[other], views[row] == views[other]);
    }
    for (const bool descending : {false, true}) {
        std::vector<int> expected(views.size());
        for (size_t row = 0; row < expected.size(); ++row)
            expected[row] = int(row);
        // Descending flips the comparison instead of reversing the result, so the stable sort
        // keeps equal texts in row order. Both comparisons are strict, as std::stable_sort
        // requires.
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            const int compared = lornet::compareText(views[size_t(a)], views[size_t(b)]);
            return descending ? compared > 0 : compared < 0;
        });
        QCOMPARE(lornet::sortedRows(keys, views, descending), expected);
        // Ranks already hold the full text order, so no texts are given to break ties, unlike the
        // call with text keys above.
        QCOMPARE(lornet::sortedRows(rankKeys, {}, descending), expected);
        QCOMPARE(lornet::rowsByRank(ranks, descending), expected);
    }
}

void TestSortKey::manyTextsRankedInTextOrder_data()
{
    QTest::addColumn<lornet::PartRunner>("runner");
    QTest::addColumn<bool>("bothForms"); // every second text that fits one byte a character is given so

    QTest::newRow("one after the other") << lornet::PartRunner() << false;
    QTest::newRow("in parts on the pool") << lornet::PartRunner(lornet::runInParts) << false;
    QTest::newRow("parts last first") << lornet::PartRunner(runPartsBackwards) << false;
    QTest::newRow("in parts, texts in both forms") << lornet::PartRunner(lornet::runInParts) << true;
}

void TestSortKey::manyTextsRankedInTextOrder()
{
    QFETCH(lornet::PartRunner, runner);
    QFETCH(bool, bothForms);

    // Enough rows and distinct texts to be split into groups and buckets;
    // starts longer than a chunk, case, units beyond ASCII and NUL.
    const QStringList starts{u"priority:12, from LAN1 to WAN1, TCP, service "_s,
                             u"Priority:12, from LAN1 to WAN1, TCP, service "_s, u"priority:3, from DMZ to LAN1, "_s,
                             QString()};
    // U+1E9E is the one unit here above U+00FF; a text that contains it cannot be given in the
    // one-byte form.
    const QString units = u"aAbBzZ\u00E4\u00C4\u00DF\u1E9E 09,"_s + QChar(0);
    Draw draw;
    QStringList distinct;
    for (int i = 0; i < 12000; ++i) {
        QString text = starts.at(draw.below(quint32(starts.size())));
        const quint32 length = draw.below(40);
        for (quint32 j = 0; j < length; ++j)
            text.append(units.at(draw.below(quint32(units.size()))));
        distinct.append(text);
    }
    QStringList cells;
    // With 60,000 draws from 12,000 texts, a text turns up about five times on average, so equal
    // texts lie far apart in the rows.
    for (int i = 0; i < 60000; ++i)
        cells.append(distinct.at(draw.below(quint32(distinct.size()))));
    std::vector<lornet::CellText> views(cells.begin(), cells.end());
    // QLatin1StringView does not own its bytes, so this array keeps them for as long as the views
    // are used. It has its full size from the start, so its elements are not moved.
    std::vector<QByteArray> latin1(cells.size());
    for (size_t row = 0; bothForms && row < views.size(); row += 2) {
        const QString &text = cells.at(qsizetype(row));
        // Latin-1 covers U+0000 to U+00FF; toLatin1 would lose anything beyond, and the text would
        // no longer equal its other copies.
        if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x100; })) {
            latin1[row] = text.toLatin1();
            views[row] = QLatin1StringView(latin1[row]);
        }
    }

    const std::vector<quint32> ranks = lornet::textRanks(views, runner);
    QCOMPARE(ranks.size(), views.size());
    // Equal texts share a rank and the ranks count the distinct texts in
    // compareText's order.
    std::map<quint32, lornet::CellText> textOfRank;
    for (size_t row = 0; row < views.size(); ++row) {
        // try_emplace inserts only the first text seen for a rank; later rows with that rank must
        // hold an equal text.
        const auto [at, added] = textOfRank.try_emplace(ranks[row], views[row]);
        if (!added)
            QVERIFY(at->second == views[row]);
    }
    // One rank a distinct text, whatever form its copies come in.
    QCOMPARE(qsizetype(textOfRank.size()), QSet<QString>(cells.cbegin(), cells.cend()).size());
    std::vector<lornet::CellText> expected;
    for (const auto &[rank, text] : textOfRank)
        expected.push_back(text);
    std::sort(expected.begin(), expected.end(),
              [](lornet::CellText a, lornet::CellText b) { return lornet::compareText(a, b) < 0; });
    // Ranks are distinct map keys, so a highest rank of count - 1 means they run from 0 without
    // gaps: three texts have ranks 0, 1, 2. This also keeps expected[rank] below within its
    // bounds.
    QCOMPARE(textOfRank.rbegin()->first + 1, quint32(expected.size()));
    for (const auto &[rank, text] : textOfRank)
        QVERIFY(text == expected[rank]);
}

void TestSortKey::keysInBlocksSortAsOne()
{
    // More keys than one block, many equal: in parts, the order of one sort,
    // equal keys in row order.
    Draw draw;
    QStringList cells;
    // 300,000 rows share 5,000 possible values, about 60 rows each, so an error in joining sorted
    // blocks would show as equal keys out of row order.
    for (int i = 0; i < 300000; ++i)
        cells.append(QString::number(draw.below(5000)));
    const std::vector<lornet::CellText> views(cells.begin(), cells.end());
    const std::vector<SortKey> keys = lornet::sortKeys(ValueKind::Number, views);
    for (const bool descending : {false, true}) {
        std::vector<int> expected(views.size());
        for (size_t row = 0; row < expected.size(); ++row)
            expected[row] = int(row);
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            const int compared = lornet::compareKeys(keys[size_t(a)], keys[size_t(b)]);
            return descending ? compared > 0 : compared < 0;
        });
        // Both runners must give the reference order: one runs the parts through runInParts, the
        // other in a fixed backward sequence.
        QCOMPARE(lornet::sortedRows(keys, {}, descending, lornet::runInParts), expected);
        QCOMPARE(lornet::sortedRows(keys, {}, descending, runPartsBackwards), expected);
    }
}

// The moc output is included after it because the Q_OBJECT class is defined in this .cpp file and
// not in a header.
QTEST_GUILESS_MAIN(TestSortKey)
#include "TestSortKey.moc"
