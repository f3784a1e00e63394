// A line of 100 MB without a break, through the in-memory path (decode, line
// view, analysis run) and through lornet-cut, which reads it as a stream.
#include "AnalysisFakes.h"
#include "TestFiles.h"

#include "lornet/analysis/AnalysisRun.h"
#include "lornet/logfile/LogText.h"
#include "lornet/logfile/TextLines.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype HugeLineBytes = 100 * 1024 * 1024;

// The address sanitizer keeps freed memory in quarantine, so memory figures
// say nothing about the program there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool MemoryFiguresMeanSomething = false;
#else
constexpr bool MemoryFiguresMeanSomething = true;
#endif

// The worked example's first line, then letters up to 100 MB, no break.
QByteArray hugeLine()
{
    QByteArray line = "7    2013-07-02 09:15:30 10.1.2.3:4567          10.1.2.254:53         ";
    const qsizetype head = line.size();
    line.resize(HugeLineBytes);
    for (qsizetype i = head; i < line.size(); ++i)
        line[i] = char('a' + i % 26);
    return line;
}

// Hands out the lines of another source and remembers the longest.
class MeasuringLineSource final : public lornet::LineSource
{
public:
    explicit MeasuringLineSource(lornet::LineSource &lines)
        : m_lines(lines)
    {
    }
    qint64 lineCount() const override { return m_lines.lineCount(); }
    QStringView line(qint64 index) override
    {
        const QStringView view = m_lines.line(index);
        longest = std::max(longest, view.size());
        return view;
    }
    bool hasLineAfter(qint64 index) override { return m_lines.hasLineAfter(index); }

    qsizetype longest = 0;

private:
    lornet::LineSource &m_lines;
};

QList<QStringList> rowsOf(lornet::LineSource &lines)
{
    const lornet::TColumnLayout layout = lornet::TColumnLayout::withDefaultRows();
    RecordingPresentation list;
    lornet::AnalysisRun run;
    run.run({u"0"_s, u"1"_s, layout}, lines, list, list);
    return list.rows;
}

} // namespace

class TestHugeInputs : public QObject
{
    Q_OBJECT

private slots:
    void hugeLineInMemory();
    void hugeLineThroughTheCutter();
};

void TestHugeInputs::hugeLineInMemory()
{
    QElapsedTimer timer;
    timer.start();
    const qint64 peakBefore = peakKilobytesOfThisProcess();
    QString expectedLine;
    QList<QStringList> rows;
    qsizetype longest = 0;
    {
        lornet::DecodedText decoded = lornet::decodeLogText(hugeLine() + "\r\nshort\r\nEnd\r\n");
        QCOMPARE(decoded.encoding, lornet::TextEncoding::SystemCodePage);
        QCOMPARE(decoded.text.size(), HugeLineBytes + 14);
        expectedLine = decoded.text.left(lornet::MaxLineLength);
        lornet::TextLines lines(std::move(decoded.text));
        QCOMPARE(lines.lineCount(), 3);
        QCOMPARE(lines.fullLine(0).size(), HugeLineBytes);
        MeasuringLineSource measured(lines);
        rows = rowsOf(measured);
        longest = measured.longest;
    }
    const qint64 peakAfter = peakKilobytesOfThisProcess();
    qInfo("100 MB line in memory: %lld ms, peak %lld MB (before %lld MB)", qint64(timer.elapsed()), peakAfter / 1024,
          peakBefore / 1024);

    QCOMPARE(longest, lornet::MaxLineLength);
    VectorLineSource reference({expectedLine, u"short"_s, u"End"_s});
    QCOMPARE(rows, rowsOf(reference));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.first().first(), u"7"_s);
    // The bytes (100 MB), the text (200 MB) and little besides.
    if (MemoryFiguresMeanSomething)
        QVERIFY2(peakAfter - peakBefore < 700 * 1024, qPrintable(u"peak grew by %1 kB"_s.arg(peakAfter - peakBefore)));
}

void TestHugeInputs::hugeLineThroughTheCutter()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString hugeLog = dir.filePath(u"huge.log"_s);
    const QString cutLog = dir.filePath(u"cut.log"_s);
    {
        const QByteArray line = hugeLine();
        QFile huge(hugeLog);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QCOMPARE(huge.write(line + "\r\nshort\r\nEnd\r\n"), HugeLineBytes + 14);
        QFile cut(cutLog);
        QVERIFY(cut.open(QIODevice::WriteOnly));
        QVERIFY(cut.write(line.left(lornet::MaxLineLength) + "\r\nshort\r\nEnd\r\n") > 0);
    }

    // GNU time reports the cutter's own peak; the peak the kernel keeps for a
    // child also counts the pages it shared with this process before exec.
    const QString timeProgram = u"/usr/bin/time"_s;
    const bool measured = QFileInfo(timeProgram).isExecutable();
    const QString peakFile = dir.filePath(u"peak.txt"_s);
    const auto cut = [&](const QString &path, QByteArray &out) {
        QProcess process;
        process.setStandardInputFile(path);
        const QStringList arguments{u"--skip=0"_s, u"--lines=1"_s};
        if (measured)
            process.start(timeProgram,
                          QStringList{u"-f"_s, u"%M"_s, u"-o"_s, peakFile, QStringLiteral(LORNET_CUT_PATH)}
                              + arguments);
        else
            process.start(QStringLiteral(LORNET_CUT_PATH), arguments);
        if (!process.waitForFinished(240000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        out = process.readAllStandardOutput();
        return process.exitCode();
    };
    QElapsedTimer timer;
    timer.start();
    QByteArray hugeRows;
    QCOMPARE(cut(hugeLog, hugeRows), 0);
    const qint64 elapsed = timer.elapsed();
    QFile peak(peakFile);
    const qint64 childPeak = measured && peak.open(QIODevice::ReadOnly) ? peak.readAll().trimmed().toLongLong() : -1;
    qInfo("100 MB line through lornet-cut: %lld ms, peak %lld kB", elapsed, childPeak);

    QByteArray cutRows;
    QCOMPARE(cut(cutLog, cutRows), 0);
    QCOMPARE(hugeRows, cutRows);
    QCOMPARE(hugeRows.count('\n'), 3);
    // Read as a stream: far below the 300 MB that holding the line would take.
    if (!measured)
        QSKIP("no GNU time to measure the cutter's memory");
    QVERIFY(childPeak > 0);
    if (MemoryFiguresMeanSomething)
        QVERIFY2(childPeak < 100 * 1024, qPrintable(u"the cutter's peak was %1 kB"_s.arg(childPeak)));
}

QTEST_GUILESS_MAIN(TestHugeInputs)
#include "TestHugeInputs.moc"
