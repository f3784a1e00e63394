// Work spread over threads: every part runs once, and a part that throws
// reaches the caller as that exception instead of ending the program.
#include "lornet/analysis/Parallel.h"

#include <QTest>

#include <atomic>
#include <stdexcept>
#include <vector>

class TestParallel : public QObject
{
    Q_OBJECT

private slots:
    void everyPartRunsOnce_data();
    void everyPartRunsOnce();
    void aFailingPartReachesTheCaller();
};

void TestParallel::everyPartRunsOnce_data()
{
    QTest::addColumn<qsizetype>("parts");
    QTest::newRow("none") << qsizetype(0);
    QTest::newRow("one") << qsizetype(1);
    QTest::newRow("many") << qsizetype(1000);
}

void TestParallel::everyPartRunsOnce()
{
    QFETCH(qsizetype, parts);
    std::vector<std::atomic<int>> runs(static_cast<size_t>(parts));
    lornet::runInParts(parts, [&runs](qsizetype part) { ++runs[size_t(part)]; });
    for (const std::atomic<int> &count : runs)
        QCOMPARE(count.load(), 1);
}

void TestParallel::aFailingPartReachesTheCaller()
{
    // Every part fails but the first, on whichever thread takes it.
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::atomic<int> ran = 0;
        bool caught = false;
        try {
            lornet::runInParts(64, [&ran](qsizetype part) {
                ++ran;
                if (part > 0)
                    throw std::runtime_error("part failed");
            });
        } catch (const std::runtime_error &error) {
            caught = QByteArray(error.what()) == "part failed";
        }
        QVERIFY(caught);
        QVERIFY(ran.load() < 64); // the parts after a failure are skipped
    }
}

QTEST_GUILESS_MAIN(TestParallel)
#include "TestParallel.moc"
