// lornet-cut -o when the disk fills up part-way: run in-process under a
// file size limit, which makes writes fail as a full disk does.
#include "FileSizeLimit.h"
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

// Runs the command and returns its exit status; what it wrote to standard
// error goes to `errors`. A pipe takes it, which no file size limit reaches.
int runCapturingErrors(const QStringList &arguments, QByteArray &errors)
{
    std::fflush(stderr);
    int pipeEnds[2];
    const int saved = ::dup(STDERR_FILENO);
    if (saved < 0 || ::pipe(pipeEnds) != 0)
        qFatal("cannot redirect standard error");
    ::dup2(pipeEnds[1], STDERR_FILENO);
    ::close(pipeEnds[1]);
    const int status = lornet::runCutCommand(arguments);
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // The messages are short, well within what a pipe holds without a reader.
    errors.clear();
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        errors.append(buffer, got);
    ::close(pipeEnds[0]);
    return status;
}

} // namespace

class TestCutOutputFaults : public QObject
{
    Q_OBJECT

private slots:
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

    QByteArray errors;
    {
        const FileSizeLimit full(limit);
        QCOMPARE(runCapturingErrors({u"-o"_s, target, log}, errors), 1);
    }
    QCOMPARE(errors, QByteArray("lornet-cut: Stream write error.\n"));
    QCOMPARE(contentOf(target), QByteArray("old rows\n"));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"rows.csv"_s});

    QCOMPARE(runCapturingErrors({u"-o"_s, target, log}, errors), 0);
    QCOMPARE(errors, QByteArray());
    QCOMPARE(contentOf(target).count('\n'), 5001);
}

QTEST_GUILESS_MAIN(TestCutOutputFaults)
#include "TestCutOutputFaults.moc"
