/*
 * Checks how a text of line widths becomes a list of numbers, and which message is thrown for the
 * first item that cannot be used. An item can fail in two stages: it is no 32-bit integer, or it
 * is an integer outside 0 to 4096. The refusal table names the expected stage for each row by its
 * choice of message.
 */
#include "AnalysisFakes.h"

#include "lornet/analysis/LineWidths.h"

#include <QTest>

using lornet::LineWidths;
using lornet::parseLineWidths;

// Needed for LineWidths to be the type of a table column.
Q_DECLARE_METATYPE(LineWidths)

class TestLineWidths : public QObject
{
    Q_OBJECT

private slots:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
};

void TestLineWidths::accepted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<LineWidths>("widths");

    QTest::newRow("empty: no widths") << QString() << LineWidths{};
    QTest::newRow("blanks only: no widths") << u"   "_s << LineWidths{};
    // Ties the default text to its meaning: a changed default has to be changed here too.
    QTest::newRow("the default text") << lornet::DefaultLineWidthsText.toString() << LineWidths{70, 96};
    QTest::newRow("comma alone") << u"70,96"_s << LineWidths{70, 96};
    QTest::newRow("blanks alone") << u"70  96"_s << LineWidths{70, 96};
    QTest::newRow("separators run together, lead and trail") << u" ,70 ,, 96, "_s << LineWidths{70, 96};
    // Items take the integer notations with a sign or a prefix: $46 is 4 * 16 + 6 = 70, and 0x10
    // is 16.
    QTest::newRow("as the count boxes read them") << u"$46, +96, 0x10"_s << LineWidths{70, 96, 16};
    QTest::newRow("zero and the largest") << u"0 4096"_s << LineWidths{0, 4096};
    QTest::newRow("one width") << u"70"_s << LineWidths{70};
}

void TestLineWidths::accepted()
{
    QFETCH(QString, text);
    QFETCH(LineWidths, widths);

    QCOMPARE(parseLineWidths(text), widths);
}

void TestLineWidths::refused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("failure");

    // Each row fills in the item as it was written, not the number read from it.
    const QString notInteger = u"Line widths: '%1' is not a valid integer value"_s;
    const QString notWidth = u"Line widths: '%1' is not a valid width (0 to 4096)"_s;
    QTest::newRow("word") << u"x"_s << notInteger.arg(u"x"_s);
    QTest::newRow("second item bad, quoted alone") << u"70, 9x6"_s << notInteger.arg(u"9x6"_s);
    QTest::newRow("other separator") << u"70;96"_s << notInteger.arg(u"70;96"_s);
    QTest::newRow("tab is no separator") << u"70\t96"_s << notInteger.arg(u"70\t96"_s);
    QTest::newRow("out of 32 bits") << u"2147483648"_s << notInteger.arg(u"2147483648"_s);
    // The range of -3 is checked before x is read at all, so the range message is the one thrown.
    QTest::newRow("first failure wins") << u"-3 x"_s << notWidth.arg(u"-3"_s);
    QTest::newRow("negative") << u"70, -3"_s << notWidth.arg(u"-3"_s);
    // The digits convert without error to -1, so the failure comes from the range check, and the
    // message still quotes the hexadecimal form.
    QTest::newRow("hexadecimal -1") << u"$FFFFFFFF"_s << notWidth.arg(u"$FFFFFFFF"_s);
    QTest::newRow("longer than a line is read") << u"4097"_s << notWidth.arg(u"4097"_s);
}

void TestLineWidths::refused()
{
    QFETCH(QString, text);
    QFETCH(QString, failure);

    QCOMPARE(failureOf([&] { parseLineWidths(text); }), failure);
}

QTEST_GUILESS_MAIN(TestLineWidths)
#include "TestLineWidths.moc"
