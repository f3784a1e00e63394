// A log of 1,000,000 records opened in the window: it loads, runs, and the
// window stays usable; a second big load can be cancelled without a trace;
// a small log opened afterwards gives the memory back. Prints the time and
// the memory it took.
#include "TestFiles.h"
#include "WindowFixture.h"

#include "LoadProgressDialog.h"
#include "LogGenerator.h"
#include "LogLoader.h"
#include "TextFileDialog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using lornet::TextFileDialog;

namespace {

constexpr qint64 Records = 1000000;
constexpr qint64 SmallRecords = 40;
// Resident memory allowed once the small log has replaced the big one.
constexpr qint64 MemoryAfterReplaceMB = 150;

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
    const QString secondPath = folder.filePath(u"second.log"_s);
    const QString smallPath = folder.filePath(u"small.log"_s);
    lornet::LogGeneratorOptions options;
    options.records = Records;
    QVERIFY(lornet::writeLogFile(path, options));
    QStringList firstRow;
    QStringList lastRow;
    {
        lornet::LogGenerator generator(options);
        while (!generator.atEnd()) {
            const lornet::LogRecordFields fields = generator.nextRecord();
            if (firstRow.isEmpty())
                firstRow = fields.cells();
            if (generator.atEnd())
                lastRow = fields.cells();
        }
    }
    lornet::LogGeneratorOptions secondOptions = options;
    secondOptions.seed = 2;
    QVERIFY(lornet::writeLogFile(secondPath, secondOptions));
    lornet::LogGeneratorOptions smallOptions;
    smallOptions.records = SmallRecords;
    QVERIFY(lornet::writeLogFile(smallPath, smallOptions));

    WindowFixture fixture;
    QVERIFY(fixture.open());
    const qint64 peakBefore = peakKilobytesOfThisProcess() / 1024;
    auto *dialog = fixture.child<TextFileDialog>(u"OpenTextFileDialog1"_s);
    const auto answerOpenWith = [dialog](const QString &file) {
        dialog->setAnswerer([file](const QFileDialog &) { return std::optional(TextFileDialog::Answer{file, -1}); });
    };
    answerOpenWith(path);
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
    timer.restart();
    QTest::keyClick(fixture.pane(), Qt::Key_Return);
    QCoreApplication::processEvents();
    const qint64 editTime = timer.elapsed();
    QVERIFY(fixture.errors().texts.isEmpty());
    QCOMPARE(fixture.rowCount(), Records + 1);
    QCOMPARE(fixture.pane()->lineCount(), 3 * Records + 5);

    // A second big load, cancelled as soon as its progress shows.
    {
        const QString textBefore = fixture.pane()->text();
        const QStringList lastRowBefore = fixture.row(Records);
        auto *loader = fixture.child<lornet::LogLoader>(u"LogLoader"_s);
        loader->setProgressDelay(0);
        QSignalSpy shown(loader, &lornet::LogLoader::progressShown);
        const QMetaObject::Connection cancelling
            = connect(loader, &lornet::LogLoader::progressShown, this, [](lornet::LoadProgressDialog *progress) {
                  QTest::mouseClick(progress->findChild<QPushButton *>(u"LoadCancelButton"_s), Qt::LeftButton);
              });
        answerOpenWith(secondPath);
        timer.restart();
        fixture.action(u"Open1"_s)->trigger();
        const qint64 cancelTime = timer.elapsed();
        disconnect(cancelling);
        loader->setProgressDelay(500);
        QCOMPARE(shown.count(), 1);
        QVERIFY(fixture.errors().texts.isEmpty());
        QCOMPARE(fixture.rowCount(), Records + 1);
        QCOMPARE(fixture.row(Records), lastRowBefore);
        QVERIFY(fixture.pane()->text() == textBefore);
        qInfo("second big load cancelled after %lld ms", cancelTime);
    }

    // The small log replaces the big one, and most of the memory goes back.
    answerOpenWith(smallPath);
    timer.restart();
    fixture.action(u"Open1"_s)->trigger();
    QCoreApplication::processEvents();
    const qint64 replaceTime = timer.elapsed();
    QVERIFY(fixture.errors().texts.isEmpty());
    QCOMPARE(fixture.rowCount(), SmallRecords);
    const qint64 memoryAfterReplace = currentKilobytesOfThisProcess() / 1024;

    qInfo("1,000,000 records: opened and cut in %lld ms, re-run after a key in %lld ms, "
          "peak memory %lld MB (%lld MB before opening); a %lld-record log replaced it in %lld ms, "
          "leaving %lld MB resident",
          loadTime, editTime, peakAfter, peakBefore, SmallRecords, replaceTime, memoryAfterReplace);
    QVERIFY2(memoryAfterReplace < MemoryAfterReplaceMB,
             qPrintable(u"%1 MB resident after the small log"_s.arg(memoryAfterReplace)));
}

QTEST_MAIN(TestWindowBigLog)
#include "TestWindowBigLog.moc"
