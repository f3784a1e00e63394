// The window program's command line: how the arguments are read, and what
// the program answers before (or instead of) opening its window.
#include "ProgramArguments.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using lornet::ProgramArguments;
using Action = lornet::ProgramArguments::Action;

// Checks the command line at two levels. parse() hands argument lists straight to
// parseProgramArguments and compares the action, the files and the error text;
// answersWithoutWindow() starts the built program as a process of its own and compares its exit
// code and both output streams. Each test takes its rows from the _data method of the same name,
// and the column names there have to match the QFETCH names. The action is declared as a metatype
// because test columns carry their values through Qt's metatype system.
Q_DECLARE_METATYPE(lornet::ProgramArguments::Action)

class TestProgramArguments : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void answersWithoutWindow_data();
    void answersWithoutWindow();
};

void TestProgramArguments::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("usageError");

    QTest::newRow("nothing") << QStringList{} << Action::OpenWindow << QStringList{} << QString();
    // A lone "-" counts as a file name here, not as an option.
    QTest::newRow("files in order") << QStringList{u"b.log"_s, u"a.mbox"_s, u"-"_s} << Action::OpenWindow
                                    << QStringList{u"b.log"_s, u"a.mbox"_s, u"-"_s} << QString();
    // The "--" itself is not among the files; "--help" and "-x.log" after it are, although they
    // look like options.
    QTest::newRow("-- ends the options") << QStringList{u"a.log"_s, u"--"_s, u"--help"_s, u"-x.log"_s}
                                         << Action::OpenWindow << QStringList{u"a.log"_s, u"--help"_s, u"-x.log"_s}
                                         << QString();
    // Files read before the deciding option stay in the result, so a.log is still expected beside
    // Action::Help.
    QTest::newRow("help after a file") << QStringList{u"a.log"_s, u"--help"_s} << Action::Help
                                       << QStringList{u"a.log"_s} << QString();
    QTest::newRow("-h") << QStringList{u"-h"_s} << Action::Help << QStringList{} << QString();
    QTest::newRow("version") << QStringList{u"--version"_s} << Action::Version << QStringList{} << QString();
    // The first option that settles the answer wins: "--verbose --help" is a usage error, while
    // "--help --verbose" below is a plain request for help.
    QTest::newRow("unknown option") << QStringList{u"--verbose"_s, u"--help"_s} << Action::UsageError << QStringList{}
                                    << u"unknown option '--verbose'"_s;
    QTest::newRow("help before an unknown option")
        << QStringList{u"--help"_s, u"--verbose"_s} << Action::Help << QStringList{} << QString();
    // A single dash does not start a group of letters: "-help" is not read as "-h", and the error
    // quotes the whole word.
    QTest::newRow("one dash and a word") << QStringList{u"-help"_s} << Action::UsageError << QStringList{}
                                         << u"unknown option '-help'"_s;
    QTest::newRow("a value for version") << QStringList{u"--version=3"_s} << Action::UsageError << QStringList{}
                                         << u"unknown option '--version=3'"_s;
    QTest::newRow("version before help") << QStringList{u"--version"_s, u"-h"_s} << Action::Version << QStringList{}
                                         << QString();
}

void TestProgramArguments::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(Action, action);
    QFETCH(QStringList, files);
    QFETCH(QString, usageError);
    const ProgramArguments parsed = lornet::parseProgramArguments(arguments);
    QCOMPARE(parsed.action, action);
    QCOMPARE(parsed.files, files);
    QCOMPARE(parsed.usageError, usageError);
}

void TestProgramArguments::answersWithoutWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    const QByteArray help = lornet::programHelpText().toUtf8();
    const QByteArray usage = lornet::programUsageText().toUtf8();
    // Without a display the xcb platform cannot start: help and version must come before it.
    QTest::newRow("help without a display") << QStringList{u"--help"_s} << u"xcb"_s << 0 << help << QByteArray();
    // LORNET_VERSION has to be a string literal, since it is joined with its neighbours at compile
    // time.
    QTest::newRow("version without a display")
        << QStringList{u"--version"_s} << u"xcb"_s << 0 << QByteArray("lornet " LORNET_VERSION "\n") << QByteArray();
    // "-platform offscreen" is meant for Qt: it must neither be reported as an unknown option nor
    // hide the "--help" behind it.
    QTest::newRow("help after a Qt option")
        << QStringList{u"-platform"_s, u"offscreen"_s, u"--help"_s} << u"xcb"_s << 0 << help << QByteArray();
    // A usage error leaves standard output empty, writes the message and then the usage text to
    // standard error, and exits with 2.
    QTest::newRow("usage error") << QStringList{u"--verbose"_s, u"a.log"_s} << u"offscreen"_s << 2 << QByteArray()
                                 << "lornet: unknown option '--verbose'\n" + usage;
}

void TestProgramArguments::answersWithoutWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QTemporaryDir runtimeFolder; // Qt warns on standard error without one
    QVERIFY(runtimeFolder.isValid());
    QProcess process;
    // Starts from the test's own environment, so that whatever the program needs to be found and
    // loaded stays set; the lines below change just the display and runtime variables.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtimeFolder.path());
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.insert(u"QT_QPA_PLATFORM"_s, platform);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(LORNET_PATH), arguments);
    // Also fails when the program could not be started at all. Once it has finished, its output is
    // buffered in the QProcess and can be read below.
    QVERIFY(process.waitForFinished(30000));
    // Comes before the exit code, which means nothing after a crash.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.readAllStandardError(), err);
    QCOMPARE(process.readAllStandardOutput(), out);
    QCOMPARE(process.exitCode(), exitCode);
}

// The moc output is included below because the Q_OBJECT class is defined in this source file, not
// in a header.
QTEST_MAIN(TestProgramArguments)
#include "TestProgramArguments.moc"
