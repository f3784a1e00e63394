// lornet-cut --propose-settings: the settings file proposed for a log, read
// from any input a cut takes, written where a cut writes its rows.
#include "CutProcess.h"
#include "LogGenerator.h"
#include "MailBuilder.h"
#include "TestFiles.h"

#include "lornet/layoutdesign/LayoutProposal.h"
#include "lornet/logfile/LogCombination.h"
#include "lornet/logfile/LogTextStream.h"
#include "lornet/settings/SettingsFile.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Runs the lornet-cut program with --propose-settings and compares its exit code, output and error
// text with what the library computes in this process for the same log. The helpers build the
// expected settings document, also for several logs combined into one; the slots then give the
// program that log as a file, on standard input and in several mail forms. The log and settings
// files they write go to one temporary directory shared by the slots, and initTestCase() must have
// put the sample log there before any table is filled. Further slots cover the output file, a cut
// made with the proposed settings, and the options refused beside a proposal.
CutOutcome runCut(const QStringList &arguments, const QByteArray &standardInput = {})
{
    return runProgram(QStringLiteral(LORNET_CUT_PATH), arguments, standardInput);
}

// The examples are found at run time through an environment variable, which must name the source
// directory.
QByteArray readExample(const QString &name)
{
    return contentOf(QDir(qEnvironmentVariable("LORNET_TEST_SOURCE_DIR")).filePath(u"examples/"_s + name));
}

// Taken by value because QBuffer needs an array it may change; the copy lives until the proposal
// is made.
lornet::LayoutProposal proposalOf(QByteArray logBytes)
{
    QBuffer buffer(&logBytes);
    buffer.open(QIODevice::ReadOnly);
    lornet::LogTextStream lines(buffer);
    return lornet::proposeLayout(lines);
}

// The document lornet-cut is to write for a log of these bytes.
QByteArray proposedDocument(const QByteArray &logBytes)
{
    return lornet::settingsDocument(lornet::settingsOf(proposalOf(logBytes)));
}

// The document for several logs: they are one log as the counts proposed for
// the first combine them.
QByteArray proposedDocument(const std::vector<QString> &logs)
{
    // Two passes: the proposal for the first log alone supplies the skip and data line texts,
    // these become the counts by which all logs are joined, and the joined text then gets a
    // proposal of its own.
    const lornet::SettingsValues ofFirst = lornet::settingsOf(proposalOf(logs.front().toUtf8()));
    const std::optional<lornet::LogLineCounts> counts
        = lornet::logLineCounts(ofFirst.skipLinesText, ofFirst.dataLinesText);
    return proposedDocument(lornet::combineLogTexts(logs, counts).toUtf8());
}

// Different seeds are used to get different logs; the record count stays the same.
QString generatedLog(quint64 seed)
{
    lornet::LogGeneratorOptions options;
    options.seed = seed;
    options.records = 40;
    return QString::fromLatin1(lornet::generateLog(options));
}

// Compared byte for byte with the program's error text. This form follows an option that clashes
// with the proposal, while cutUsage follows a bad value.
const QByteArray proposalUsage = "Usage: lornet-cut --propose-settings [--output FILE] [FILE|-]...\n";
const QByteArray cutUsage
    = "Usage: lornet-cut [--settings FILE] [--skip TEXT] [--lines TEXT] [--line-widths TEXT] [--repair] "
      "[--column CAPTION=START]... [--filter TEXT] [--summarize CAPTION [--by GROUPING]] [--format csv|tsv|json] "
      "[--output FILE] [FILE|-]...\n";

} // namespace

class TestCutProposal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writesTheProposalForTheLog_data();
    void writesTheProposalForTheLog();
    void writesTheOutputFileOnlyOnSuccess();
    void cutsAsManyRowsAsTheLogsOwnSettings_data();
    void cutsAsManyRowsAsTheLogsOwnSettings();
    void rejectsOptionsThatDoNotGoWithIt_data();
    void rejectsOptionsThatDoNotGoWithIt();
    void helpShowsBothForms();

private:
    // The name is relative to the shared directory, so writing the same name again replaces the
    // file that earlier rows may use.
    QString write(const QString &name, const QByteArray &bytes) { return writeTestFile(m_dir, name, bytes); }

    QTemporaryDir m_dir;
    QString m_sampleLog;
};

// Qt Test calls this before any other slot, the _data ones included, so they can rely on
// m_sampleLog.
void TestCutProposal::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_sampleLog = write(u"sample-log.txt"_s, readExample(u"sample-log.txt"_s));
}

