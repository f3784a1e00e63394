// Open and Save: the two dialogs, the encodings kept from load to save, and
// what stands after a failure.
#include "WindowFixture.h"

#include "AnalysisFakes.h"
#include "TextFileDialog.h"

#include "lornet/analysis/AnalysisRun.h"
#include "lornet/logfile/TextLines.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QSignalSpy>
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

Q_DECLARE_METATYPE(lornet::TextEncoding)

static QByteArray utf16LittleEndianFile(const QString &text)
{
    return QByteArray("\xFF\xFE") + QByteArray(QStringEncoder(QStringConverter::Utf16LE).encode(text));
}

class TestLogFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dialogsProposeTheLogFile();
    void dialogsRememberTheChosenFilter();
    void roundTrip_data();
    void roundTrip();
    void typedTextIsSavedInTheSystemCodePage();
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
    QString write(const QString &name, const QByteArray &bytes);
    QByteArray read(const QString &name);
    void answerOpen(const QString &path, int filterIndex = -1);
    void answerSave(const QString &path);
    void open(const QString &path)
    {
        answerOpen(path);
        m_fixture.action(u"Open1"_s)->trigger();
    }
    void save(const QString &path)
    {
        answerSave(path);
        m_fixture.action(u"Save1"_s)->trigger();
    }
    TextFileDialog *dialog(const QString &name) { return m_fixture.child<TextFileDialog>(name); }

    WindowFixture m_fixture;
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestLogFiles::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QVERIFY(m_fixture.open());
}

void TestLogFiles::cleanup()
{
    m_fixture.close();
    m_folder.reset();
}

QString TestLogFiles::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_folder->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test file");
    return path;
}

QByteArray TestLogFiles::read(const QString &name)
{
    QFile file(m_folder->filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void TestLogFiles::answerOpen(const QString &path, int filterIndex)
{
    dialog(u"OpenTextFileDialog1"_s)->setAnswerer([path, filterIndex](const QFileDialog &) {
        return std::optional(TextFileDialog::Answer{path, filterIndex});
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
        textDialog->setAnswerer([&](const QFileDialog &shown) {
            asked = true;
            [&] {
                QCOMPARE(textDialog->fileName(), u"datafile.txt"_s);
                QCOMPARE(shown.defaultSuffix(), u"txt"_s);
                QCOMPARE(shown.nameFilters(), filters);
                QCOMPARE(shown.selectedNameFilter(), filters.first());
                if (name.startsWith(u"Open")) {
                    QCOMPARE(shown.acceptMode(), QFileDialog::AcceptOpen);
                    QCOMPARE(shown.fileMode(), QFileDialog::ExistingFile);
                } else {
                    QCOMPARE(shown.acceptMode(), QFileDialog::AcceptSave);
                    QCOMPARE(shown.windowTitle(), u"Save Logfile"_s);
                    QVERIFY(!shown.testOption(QFileDialog::DontConfirmOverwrite));
                }
            }();
            return std::optional<TextFileDialog::Answer>();
        });
        m_fixture.action(name.startsWith(u"Open") ? u"Open1"_s : u"Save1"_s)->trigger();
        QVERIFY(asked);
        if (QTest::currentTestFailed())
            return;
    }
}

void TestLogFiles::dialogsRememberTheChosenFilter()
{
    const QString path = write(u"log.log"_s, "line\r\n");
    answerOpen(path, 1);
    m_fixture.action(u"Open1"_s)->trigger();

    QString selected;
    dialog(u"OpenTextFileDialog1"_s)->setAnswerer([&selected](const QFileDialog &shown) {
        selected = shown.selectedNameFilter();
        return std::optional<TextFileDialog::Answer>();
    });
    m_fixture.action(u"Open1"_s)->trigger();
    QCOMPARE(selected, u"Logfile (*.log)"_s);
    QCOMPARE(dialog(u"SaveTextFileDialog1"_s)->filterIndex(), 0); // each dialog keeps its own
}

void TestLogFiles::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("encoding");
    const QString text = u"Grüße "_s + sampleLog(2);
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << TextEncoding::Utf8;
    QTest::newRow("UTF-16 little-endian")
        << QByteArray("\xFF\xFE") + QByteArray(QStringEncoder(QStringConverter::Utf16LE).encode(text))
        << TextEncoding::Utf16LittleEndian;
    QTest::newRow("UTF-16 big-endian")
        << QByteArray("\xFE\xFF") + QByteArray(QStringEncoder(QStringConverter::Utf16BE).encode(text))
        << TextEncoding::Utf16BigEndian;
    QTest::newRow("no mark: system code page") << text.toLatin1() << TextEncoding::SystemCodePage;
    // Valid UTF-8 with characters beyond ASCII is read as UTF-8 and written back without a mark.
    QTest::newRow("UTF-8 without mark") << text.toUtf8() << TextEncoding::Utf8WithoutMark;
}

void TestLogFiles::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, encoding);
    open(write(u"in.txt"_s, bytes));
    QVERIFY(m_fixture.errors().texts.isEmpty());
    QCOMPARE(m_fixture.pane()->fileEncoding(), encoding);
    QCOMPARE(m_fixture.rowCount(), 2);
    QCOMPARE(m_fixture.pane()->text(), u"Grüße "_s + sampleLog(2));

    save(m_folder->filePath(u"out.txt"_s));
    QVERIFY(m_fixture.errors().texts.isEmpty());
    QCOMPARE(read(u"out.txt"_s), bytes);
    QCOMPARE(m_fixture.pane()->fileEncoding(), encoding);
}

