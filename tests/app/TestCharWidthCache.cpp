#include "CharWidthCache.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestCharWidthCache : public QObject
{
    Q_OBJECT

private slots:
    void charWidthCacheMatchesTheFont_data();
    void charWidthCacheMatchesTheFont();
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

QTEST_MAIN(TestCharWidthCache)
#include "TestCharWidthCache.moc"
