// Open and Save: the two dialogs, several files and mail opened as one log,
// the encodings kept from load to save, a save that loses no character, and
// what stands after a failure.
#include "WindowFixture.h"

#include "AnalysisFakes.h"
#include "LogGenerator.h"
#include "MailBuilder.h"
#include "TextFileDialog.h"

#include "lornet/analysis/AnalysisRun.h"
#include "lornet/logfile/TextLines.h"

#include "TestFiles.h"
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStringEncoder>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <QTest>
#include <QTextBlock>
#include <QTimer>

using namespace Qt::StringLiterals;
using lornet::TextEncoding;
using lornet::TextFileDialog;

// Data tables hold TextEncoding values in typed columns, and Qt Test stores each cell by its meta
// type, so the enum has to be known to the meta-object system for addColumn() and QFETCH.
Q_DECLARE_METATYPE(lornet::TextEncoding)

static QByteArray utf16LittleEndianFile(const QString &text)
{
    // QStringEncoder writes no byte-order mark by default, so the mark is put in front by hand.
    // For "a" the bytes are FF FE 61 00.
    return QByteArray("\xFF\xFE") + QByteArray(QStringEncoder(QStringConverter::Utf16LE).encode(text));
}

// Seed and record count fully name a generated log here: logText() and rowsOf() both go through
// these options, so a log's text and its expected rows come from the same settings.
static lornet::LogGeneratorOptions logOptions(quint64 seed, qint64 records)
{
    lornet::LogGeneratorOptions options;
    options.seed = seed;
    options.records = records;
    return options;
}

static QString logText(quint64 seed, qint64 records)
{
    // Callers turn this string back into bytes with toLatin1() or toUtf8() as each test needs; a
    // Latin-1 round trip gives back the generator's bytes unchanged.
    return QString::fromLatin1(lornet::generateLog(logOptions(seed, records)));
}

// The rows the default layout cuts from the generated logs, one after the other.
static QList<QStringList> rowsOf(const QList<std::pair<quint64, qint64>> &logs)
{
    QList<QStringList> rows;
    for (const auto &[seed, records] : logs) {
        for (const QStringList &row : lornet::expectedRows(logOptions(seed, records)))
            rows.append(row);
    }
    return rows;
}

// Each test gets a freshly opened window and an empty folder from init(). A test first tells a
// dialog how to answer, then triggers the command, and afterwards checks the pane, the rows, the
// error texts, the status bar and the files written.
class TestLogFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dialogsProposeTheLogFile();
    void dialogsRememberTheChosenFilter();
    void loadSettingsTakesOneFile();
    void roundTrip_data();
    void roundTrip();
    void severalFilesOpenAsOneLog_data();
    void severalFilesOpenAsOneLog();
    void messagesWithoutTextAreTold();
    void mailFolderOpensAsOneLog();
    void filesGivenAtStartOpenAsOne();
    void typedTextIsSavedInTheSystemCodePage();
    void saveLosesNoCharacter_data();
    void saveLosesNoCharacter();
    void sameTextRaisesNoChange();
    void breakLikeCharactersStayInTheirLine_data();
    void breakLikeCharactersStayInTheirLine();
    void emptyFileEmptiesThePane();
    void openFailureChangesNothing_data();
    void openFailureChangesNothing();
    void textTooLongForThePane();
    void failedRunAfterALoadKeepsTheLoad();
    void saveFailureIsShown();
    void cancelChangesNothing();
    void noCompletionListOutlivesTheDialog_data();
    void noCompletionListOutlivesTheDialog();

private:
    // Gives the bytes of a file in the test folder. A file that cannot be opened reads as
    // "<missing>", so a comparison with an empty or short expected content cannot pass by
    // accident.
    QByteArray read(const QString &name);
    // The filter index counts from 0 in the dialog's list of filters, so 1 stands for "Logfile
    // (*.log)". Further chosen files go in morePaths, after the first one.
    void answerOpen(const QString &path, int filterIndex = -1, const QStringList &morePaths = {});
    void answerSave(const QString &path);
    // The answer has to be in place before the action is triggered, because triggering it runs the
    // dialog. Tests look at the result as soon as this returns.
    void open(const QString &path, const QStringList &morePaths = {})
    {
        answerOpen(path, -1, morePaths);
        m_fixture.action(u"Open1"_s)->trigger();
    }
    QList<QStringList> rows() const
    {
        QList<QStringList> result;
        for (int row = 0; row < m_fixture.rowCount(); ++row)
            result.append(m_fixture.row(row));
        return result;
    }
    QString statusText() const { return m_fixture.child<QStatusBar>(u"StatusBar2"_s)->currentMessage(); }
    void save(const QString &path)
    {
        answerSave(path);
        m_fixture.action(u"Save1"_s)->trigger();
    }
    TextFileDialog *dialog(const QString &name) { return m_fixture.child<TextFileDialog>(name); }

    WindowFixture m_fixture;
    // Held by pointer so that each test can have a folder of its own: init() makes a new one and
    // cleanup() deletes it together with its files.
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestLogFiles::init()
{
    // If a check fails here, Qt Test skips the test function, so no test runs without a folder and
    // an open window.
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QVERIFY(m_fixture.open());
}