void TestLogFiles::typedTextIsSavedInTheSystemCodePage()
{
    m_fixture.pane()->replaceText(u"é€\r\n中"_s);
    save(m_folder->filePath(u"typed.txt"_s));
    QCOMPARE(read(u"typed.txt"_s), QByteArray("\xE9\x80\r\n?"));

    // Line breaks of any kind load as CR LF and are saved so.
    open(write(u"lf.txt"_s, "a\nb\rc\n"));
    QCOMPARE(m_fixture.pane()->lineCount(), 3);
    save(m_folder->filePath(u"crlf.txt"_s));
    QCOMPARE(read(u"crlf.txt"_s), QByteArray("a\r\nb\r\nc\r\n"));
}

void TestLogFiles::sameTextRaisesNoChange()
{
    QSignalSpy changes(m_fixture.pane(), &lornet::LogPane::changed);
    const QString path = write(u"log.txt"_s, sampleLog(2).toLatin1());
    open(path);
    open(path);
    QCOMPARE(changes.size(), 1);

    // The same text after its breaks became CR LF, from a file with a mark:
    // no change, but the file's encoding is taken.
    open(write(u"lf.txt"_s, "\xEF\xBB\xBF" + sampleLog(2).toLatin1().replace("\r\n", "\n")));
    QCOMPARE(changes.size(), 1);
    QCOMPARE(m_fixture.pane()->fileEncoding(), TextEncoding::Utf8);
}

void TestLogFiles::breakLikeCharactersStayInTheirLine_data()
{
    QTest::addColumn<QString>("character");
    QTest::newRow("U+2028 line separator") << u"\u2028"_s;
    QTest::newRow("U+2029 paragraph separator") << u"\u2029"_s;
    QTest::newRow("U+FDD0") << u"\uFDD0"_s;
    QTest::newRow("U+FDD1") << u"\uFDD1"_s;
}

void TestLogFiles::breakLikeCharactersStayInTheirLine()
{
    // Only CR LF, a lone CR and a lone LF break lines; a text document breaks at these too.
    QFETCH(QString, character);
    QStringList lines = sampleLog(2).split(u"\r\n"_s);
    lines[4].insert(10, character);
    lines[5].append(character + u"end"_s);
    const QString text = lines.join(u"\r\n"_s);
    const QByteArray bytes = "\xEF\xBB\xBF" + text.toUtf8();
    QSignalSpy changes(m_fixture.pane(), &lornet::LogPane::changed);
    const QString path = write(u"in.txt"_s, bytes);
    open(path);
    QVERIFY(m_fixture.errors().texts.isEmpty());
    QCOMPARE(m_fixture.pane()->text(), text);

    // The rows are those that the analysis core cuts from the text, as lornet-cut does.
    lornet::TextLines textLines(text);
    QCOMPARE(m_fixture.pane()->lineCount(), textLines.lineCount());
    RecordingPresentation expected;
    lornet::AnalysisRun run;
    run.run({u"3"_s, u"3"_s, m_fixture.grid()->layout()}, textLines, expected);
    QCOMPARE(m_fixture.rowCount(), expected.rows.size());
    for (int row = 0; row < m_fixture.rowCount(); ++row)
        QCOMPARE(m_fixture.row(row), expected.rows.at(row));
    // The pane shows the lines so: one paragraph each, none broken on screen.
    const QTextDocument *document = m_fixture.pane()->document();
    QCOMPARE(document->blockCount(), lines.size());
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        QVERIFY(!block.text().contains(QChar::LineSeparator));

    open(path);
    QCOMPARE(changes.size(), 1);
    save(m_folder->filePath(u"out.txt"_s));
    QCOMPARE(read(u"out.txt"_s), bytes);
}

