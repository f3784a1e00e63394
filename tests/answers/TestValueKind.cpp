/*
 * Checks how the text of a table cell is sorted into a kind, first for single cells, then for
 * whole columns, and which numbers addresses, dates and times turn into. Qt Test runs each
 * checking slot once for every row that its partner ending in _data adds, and the slot fetches the
 * row's columns by name, so those names must match. The slots share no state. Text that only
 * resembles a kind has to come out as Text.
 */
#include "lornet/answers/ValueKind.h"

#include <QTest>

#include <vector>

using namespace Qt::StringLiterals;
using lornet::ValueKind;

Q_DECLARE_METATYPE(lornet::ValueKind)

class TestValueKind : public QObject
{
    Q_OBJECT

private slots:
    void cellKinds_data();
    void cellKinds();
    void columnKinds_data();
    void columnKinds();
    void addressValues_data();
    void addressValues();
    void dateAndTimeValues();
};

void TestValueKind::cellKinds_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<ValueKind>("kind");

    QTest::newRow("IPv4") << u"10.0.0.1"_s << ValueKind::Address;
    QTest::newRow("IPv4 and port") << u"192.168.1.45:50033"_s << ValueKind::Address;
    QTest::newRow("IPv4, highest port") << u"255.255.255.255:65535"_s << ValueKind::Address;
    QTest::newRow("IPv6") << u"2001:db8::5"_s << ValueKind::Address;
    // The brackets part the port from the address, which has colons of its own: without them,
    // 2001:db8::5:443 would read as an address with one more group.
    QTest::newRow("IPv6 in brackets and port") << u"[2001:db8::5]:443"_s << ValueKind::Address;
    QTest::newRow("IPv6 in brackets") << u"[::1]"_s << ValueKind::Address;
    QTest::newRow("IPv6, all groups") << u"2001:DB8:0:0:8:800:200C:417A"_s << ValueKind::Address;
    QTest::newRow("IPv6, all zero") << u"::"_s << ValueKind::Address;
    QTest::newRow("IPv6, gap at the end") << u"fe80::"_s << ValueKind::Address;
    QTest::newRow("IPv6 with IPv4") << u"::ffff:10.0.0.1"_s << ValueKind::Address;
    QTest::newRow("integer") << u"42"_s << ValueKind::Number;
    QTest::newRow("negative") << u"-7"_s << ValueKind::Number;
    QTest::newRow("decimal") << u"0.25"_s << ValueKind::Number;
    // Thirty digits do not fit a 64-bit integer, so a check that went through such a conversion
    // would fail here.
    QTest::newRow("long integer") << u"123456789012345678901234567890"_s << ValueKind::Number;
    QTest::newRow("date") << u"2024-02-29"_s << ValueKind::Date;
    QTest::newRow("time") << u"23:59:59"_s << ValueKind::Time;
    QTest::newRow("word") << u"block"_s << ValueKind::Text;
    QTest::newRow("empty") << QString() << ValueKind::Text;

    // Near misses.
    QTest::newRow("five parts") << u"1.2.3.4.5"_s << ValueKind::Text;
    // The digits and dots have the right shape, but a part of an IPv4 address ends at 255.
    QTest::newRow("part over 255") << u"999.1.1.1"_s << ValueKind::Text;
    QTest::newRow("three parts") << u"1.2.3"_s << ValueKind::Text;
    QTest::newRow("256 and a port") << u"256.0.0.1:80"_s << ValueKind::Text;
    QTest::newRow("port over 65535") << u"10.0.0.1:65536"_s << ValueKind::Text;
    QTest::newRow("empty port") << u"10.0.0.1:"_s << ValueKind::Text;
    QTest::newRow("four-digit part") << u"1000.0.0.1"_s << ValueKind::Text;
    // With two gaps nobody could tell how many zero groups each one stands for.
    QTest::newRow("IPv6, two gaps") << u"1::2::3"_s << ValueKind::Text;
    QTest::newRow("IPv6, nine groups") << u"1:2:3:4:5:6:7:8:9"_s << ValueKind::Text;
    // Without a gap all eight groups must be written out.
    QTest::newRow("IPv6, seven groups") << u"1:2:3:4:5:6:7"_s << ValueKind::Text;
    QTest::newRow("IPv6, five digits") << u"2001:db8::12345"_s << ValueKind::Text;
    QTest::newRow("IPv6, not hexadecimal") << u"2001:dg8::5"_s << ValueKind::Text;
    QTest::newRow("IPv6 in brackets, port too big") << u"[::1]:70000"_s << ValueKind::Text;
    QTest::newRow("IPv4 in brackets") << u"[10.0.0.1]:80"_s << ValueKind::Text;
    QTest::newRow("month 13") << u"2024-13-01"_s << ValueKind::Text;
    // The year 2024 in the date row above is a leap year, 2023 is not, so the day is checked
    // against its month and year.
    QTest::newRow("February 29 of a common year") << u"2023-02-29"_s << ValueKind::Text;
    QTest::newRow("day 0") << u"2024-01-00"_s << ValueKind::Text;
    QTest::newRow("hour 25") << u"25:00:00"_s << ValueKind::Text;
    QTest::newRow("minute 60") << u"12:60:00"_s << ValueKind::Text;
    QTest::newRow("short time") << u"1:00:00"_s << ValueKind::Text;
    QTest::newRow("decimal without fraction") << u"3."_s << ValueKind::Text;
    QTest::newRow("sign alone") << u"-"_s << ValueKind::Text;
    // Cells are not trimmed before the check.
    QTest::newRow("blank before a number") << u" 5"_s << ValueKind::Text;
}