void TestLogFiles::cleanup()
{
    // The window closes first, while the files it opened still exist; resetting the pointer then
    // removes the folder from disk.
    m_fixture.close();
    m_folder.reset();
}

QByteArray TestLogFiles::read(const QString &name)
{
    QFile file(m_folder->filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void TestLogFiles::answerOpen(const QString &path, int filterIndex, const QStringList &morePaths)
{
    // The values are captured by copy since the dialog calls the answerer only when the command
    // runs, after this function has returned and its arguments may be gone.
    dialog(u"OpenTextFileDialog1"_s)->setAnswerer([path, filterIndex, morePaths](const QFileDialog &) {
        return std::optional(TextFileDialog::Answer{path, filterIndex, morePaths});
    });
}

void TestLogFiles::answerSave(const QString &path)
{
    dialog(u"SaveTextFileDialog1"_s)->setAnswerer([path](const QFileDialog &) {
        return std::optional(TextFileDialog::Answer{path, -1});
    });
}

void TestLogFiles::dialogsProposeTheLogFile()
{
    const QStringList filters{u"Textfile (*.txt)"_s, u"Logfile (*.log)"_s, u"All Files (*)"_s};
    for (const QString &name : {u"OpenTextFileDialog1"_s, u"SaveTextFileDialog1"_s}) {
        TextFileDialog *textDialog = dialog(name);
        bool asked = false;
        // The checks must run inside the answerer, at the moment the dialog would be shown,
        // because the command sets up the dialog on its way there.
        textDialog->setAnswerer([&](const QFileDialog &shown) {
            asked = true;
            // A failing QCOMPARE expands to a plain return, which does not fit a lambda that
            // returns an optional. The inner lambda returns nothing, so the macros can be used in
            // it.
            [&] {
                QCOMPARE(textDialog->fileName(), u"datafile.txt"_s);
                QCOMPARE(shown.defaultSuffix(), u"txt"_s);
                QCOMPARE(shown.nameFilters(), filters);
                QCOMPARE(shown.selectedNameFilter(), filters.first());
                if (name.startsWith(u"Open")) {
                    QCOMPARE(shown.acceptMode(), QFileDialog::AcceptOpen);
                    QCOMPARE(shown.fileMode(), QFileDialog::ExistingFiles);
                } else {
                    QCOMPARE(shown.acceptMode(), QFileDialog::AcceptSave);
                    QCOMPARE(shown.windowTitle(), u"Save Logfile"_s);
                    // With this option off, the dialog asks before an existing file is
                    // overwritten.
                    QVERIFY(!shown.testOption(QFileDialog::DontConfirmOverwrite));
                }
            }();
            // An empty optional answers as a cancelled dialog, so nothing is loaded or saved while
            // its settings are checked.
            return std::optional<TextFileDialog::Answer>();
        });
        m_fixture.action(name.startsWith(u"Open") ? u"Open1"_s : u"Save1"_s)->trigger();
        // Without this, a command that never reached its dialog would pass, as none of the checks
        // above would have run.
        QVERIFY(asked);
        // A failed check leaves only the inner lambda, so the loop has to be stopped here before
        // it goes on to the other dialog.
        if (QTest::currentTestFailed())
            return;
    }
}

void TestLogFiles::dialogsRememberTheChosenFilter()
{
    const QString path = writeTestFile(*m_folder, u"log.log"_s, "line\r\n");
    // Index 1 is the second filter, not the one proposed at first, so the next opening shows
    // whether the choice was remembered.
    answerOpen(path, 1);
    m_fixture.action(u"Open1"_s)->trigger();

    QString selected;
    // The second opening only notes the filter it starts with and then cancels.
    dialog(u"OpenTextFileDialog1"_s)->setAnswerer([&selected](const QFileDialog &shown) {
        selected = shown.selectedNameFilter();
        return std::optional<TextFileDialog::Answer>();
    });
    m_fixture.action(u"Open1"_s)->trigger();
    QCOMPARE(selected, u"Logfile (*.log)"_s);
    QCOMPARE(dialog(u"SaveTextFileDialog1"_s)->filterIndex(), 0); // each dialog keeps its own
}

void TestLogFiles::loadSettingsTakesOneFile()
{
    // Open lets the user choose several files, and Load Settings uses the same dialog object.
    // Opening a log first shows that the mode for several files does not carry over.
    open(writeTestFile(*m_folder, u"a.log"_s, logText(1, 1).toLatin1()));
    // Starts as a mode that is not expected, so the comparison below also fails when the dialog is
    // never asked.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    dialog(u"OpenTextFileDialog1"_s)->setAnswerer([&mode](const QFileDialog &shown) {
        mode = shown.fileMode();
        return std::optional<TextFileDialog::Answer>();
    });
    m_fixture.window().ToolButton3Click();
    QCOMPARE(mode, QFileDialog::ExistingFile);
}

