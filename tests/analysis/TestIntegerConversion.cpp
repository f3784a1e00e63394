/*
 * Checks the conversion of text to qint32 with two tables, one of texts that must convert and one
 * of texts that must be refused. Both entry points get the same text: parseInteger() answers a
 * refusal with an empty optional, toInteger() with an exception whose message is compared whole.
 * Qt Test fills the table from the _data slot first, then runs the slot of the matching name once
 * for each row.
 */
#include "AnalysisFakes.h"

#include "lornet/analysis/IntegerConversion.h"

#include <QTest>

#include <limits>

using lornet::parseInteger;
using lornet::toInteger;

class TestIntegerConversion : public QObject
{
    Q_OBJECT

private slots:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
};

void TestIntegerConversion::accepted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint32>("value");

    constexpr qint32 min = std::numeric_limits<qint32>::min();
    constexpr qint32 max = std::numeric_limits<qint32>::max();

    QTest::newRow("decimal") << u"42"_s << 42;
    QTest::newRow("zero") << u"0"_s << 0;
    QTest::newRow("minus zero") << u"-0"_s << 0;
    QTest::newRow("leading zeros") << u"007"_s << 7;
    QTest::newRow("leading blanks") << u"   3"_s << 3;
    QTest::newRow("plus") << u"+3"_s << 3;
    QTest::newRow("blanks then minus") << u"  -12"_s << -12;
    QTest::newRow("decimal max") << u"2147483647"_s << max;
    // The digits alone, 2147483648, are one above max, so the sign has to be known before the
    // range is judged.
    QTest::newRow("decimal min") << u"-2147483648"_s << min;
    QTest::newRow("dollar") << u"$1F"_s << 31;
    QTest::newRow("dollar lower case digits") << u"$ff"_s << 255;
    QTest::newRow("x") << u"x10"_s << 16;
    QTest::newRow("X") << u"X10"_s << 16;
    QTest::newRow("0x") << u"0x10"_s << 16;
    QTest::newRow("0X") << u"0X10"_s << 16;
    QTest::newRow("blanks, sign and hex") << u" -$10"_s << -16;
    QTest::newRow("plus hex") << u"+0xA"_s << 10;
    QTest::newRow("hex highest positive") << u"$7FFFFFFF"_s << max;
    // Hexadecimal digits give the 32-bit pattern, not a magnitude: 0x80000000 is min, and eight F
    // digits are -1.
    QTest::newRow("hex sign bit") << u"0x80000000"_s << min;
    QTest::newRow("eight F digits") << u"$FFFFFFFF"_s << -1;
    // Negating the pattern 0x80000000 in 32 bits gives the same pattern again, so the result is
    // min with or without the minus.
    QTest::newRow("minus hex sign bit") << u"-$80000000"_s << min;
}

void TestIntegerConversion::accepted()
{
    QFETCH(QString, text);
    QFETCH(qint32, value);

    QCOMPARE(parseInteger(text), std::optional<qint32>(value));
    QCOMPARE(toInteger(text), value);
}

void TestIntegerConversion::refused_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QString();
    QTest::newRow("blanks only") << u"   "_s;
    QTest::newRow("trailing blank") << u"3 "_s;
    QTest::newRow("blank inside") << u"1 2"_s;
    QTest::newRow("tab before") << u"\t3"_s;
    QTest::newRow("sign only") << u"-"_s;
    QTest::newRow("blank after sign") << u"- 3"_s;
    QTest::newRow("two signs") << u"+-3"_s;
    QTest::newRow("letter after digits") << u"12a"_s;
    QTest::newRow("decimal above max") << u"2147483648"_s;
    QTest::newRow("decimal below min") << u"-2147483649"_s;
    // Twenty digits exceed even 64 bits, so a wider accumulator alone does not catch this.
    QTest::newRow("many digits") << u"99999999999999999999"_s;
    QTest::newRow("dollar only") << u"$"_s;
    QTest::newRow("0x only") << u"0x"_s;
    // The low 32 bits are all zero; cutting the value down would yield 0 and hide the overflow.
    QTest::newRow("hex beyond 32 bits") << u"$100000000"_s;
    QTest::newRow("hex digit out of range") << u"$1G"_s;
    QTest::newRow("sign after prefix") << u"$-1"_s;
    QTest::newRow("hex digits without prefix") << u"FF"_s;
    // This is the fullwidth digit one, which QChar::isDigit() accepts.
    QTest::newRow("non-ASCII digit") << u"\uFF11"_s;
    // Place markers in the input must come through the message unreplaced. The expected text is
    // joined with + for that reason.
    QTest::newRow("placeholder-like text") << u"%1 %2"_s;
}

void TestIntegerConversion::refused()
{
    QFETCH(QString, text);

    QVERIFY(!parseInteger(text).has_value());
    // The message quotes the text exactly as given, blanks and all.
    QCOMPARE(failureOf([&] { toInteger(text); }), u"'"_s + text + u"' is not a valid integer value"_s);
}

QTEST_GUILESS_MAIN(TestIntegerConversion)
#include "TestIntegerConversion.moc"
