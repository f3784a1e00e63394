// A log of 1,000,000 records opened in the window: it loads, runs, and the
// window stays usable. Prints the time and the memory it took.
#include "WindowFixture.h"
#include "TestFiles.h"

#include "LogGenerator.h"
#include "TextFileDialog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using lornet::TextFileDialog;

namespace {

constexpr qint64 Records = 1000000;

} // namespace

class TestWindowBigLog : public QObject
{
    Q_OBJECT

private slots:
    void millionRecords();
};

void TestWindowBigLog::millionRecords()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("measured in the optimised build only: under the sanitizers it takes minutes");
#endif
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(u"million.log"_s);
    lornet::LogGeneratorOptions options;
    options.records = Records;
    QVERIFY(lornet::writeLogFile(path, options));
    QStringList firstRow;
    QStringList lastRow;
    lornet::LogGenerator generator(options);
    while (!generator.atEnd()) {
        const lornet::LogRecordFields fields = generator.nextRecord();
        if (firstRow.isEmpty())
            firstRow = fields.cells();
        if (generator.atEnd())
            lastRow = fields.cells();
    }

    WindowFixture fixture;
    QVERIFY(fixture.open());
    const qint64 peakBefore = peakKilobytesOfThisProcess() / 1024;
    fixture.child<TextFileDialog>(u"OpenTextFileDialog1"_s)->setAnswerer([path](const QFileDialog &) {
        return std::optional(TextFileDialog::Answer{path, -1});
    });
    QElapsedTimer timer;
    timer.start();
    fixture.action(u"Open1"_s)->trigger();
    QCoreApplication::processEvents();
    const qint64 loadTime = timer.restart();
    const qint64 peakAfter = peakKilobytesOfThisProcess() / 1024;

    QVERIFY(fixture.errors().texts.isEmpty());
    QCOMPARE(fixture.rowCount(), Records);
    QCOMPARE(fixture.row(0), firstRow);
    QCOMPARE(fixture.row(Records - 1), lastRow);

    // A key typed in the pane re-runs over the whole text: a line break at the
    // start moves every record by one line.
    fixture.pane()->setFocus();
    QTest::keyClick(fixture.pane(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(fixture.pane(), Qt::Key_Return);
    QCoreApplication::processEvents();
    const qint64 editTime = timer.elapsed();
    QVERIFY(fixture.errors().texts.isEmpty());
    QCOMPARE(fixture.rowCount(), Records + 1);
    QCOMPARE(fixture.pane()->lineCount(), 3 * Records + 5);

    qInfo("1,000,000 records: opened and cut in %lld ms, re-run after a key in %lld ms, "
          "peak memory %lld MB (%lld MB before opening)",
          loadTime, editTime, peakAfter, peakBefore);
}

QTEST_MAIN(TestWindowBigLog)
#include "TestWindowBigLog.moc"