void TestLogFiles::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("encoding");
    // The ü and ß lie beyond ASCII but within Latin-1, so each encoding gives other bytes: ü is FC
    // in Latin-1 and C3 BC in UTF-8. The greeting has no line break and stays in the log's first
    // line, where it costs no row.
    const QString text = u"Grüße "_s + sampleLog(2);
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << TextEncoding::Utf8;
    QTest::newRow("UTF-16 little-endian")
        << QByteArray("\xFF\xFE") + QByteArray(QStringEncoder(QStringConverter::Utf16LE).encode(text))
        << TextEncoding::Utf16LittleEndian;
    QTest::newRow("UTF-16 big-endian") << QByteArray("\xFE\xFF")
            + QByteArray(QStringEncoder(QStringConverter::Utf16BE).encode(text))
                                       << TextEncoding::Utf16BigEndian;
    // Latin-1 and Windows-1252 have the same codes for these letters. The byte FC cannot occur in
    // UTF-8, so this text is not taken for UTF-8 without a mark.
    QTest::newRow("no mark: system code page") << text.toLatin1() << TextEncoding::SystemCodePage;
    // Valid UTF-8 with characters beyond ASCII is read as UTF-8 and written back without a mark.
    QTest::newRow("UTF-8 without mark") << text.toUtf8() << TextEncoding::Utf8WithoutMark;
}

void TestLogFiles::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, encoding);
    open(writeTestFile(*m_folder, u"in.txt"_s, bytes));
    QVERIFY(m_fixture.errors().texts.isEmpty());
    QCOMPARE(m_fixture.pane()->fileEncoding(), encoding);
    QCOMPARE(m_fixture.rowCount(), 2);
    QCOMPARE(m_fixture.pane()->text(), u"Grüße "_s + sampleLog(2));

    save(m_folder->filePath(u"out.txt"_s));
    QVERIFY(m_fixture.errors().texts.isEmpty());
    // Comparing whole files covers the mark, the encoding and the line breaks at once: a mark
    // added or dropped would show here.
    QCOMPARE(read(u"out.txt"_s), bytes);
    QCOMPARE(m_fixture.pane()->fileEncoding(), encoding);
}

void TestLogFiles::severalFilesOpenAsOneLog_data()
{
    QTest::addColumn<QList<QByteArray>>("files");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<TextEncoding>("encoding");

    const lornet::MailBuilder mail;
    // The first file has a mark and the second has none; the joined log takes Utf8 from the first.
    QTest::newRow("two text files: the first one's encoding")
        << QList<QByteArray>{"\xEF\xBB\xBF" + logText(1, 2).toUtf8(), logText(2, 3).toLatin1()}
        << rowsOf({{1, 2}, {2, 3}}) << TextEncoding::Utf8;
    QTest::newRow("an mbox: a log per message")
        << QList<QByteArray>{mail.mbox({logText(1, 2), logText(2, 1), logText(3, 2)})}
        << rowsOf({{1, 2}, {2, 1}, {3, 2}}) << TextEncoding::Utf8WithoutMark;
    // Here the message comes first, yet the expected encoding is that of the text file after it.
    // Mail alone, as in the mbox above, ends as UTF-8 without a mark.
    QTest::newRow("a message and a text file")
        << QList<QByteArray>{mail.message(logText(4, 1)), logText(5, 2).toLatin1()} << rowsOf({{4, 1}, {5, 2}})
        << TextEncoding::SystemCodePage;
}

