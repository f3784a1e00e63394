/*
 * Checks the arithmetic that turns a line and column of a multi-line record into one running
 * position, counted from 1, and back again. One table of widths, lengths and expected starts
 * drives both directions, so each forward result has its reverse checked. A further test holds the
 * ruler against a real AnalysisRun, reading the record one position at a time through a
 * one-character column. A ruler built from nothing is checked last.
 */
#include "AnalysisFakes.h"

#include "lornet/analysis/AnalysisRun.h"
#include "lornet/layoutdesign/RecordRuler.h"

#include <QTest>

using lornet::RecordRuler;

using Lengths = std::vector<qint32>;
using Positions = QList<qint64>;

class TestRecordRuler : public QObject
{
    Q_OBJECT

private slots:
    void countsAcrossLines_data();
    void countsAcrossLines();
    // Shares the table above, so a row added there also runs here. Such a row needs at least one
    // line, because the test looks up the last one.
    void placesAreThePositionsTurnedBack_data() { countsAcrossLines_data(); }
    void placesAreThePositionsTurnedBack();
    void agreesWithTheRun_data();
    void agreesWithTheRun();
    void emptyRulerCountsFromOne();
};

void TestRecordRuler::countsAcrossLines_data()
{
    QTest::addColumn<lornet::LineWidths>("widths");
    QTest::addColumn<Lengths>("lengths");
    // Where each line begins, then where the record ends (one past its last character).
    QTest::addColumn<Positions>("starts");

    // The first two lines fill their widths: 1 + 70 = 71, then 71 + 96 = 167. The last line has no
    // width and counts its own 60 characters, up to 227.
    QTest::newRow("default widths, full lines")
        << lornet::LineWidths{70, 96} << Lengths{70, 96, 60} << Positions{1, 71, 167, 227};
    QTest::newRow("default widths, stripped lines")
        << lornet::LineWidths{70, 96} << Lengths{40, 50, 60} << Positions{1, 71, 167, 227};
    // A width pads but does not cut: the first line spans its 75 characters, so the next begins at
    // 76. The second is padded from 20 to 96 and the third begins at 172.
    QTest::newRow("a line longer than its width")
        << lornet::LineWidths{70, 96} << Lengths{75, 20, 10} << Positions{1, 76, 172, 182};
    // An empty line without a width spans nothing, so it begins at 6, as does the line after it.
    QTest::newRow("no widths") << lornet::LineWidths{} << Lengths{5, 0, 7} << Positions{1, 6, 6, 13};
    // The width of the last line is not used: the record ends at 11 + 4 = 15, not at 21.
    QTest::newRow("a width for the last line too")
        << lornet::LineWidths{10, 10} << Lengths{3, 4} << Positions{1, 11, 15};
    QTest::newRow("more widths than lines") << lornet::LineWidths{10, 20, 30} << Lengths{3} << Positions{1, 4};
    QTest::newRow("fewer widths than lines") << lornet::LineWidths{8} << Lengths{2, 3, 4} << Positions{1, 9, 12, 16};
}

void TestRecordRuler::countsAcrossLines()
{
    QFETCH(lornet::LineWidths, widths);
    QFETCH(Lengths, lengths);
    QFETCH(Positions, starts);

    const RecordRuler ruler(widths, lengths);
    QCOMPARE(ruler.lineCount(), int(lengths.size()));
    Positions actual;
    // Goes one index beyond the last line, where lineStart gives the position just after the
    // record.
    for (int line = 0; line <= ruler.lineCount(); ++line)
        actual << ruler.lineStart(line);
    QCOMPARE(actual, starts);
    for (int line = 0; line < ruler.lineCount(); ++line) {
        QCOMPARE(ruler.lineSpan(line), starts[line + 1] - starts[line]);
        // Column 2 may lie past the line's span, as on the empty line of "no widths": position()
        // adds without clamping, 6 + 2 = 8.
        QCOMPARE(ruler.position(line, 2), starts[line] + 2);
    }
    // Outside the lines.
    QCOMPARE(ruler.lineStart(-1), 1);
    QCOMPARE(ruler.lineSpan(-1), 0);
    QCOMPARE(ruler.lineSpan(ruler.lineCount()), 0);
}

