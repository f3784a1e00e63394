/*
 * Checks that the ways of reading a log's lines agree: TextLines over a decoded whole text, and
 * the streaming readers over a buffer, a file and a pipe. TextLines is first pinned to literal
 * expectations and then serves as the reference for the streams. The table for the streams puts
 * line breaks and multi-byte sequences across read boundaries and varies where the encoding can be
 * decided. Two more tests cover the length limit of a line and the release of lines already
 * passed.
 */
#include "lornet/logfile/LogText.h"
#include "lornet/logfile/LogTextStream.h"
#include "lornet/logfile/PrefetchingLogTextStream.h"
#include "lornet/logfile/TextLines.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(lornet::TextEncoding)

namespace {

// A pipe: cannot seek, and hands out at most PieceSize bytes a read.
class PipeDevice : public QIODevice
{
public:
    // The table below also uses this size to lay a sequence across two reads.
    static constexpr qint64 PieceSize = 4096;

    explicit PipeDevice(const QByteArray &bytes)
        : m_bytes(bytes)
    {
        // Unbuffered, so that QIODevice keeps no read buffer of its own between the reader and the
        // small pieces of readData.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // With all bytes handed out the count is 0, so the end shows as a read of nothing, not as
        // an error.
        const qint64 count = qMin(qMin(maxSize, PieceSize), qint64(m_bytes.size()) - m_at);
        std::memcpy(data, m_bytes.constData() + m_at, size_t(count));
        m_at += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    // Moves forward only and stays between 0 and the size of m_bytes, since each count is limited
    // to what is left.
    qint64 m_at = 0;
};

} // namespace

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
    // The break ends an empty line, which counts; the nothing after it does not. So one break
    // gives one line, while the empty text gives none.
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
    // An index just past the end or below 0 gives an empty line.
    QVERIFY(source.line(lines.size()).isEmpty());
    QVERIFY(source.line(-1).isEmpty());
}

void TestLineSources::streamAgreesWithTheWholeText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The first non-ASCII sequence is well-formed, a later one is not: a pipe,
    // which cannot look ahead, reads UTF-8 where the whole file is Windows-1252.
    QTest::addColumn<bool>("onlyPipeReadsUtf8");

    // Comes to 455,556 bytes, more than one read of 256 KB. Each third line ends with LF alone,
    // the others with CR LF.
    QByteArray big;
    for (int i = 0; i < 40000; ++i)
        big += "line " + QByteArray::number(i) + (i % 3 ? "\r\n" : "\n");
    QTest::newRow("several pieces, mixed breaks") << big << false;
    // The CR is the last byte of the first 1 MB and its LF the first of the next; taking them for
    // two breaks would add an empty line.
    QTest::newRow("cr lf across a piece boundary") << QByteArray((1 << 20) - 1, 'x') + "\r\nnext" << false;
    // The mark takes 3 bytes and the filler 1,048,572, so the first byte of the three-byte
    // sequence ends the first 1 MB and the other two follow it.
    QTest::newRow("utf-8 sequence across a piece boundary") << "\xEF\xBB\xBF" + QByteArray((1 << 20) - 4, 'x')
            + "\xE2\x82\xAC\nend\n" << false;
    QTest::newRow("long line across pieces")
        << QByteArray(600000, 'y') + "\nshort\n" + QByteArray(300000, 'z') << false;
    // The length 4 is needed because the literal holds zero bytes, at which a plain conversion
    // would stop.
    QTest::newRow("utf-16 with odd piece boundary") << "\xFF\xFE" + QByteArray("a\0\n\0", 4).repeated(300000) << false;
    QTest::newRow("no final break") << QByteArray("a\nb") << false;
    // Whether the CR stands alone is known only once the input has ended, since an LF could still
    // follow.
    QTest::newRow("final lone cr") << QByteArray("a\nb\r") << false;
    QTest::newRow("final break only") << QByteArray("\n") << false;
    QTest::newRow("empty") << QByteArray() << false;

    // Without a mark.
    QTest::newRow("utf-8") << QByteArray("acc\xC3\xA8s\nnext \xE2\x82\xAC\n") << false;
    QTest::newRow("windows-1252") << QByteArray("acc\xE8s\nnext \x80\n") << false;
    // Here the first non-ASCII sequence is itself malformed, so the pipe comes to the same
    // encoding as the whole file and the flag is false.
    QTest::newRow("overlong") << QByteArray("a\xC0\xAF\n") << false;
    QTest::newRow("encoded surrogate") << QByteArray("a\xED\xA0\x80\n") << false;
    QTest::newRow("cut off at the end") << QByteArray("a\nb\xC3") << false;
    QTest::newRow("invalid after a valid sequence") << QByteArray("\xC3\xA8\n\xE8\n") << true;
    QTest::newRow("valid, then cut off at the end") << QByteArray("\xC3\xA8\n\xE2\x82") << true;
    // Past the first read of a stream (256 KB) and of the pipe (4 KB).
    QTest::newRow("first non-ascii beyond the first reads") << big + "\xC3\xA8\n" + big << false;
    QTest::newRow("windows-1252 beyond the first reads") << big + "\xE8\n" + big << false;
    QTest::newRow("invalid far beyond the first valid sequence") << "\xC3\xA8\n" + big + big + "\xE8\n" << true;
    // The first byte of the sequence is the last of the 262,144 bytes of the first read, the
    // second opens the next.
    QTest::newRow("sequence split between reads") << QByteArray((1 << 18) - 1, 'x') + "\xC3\xA8\n" + big << false;
    // After 4094 filler bytes the four-byte sequence falls two and two on the pipe's first pieces.
    QTest::newRow("sequence split between reads of the pipe") << QByteArray(PipeDevice::PieceSize - 2, 'x')
            + "\xF0\x9F\x98\x80\n" << false;
}

