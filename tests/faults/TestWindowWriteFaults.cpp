// Saving from the window when the write fails part-way, or when the chosen
// path is no regular file: what the user is told and what stands afterwards.
#include "FileSizeLimit.h"
#include "TestFiles.h"
#include "WindowFixture.h"

#include "TextFileDialog.h"

#include "lornet/logfile/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>

#include <thread>

using namespace Qt::StringLiterals;
using lornet::TextFileDialog;

namespace {

} // namespace

class TestWindowWriteFaults : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void diskFullDuringSaveKeepsTheOldFile_data();
    void diskFullDuringSaveKeepsTheOldFile();
    void saveToAFullDevice_data();
    void saveToAFullDevice();
    void saveThroughAFifo_data();
    void saveThroughAFifo();
    void saveThroughALinkToTheNullDevice_data();
    void saveThroughALinkToTheNullDevice();

private:
    // Answers the save dialog with `path` and saves the log (Save1) or the
    // settings (ToolButton4).
    void save(bool settings, const QString &path);
    void addKinds();

    WindowFixture m_fixture;
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestWindowWriteFaults::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QVERIFY(m_fixture.open());
    m_fixture.pane()->replaceText(sampleLog(20));
}

void TestWindowWriteFaults::cleanup()
{
    m_fixture.close();
    m_folder.reset();
}

void TestWindowWriteFaults::save(bool settings, const QString &path)
{
    m_fixture.child<TextFileDialog>(u"SaveTextFileDialog1"_s)->setAnswerer([path](const QFileDialog &) {
        return std::optional(TextFileDialog::Answer{path, -1});
    });
    if (settings) {
        m_fixture.showPage(1);
        QTest::mouseClick(m_fixture.child<QToolButton>(u"ToolButton4"_s), Qt::LeftButton);
    } else {
        m_fixture.action(u"Save1"_s)->trigger();
    }
}

void TestWindowWriteFaults::addKinds()
{
    QTest::addColumn<bool>("settings");
    QTest::newRow("log") << false;
    QTest::newRow("settings") << true;
}

void TestWindowWriteFaults::diskFullDuringSaveKeepsTheOldFile_data()
{
    addKinds();
}

void TestWindowWriteFaults::diskFullDuringSaveKeepsTheOldFile()
{
    QFETCH(bool, settings);
    const QString path = m_folder->filePath(u"kept.txt"_s);
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old content\r\n") == 13);
    old.close();

    // The disk fills after 100 bytes: well inside either file.
    {
        const FileSizeLimit full(100);
        save(settings, path);
    }
    QCOMPARE(m_fixture.errors().texts, QStringList{u"Stream write error."_s});
    QCOMPARE(contentOf(path), QByteArray("old content\r\n"));
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"kept.txt"_s});

    // Once there is room again the same save goes through, and the window
    // was left as it was by the failure.
    save(settings, path);
    QCOMPARE(m_fixture.errors().texts.size(), 1);
    const QByteArray saved = contentOf(path);
    QVERIFY(saved.size() > 100);
    if (!settings)
        QCOMPARE(saved, sampleLog(20).toLatin1());
    else
        QVERIFY(saved.contains("<Caption>Message</Caption>"));
}

void TestWindowWriteFaults::saveToAFullDevice_data()
{
    addKinds();
}

void TestWindowWriteFaults::saveToAFullDevice()
{
    QFETCH(bool, settings);
    if (!QFileInfo::exists(u"/dev/full"_s))
        QSKIP("no /dev/full on this system");
    // A link in the test's folder keeps the atomic path away from the device
    // even if the direct write were lost: the link would be replaced instead.
    const QString link = m_folder->filePath(u"full-link"_s);
    QVERIFY(QFile::link(u"/dev/full"_s, link));
    save(settings, link);
    QCOMPARE(m_fixture.errors().texts, QStringList{u"Stream write error."_s});
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), u"/dev/full"_s);
}

void TestWindowWriteFaults::saveThroughAFifo_data()
{
    addKinds();
}

void TestWindowWriteFaults::saveThroughAFifo()
{
    QFETCH(bool, settings);
    const QString fifo = m_folder->filePath(u"pipe"_s);
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray received;
    std::thread reader([&] { received = contentOf(fifo); });
    save(settings, fifo);
    reader.join();
    QVERIFY(m_fixture.errors().texts.isEmpty());
    if (settings)
        QVERIFY(received.startsWith("<?xml") && received.contains("<Caption>Message</Caption>"));
    else
        QCOMPARE(received, sampleLog(20).toLatin1());
    QVERIFY(isFifo(fifo));
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             QStringList{u"pipe"_s});
}

void TestWindowWriteFaults::saveThroughALinkToTheNullDevice_data()
{
    addKinds();
}

void TestWindowWriteFaults::saveThroughALinkToTheNullDevice()
{
    QFETCH(bool, settings);
    const QString link = m_folder->filePath(u"null-link"_s);
    QVERIFY(QFile::link(u"/dev/null"_s, link));
    save(settings, link);
    QVERIFY(m_fixture.errors().texts.isEmpty());
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), u"/dev/null"_s);
    QVERIFY(!QFileInfo(u"/dev/null"_s).isFile());
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             QStringList{u"null-link"_s});
}

QTEST_MAIN(TestWindowWriteFaults)
#include "TestWindowWriteFaults.moc"
