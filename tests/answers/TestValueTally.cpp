// Counting a column's values row by row: groups, counts, first and last
// times, the order of the summary and its rest.
#include "lornet/answers/ColumnSummary.h"

#include <QTest>

#include <vector>

using namespace Qt::StringLiterals;
using lornet::NoTime;
using lornet::SummaryGrouping;
using lornet::ValueCount;
using lornet::ValueSummary;
using lornet::ValueTally;

namespace {

// One row of the column to be counted. A case may leave out the time, which then stays NoTime.
struct Cell
{
    QString text;
    qint64 time = NoTime;
};

using Cells = std::vector<Cell>;
using Counts = std::vector<ValueCount>;

// Feeds the cells in the given order and takes the summary after the last one. The default of -1
// sets no limit, so every value lands in the top and nothing in the rest.
ValueSummary tallied(SummaryGrouping grouping, const Cells &cells, int topCount = -1)
{
    ValueTally tally(grouping);
    for (const Cell &cell : cells)
        tally.add(cell.text, cell.time);
    return tally.summary(topCount);
}

// Puts texts, counts, times and their order into one string, so that a single comparison covers
// them all and a failure prints both sides in readable form. A value reads like "443" x4 10..50,
// and NoTime shows as its plain number.
QString described(const Counts &counts)
{
    QStringList lines;
    for (const ValueCount &value : counts)
        lines << u"\"%1\" x%2 %3..%4"_s.arg(value.text).arg(value.count).arg(value.first).arg(value.last);
    return lines.join(u"; "_s);
}

} // namespace

Q_DECLARE_METATYPE(SummaryGrouping)

class TestValueTally : public QObject
{
    Q_OBJECT

private slots:
    void countsEachGrouping_data();
    void countsEachGrouping();
    void ordersEqualCountsByValue_data();
    void ordersEqualCountsByValue();
    void keepsTheTopAndCountsTheRest();
    void keepsItsOwnCopiesOfTheTexts();
};

void TestValueTally::countsEachGrouping_data()
{
    QTest::addColumn<SummaryGrouping>("grouping");
    QTest::addColumn<Cells>("cells");
    QTest::addColumn<Counts>("expected");

    // The same cells under every grouping: addresses of both families in
    // several forms, a cell that is no address, empty cells, times in no
    // order and cells without one.
    const Cells cells{
        {u"10.0.0.5:443"_s, 50},
        {u"10.0.0.5:80"_s, 20},
        {u"10.0.0.5"_s, 90},
        {u"10.0.0.77:443"_s, 10},
        {u"10.0.1.1:443"_s},
        {u"[2001:DB8::5]:443"_s, 30},
        {u"2001:db8:0::5"_s, 70},
        {u"[2001:db8::1:0:0:9]:22"_s, 5},
        {u"host"_s, 40},
        {u""_s, 60},
        {u""_s},
    };
    // Only the two empty cells share a text. One of them has no time: it adds to the count but
    // leaves first and last at 60. "host" makes the column a mixed one, so equal counts are
    // ordered as text, ignoring case at first: [2001:db8::1:0:0:9]:22 comes before
    // [2001:DB8::5]:443 because 1 is less than 5, though a capital D would sort before a small
    // one.
    QTest::newRow("value: the text as it is") << SummaryGrouping::Value << cells
                                              << Counts{{u""_s, 2, 60, 60},
                                                        {u"10.0.0.5"_s, 1, 90, 90},
                                                        {u"10.0.0.5:443"_s, 1, 50, 50},
                                                        {u"10.0.0.5:80"_s, 1, 20, 20},
                                                        {u"10.0.0.77:443"_s, 1, 10, 10},
                                                        {u"10.0.1.1:443"_s, 1, NoTime, NoTime},
                                                        {u"2001:db8:0::5"_s, 1, 70, 70},
                                                        {u"[2001:db8::1:0:0:9]:22"_s, 1, 5, 5},
                                                        {u"[2001:DB8::5]:443"_s, 1, 30, 30},
                                                        {u"host"_s, 1, 40, 40}};
    QTest::newRow("address: port left out, one form") << SummaryGrouping::Address << cells
                                                      << Counts{{u"10.0.0.5"_s, 3, 20, 90},
                                                                {u""_s, 2, 60, 60},
                                                                {u"2001:db8::5"_s, 2, 30, 70},
                                                                {u"10.0.0.77"_s, 1, 10, 10},
                                                                {u"10.0.1.1"_s, 1, NoTime, NoTime},
                                                                {u"2001:db8::1:0:0:9"_s, 1, 5, 5},
                                                                {u"host"_s, 1, 40, 40}};
    // Ports are ordered as numbers, so 80 comes before 443, and an address without a port goes
    // before the same one with a port. The address ending in ::5 precedes the one ending in
    // ::1:0:0:9, whose fifth group is 1 and not 0.
    QTest::newRow("address and port") << SummaryGrouping::AddressAndPort << cells
                                      << Counts{{u""_s, 2, 60, 60},
                                                {u"10.0.0.5"_s, 1, 90, 90},
                                                {u"10.0.0.5:80"_s, 1, 20, 20},
                                                {u"10.0.0.5:443"_s, 1, 50, 50},
                                                {u"10.0.0.77:443"_s, 1, 10, 10},
                                                {u"10.0.1.1:443"_s, 1, NoTime, NoTime},
                                                {u"2001:db8::5"_s, 1, 70, 70},
                                                {u"[2001:db8::5]:443"_s, 1, 30, 30},
                                                {u"[2001:db8::1:0:0:9]:22"_s, 1, 5, 5},
                                                {u"host"_s, 1, 40, 40}};
    // The empty value gathers the two empty cells and the two addresses without a port, with the
    // times 60, 90 and 70. A text that is no address keeps a group of its own.
    QTest::newRow("port: both families together, none for a cell without one") << SummaryGrouping::Port << cells
                                                                               << Counts{{u""_s, 4, 60, 90},
                                                                                         {u"443"_s, 4, 10, 50},
                                                                                         {u"22"_s, 1, 5, 5},
                                                                                         {u"80"_s, 1, 20, 20},
                                                                                         {u"host"_s, 1, 40, 40}};
    QTest::newRow("network: /24 and /64") << SummaryGrouping::Network << cells
                                          << Counts{{u"10.0.0.0/24"_s, 4, 10, 90},
                                                    {u"2001:db8::/64"_s, 3, 5, 70},
                                                    {u""_s, 2, 60, 60},
                                                    {u"10.0.1.0/24"_s, 1, NoTime, NoTime},
                                                    {u"host"_s, 1, 40, 40}};
}