void TestLogFiles::severalFilesOpenAsOneLog()
{
    QFETCH(QList<QByteArray>, files);
    QFETCH(QList<QStringList>, rows);
    QFETCH(TextEncoding, encoding);
    QStringList paths;
    // The names are log0, log1 and so on without a suffix, so mail has to be told from plain text
    // by its content.
    for (qsizetype i = 0; i < files.size(); ++i)
        paths << writeTestFile(*m_folder, u"log%1"_s.arg(i), files[i]);
    QSignalSpy changes(m_fixture.pane(), &lornet::LogPane::changed);

    // For a single file mid(1) is an empty list, so the same call serves one file and several.
    open(paths.first(), paths.mid(1));
    QVERIFY(m_fixture.errors().texts.isEmpty());
    // However many files are opened, the pane reports one change, so the log is cut once as a
    // whole and not once per file.
    QCOMPARE(changes.size(), 1);
    // The fetched column hides the method of the same name, hence the explicit this.
    QCOMPARE(this->rows(), rows);
    QCOMPARE(m_fixture.pane()->fileEncoding(), encoding);
    QCOMPARE(statusText(), QString());
}

void TestLogFiles::messagesWithoutTextAreTold()
{
    // In an mbox a message starts at a line beginning with "From ". This mail has only an HTML
    // part, so it gives no log text, while the built message before it does.
    const QByteArray html = "From x@example.org Tue Jun 11 14:47:48 2013\n"
                            "From: firewall@example.org\nSubject: log\nContent-Type: text/html\n\n<p>log</p>\n";
    const QString mbox
        = writeTestFile(*m_folder, u"logs.mbox"_s, lornet::MailBuilder().mbox({logText(1, 2)}) + '\n' + html);
    open(mbox);
    // The rows of the good message are still there: a message without text is reported in the
    // status bar and does not make the load fail.
    QCOMPARE(rows(), rowsOf({{1, 2}}));
    QCOMPARE(statusText(), u"1 message in logs.mbox holds no text to take a log from."_s);

    // The next open says nothing of it.
    open(writeTestFile(*m_folder, u"plain.log"_s, logText(2, 1).toLatin1()));
    QCOMPARE(statusText(), QString());

    // A message whose only text is no log of the layout: its text is taken, and that is told.
    open(writeTestFile(*m_folder, u"note.eml"_s,
                       lornet::MailBuilder().message(u"Hi, the log follows tomorrow.\r\nRegards\r\n"_s)));
    QCOMPARE(m_fixture.pane()->text(), u"Hi, the log follows tomorrow.\r\nRegards\r\n"_s);
    QCOMPARE(statusText(),
             u"No part of 1 message in note.eml reads as a log of the layout: its first text was taken."_s);
}

void TestLogFiles::mailFolderOpensAsOneLog()
{
    // A Maildir that mb2md wrote from an mbox: three mails of 4, 5 and 5 records.
    const QString maildir = qEnvironmentVariable("LORNET_TEST_SOURCE_DIR") + u"/tests/mail/data/real/mb2md-maildir"_s;
    QFileDialog::FileMode modeShown = QFileDialog::AnyFile;
    // The folder is chosen through the same dialog object that Open uses, so the test notes the
    // mode in which it is shown and checks afterwards that folder mode was not left on.
    dialog(u"OpenTextFileDialog1"_s)->setAnswerer([&](const QFileDialog &shown) {
        modeShown = shown.fileMode();
        return std::optional(TextFileDialog::Answer{maildir, -1, {}});
    });
    m_fixture.action(u"OpenMailFolder1"_s)->trigger();
    QVERIFY(m_fixture.errors().texts.isEmpty());
    QCOMPARE(modeShown, QFileDialog::Directory);
    // 4 + 5 + 5 records make 14 rows. Rows count from 0, so row 13 below is the last one, where a
    // stray empty line would show.
    QCOMPARE(m_fixture.rowCount(), 14);
    // No junk row from the empty line each mail keeps at its end.
    QCOMPARE(m_fixture.row(13).first(), u"5"_s);
    QCOMPARE(statusText(), QString());
    // The Open command takes files again.
    QCOMPARE(dialog(u"OpenTextFileDialog1"_s)->fileMode(), QFileDialog::ExistingFile);
}