void TestLogFiles::emptyFileEmptiesThePane()
{
    QSignalSpy changes(m_fixture.pane(), &lornet::LogPane::changed);
    open(write(u"empty.txt"_s, QByteArray()));
    QCOMPARE(changes.size(), 1);
    QVERIFY(m_fixture.pane()->text().isEmpty());
    QCOMPARE(m_fixture.pane()->lineCount(), 0);
}

void TestLogFiles::openFailureChangesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing file") << u"missing.txt"_s;
    QTest::newRow("folder chosen as a file") << u"folder"_s;
}

void TestLogFiles::openFailureChangesNothing()
{
    QFETCH(QString, name);
    QVERIFY(QDir(m_folder->path()).mkdir(u"folder"_s));
    open(write(u"first.txt"_s, utf16LittleEndianFile(u"a\r\n"_s)));
    QCOMPARE(m_fixture.pane()->fileEncoding(), TextEncoding::Utf16LittleEndian);
    QSignalSpy changes(m_fixture.pane(), &lornet::LogPane::changed);

    const QString path = m_folder->filePath(name);
    open(path);
    QCOMPARE(m_fixture.errors().texts.size(), 1);
    const QString message = m_fixture.errors().texts.first();
    QVERIFY2(message.startsWith(u"Cannot open file \"%1\". "_s.arg(path)), qPrintable(message));
    QVERIFY(message.endsWith(u'.') && !message.endsWith(u".."));
    QCOMPARE(m_fixture.pane()->text(), u"a\r\n"_s);
    QCOMPARE(m_fixture.pane()->fileEncoding(), TextEncoding::Utf16LittleEndian);
    QCOMPARE(changes.size(), 0);
}

void TestLogFiles::textTooLongForThePane()
{
    open(write(u"small.txt"_s, utf16LittleEndianFile(u"a"_s)));
    m_fixture.pane()->setCapacity(10);
    open(write(u"big.txt"_s, "\xEF\xBB\xBF" "more than ten characters"));
    QCOMPARE(m_fixture.errors().texts, QStringList{u"Text exceeds memo capacity."_s});
    QCOMPARE(m_fixture.pane()->text(), u"a"_s);
    QCOMPARE(m_fixture.pane()->fileEncoding(), TextEncoding::Utf16LittleEndian);
}

void TestLogFiles::failedRunAfterALoadKeepsTheLoad()
{
    m_fixture.child<QLineEdit>(u"edtDataLines"_s)->setText(u"x"_s);
    open(write(u"log.txt"_s, "\xEF\xBB\xBF" + sampleLog(1).toUtf8()));
    QCOMPARE(m_fixture.errors().texts, QStringList{u"'x' is not a valid integer value."_s});
    QCOMPARE(m_fixture.pane()->text(), sampleLog(1));
    QCOMPARE(m_fixture.pane()->fileEncoding(), TextEncoding::Utf8);
}

void TestLogFiles::saveFailureIsShown()
{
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
        write(QString::fromLatin1(name), "a\r\n");

    // Inside the dialog's modal loop: type the path as a user does and press Enter.
    QString failure = u"the dialog did not show"_s;
    QTimer::singleShot(0, &m_fixture.window(), [&] {
        auto *shown = m_fixture.window().findChild<QFileDialog *>(dialogName + u"Window"_s);
        auto *edit = shown ? shown->findChild<QLineEdit *>(u"fileNameEdit"_s) : nullptr;
        if (!edit)
            return;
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
        QTest::keyClicks(edit, QDir::toNativeSeparators(m_folder->filePath(typedName)));
        if (!QTest::qWaitFor([edit] { return edit->completer()->popup()->isVisible(); }))
            return giveUp(u"no completion list opened"_s);
        // Keys go to the open popup, as the application routes them.
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
        if (shown->isVisible())
            return giveUp(u"Enter did not close the dialog"_s);
        failure.clear();
    });
    if (auto *button = m_fixture.child<QAbstractButton>(command)) {
        m_fixture.showPage(1);
        button->click();
    } else {
        m_fixture.action(command)->trigger();
    }
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    QVERIFY(!QApplication::activePopupWidget());
    for (const QWidget *window : QApplication::topLevelWidgets())
        QVERIFY2(!window->isVisible() || window->windowType() != Qt::Popup, window->metaObject()->className());
    // The next click, through the window system as a user's, goes where it is aimed.
    auto *pages = m_fixture.child<QTabWidget>(u"PageControl1"_s);
    const QPoint infoTab = pages->tabBar()->mapTo(&m_fixture.window(), pages->tabBar()->tabRect(2).center());
    QTest::mouseClick(m_fixture.window().windowHandle(), Qt::LeftButton, {}, infoTab);
    QCOMPARE(pages->currentIndex(), 2);
}

QTEST_MAIN(TestLogFiles)
#include "TestLogFiles.moc"