void TestValueTally::countsEachGrouping()
{
    QFETCH(SummaryGrouping, grouping);
    QFETCH(Cells, cells);
    QFETCH(Counts, expected);

    const ValueSummary summary = tallied(grouping, cells);
    QCOMPARE(described(summary.top), described(expected));
    QCOMPARE(summary.grouping, grouping);
    // Each cell counts as a row, whether or not it is empty, is an address or has a time: 11 under
    // every grouping.
    QCOMPARE(summary.rows, qint64(cells.size()));
    QCOMPARE(summary.distinct, qint64(expected.size()));
    QCOMPARE(summary.otherRows, qint64(0));
    QCOMPARE(summary.otherValues, qint64(0));
    // Some cells without a time do not clear this, as long as others have one.
    QVERIFY(summary.hasTimes);
}

void TestValueTally::ordersEqualCountsByValue_data()
{
    QTest::addColumn<SummaryGrouping>("grouping");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("order");

    // Ordered as text, 10 and 100 would come before 9.
    QTest::newRow("numbers by value") << SummaryGrouping::Value << QStringList{u"10"_s, u"9"_s, u"100"_s, u"-1"_s}
                                      << QStringList{u"-1"_s, u"9"_s, u"10"_s, u"100"_s};
    QTest::newRow("times by value") << SummaryGrouping::Value
                                    << QStringList{u"14:00:00"_s, u"09:30:00"_s, u"23:59:59"_s}
                                    << QStringList{u"09:30:00"_s, u"14:00:00"_s, u"23:59:59"_s};
    // B and b are equal when case is ignored, and only then does the exact text decide, with the
    // capital first. A plain comparison of characters would put B and C ahead of a.
    QTest::newRow("text ignoring case first") << SummaryGrouping::Value << QStringList{u"b"_s, u"B"_s, u"a"_s, u"C"_s}
                                              << QStringList{u"a"_s, u"B"_s, u"b"_s, u"C"_s};
    // Every cell is an address, so 9 comes before 10 in the last part, the port decides between
    // equal addresses, and IPv4 goes before IPv6.
    QTest::newRow("a column of addresses by address")
        << SummaryGrouping::Value << QStringList{u"10.0.0.10:1"_s, u"10.0.0.9:2"_s, u"[::1]:3"_s, u"10.0.0.9:1"_s}
        << QStringList{u"10.0.0.9:1"_s, u"10.0.0.9:2"_s, u"10.0.0.10:1"_s, u"[::1]:3"_s};
    // The x makes the column Text, so the numbers lose their order by value and 10 comes before 9.
    QTest::newRow("mixed column as text")
        << SummaryGrouping::Value << QStringList{u"10"_s, u"9"_s, u"x"_s} << QStringList{u"10"_s, u"9"_s, u"x"_s};
    QTest::newRow("ports by number") << SummaryGrouping::Port
                                     << QStringList{u"1.1.1.1:1000"_s, u"1.1.1.1:80"_s, u"1.1.1.1:443"_s}
                                     << QStringList{u"80"_s, u"443"_s, u"1000"_s};
    QTest::newRow("addresses, IPv4 first, then texts")
        << SummaryGrouping::Address << QStringList{u"zeta"_s, u"::2"_s, u"Alpha"_s, u"10.0.0.9"_s, u"9.0.0.1"_s}
        << QStringList{u"9.0.0.1"_s, u"10.0.0.9"_s, u"::2"_s, u"Alpha"_s, u"zeta"_s};
}