void TestLogFiles::filesGivenAtStartOpenAsOne()
{
    const QString a = writeTestFile(*m_folder, u"a.log"_s, logText(1, 2).toLatin1());
    const QString b = writeTestFile(*m_folder, u"b.log"_s, logText(2, 1).toLatin1());
    // Goes straight to the window without a dialog, with the paths in the order their logs are to
    // be joined.
    m_fixture.window().openLogFiles({a, b});
    QCOMPARE(rows(), rowsOf({{1, 2}, {2, 1}}));
    QVERIFY(m_fixture.errors().texts.isEmpty());

    // A file that cannot be read is shown, and the log stays.
    const QString missing = m_folder->filePath(u"missing.log"_s);
    // The readable file comes first on purpose. If it were loaded before the missing one was
    // noticed, only its single row would be left instead of the three from before.
    m_fixture.window().openLogFiles({b, missing});
    QCOMPARE(m_fixture.errors().texts.size(), 1);
    QVERIFY(m_fixture.errors().texts.first().startsWith(u"Cannot open file \"%1\". "_s.arg(missing)));
    QCOMPARE(rows(), rowsOf({{1, 2}, {2, 1}}));
}

void TestLogFiles::typedTextIsSavedInTheSystemCodePage()
{
    m_fixture.pane()->replaceText(u"é€\r\nx"_s);
    save(m_folder->filePath(u"typed.txt"_s));
    // In Windows-1252 é is E9 and € is 80. The € is not in Latin-1, so this also tells the two
    // code pages apart; the test expects Windows-1252 as the system code page.
    QCOMPARE(read(u"typed.txt"_s), QByteArray("\xE9\x80\r\nx"));

    // Line breaks of any kind load as CR LF and are saved so.
    open(writeTestFile(*m_folder, u"lf.txt"_s, "a\nb\rc\n"));
    // The text has an LF, a lone CR and a closing LF. The closing break ends the third line and
    // does not begin a fourth.
    QCOMPARE(m_fixture.pane()->lineCount(), 3);
    save(m_folder->filePath(u"crlf.txt"_s));
    QCOMPARE(read(u"crlf.txt"_s), QByteArray("a\r\nb\r\nc\r\n"));
}

void TestLogFiles::saveLosesNoCharacter_data()
{
    QTest::addColumn<QByteArray>("opened"); // null: nothing opened since start
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QString>("status");

    const QString toUtf8
        = u"Saved as UTF-8 with a byte-order mark: the text holds characters that Windows-1252 cannot store."_s;
    // Ω is U+03A9, or CE A9 in UTF-8, and has no place in Windows-1252, so the save changes to
    // UTF-8 with a mark and says so.
    QTest::newRow("pasted at start") << QByteArray() << u"Ω"_s << QByteArray("\xEF\xBB\xBF\xCE\xA9")
                                     << TextEncoding::Utf8 << toUtf8;
    QTest::newRow("pasted into a Windows-1252 file")
        << QByteArray("a") << u"中"_s << QByteArray("\xEF\xBB\xBF\xE4\xB8\xAD") << TextEncoding::Utf8 << toUtf8;
    // The € fits the code page, so the save needs no change of encoding: the pane still has none
    // of a file, and the status bar stays empty.
    QTest::newRow("Windows-1252 holds it")
        << QByteArray() << u"€"_s << QByteArray("\x80") << TextEncoding::None << QString();
    QTest::newRow("a UTF-16 file holds everything")
        << utf16LittleEndianFile(u"a"_s) << u"Ω"_s << utf16LittleEndianFile(u"Ω"_s) << TextEncoding::Utf16LittleEndian
        << QString();
}

void TestLogFiles::saveLosesNoCharacter()
{
    QFETCH(QByteArray, opened);
    QFETCH(QString, pasted);
    QFETCH(QByteArray, saved);
    QFETCH(TextEncoding, encoding);
    QFETCH(QString, status);
    // A null array stands for no file at all, which isEmpty() could not tell from an empty file
    // that is to be opened.
    if (!opened.isNull())
        open(writeTestFile(*m_folder, u"opened.txt"_s, opened));
    QGuiApplication::clipboard()->setText(pasted);
    m_fixture.clickPane(); // selects all
    QTest::keyClick(m_fixture.pane(), Qt::Key_V, Qt::ControlModifier);
    // Makes sure the paste replaced the whole former text, since leftover text would change the
    // saved bytes.
    QCOMPARE(m_fixture.pane()->text(), pasted);

    save(m_folder->filePath(u"saved.txt"_s));
    QVERIFY(m_fixture.errors().texts.isEmpty());
    QCOMPARE(read(u"saved.txt"_s), saved);
    // After a change to UTF-8 the pane keeps that encoding, which is why the second save below
    // writes the same bytes without a message.
    QCOMPARE(m_fixture.pane()->fileEncoding(), encoding);
    QCOMPARE(statusText(), status);
    QCOMPARE(m_fixture.pane()->text(), pasted);

    // The next save keeps the encoding without a word.
    save(m_folder->filePath(u"again.txt"_s));
    QCOMPARE(read(u"again.txt"_s), saved);
    QCOMPARE(statusText(), QString());
}