// The streaming readers, plain and reading ahead on a thread, give the same
// lines as decoding the whole file: over a buffer, a file, and a pipe.
void TestLineSources::streamAgreesWithTheWholeText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, onlyPipeReadsUtf8);
    const lornet::DecodedText whole = lornet::decodeLogText(bytes);
    lornet::TextLines expected(whole.text);
    // QCOMPARE returns from the lambda only: after a mismatch the test is marked failed, yet the
    // calling function goes on to its next check. The final count catches a stream that ends
    // early.
    const auto compareLines = [](lornet::LineSource &stream, lornet::TextLines &expected) {
        qint64 index = 0;
        for (; stream.hasLineAfter(index - 1); ++index)
            QCOMPARE(stream.line(index).toString(), expected.line(index).toString());
        QCOMPARE(index, expected.lineCount());
    };
    // Whether the last line ends with a break, as the streams tell once their lines have ended.
    const auto endsWithBreak
        = [](const QString &text) { return text.isEmpty() || text.endsWith(u'\n') || text.endsWith(u'\r'); };

    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    lornet::LogTextStream stream(buffer);
    compareLines(stream, expected);
    QCOMPARE(stream.encoding(), whole.encoding);
    QCOMPARE(stream.endsWithLineBreak(), endsWithBreak(whole.text));

    // Small reads end blocks inside lines, breaks and sequences everywhere.
    QVERIFY(buffer.seek(0));
    // Both sizes are odd, so reads also end between the two bytes of a UTF-16 unit. The large
    // inputs get the larger size.
    lornet::LogTextStream smallReads(buffer, bytes.size() < 65536 ? 7 : 4093);
    compareLines(smallReads, expected);
    QCOMPARE(smallReads.endsWithLineBreak(), endsWithBreak(whole.text));

    QVERIFY(buffer.seek(0));
    lornet::PrefetchingLogTextStream prefetched(buffer);
    compareLines(prefetched, expected);
    QCOMPARE(prefetched.endsWithLineBreak(), endsWithBreak(whole.text));
    prefetched.finish();
    QVERIFY(!prefetched.hadReadError());

    // As lornet-cut reads a file.
    QTemporaryDir dir;
    QFile file(dir.filePath(u"log.txt"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    lornet::PrefetchingLogTextStream fromFile(file);
    compareLines(fromFile, expected);
    QCOMPARE(fromFile.endsWithLineBreak(), endsWithBreak(whole.text));
    fromFile.finish();
    QVERIFY(!fromFile.hadReadError());

    // A pipe decides at the first non-ASCII byte and reads on in that encoding.
    const lornet::DecodedText piped = onlyPipeReadsUtf8 ? lornet::decodeLogText("\xEF\xBB\xBF" + bytes) : whole;
    lornet::TextLines pipedLines(piped.text);
    PipeDevice pipe(bytes);
    lornet::LogTextStream fromPipe(pipe);
    compareLines(fromPipe, pipedLines);
    QCOMPARE(fromPipe.endsWithLineBreak(), endsWithBreak(piped.text));
    // The pipe's own bytes carry no mark, so the encoding it reports is UTF-8 without one,
    // although the expected text was made with a mark.
    QCOMPARE(fromPipe.encoding(), onlyPipeReadsUtf8 ? lornet::TextEncoding::Utf8WithoutMark : whole.encoding);
}

void TestLineSources::linesAreCutAt4096Characters()
{
    const QString longLine(10000, u'y');
    lornet::TextLines lines(longLine + u"\r\nshort"_s);
    // The limit holds for line(); fullLine() still gives all 10,000 characters.
    QCOMPARE(lines.line(0).size(), 4096);
    QCOMPARE(lines.fullLine(0).size(), 10000);

    QByteArray bytes = QByteArray(10000, 'y') + "\nshort";
    QBuffer device(&bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    lornet::LogTextStream stream(device);
    QCOMPARE(stream.line(0).size(), 4096);
    // The 5,904 characters cut off do not turn up as a line of their own: the next index is the
    // next real line.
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
    // Moves on without calling line(), so asking for a following line is enough to release earlier
    // ones. It stops on the last index, 199,999.
    while (stream.hasLineAfter(index))
        ++index;
    QCOMPARE(index + 1, 200000);
    QCOMPARE(stream.line(0).size(), 0); // released
    QCOMPARE(stream.line(index).size(), 60);
}

QTEST_GUILESS_MAIN(TestLineSources)
#include "TestLineSources.moc"