void TestValueTally::ordersEqualCountsByValue()
{
    QFETCH(SummaryGrouping, grouping);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, order);

    // Each value twice, so that the order is decided by the values alone.
    Cells twice;
    // Going through the whole list twice keeps the two rows of a value apart, so they are not
    // merely joined as neighbours.
    for (const QString &cell : std::as_const(cells))
        twice.push_back({cell});
    for (const QString &cell : std::as_const(cells))
        twice.push_back({cell});
    QStringList texts;
    const ValueSummary summary = tallied(grouping, twice);
    for (const ValueCount &value : summary.top) {
        texts << value.text;
        QCOMPARE(value.count, qint64(2));
    }
    QCOMPARE(texts, order);
    // No cell was given a time, so the summary must not claim any.
    QVERIFY(!summary.hasTimes);
}

void TestValueTally::keepsTheTopAndCountsTheRest()
{
    // Counts 4, 3, 3, 3, 1: the top two are the 4 and the first 3 by value.
    Cells cells;
    // The values come in no order, so neither the counts nor the letters are sorted beforehand.
    // Only the first entry has to name std::pair, since the others take their type from it.
    for (const auto &[text, count] : {std::pair{u"c"_s, 3}, {u"a"_s, 1}, {u"d"_s, 4}, {u"e"_s, 3}, {u"b"_s, 3}}) {
        for (int i = 0; i < count; ++i)
            cells.push_back({text, 100 + i});
    }
    // The top holds 4 + 3 of the 14 rows. The other 7 rows belong to c, e and a, with 3, 3 and 1.
    const ValueSummary two = tallied(SummaryGrouping::Value, cells, 2);
    QCOMPARE(described(two.top), described(Counts{{u"d"_s, 4, 100, 103}, {u"b"_s, 3, 100, 102}}));
    QCOMPARE(two.rows, qint64(14));
    QCOMPARE(two.distinct, qint64(5));
    QCOMPARE(two.otherRows, qint64(7));
    QCOMPARE(two.otherValues, qint64(3));

    // A top of 0 is a real limit, unlike -1: nothing is listed and all rows go to the rest.
    const ValueSummary none = tallied(SummaryGrouping::Value, cells, 0);
    QVERIFY(none.top.empty());
    QCOMPARE(none.otherRows, qint64(14));
    QCOMPARE(none.otherValues, qint64(5));

    // A limit above the number of values neither fails nor pads the list.
    const ValueSummary all = tallied(SummaryGrouping::Value, cells, 99);
    QCOMPARE(all.top.size(), size_t(5));
    QCOMPARE(all.otherRows, qint64(0));
}

void TestValueTally::keepsItsOwnCopiesOfTheTexts()
{
    // Enough distinct texts, some long, to take several chunks and to grow
    // the table of groups; every buffer is overwritten after its add. Each
    // text comes once one byte a character and once in UTF-16, and counts
    // as one value.
    constexpr int Values = 5000;
    // None of the texts is an address, so this grouping has to store them as they are.
    ValueTally tally(SummaryGrouping::Address);
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < Values; ++i) {
            // Every 97th text gets a tail of 70000 characters, the others one of 10 or 11, so long
            // and short texts are stored in turn.
            QString buffer = u"value %1 "_s.arg(i) + QString(i % 97 == 0 ? 70000 : 10 + i % 2, u'x');
            QByteArray latin1 = buffer.toLatin1();
            // The sum flips with the round, so each value comes once in each form, and half of the
            // values are first seen as Latin-1, the others as UTF-16.
            if ((i + round) % 2 == 0)
                tally.add(QLatin1StringView(latin1), i);
            else
                tally.add(buffer, i);
            // A tally that only pointed at the caller's characters would now read # signs and fail
            // the comparison of texts below.
            buffer.fill(u'#');
            latin1.fill('#');
        }
    }
    const ValueSummary summary = tally.summary(-1);
    QCOMPARE(summary.distinct, qint64(Values));
    QCOMPARE(summary.rows, qint64(2 * Values));
    for (const ValueCount &value : summary.top) {
        QCOMPARE(value.count, qint64(2));
        // The number is read back from the text, "97" from "value 97 xxx", so the check does not
        // depend on the order of the summary.
        const int number = value.text.section(u' ', 1, 1).toInt();
        QCOMPARE(value.text, u"value %1 "_s.arg(number) + QString(number % 97 == 0 ? 70000 : 10 + number % 2, u'x'));
        // Both rounds pass the same time for a value, so first and last are equal.
        QCOMPARE(value.first, qint64(number));
        QCOMPARE(value.last, qint64(number));
    }
}

QTEST_GUILESS_MAIN(TestValueTally)
#include "TestValueTally.moc"