void TestLogFiles::sameTextRaisesNoChange()
{
    QSignalSpy changes(m_fixture.pane(), &lornet::LogPane::changed);
    const QString path = writeTestFile(*m_folder, u"log.txt"_s, sampleLog(2).toLatin1());
    open(path);
    open(path);
    // The first load raises the one signal; the second brings the same text and raises none.
    QCOMPARE(changes.size(), 1);

    // The same text after its breaks became CR LF, from a file with a mark:
    // no change, but the file's encoding is taken.
    open(writeTestFile(*m_folder, u"lf.txt"_s, "\xEF\xBB\xBF" + sampleLog(2).toLatin1().replace("\r\n", "\n")));
    QCOMPARE(changes.size(), 1);
    QCOMPARE(m_fixture.pane()->fileEncoding(), TextEncoding::Utf8);
}

void TestLogFiles::breakLikeCharactersStayInTheirLine_data()
{
    QTest::addColumn<QString>("character");
    QTest::newRow("U+2028 line separator") << u"\u2028"_s;
    QTest::newRow("U+2029 paragraph separator") << u"\u2029"_s;
    // QTextDocument uses the noncharacters U+FDD0 and U+FDD1 itself to mark where frames begin and
    // end, so they need the same care as the two separators.
    QTest::newRow("U+FDD0") << u"\uFDD0"_s;
    QTest::newRow("U+FDD1") << u"\uFDD1"_s;
}

void TestLogFiles::breakLikeCharactersStayInTheirLine()
{
    // Only CR LF, a lone CR and a lone LF break lines; a text document breaks at these too.
    QFETCH(QString, character);
    QStringList lines = sampleLog(2).split(u"\r\n"_s);
    // With three lines skipped and three lines a record, indexes 3 to 5 are the first record. The
    // character goes into the middle of its second line and near the end of its third, so a break
    // at either place would shift the cells and rows after it.
    lines[4].insert(10, character);
    lines[5].append(character + u"end"_s);
    const QString text = lines.join(u"\r\n"_s);
    const QByteArray bytes = "\xEF\xBB\xBF" + text.toUtf8();
    QSignalSpy changes(m_fixture.pane(), &lornet::LogPane::changed);
    const QString path = writeTestFile(*m_folder, u"in.txt"_s, bytes);
    open(path);
    QVERIFY(m_fixture.errors().texts.isEmpty());
    QCOMPARE(m_fixture.pane()->text(), text);

    // The rows are those that the analysis core cuts from the text, as lornet-cut does.
    lornet::TextLines textLines(text);
    QCOMPARE(m_fixture.pane()->lineCount(), textLines.lineCount());
    RecordingPresentation expected;
    lornet::AnalysisRun run;
    // Skips three lines, takes three lines a record and uses the grid's own layout, so the
    // expected rows are cut as the window cuts them but without the pane in between.
    run.run({u"3"_s, u"3"_s, m_fixture.grid()->layout()}, textLines, expected);
    QCOMPARE(m_fixture.rowCount(), expected.rows.size());
    for (int row = 0; row < m_fixture.rowCount(); ++row)
        QCOMPARE(m_fixture.row(row), expected.rows.at(row));
    // The pane shows the lines so: one paragraph each, none broken on screen.
    const QTextDocument *document = m_fixture.pane()->document();
    // When the text ends in a break, split() leaves an empty last piece and the document an empty
    // last paragraph, so the two counts agree.
    QCOMPARE(document->blockCount(), lines.size());
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        QVERIFY(!block.text().contains(QChar::LineSeparator));

    open(path);
    // Opening the file again finds the pane's text equal to the file's, special characters
    // included, so no second change is raised.
    QCOMPARE(changes.size(), 1);
    save(m_folder->filePath(u"out.txt"_s));
    QCOMPARE(read(u"out.txt"_s), bytes);
}

void TestLogFiles::emptyFileEmptiesThePane()
{
    QSignalSpy changes(m_fixture.pane(), &lornet::LogPane::changed);
    open(writeTestFile(*m_folder, u"empty.txt"_s, QByteArray()));
    // The pane starts with its "(Paste Log here)" text, so emptying it is a real change and gives
    // one signal.
    QCOMPARE(changes.size(), 1);
    QVERIFY(m_fixture.pane()->text().isEmpty());
    // An empty text has no line at all, although a text document still holds one empty paragraph.
    QCOMPARE(m_fixture.pane()->lineCount(), 0);
}

