/*
 * Checks that an output file replaces its target as a whole or not at all, and that targets which
 * are no regular files are written in place. For a regular file the new content appears under its
 * name only with commit(), while writeFileSafely does the complete save in one call. Devices and
 * pipes can't be swapped for a new file without losing them, so those tests look at the kind of
 * file afterwards. The tests work on real files in temporary folders and compare the messages of
 * the errors thrown.
 */
#include "FileSizeLimit.h"
#include "TestFiles.h"
#include "lornet/analysis/Error.h"
#include "lornet/logfile/OutputFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/stat.h>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Returns the message of the Error the action throws. Without one it returns a text that equals no
// expected message, so the comparison fails and shows why. Other exceptions pass through.
QString messageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const lornet::Error &error) {
        return error.message();
    }
    return u"<no failure>"_s;
}

} // namespace

class TestOutputFile : public QObject
{
    Q_OBJECT

private slots:

    void replacesARegularFileWhole();
    void createsANewFile();
    void aFailedWriteLeavesTheOldFileIntact();
    void anUncommittedFileLeavesTheOldFileIntact();
    void writesThroughALinkToARegularFile();
    void cannotCreate_data();
    void cannotCreate();
    void fullDeviceGivesStreamWriteError();
    void fifoIsWrittenDirectlyAndStaysAFifo();
    void linkToADeviceStaysALink();
};

void TestOutputFile::replacesARegularFileWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"out.txt"_s);
    // The old content is longer than the new, so a file overwritten without being cut would keep a
    // visible tail.
    QVERIFY(writeContent(path, "a much longer old content"));
    lornet::writeFileSafely(path, "new");
    QCOMPARE(contentOf(path), QByteArray("new"));
}

void TestOutputFile::createsANewFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"new.txt"_s);
    lornet::OutputFile file(path);
    QVERIFY(!file.writesDirectly());
    file.write("abc");
    QVERIFY(!QFileInfo::exists(path)); // nothing is visible before the commit
    file.commit();
    QCOMPARE(contentOf(path), QByteArray("abc"));
}

void TestOutputFile::aFailedWriteLeavesTheOldFileIntact()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"keep.txt"_s);
    QVERIFY(writeContent(path, "old content"));
    {
        // The limit of 4 is below the 29 bytes written. The block ends the limit's life before the
        // folder is examined.
        const FileSizeLimit full(4);
        QCOMPARE(messageOf([&] { lornet::writeFileSafely(path, "new content that does not fit"); }),
                 u"Stream write error"_s);
    }
    QCOMPARE(contentOf(path), QByteArray("old content"));
    // A failed save must not leave its unfinished file listed beside the old one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"keep.txt"_s});
}

void TestOutputFile::anUncommittedFileLeavesTheOldFileIntact()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"keep.txt"_s);
    QVERIFY(writeContent(path, "old"));
    {
        lornet::OutputFile file(path);
        // The object is destroyed without commit(), which has to discard what was written.
        file.write("half");
    }
    QCOMPARE(contentOf(path), QByteArray("old"));
}

void TestOutputFile::writesThroughALinkToARegularFile()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"target.txt"_s);
    const QString link = dir.filePath(u"link.txt"_s);
    QVERIFY(writeContent(target, "old"));
    QVERIFY(QFile::link(target, link));
    // Moving a new file onto the link's own path would replace the link and leave the target old.
    // Both checks below are needed to rule that out.
    lornet::writeFileSafely(link, "new");
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(contentOf(target), QByteArray("new"));
}

void TestOutputFile::cannotCreate_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing folder") << u"no/such/folder/out.txt"_s << u"No such file or directory"_s;
    QTest::newRow("a folder") << u"folder"_s << u"Is a directory"_s;
}

void TestOutputFile::cannotCreate()
{
    QFETCH(QString, relativePath);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(u"folder"_s));
    const QString path = dir.filePath(relativePath);
    QCOMPARE(messageOf([&] { lornet::writeFileSafely(path, "x"); }),
             u"Cannot create file \"%1\". %2"_s.arg(path, reason));
    // In the second row the target itself is this folder; the failed save must leave it in place.
    QVERIFY(QFileInfo(dir.filePath(u"folder"_s)).isDir());
}

void TestOutputFile::fullDeviceGivesStreamWriteError()
{
    if (!QFileInfo::exists(u"/dev/full"_s))
        QSKIP("no /dev/full on this system");
    // Opening /dev/full succeeds and writing to it fails for lack of space, so the error has to
    // come from write() itself.
    lornet::OutputFile file(u"/dev/full"_s);
    QVERIFY(file.writesDirectly());
    QCOMPARE(messageOf([&] { file.write("x"); }), u"Stream write error"_s);
    QVERIFY(!QFileInfo(u"/dev/full"_s).isFile());
}

void TestOutputFile::fifoIsWrittenDirectlyAndStaysAFifo()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(u"pipe"_s);
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray received;
    // Opening a pipe for writing waits until someone opens it for reading, so without this thread
    // the save below would hang.
    std::thread reader([&] { received = contentOf(fifo); });
    lornet::writeFileSafely(fifo, "through the pipe");
    // The reader ends when the writer closes the pipe. Its result may be used only after join(),
    // since both threads share the variable.
    reader.join();
    QCOMPARE(received, QByteArray("through the pipe"));
    struct stat info
    {
    };
    QCOMPARE(stat(QFile::encodeName(fifo).constData(), &info), 0);
    QVERIFY(S_ISFIFO(info.st_mode));
}

void TestOutputFile::linkToADeviceStaysALink()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(u"null-link"_s);
    QVERIFY(QFile::link(u"/dev/null"_s, link));
    // Follows the link to the device: neither the link nor /dev/null may turn into a regular file.
    lornet::writeFileSafely(link, "discarded");
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(!QFileInfo(u"/dev/null"_s).isFile());
}

QTEST_GUILESS_MAIN(TestOutputFile)
#include "TestOutputFile.moc"
