// loadLogFiles with a LoadProgress, as the window's worker runs it: the same
// log as without, every byte counted once read and once decoded, a cancel
// ends it with LoadCancelled, a failure is still the Error it was.
#include "LogGenerator.h"
#include "MailBuilder.h"

#include "lornet/analysis/Error.h"
#include "lornet/logfile/LoadProgress.h"
#include "lornet/logfile/LogText.h"
#include "lornet/mail/CombinedLogFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Latin-1 maps each byte to one character, so toLatin1() on the result gives back the generator's
// bytes unchanged.
QString logText(quint64 seed, qint64 records)
{
    lornet::LogGeneratorOptions options;
    options.seed = seed;
    options.records = records;
    return QString::fromLatin1(lornet::generateLog(options));
}

const lornet::LogShape DefaultShape{3, 3, {70, 96}};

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
    // Runs before every test function and every data row, so no row sees files of an earlier one;
    // replacing the pointer deletes the former folder.
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

// Writes the files as file0, file1 and so on and returns their paths in that order. A second call
// in the same test starts again at file0 and overwrites it. The names carry no suffix that could
// hint at a format.
QStringList TestLogLoadProgress::write(const QList<QByteArray> &files)
{
    QStringList paths;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString path = m_folder->filePath(u"file%1"_s.arg(i));
        QFile file(path);
        // QVERIFY returns without a value and so cannot stand in a function that returns a list; a
        // failed or short write ends the program instead.
        if (!file.open(QIODevice::WriteOnly) || file.write(files[i]) != files[i].size())
            qFatal("cannot write the test file");
        paths << path;
    }
    return paths;
}

void TestLogLoadProgress::sameLogWithEveryByteCounted_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("isMail");
    const lornet::MailBuilder mail;
    const QString small = logText(1, 3);
    // Several pieces of reading and decoding (1 MiB each) long.
    const QByteArray big = logText(2, 30000).toLatin1();
    // 1,048,676, which is 100 bytes into the second piece. Three times that, 3,146,028, lies 300
    // bytes into the fourth, so the big log must be longer than that.
    const qsizetype secondPiece = (1 << 20) + 100;
    QByteArray utf8AfterFirstPiece = big;
    utf8AfterFirstPiece.replace(secondPiece, 2, "\xC3\xA9");
    // The first sequence is well-formed, a later one in another piece is not: Windows-1252 throughout.
    QByteArray invalidLater = big;
    invalidLater.replace(100, 2, "\xC3\xA9");
    // C3 announces a two-byte sequence, but the byte after it is still the log's ASCII.
    invalidLater.replace(3 * secondPiece, 1, "\xC3");
    // A sequence cut by the end of a piece.
    QByteArray sequenceAcrossPieces = big;
    // C3 lands at 1,048,575, the last byte of the first piece, and A9 opens the second.
    sequenceAcrossPieces.replace((1 << 20) - 1, 2, "\xC3\xA9");
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("small Windows-1252 file") << small.toLatin1() << false;
    QTest::newRow("big ASCII file") << big << false;
    QTest::newRow("big file, UTF-8 from its second piece") << utf8AfterFirstPiece << false;
    QTest::newRow("big file, invalid UTF-8 pieces after the first") << invalidLater << false;
    QTest::newRow("big file, a UTF-8 sequence across two pieces") << sequenceAcrossPieces << false;
    QTest::newRow("UTF-16 file") << "\xFF\xFE" + QByteArray(QStringEncoder(QStringConverter::Utf16LE).encode(small))
                                 << false;
    // The literal is split because a hex escape takes in every hex digit that follows, and "a" is
    // one.
    QTest::newRow("UTF-8 file with a mark and a lone CR") << QByteArray("\xEF\xBB\xBF"
                                                                        "a\rb\n")
                                                          << false;
    QTest::newRow("mbox") << mail.mbox({small, logText(3, 2)}) << true;
}

void TestLogLoadProgress::sameLogWithEveryByteCounted()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, isMail);
    const QStringList paths = write({file});

    lornet::LoadProgress progress;
    const lornet::CombinedLogFiles counted = lornet::loadLogFiles(paths, DefaultShape, &progress);
    // The yardstick for mail is a load without progress, for a plain log the decoder run once over
    // the whole bytes.
    if (isMail) {
        QCOMPARE(counted.text, lornet::loadLogFiles(paths, DefaultShape).text);
    } else {
        const lornet::DecodedText whole = lornet::decodeLogText(file);
        QCOMPARE(counted.text, whole.text);
        QCOMPARE(counted.encoding, whole.encoding);
    }
    // The size is that of the file, not of the decoded text: the 7 bytes of the row with a mark
    // and a lone CR make 14, and the empty file ends at 0 of 0.
    QCOMPARE(progress.total(), 2 * file.size());
    QCOMPARE(progress.done(), 2 * file.size());
}

void TestLogLoadProgress::cancelledLoadThrows()
{
    const lornet::MailBuilder mail;
    for (const QByteArray &file : {logText(1, 3).toLatin1(), mail.mbox({logText(1, 3)})}) {
        const QStringList paths = write({file});
        lornet::LoadProgress progress;
        // Cancelled before the load begins, so not one byte may be counted when it throws.
        progress.cancel();
        QVERIFY_THROWS_EXCEPTION(lornet::LoadCancelled, lornet::loadLogFiles(paths, DefaultShape, &progress));
        QCOMPARE(progress.done(), 0);
    }
}

void TestLogLoadProgress::failureStaysAnError()
{
    const QString missing = m_folder->filePath(u"missing.log"_s);
    QString plainMessage;
    try {
        (void)lornet::loadLogFiles({missing}, DefaultShape);
    } catch (const lornet::Error &error) {
        plainMessage = error.message();
    }
    // An empty message here means the first load threw no Error, which would leave the comparison
    // below without a yardstick.
    QVERIFY(!plainMessage.isEmpty());
    lornet::LoadProgress progress;
    try {
        (void)lornet::loadLogFiles({missing}, DefaultShape, &progress);
        QFAIL("a missing file loaded");
    } catch (const lornet::Error &error) {
        QCOMPARE(error.message(), plainMessage);
    }
}

QTEST_MAIN(TestLogLoadProgress)
#include "TestLogLoadProgress.moc"