void TestLogFiles::openFailureChangesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("afterAGoodFile");
    QTest::newRow("missing file") << u"missing.txt"_s << false;
    QTest::newRow("folder chosen as a file") << u"folder"_s << false;
    QTest::newRow("second of two files missing") << u"missing.txt"_s << true;
}

void TestLogFiles::openFailureChangesNothing()
{
    QFETCH(QString, name);
    QFETCH(bool, afterAGoodFile);
    QVERIFY(QDir(m_folder->path()).mkdir(u"folder"_s));
    // UTF-16 differs from the encoding of the files opened next, so a failed load that touched the
    // encoding would be noticed.
    open(writeTestFile(*m_folder, u"first.txt"_s, utf16LittleEndianFile(sampleLog(2))));
    QCOMPARE(m_fixture.pane()->fileEncoding(), TextEncoding::Utf16LittleEndian);
    // Set up after the first load, so that the count of 0 below covers the failed open alone.
    QSignalSpy changes(m_fixture.pane(), &lornet::LogPane::changed);

    const QString path = m_folder->filePath(name);
    // The good file is read before the missing one fails. Its one record must not replace the two
    // rows already shown.
    if (afterAGoodFile)
        open(writeTestFile(*m_folder, u"good.txt"_s, logText(3, 1).toLatin1()), {path});
    else
        open(path);
    QCOMPARE(m_fixture.errors().texts.size(), 1);
    const QString message = m_fixture.errors().texts.first();
    QVERIFY2(message.startsWith(u"Cannot open file \"%1\". "_s.arg(path)), qPrintable(message));
    // The system's reason ends the message, and the message must close with exactly one full stop.
    QVERIFY(message.endsWith(u'.') && !message.endsWith(u".."));
    QCOMPARE(m_fixture.pane()->text(), sampleLog(2));
    QCOMPARE(m_fixture.pane()->fileEncoding(), TextEncoding::Utf16LittleEndian);
    QCOMPARE(m_fixture.rowCount(), 2);
    QCOMPARE(changes.size(), 0);
}

void TestLogFiles::textTooLongForThePane()
{
    open(writeTestFile(*m_folder, u"small.txt"_s, utf16LittleEndianFile(u"a"_s)));
    // The limit is set after the small file is in. The next text has 24 characters and is refused,
    // and neither the old text nor its encoding may give way to it.
    m_fixture.pane()->setCapacity(10);
    open(writeTestFile(*m_folder, u"big.txt"_s,
                       "\xEF\xBB\xBF"
                       "more than ten characters"));
    QCOMPARE(m_fixture.errors().texts, QStringList{u"Text exceeds memo capacity."_s});
    QCOMPARE(m_fixture.pane()->text(), u"a"_s);
    QCOMPARE(m_fixture.pane()->fileEncoding(), TextEncoding::Utf16LittleEndian);
}

void TestLogFiles::failedRunAfterALoadKeepsTheLoad()
{
    // With "x" as the number of data lines the run over the loaded text fails. By then the load is
    // complete, so the text and its encoding stay and only the error is shown.
    m_fixture.child<QLineEdit>(u"edtDataLines"_s)->setText(u"x"_s);
    open(writeTestFile(*m_folder, u"log.txt"_s, "\xEF\xBB\xBF" + sampleLog(1).toUtf8()));
    QCOMPARE(m_fixture.errors().texts, QStringList{u"'x' is not a valid integer value."_s});
    QCOMPARE(m_fixture.pane()->text(), sampleLog(1));
    QCOMPARE(m_fixture.pane()->fileEncoding(), TextEncoding::Utf8);
}

void TestLogFiles::saveFailureIsShown()
{
    // The parent folder does not exist, so the file cannot be created.
    const QString path = m_folder->filePath(u"no such folder/out.txt"_s);
    save(path);
    QCOMPARE(m_fixture.errors().texts.size(), 1);
    QVERIFY2(m_fixture.errors().texts.first().startsWith(u"Cannot create file \"%1\". "_s.arg(path)),
             qPrintable(m_fixture.errors().texts.first()));
}

void TestLogFiles::cancelChangesNothing()
{
    QSignalSpy changes(m_fixture.pane(), &lornet::LogPane::changed);
    for (const QString &name : {u"OpenTextFileDialog1"_s, u"SaveTextFileDialog1"_s})
        dialog(name)->setAnswerer([](const QFileDialog &) { return std::optional<TextFileDialog::Answer>(); });
    m_fixture.action(u"Open1"_s)->trigger();
    m_fixture.action(u"Save1"_s)->trigger();
    QCOMPARE(changes.size(), 0);
    QCOMPARE(m_fixture.pane()->text(), u"(Paste Log here)"_s);
    // The folder has been empty since init(), so anything in it would have been written by the
    // cancelled save.
    QVERIFY(QDir(m_folder->path()).isEmpty());
    QVERIFY(m_fixture.errors().texts.isEmpty());
}

