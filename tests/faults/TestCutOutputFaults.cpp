// lornet-cut -o when the disk fills up part-way: run in-process, so the
// output file's write limit for tests reaches the command.
#include "LogGenerator.h"
#include "TestFiles.h"

#include "lornet/cli/CutCommand.h"
#include "lornet/logfile/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Runs the command with standard error sent to `errorPath`.
int runWithErrorsTo(const QString &errorPath, const QStringList &arguments)
{
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    FILE *errors = std::fopen(QFile::encodeName(errorPath).constData(), "w");
    if (saved < 0 || !errors)
        qFatal("cannot redirect standard error");
    ::dup2(::fileno(errors), STDERR_FILENO);
    const int status = lornet::runCutCommand(arguments);
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::fclose(errors);
    return status;
}

} // namespace

class TestCutOutputFaults : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { lornet::OutputFile::setTemporaryWriteLimitForTesting(-1); }
    void diskFullKeepsTheOldOutput_data();
    void diskFullKeepsTheOldOutput();
};

void TestCutOutputFaults::diskFullKeepsTheOldOutput_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::newRow("full before the first row") << qint64(0);
    QTest::newRow("full after the captions") << qint64(100);
    QTest::newRow("full deep into the rows") << qint64(200000);
}

void TestCutOutputFaults::diskFullKeepsTheOldOutput()
{
    QFETCH(qint64, limit);
    QTemporaryDir work;
    QTemporaryDir out;
    QVERIFY(work.isValid() && out.isValid());
    lornet::LogGeneratorOptions options;
    options.records = 5000; // about 1.2 MB of rows, more than any write buffer
    const QString log = work.filePath(u"in.log"_s);
    QVERIFY(lornet::writeLogFile(log, options));
    const QString target = out.filePath(u"rows.csv"_s);
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old rows\n") == 9);
    old.close();

    lornet::OutputFile::setTemporaryWriteLimitForTesting(limit);
    const QString errors = work.filePath(u"stderr.txt"_s);
    QCOMPARE(runWithErrorsTo(errors, {u"-o"_s, target, log}), 1);
    QCOMPARE(contentOf(errors), QByteArray("lornet-cut: Stream write error.\n"));
    QCOMPARE(contentOf(target), QByteArray("old rows\n"));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"rows.csv"_s});

    lornet::OutputFile::setTemporaryWriteLimitForTesting(-1);
    QCOMPARE(runWithErrorsTo(errors, {u"-o"_s, target, log}), 0);
    QCOMPARE(contentOf(errors), QByteArray());
    QCOMPARE(contentOf(target).count('\n'), 5001);
}

QTEST_GUILESS_MAIN(TestCutOutputFaults)
#include "TestCutOutputFaults.moc"
