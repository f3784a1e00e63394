// The files in examples/: the sample log is the generator's, and lornet-cut
// cuts both logs as the README shows.
#include "LogGenerator.h"

#include "lornet/tableformat/RowWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// An unset variable gives an empty directory name, which QDir takes as the working directory, so
// the path is then looked up from there.
QString examplePath(const QString &name)
{
    return QDir(qEnvironmentVariable("LORNET_TEST_SOURCE_DIR")).filePath(u"examples/"_s + name);
}

// A file that cannot be opened yields a marker such as <missing sample-log.txt>, so the comparison
// that follows fails with the file's name in its output instead of an empty array.
QByteArray readExample(const QString &name)
{
    QFile file(examplePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing " + name.toUtf8() + '>');
}

// The options the sample log was written with: lornet-loggen 40 examples/sample-log.txt
lornet::LogGeneratorOptions sampleOptions()
{
    // Fields other than the record count keep their defaults. Both tests build on these options,
    // so the log's bytes and the rows expected from it stay in step.
    lornet::LogGeneratorOptions options;
    options.records = 40;
    return options;
}

} // namespace

class TestExamples : public QObject
{
    Q_OBJECT

private slots:
    void sampleLogIsTheGeneratorsOutput();
    void cutsTheExamples_data();
    void cutsTheExamples();
};

void TestExamples::sampleLogIsTheGeneratorsOutput()
{
    // The comparison is byte for byte, so a changed line break fails it as well.
    QCOMPARE(readExample(u"sample-log.txt"_s), lornet::generateLog(sampleOptions()));
}

void TestExamples::cutsTheExamples_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("expected");

    // The expected table is built in the order the command must print it: the caption row, then
    // the records' rows.
    QByteArray sampleTable = lornet::encodeRow(lornet::OutputFormat::Csv, lornet::defaultCaptions());
    for (const QStringList &row : lornet::expectedRows(sampleOptions()))
        sampleTable += lornet::encodeRow(lornet::OutputFormat::Csv, row);
    QTest::newRow("sample log, default layout") << QStringList{examplePath(u"sample-log.txt"_s)} << sampleTable;
    QTest::newRow("two-line records, layout from the settings file")
        << QStringList{u"--settings"_s, examplePath(u"two-line-settings.xml"_s), examplePath(u"two-line-log.txt"_s)}
        << readExample(u"two-line-table.csv"_s);
}

void TestExamples::cutsTheExamples()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, expected);

    QProcess process;
    process.start(QStringLiteral(LORNET_CUT_PATH), arguments);
    // This is also false when the program could not be started, so a wrong path fails here.
    QVERIFY(process.waitForFinished(30'000));
    // Standard error comes before the exit code, because the first failed check ends the test and
    // the message tells more than a number.
    QCOMPARE(process.readAllStandardError(), QByteArray());
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(process.readAllStandardOutput(), expected);
}

QTEST_GUILESS_MAIN(TestExamples)
#include "TestExamples.moc"