void TestLogFiles::noCompletionListOutlivesTheDialog_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("dialogName");
    // A whole existing name to open, the start of new one to save under; both have completions.
    QTest::addColumn<QString>("typedName");
    QTest::newRow("Open") << u"Open1"_s << u"OpenTextFileDialog1"_s << u"log-a.txt"_s;
    QTest::newRow("Save") << u"Save1"_s << u"SaveTextFileDialog1"_s << u"log-b"_s;
    QTest::newRow("Load Settings") << u"ToolButton3"_s << u"OpenTextFileDialog1"_s << u"log-a.xml"_s;
    QTest::newRow("Save Settings") << u"ToolButton4"_s << u"SaveTextFileDialog1"_s << u"log-b"_s;
}

void TestLogFiles::noCompletionListOutlivesTheDialog()
{
    QFETCH(QString, command);
    QFETCH(QString, dialogName);
    QFETCH(QString, typedName);
    for (const char *name : {"log-a.txt", "log-a.xml", "log-b-1.txt", "log-b-2.txt", "log-b-1.xml", "log-b-2.xml"})
        writeTestFile(*m_folder, QString::fromLatin1(name), "a\r\n");

    // Inside the dialog's modal loop: type the path as a user does and press Enter.
    QString failure = u"the dialog did not show"_s;
    // Queued before the command is run, because the command does not return until its dialog
    // closes. The timer then fires in the dialog's own event loop. No answerer is set, so the real
    // dialog appears.
    QTimer::singleShot(0, &m_fixture.window(), [&] {
        auto *shown = m_fixture.window().findChild<QFileDialog *>(dialogName + u"Window"_s);
        // "fileNameEdit" is the name Qt's own file dialog gives its input field.
        auto *edit = shown ? shown->findChild<QLineEdit *>(u"fileNameEdit"_s) : nullptr;
        if (!edit)
            return;
        // Rejecting the dialog ends its modal loop; otherwise the command would never return and
        // the test would hang.
        const auto giveUp = [&](const QString &reason) {
            failure = reason;
            shown->reject();
        };
        // The offscreen platform activates windows only on request.
        shown->activateWindow();
        if (!QTest::qWaitFor([shown] { return QApplication::activeWindow() == shown; }))
            return giveUp(u"the dialog did not become active"_s);
        edit->setFocus();
        edit->clear();
        // The completer reacts to typing and not to setText(), so the path is entered key by key.
        QTest::keyClicks(edit, QDir::toNativeSeparators(m_folder->filePath(typedName)));
        // The folder's entries are read in the background, so the list may open some time after
        // the last key.
        if (!QTest::qWaitFor([edit] { return edit->completer()->popup()->isVisible(); }))
            return giveUp(u"no completion list opened"_s);
        // Keys go to the open popup, as the application routes them.
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
        if (shown->isVisible())
            return giveUp(u"Enter did not close the dialog"_s);
        failure.clear();
    });
    // Commands are either buttons on the settings page or menu actions. A button's page has to be
    // shown before it can be clicked.
    if (auto *button = m_fixture.child<QAbstractButton>(command)) {
        m_fixture.showPage(1);
        button->click();
    } else {
        m_fixture.action(command)->trigger();
    }
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    QVERIFY(!QApplication::activePopupWidget());
    // A popup can be visible without being the active one, so all top-level windows are looked
    // through as well.
    for (const QWidget *window : QApplication::topLevelWidgets())
        QVERIFY2(!window->isVisible() || window->windowType() != Qt::Popup, window->metaObject()->className());
    // The next click, through the window system as a user's, goes where it is aimed.
    auto *pages = m_fixture.child<QTabWidget>(u"PageControl1"_s);
    const QPoint infoTab = pages->tabBar()->mapTo(&m_fixture.window(), pages->tabBar()->tabRect(2).center());
    // The click goes to the native window and not to the tab bar, so a popup still open would
    // catch it and the page would not change.
    QTest::mouseClick(m_fixture.window().windowHandle(), Qt::LeftButton, {}, infoTab);
    QCOMPARE(pages->currentIndex(), 2);
}

QTEST_MAIN(TestLogFiles)
#include "TestLogFiles.moc"