void TestRecordRuler::placesAreThePositionsTurnedBack()
{
    QFETCH(lornet::LineWidths, widths);
    QFETCH(Lengths, lengths);
    QFETCH(Positions, starts);

    const RecordRuler ruler(widths, lengths);
    for (int line = 0; line < ruler.lineCount(); ++line) {
        for (qint32 column = 0; column < ruler.lineSpan(line); ++column)
            QCOMPARE(ruler.placeOf(ruler.position(line, column)), (RecordRuler::Place{line, column}));
    }
    // Past the record's end: on the last line, past its span.
    const int last = ruler.lineCount() - 1;
    // In the first row 227 + 4 = 231 lies 64 columns after the last line's start at 167, which is
    // its span of 60 plus 4.
    QCOMPARE(ruler.placeOf(starts.last() + 4), (RecordRuler::Place{last, ruler.lineSpan(last) + 4}));
    // Before its start: the first character.
    QCOMPARE(ruler.placeOf(0), (RecordRuler::Place{0, 0}));
}

void TestRecordRuler::agreesWithTheRun_data()
{
    QTest::addColumn<lornet::LineWidths>("widths");
    QTest::addColumn<QStringList>("record");

    QTest::newRow("padded lines") << lornet::LineWidths{9, 6} << QStringList{u"abc"_s, u"defghi"_s, u"jklmno"_s};
    QTest::newRow("a line longer than its width")
        << lornet::LineWidths{2, 6} << QStringList{u"abcde"_s, u"fg"_s, u"hijk"_s};
    QTest::newRow("no widths") << lornet::LineWidths{} << QStringList{u"ab"_s, QString(), u"cdefg"_s};
    QTest::newRow("a width for the last line") << lornet::LineWidths{4, 9} << QStringList{u"ab"_s, u"cde"_s};
}

void TestRecordRuler::agreesWithTheRun()
{
    QFETCH(lornet::LineWidths, widths);
    QFETCH(QStringList, record);

    Lengths lengths;
    for (const QString &line : record)
        lengths.push_back(qint32(line.size()));
    const RecordRuler ruler(widths, lengths);
    QStringList widthTexts;
    for (const qint32 width : widths)
        widthTexts << QString::number(width);

    // A layout whose second column is the one character at `position` makes
    // the run show what stands there: a character of a line, or padding.
    const qint64 end = ruler.lineStart(ruler.lineCount());
    // Starts at 2 because column A already begins at position 1.
    for (qint64 position = 2; position < end; ++position) {
        const RecordRuler::Place place = ruler.placeOf(position);
        const QString &line = record[place.line];
        const QString expected = place.column < line.size() ? line.mid(place.column, 1) : QString();

        const lornet::TColumnLayout layout = layoutOf({u"A=1"_s, u"B=%1"_s.arg(position), u"C=%1"_s.arg(position + 1)});
        VectorLineSource lines(record + QStringList{u"trailer"_s});
        RecordingPresentation rows;
        lornet::AnalysisRun run;
        run.run({u"0"_s, QString::number(record.size()), layout, widthTexts.join(u", "_s)}, lines, rows);
        // The extra trailer line must not make a row of its own. A failed comparison leaves the
        // function here, before rows[0] is read.
        QCOMPARE(rows.rows.size(), 1);
        QVERIFY2(rows.rows[0][1] == expected, qPrintable(u"position %1"_s.arg(position)));
    }
}

void TestRecordRuler::emptyRulerCountsFromOne()
{
    const RecordRuler ruler;
    QCOMPARE(ruler.lineCount(), 0);
    QCOMPARE(ruler.lineStart(0), 1);
    QCOMPARE(ruler.lineSpan(0), 0);
    QCOMPARE(ruler.placeOf(5), (RecordRuler::Place{0, 4}));
}

QTEST_GUILESS_MAIN(TestRecordRuler)
#include "TestRecordRuler.moc"