// The document is computed once per example from the plain log, and every way of supplying that
// log must lead to the same bytes.
void TestCutProposal::writesTheProposalForTheLog_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("standardInput");
    QTest::addColumn<QByteArray>("expected");

    const std::pair<const char *, QString> examples[]
        = {{"sample log", u"sample-log.txt"_s}, {"two-line log", u"two-line-log.txt"_s}};
    for (const auto &[name, file] : examples) {
        const QByteArray log = readExample(file);
        // An empty example would let the rows agree without testing anything.
        QVERIFY(!log.isEmpty());
        const QByteArray expected = proposedDocument(log);
        const QString text = QString::fromUtf8(log);
        lornet::MailBuilder mail;
        // For the sample log this rewrites the file behind m_sampleLog with the same content.
        const QString plain = write(file, log);
        QTest::addRow("%s, file", name) << QStringList{u"--propose-settings"_s, plain} << QByteArray() << expected;
        // With no input named, the program reads standard input; the message row further down
        // names it with a dash.
        QTest::addRow("%s, standard input", name) << QStringList{u"--propose-settings"_s} << log << expected;
        QTest::addRow("%s, after the double dash", name)
            << QStringList{u"--propose-settings"_s, u"--"_s, plain} << QByteArray() << expected;

        const QString message = write(file + u".eml"_s, mail.message(text));
        QTest::addRow("%s, message", name) << QStringList{u"--propose-settings"_s, message} << QByteArray() << expected;
        QTest::addRow("%s, message on standard input", name)
            << QStringList{u"--propose-settings"_s, u"-"_s} << contentOf(message) << expected;
        // A second builder, so that the attachment settings do not carry over to the mbox and
        // folder rows, which go on using mail.
        lornet::MailBuilder attached;
        attached.placement = lornet::MailLogPlacement::AttachmentBesideHtml;
        attached.encoding = lornet::MailTransferEncoding::Base64;
        QTest::addRow("%s, attached beside HTML", name)
            << QStringList{u"--propose-settings"_s, write(file + u".attached.eml"_s, attached.message(text))}
            << QByteArray() << expected;
        QTest::addRow("%s, mbox", name) << QStringList{u"--propose-settings"_s,
                                                       write(file + u".mbox"_s, mail.mbox({text}))}
                                        << QByteArray() << expected;
        // The folder holds a single message, so the log found in it is the plain one and needs no
        // combining.
        const QString folder = m_dir.filePath(file + u".folder"_s);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeContent(folder + u"/1.eml"_s, mail.message(text)));
        QTest::addRow("%s, mail folder", name)
            << QStringList{u"--propose-settings"_s, folder} << QByteArray() << expected;
    }
    const QString sample = QString::fromUtf8(readExample(u"sample-log.txt"_s));
    // The same file given twice counts as two logs: the expected text holds the sample combined
    // with itself.
    QTest::newRow("two files") << QStringList{u"--propose-settings"_s, m_sampleLog, m_sampleLog} << QByteArray()
                               << proposedDocument(std::vector<QString>{sample, sample});
    const std::vector<QString> logs{generatedLog(1), generatedLog(2), generatedLog(3)};
    QTest::newRow("mbox of three logs")
        << QStringList{u"--propose-settings"_s,
                       write(u"three.mbox"_s, lornet::MailBuilder().mbox(QStringList(logs.begin(), logs.end())))}
        << QByteArray() << proposedDocument(logs);
}

void TestCutProposal::writesTheProposalForTheLog()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, standardInput);
    QFETCH(QByteArray, expected);

    // The error text is compared first, so that a failed run shows the program's own message and
    // not just an exit code.
    const CutOutcome outcome = runCut(arguments, standardInput);
    QCOMPARE(outcome.err, QByteArray());
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.out, expected);
}

void TestCutProposal::writesTheOutputFileOnlyOnSuccess()
{
    // A directory of its own, so that the listing at the end shows only what these two runs left
    // behind.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(u"proposed.xml"_s);
    QVERIFY(writeContent(target, "old settings\n"));

    CutOutcome outcome = runCut({u"--propose-settings"_s, u"-o"_s, target, m_sampleLog});
    QCOMPARE(outcome.err, QByteArray());
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.out, QByteArray());
    QCOMPARE(contentOf(target), proposedDocument(contentOf(m_sampleLog)));

    // The first run replaced the file, so the old content is put back to show that the failing run
    // leaves it alone.
    QVERIFY(writeContent(target, "old settings\n"));
    const QString missing = dir.filePath(u"missing.log"_s);
    // The output is named before the proposal is asked for, so the order of the two must not
    // matter.
    outcome = runCut({u"--output="_s + target, u"--propose-settings"_s, missing});
    // A failure while running gives 1; a usage error gives 2, as rejectsOptionsThatDoNotGoWithIt()
    // checks.
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY2(outcome.err.startsWith("lornet-cut: Cannot open file \"" + missing.toUtf8() + "\". "),
             outcome.err.constData());
    QCOMPARE(outcome.out, QByteArray());
    QCOMPARE(contentOf(target), QByteArray("old settings\n"));
    // Hidden files are listed too, so a temporary file left over from the failed write would be
    // noticed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"proposed.xml"_s});
}

// A script proposes the settings and cuts with them (--settings): as many
// rows as the settings the log was made for give.
void TestCutProposal::cutsAsManyRowsAsTheLogsOwnSettings_data()
{
    // ownSettings holds the arguments the log is normally cut with; an empty list means the
    // program's defaults.
    QTest::addColumn<QString>("log");
    QTest::addColumn<QStringList>("ownSettings");

    QTest::newRow("sample log, default settings") << m_sampleLog << QStringList{};
    QTest::newRow("two-line log, its settings file")
        << write(u"two-line-log.txt"_s, readExample(u"two-line-log.txt"_s))
        << QStringList{u"--settings"_s, write(u"two-line-settings.xml"_s, readExample(u"two-line-settings.xml"_s))};
}