void TestValueKind::cellKinds()
{
    QFETCH(QString, cell);
    QFETCH(ValueKind, kind);

    // The loop after this leaves Text out: for "1.2.3" all four checks must say no, for "42" only
    // the one for Number says yes.
    QCOMPARE(lornet::cellKind(cell), kind);
    // The check of one kind agrees with the kind found.
    for (const ValueKind other : {ValueKind::Address, ValueKind::Number, ValueKind::Date, ValueKind::Time})
        QCOMPARE(lornet::isOfKind(other, cell), other == kind);
}

void TestValueKind::columnKinds_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<ValueKind>("kind");

    // Empty cells have no say in the kind of a column, and both address families, with or without
    // a port, count as one kind.
    QTest::newRow("addresses, IPv4 and IPv6, empty cells")
        << QStringList{u"10.0.0.9"_s, QString(), u"[2001:db8::5]:443"_s, u"10.0.0.10:80"_s} << ValueKind::Address;
    QTest::newRow("numbers") << QStringList{u"10"_s, u"9.5"_s, u"-3"_s} << ValueKind::Number;
    // One cell of another kind makes the whole column Text, even if that cell is valid in itself.
    QTest::newRow("a time among numbers") << QStringList{u"10"_s, u"12:00:00"_s, u"3"_s} << ValueKind::Text;
    QTest::newRow("a near miss among addresses")
        << QStringList{u"10.0.0.1"_s, u"10.0.0.2"_s, u"999.1.1.1"_s} << ValueKind::Text;
    QTest::newRow("an address among numbers") << QStringList{u"10"_s, u"10.0.0.1"_s} << ValueKind::Text;
    QTest::newRow("dates") << QStringList{u"2024-01-31"_s, u"2023-12-01"_s} << ValueKind::Date;
    QTest::newRow("times") << QStringList{u"00:00:00"_s, u"23:59:59"_s} << ValueKind::Time;
    QTest::newRow("a bad date among dates") << QStringList{u"2024-01-31"_s, u"2024-02-30"_s} << ValueKind::Text;
    // With no filled cell to judge by, the column falls back to Text.
    QTest::newRow("only empty cells") << QStringList{QString(), QString()} << ValueKind::Text;
    QTest::newRow("no cells") << QStringList{} << ValueKind::Text;
    QTest::newRow("words") << QStringList{u"block"_s, u"10"_s} << ValueKind::Text;
}

void TestValueKind::columnKinds()
{
    QFETCH(QStringList, cells);
    QFETCH(ValueKind, kind);

    std::vector<lornet::CellText> views(cells.begin(), cells.end());
    QCOMPARE(lornet::columnKind(views), kind);
}

void TestValueKind::addressValues_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("isV6");
    QTest::addColumn<quint64>("high");
    QTest::addColumn<quint64>("low");
    QTest::addColumn<int>("port"); // -1: none

    // The four parts fill the low 32 bits: 192, 168, 1 and 45 are C0, A8, 01 and 2D.
    QTest::newRow("IPv4") << u"192.168.1.45:50033"_s << false << quint64(0) << quint64(0xC0A8012D) << 50033;
    // Three groups are written, so the gap stands for five zero groups. The first four groups make
    // up the high half, the last four the low half, here just 5.
    QTest::newRow("IPv6, gap in the middle")
        << u"[2001:db8::5]:443"_s << true << quint64(0x20010DB800000000) << quint64(5) << 443;
    QTest::newRow("IPv6, gap first") << u"::1"_s << true << quint64(0) << quint64(1) << -1;
    QTest::newRow("IPv6, gap last") << u"fe80::"_s << true << quint64(0xFE80000000000000) << quint64(0) << -1;
    // The IPv4 tail fills the last two groups, 0A00 and 0001, behind FFFF. The address still
    // counts as IPv6.
    QTest::newRow("IPv6 with IPv4") << u"::ffff:10.0.0.1"_s << true << quint64(0) << quint64(0x0000FFFF0A000001) << -1;
    QTest::newRow("IPv6, all groups") << u"1:2:3:4:5:6:7:8"_s << true << quint64(0x0001000200030004)
                                      << quint64(0x0005000600070008) << -1;
}

void TestValueKind::addressValues()
{
    QFETCH(QString, cell);
    QFETCH(bool, isV6);
    QFETCH(quint64, high);
    QFETCH(quint64, low);
    QFETCH(int, port);

    const std::optional<lornet::ParsedAddress> address = lornet::parseAddress(cell);
    // A failed check leaves the slot, so the lines below never read an empty result.
    QVERIFY(address);
    QCOMPARE(address->isV6, isV6);
    QCOMPARE(address->high, high);
    QCOMPARE(address->low, low);
    // No real port is negative, so -1 cannot be mistaken for one.
    QCOMPARE(address->port ? int(*address->port) : -1, port);
}

void TestValueKind::dateAndTimeValues()
{
    // The digits are read as one number, 2024 * 10000 + 2 * 100 + 29, so later dates give larger
    // numbers.
    QCOMPARE(lornet::dateValue(u"2024-02-29"), 20240229u);
    QCOMPARE(lornet::dateValue(u"2000-02-29"), 20000229u);
    // 1900 can be divided by 100 but not by 400, so it has no February 29, while 2000 has one. 0
    // means no date.
    QCOMPARE(lornet::dateValue(u"1900-02-29"), 0u);
    // Seconds since midnight: 3600 + 2 * 60 + 3.
    QCOMPARE(lornet::timeValue(u"01:02:03"), 3723);
    QCOMPARE(lornet::timeValue(u"00:00:00"), 0);
    // Midnight is already 0, so text that is no time gives -1, unlike the 0 for a bad date.
    QCOMPARE(lornet::timeValue(u"12:00"), -1);
}

QTEST_GUILESS_MAIN(TestValueKind)
#include "TestValueKind.moc"
