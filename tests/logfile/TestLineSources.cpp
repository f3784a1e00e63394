#include "lornet/logfile/LogText.h"
#include "lornet/logfile/LogTextStream.h"
#include "lornet/logfile/PrefetchingLogTextStream.h"
#include "lornet/logfile/TextLines.h"

#include <QBuffer>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(lornet::TextEncoding)

class TestLineSources : public QObject
{
    Q_OBJECT

private slots:
    void countsAndLines_data();
    void countsAndLines();
    void streamAgreesWithTheWholeText_data();
    void streamAgreesWithTheWholeText();
    void linesAreCutAt4096Characters();
    void streamLetsGoOfReadLines();
};

void TestLineSources::countsAndLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("one line, no break") << u"abc"_s << QStringList{u"abc"_s};
    QTest::newRow("final break is not a line") << u"a\r\nb\r\n"_s << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("only the last empty line is dropped") << u"a\r\n\r\n"_s << QStringList{u"a"_s, QString()};
    QTest::newRow("lone breaks") << u"a\nb\rc"_s << QStringList{u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("just a break") << u"\r\n"_s << QStringList{QString()};
}

void TestLineSources::countsAndLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    lornet::TextLines source(text);
    QCOMPARE(source.lineCount(), lines.size());
    for (int i = 0; i < lines.size(); ++i)
        QCOMPARE(source.line(i).toString(), lines.at(i));
    QVERIFY(source.line(lines.size()).isEmpty());
    QVERIFY(source.line(-1).isEmpty());
}

void TestLineSources::streamAgreesWithTheWholeText_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QByteArray big;
    for (int i = 0; i < 40000; ++i)
        big += "line " + QByteArray::number(i) + (i % 3 ? "\r\n" : "\n");
    QTest::newRow("several pieces, mixed breaks") << big;
    QTest::newRow("cr lf across a piece boundary") << QByteArray((1 << 20) - 1, 'x') + "\r\nnext";
    QTest::newRow("utf-8 sequence across a piece boundary") << "\xEF\xBB\xBF" + QByteArray((1 << 20) - 4, 'x') + "\xE2\x82\xAC\nend\n";
    QTest::newRow("long line across pieces") << QByteArray(600000, 'y') + "\nshort\n" + QByteArray(300000, 'z');
    QTest::newRow("utf-16 with odd piece boundary") << "\xFF\xFE" + QByteArray("a\0\n\0", 4).repeated(300000);
    QTest::newRow("no final break") << QByteArray("a\nb");
    QTest::newRow("empty") << QByteArray();
}

// The streaming readers, plain and reading ahead on a thread, give the same
// lines as decoding the whole file.
void TestLineSources::streamAgreesWithTheWholeText()
{
    QFETCH(QByteArray, bytes);
    lornet::DecodedText whole = lornet::decodeLogText(bytes);
    lornet::TextLines expected(whole.text);
    const auto compareLines = [&expected](lornet::LineSource &stream) {
        qint64 index = 0;
        for (; stream.hasLineAfter(index - 1); ++index)
            QCOMPARE(stream.line(index).toString(), expected.line(index).toString());
        QCOMPARE(index, expected.lineCount());
    };

    QBuffer device(&bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    lornet::LogTextStream stream(device);
    compareLines(stream);
    QCOMPARE(stream.encoding(), whole.encoding);

    QVERIFY(device.seek(0));
    lornet::PrefetchingLogTextStream prefetched(device);
    compareLines(prefetched);
    prefetched.finish();
    QVERIFY(!prefetched.hadReadError());
}

void TestLineSources::linesAreCutAt4096Characters()
{
    const QString longLine(10000, u'y');
    lornet::TextLines lines(longLine + u"\r\nshort"_s);
    QCOMPARE(lines.line(0).size(), 4096);
    QCOMPARE(lines.fullLine(0).size(), 10000);

    QByteArray bytes = QByteArray(10000, 'y') + "\nshort";
    QBuffer device(&bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    lornet::LogTextStream stream(device);
    QCOMPARE(stream.line(0).size(), 4096);
    QCOMPARE(stream.line(1).toString(), u"short"_s);
}

// A long input read line by line keeps only what is still needed.
void TestLineSources::streamLetsGoOfReadLines()
{
    QByteArray bytes;
    for (int i = 0; i < 200000; ++i)
        bytes += QByteArray(60, 'a' + i % 26) + "\n";
    QBuffer device(&bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    lornet::LogTextStream stream(device);
    qint64 index = 0;
    while (stream.hasLineAfter(index))
        ++index;
    QCOMPARE(index + 1, 200000);
    QCOMPARE(stream.line(0).size(), 0); // released
    QCOMPARE(stream.line(index).size(), 60);
}

QTEST_GUILESS_MAIN(TestLineSources)
#include "TestLineSources.moc"