void TestCutProposal::cutsAsManyRowsAsTheLogsOwnSettings()
{
    QFETCH(QString, log);
    QFETCH(QStringList, ownSettings);

    // Each row writes to this same path, so the proposal has to succeed before the file is used.
    const QString proposed = m_dir.filePath(u"proposed-settings.xml"_s);
    QCOMPARE(runCut({u"--propose-settings"_s, u"--output"_s, proposed, log}).exitCode, 0);
    const CutOutcome withProposal = runCut({u"--settings"_s, proposed, u"--format=tsv"_s, log});
    QCOMPARE(withProposal.exitCode, 0);
    const CutOutcome withOwn = runCut(ownSettings + QStringList{u"--format=tsv"_s, log});
    QCOMPARE(withOwn.exitCode, 0);
    // More than one line is needed, or two outputs with nothing but a header would count as equal.
    QVERIFY(withOwn.out.count('\n') > 1);
    // Only the number of lines is compared: the proposed columns need not match the log's own in
    // caption or position.
    QCOMPARE(withProposal.out.count('\n'), withOwn.out.count('\n'));
}

void TestCutProposal::rejectsOptionsThatDoNotGoWithIt_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("problem");
    QTest::addColumn<QByteArray>("usage");

    const QString settings = write(u"two-line-settings.xml"_s, readExample(u"two-line-settings.xml"_s));
    // The option name comes first in each list, since the loop uses it both as the row's name and
    // as the start of the expected message. Options that need a value get a valid one, so that
    // only the clash is left to report.
    const QStringList others[]
        = {{u"--settings"_s, settings},   {u"--skip"_s, u"2"_s},           {u"--lines"_s, u"2"_s},
           {u"--line-widths"_s, u"90"_s}, {u"--column"_s, u"A=1"_s},       {u"--repair"_s},
           {u"--filter"_s, u"BLOCK"_s},   {u"--summarize"_s, u"Source"_s}, {u"--by"_s, u"port"_s},
           {u"--format"_s, u"tsv"_s}};
    for (const QStringList &other : others) {
        QTest::addRow("%s", qPrintable(other.first()))
            << QStringList{u"--propose-settings"_s} + other + QStringList{m_sampleLog}
            << other.first().toUtf8() + " cannot be given with --propose-settings." << proposalUsage;
    }
    // --format stands before --propose-settings and is still caught. It is named without its
    // value, and the clashing --settings after it goes unmentioned.
    QTest::newRow("the first given is named, as typed")
        << QStringList{u"--format=json"_s, u"--propose-settings"_s, u"--settings"_s, settings, m_sampleLog}
        << QByteArray("--format cannot be given with --propose-settings.") << proposalUsage;
    // The bad value is reported before the clash of --format with the proposal, and it brings the
    // usage of a cut even though a proposal was asked for.
    QTest::newRow("a bad value comes first") << QStringList{u"--propose-settings"_s, u"--format"_s, u"xml"_s}
                                             << QByteArray("unknown format \"xml\" (csv, tsv or json)") << cutUsage;
    QTest::newRow("a value for the proposal")
        << QStringList{u"--propose-settings="_s + m_sampleLog}
        << QByteArray("option \"--propose-settings\" takes no value.") << cutUsage;
}

// The error text is checked in full: program name, problem, line break, then the usage line that
// fits the problem. Nothing may reach standard output.
void TestCutProposal::rejectsOptionsThatDoNotGoWithIt()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, problem);
    QFETCH(QByteArray, usage);

    const CutOutcome outcome = runCut(arguments);
    QCOMPARE(outcome.exitCode, 2);
    QCOMPARE(outcome.err, "lornet-cut: " + problem + '\n' + usage);
    QCOMPARE(outcome.out, QByteArray());
}

// --format would clash with the proposal, but the help given last still wins and ends with exit
// code 0.
void TestCutProposal::helpShowsBothForms()
{
    const CutOutcome outcome = runCut({u"--propose-settings"_s, u"--format"_s, u"tsv"_s, u"--help"_s});
    QCOMPARE(outcome.exitCode, 0);
    const QList<QByteArray> lines = outcome.out.split('\n');
    // Guards the two index accesses below.
    QVERIFY(lines.size() > 2);
    // split() removes the line breaks, so one is added back to match the constant.
    QCOMPARE(lines[0] + '\n', cutUsage);
    // The second form is indented by seven spaces, the width of "Usage: ", so that both program
    // names line up.
    QCOMPARE(lines[1] + '\n', "       lornet-cut --propose-settings [--output FILE] [FILE|-]...\n");
    // The line break and two spaces tie the match to the option's own entry; the usage lines above
    // it cannot satisfy it.
    QVERIFY(outcome.out.contains("\n  --propose-settings "));
}

// Creates a core application without any GUI, so the test needs no display.
QTEST_GUILESS_MAIN(TestCutProposal)
#include "TestCutProposal.moc"
