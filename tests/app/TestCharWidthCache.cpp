#include "CharWidthCache.h"

#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

class TestCharWidthCache : public QObject
{
    Q_OBJECT

private slots:
    void charWidthCacheMatchesTheFont_data();
    void charWidthCacheMatchesTheFont();
    void wideSumEqualsTheOneByOneSum_data();
    void wideSumEqualsTheOneByOneSum();
};

void TestCharWidthCache::charWidthCacheMatchesTheFont_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("ASCII") << u"10.1.2.254:53  ACCESS BLOCK"_s;
    QTest::newRow("accents") << u"Größe éàü"_s;
    QTest::newRow("outside the basic plane") << u"log \U0001F600 end"_s;
}

void TestCharWidthCache::charWidthCacheMatchesTheFont()
{
    QFETCH(QString, text);
    QFont font(u"Tahoma"_s);
    font.setPixelSize(11);
    lornet::CharWidthCache cache(font);
    const qreal exact = QFontMetricsF(font).horizontalAdvance(text);
    const int measured = cache.textWidth(text);
    QVERIFY2(measured >= exact - 1 && measured <= exact + 3,
             qPrintable(u"measured %1, font says %2"_s.arg(measured).arg(exact)));
    QCOMPARE(cache.textWidth(text), measured); // the cached widths give the same again
}

void TestCharWidthCache::wideSumEqualsTheOneByOneSum_data()
{
    QTest::addColumn<QString>("text");
    // Every length around the 32-character steps, and characters that stop
    // the quick sum at each place of a step.
    const QString ascii = u"10.1.2.254:53  ACCESS BLOCK priority:12, from LAN1 to WAN, UDP\t~ \x01"_s.repeated(2);
    // The source text has 66 characters, doubled to 132, so left(70) also takes in the tab and the
    // control character.
    for (int length : {0, 1, 7, 8, 9, 31, 32, 33, 63, 64, 65, 70})
        QTest::addRow("ASCII, %d", length) << ascii.left(length);
    // 70 characters make two steps of 32 and a rest of 6: 0, 5 and 31 fall in the first step, 32,
    // 40 and 63 in the second, 64 and 69 in the rest.
    for (int at : {0, 5, 31, 32, 40, 63, 64, 69}) {
        QString accented = ascii.left(70);
        accented[at] = u'\u00E9';
        QTest::addRow("accent at %d", at) << accented;
        QString wide = ascii.left(70);
        wide[at] = u'\u4E2D';
        QTest::addRow("CJK at %d", at) << wide;
    }
    QTest::newRow("surrogate pair in the second step") << ascii.left(40) + u"\U0001F600"_s + ascii.left(30);
}

void TestCharWidthCache::wideSumEqualsTheOneByOneSum()
{
    QFETCH(QString, text);
    QFont font(u"Tahoma"_s);
    font.setPixelSize(11);
    lornet::CharWidthCache wide(font);
    lornet::CharWidthCache oneByOne(font);
    oneByOne.setWideSumEnabled(false);
    const int expected = oneByOne.textWidth(text);
    QCOMPARE(wide.textWidth(text), expected);
    QCOMPARE(wide.textWidth(text), expected); // and again, with what the first call cached
    // One byte a character, as the table keeps a text that fits: the same
    // width, summed either way, also before the text's accents were measured.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x100; })) {
        const QByteArray latin1 = text.toLatin1();
        const lornet::CellText narrow = QLatin1StringView(latin1);
        lornet::CharWidthCache fresh(font);
        QCOMPARE(fresh.textWidth(narrow), expected);
        QCOMPARE(wide.textWidth(narrow), expected);
        QCOMPARE(oneByOne.textWidth(narrow), expected);
    }
    // In a batch of more texts than one step of the batch takes, between others.
    std::vector<QStringView> texts(40, QStringView(u"ACCESS BLOCK"));
    texts[17] = text;
    std::vector<int> widths(texts.size(), -2);
    lornet::CharWidthCache batched(font);
    batched.textWidths(texts.data(), qsizetype(texts.size()), widths.data());
    QCOMPARE(widths[17], expected);
    QCOMPARE(widths[39], oneByOne.textWidth(texts[39]));
    if (!lornet::CharWidthCache::usesWideSum())
        qInfo("this processor has no wide sum: both sums went one by one");
}

QTEST_MAIN(TestCharWidthCache)
#include "TestCharWidthCache.moc"
