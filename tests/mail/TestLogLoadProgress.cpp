// loadLogFiles with a LoadProgress, as the window's worker runs it: the same
// log as without, every byte counted once read and once decoded, a cancel
// ends it with LoadCancelled, a failure is still the Error it was.
#include "LogGenerator.h"
#include "MailBuilder.h"

#include "lornet/analysis/Error.h"
#include "lornet/logfile/LoadProgress.h"
#include "lornet/mail/CombinedLogFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString logText(quint64 seed, qint64 records)
{
    lornet::LogGeneratorOptions options;
    options.seed = seed;
    options.records = records;
    return QString::fromLatin1(lornet::generateLog(options));
}

const lornet::LogLineCounts DefaultCounts{3, 3};

} // namespace

class TestLogLoadProgress : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void sameLogWithEveryByteCounted_data();
    void sameLogWithEveryByteCounted();
    void cancelledLoadThrows();
    void failureStaysAnError();

private:
    QStringList write(const QList<QByteArray> &files);

    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestLogLoadProgress::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

QStringList TestLogLoadProgress::write(const QList<QByteArray> &files)
{
    QStringList paths;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString path = m_folder->filePath(u"file%1"_s.arg(i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(files[i]) != files[i].size())
            qFatal("cannot write the test file");
        paths << path;
    }
    return paths;
}

void TestLogLoadProgress::sameLogWithEveryByteCounted_data()
{
    QTest::addColumn<QList<QByteArray>>("files");
    const lornet::MailBuilder mail;
    const QString small = logText(1, 3);
    // Larger than a piece of reading (4 MiB) and of decoding (1 MiB), with a
    // character of two UTF-8 bytes where the pieces meet.
    const QString big = logText(2, 30000).replace(1 << 20, 1, u"\u00E9"_s);
    QTest::newRow("empty file") << QList<QByteArray>{QByteArray()};
    QTest::newRow("small Windows-1252 file") << QList<QByteArray>{small.toLatin1()};
    QTest::newRow("big UTF-8 file") << QList<QByteArray>{big.toUtf8()};
    QTest::newRow("UTF-16 file and an mbox")
        << QList<QByteArray>{"\xFF\xFE" + QByteArray(QStringEncoder(QStringConverter::Utf16LE).encode(small)),
                             mail.mbox({small, logText(3, 2)})};
}

void TestLogLoadProgress::sameLogWithEveryByteCounted()
{
    QFETCH(QList<QByteArray>, files);
    const QStringList paths = write(files);
    qint64 bytes = 0;
    for (const QByteArray &file : files)
        bytes += file.size();

    lornet::LoadProgress progress;
    const lornet::CombinedLogFiles counted = lornet::loadLogFiles(paths, DefaultCounts, &progress);
    const lornet::CombinedLogFiles plain = lornet::loadLogFiles(paths, DefaultCounts);
    QCOMPARE(counted.text, plain.text);
    QCOMPARE(counted.encoding, plain.encoding);
    QCOMPARE(counted.displayName, plain.displayName);
    QCOMPARE(progress.total(), 2 * bytes);
    QCOMPARE(progress.done(), 2 * bytes);
}

void TestLogLoadProgress::cancelledLoadThrows()
{
    const lornet::MailBuilder mail;
    for (const QByteArray &file : {logText(1, 3).toLatin1(), mail.mbox({logText(1, 3)})}) {
        const QStringList paths = write({file});
        lornet::LoadProgress progress;
        progress.cancel();
        QVERIFY_THROWS_EXCEPTION(lornet::LoadCancelled, lornet::loadLogFiles(paths, DefaultCounts, &progress));
        QCOMPARE(progress.done(), 0);
    }
}

void TestLogLoadProgress::failureStaysAnError()
{
    const QString missing = m_folder->filePath(u"missing.log"_s);
    QString plainMessage;
    try {
        (void)lornet::loadLogFiles({missing}, DefaultCounts);
    } catch (const lornet::Error &error) {
        plainMessage = error.message();
    }
    QVERIFY(!plainMessage.isEmpty());
    lornet::LoadProgress progress;
    try {
        (void)lornet::loadLogFiles({missing}, DefaultCounts, &progress);
        QFAIL("a missing file loaded");
    } catch (const lornet::Error &error) {
        QCOMPARE(error.message(), plainMessage);
    }
}

QTEST_MAIN(TestLogLoadProgress)
#include "TestLogLoadProgress.moc"
