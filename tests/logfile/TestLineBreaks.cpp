// The line-break scan and the readers of lines built on it, on texts whose
// lines and breaks fall on each place of a vector step (the decoder's sixteen
// bytes, the trim's eight and sixteen units) and of a read. The same cases run
// in builds with and without the vector code.
#include "lornet/analysis/LogDamage.h"
#include "lornet/analysis/LogFit.h"
#include "lornet/logfile/LogText.h"
#include "lornet/logfile/LogTextStream.h"
#include "lornet/logfile/TextLines.h"
#include "lornet/simd/LineBreaks.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTest>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The lines as a regular expression splits them; an empty last line is no line.
QStringList expectedLines(const QString &text)
{
    QStringList lines = text.split(QRegularExpression(u"\r\n|\r|\n"_s));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

std::vector<qsizetype> expectedBreaks(const QString &text)
{
    std::vector<qsizetype> breaks;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] == u'\r' || text[at] == u'\n')
            breaks.push_back(at);
    }
    return breaks;
}

QStringList streamedLines(QByteArray bytes, qint64 readSize)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    lornet::LogTextStream stream(buffer, readSize);
    QStringList lines;
    for (qint64 index = 0; stream.hasLineAfter(index - 1); ++index)
        lines.append(stream.line(index).toString());
    return lines;
}

} // namespace

class TestLineBreaks : public QObject
{
    Q_OBJECT

private slots:
    void readersSplitAsTheBreaksSay_data();
    void readersSplitAsTheBreaksSay();
};

void TestLineBreaks::readersSplitAsTheBreaksSay_data()
{
    QTest::addColumn<QString>("text");

    // Lines of every length around the vector steps (8 and 16 units), with
    // each kind of break after them, so a break falls on every place of a step.
    const QString breaks[] = {u"\n"_s, u"\r\n"_s, u"\r"_s};
    for (int length = 0; length <= 34; ++length) {
        QString text;
        for (int line = 0; line < 6; ++line)
            text += QString(length + line % 2, QChar(u'a' + line)) + breaks[line % 3];
        QTest::addRow("lines of %d and %d, then no break", length, length + 1) << text + QString(length, u'z');
        QTest::addRow("lines of %d and %d, CR LF last", length, length + 1) << text + QString(length, u'z') + u"\r\n"_s;
        QTest::addRow("lines of %d and %d, lone CR last", length, length + 1) << text + QString(length, u'z') + u'\r';
    }
    QTest::newRow("empty") << QString();
    QTest::newRow("breaks only") << u"\r\n\n\r\r\n\r"_s;
    QTest::newRow("CR CR LF LF") << u"a\r\r\nb\n\nc"_s;
    QTest::newRow("LF CR is two breaks") << u"a\n\rb"_s;
    QTest::newRow("one long line") << QString(1000, u'x');
    QTest::newRow("a break every 17 units")
        << (QString(16, u'q') + u'\n').repeated(40) + (QString(16, u'r') + u"\r\n"_s).repeated(40);
    QTest::newRow("breaks next to non-ASCII") << u"\u00E9\r\n\u20AC\r\u00E8\n\u00FF"_s;
}

void TestLineBreaks::readersSplitAsTheBreaksSay()
{
    QFETCH(QString, text);
    const QStringList lines = expectedLines(text);

    // The scan finds each CR and each LF, in order, and the text's end after the last.
    lornet::simd::LineBreakScanner scanner(text);
    std::vector<qsizetype> found;
    for (qsizetype at = scanner.next(0); at < text.size(); at = scanner.next(at + 1))
        found.push_back(at);
    QCOMPARE(found, expectedBreaks(text));
    QCOMPARE(scanner.next(text.size()), text.size());

    lornet::TextLines whole(text);
    QStringList wholeLines;
    for (qint64 index = 0; index < whole.lineCount(); ++index)
        wholeLines.append(whole.line(index).toString());
    QCOMPARE(wholeLines, lines);

    // Read in blocks of every size around the steps: blocks end inside lines
    // and between a CR and its LF.
    const QByteArray bytes = text.toUtf8();
    for (qint64 readSize : {1, 2, 7, 8, 9, 15, 16, 17, 33, 4096})
        QCOMPARE(streamedLines(bytes, readSize), lines);

    // The repair keeps each line and its break when it finds nothing to repair.
    QCOMPARE(lornet::repairedLogText(text, lornet::LogShape{}, {}), text);

    // The fit of a mail's reading as a log, in records of two lines, counts
    // the same lines as the run: as many records as with every break an LF.
    const lornet::LogShape twoLines{0, 2, {}};
    const lornet::LogFit fit = lornet::measureLogFit(text, twoLines);
    const lornet::LogFit withLf
        = lornet::measureLogFit(lines.isEmpty() ? QString() : lines.join(u'\n') + u'\n', twoLines);
    QCOMPARE(fit.records, withLf.records);
    QCOMPARE(fit.wholeRecords, withLf.wholeRecords);
}

QTEST_GUILESS_MAIN(TestLineBreaks)
#include "TestLineBreaks.moc"
