// Loading and saving settings files from the Settings page's toolbar: the
// dialogs, round trips through the window, and what stands after a failure.
#include "WindowFixture.h"

#include "ApplicationTitle.h"
#include "TextFileDialog.h"

#include "lornet/settings/SettingsFile.h"

#include "TestFiles.h"
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using lornet::TextFileDialog;

namespace {

// Clicks the Settings page's load and save buttons in a real window, then checks the file and the
// page. init() makes a temporary folder and opens the window before each test row; cleanup() takes
// both down again. A test hands the dialog its reply through answer(), and click() then runs the
// load or save, so the reply has to be set first. pageState() turns the page into a list of
// strings, and comparing two such lists shows whether a load restored the page or a refused one
// left it alone. The two XML helpers build input for loads that must fail.
QByteArray settingsXml(const QByteArray &rows)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<LornetSettings>\n"
           "  <Header>\n    <ProgrammVersion>1.0</ProgrammVersion>\n"
           "    <SkipLines>1</SkipLines>\n    <DataLines>2</DataLines>\n  </Header>\n"
           "  <Data>\n"
        + rows + "  </Data>\n</LornetSettings>\n";
}

// Neither text is escaped, so a caption can carry markup into the document: "<b>Date</b>" becomes
// an element inside Caption, which one of the failing loads relies on.
QByteArray dataRow(const QByteArray &caption, const QByteArray &start)
{
    return "    <DataRow>\n      <Caption>" + caption + "</Caption>\n      <Startposition>" + start
        + "</Startposition>\n    </DataRow>\n";
}

} // namespace

class TestSettingsFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dialogsProposeTheSettingsFile();
    void roundTrip_data();
    void roundTrip();
    void failedLoadChangesNothing_data();
    void failedLoadChangesNothing();
    void saveFailureIsShown();

private:
    void answer(const QString &dialogName, const QString &path);
    void click(const QString &button) { QTest::mouseClick(m_fixture.child<QToolButton>(button), Qt::LeftButton); }
    // What the page shows: the grid's cells row by row, then the two boxes.
    QStringList pageState() const;
    void editThePage();

    WindowFixture m_fixture;
    // Held by pointer so that init() can make a new folder for each test row and a file saved by
    // one row is not there for the next.
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestSettingsFiles::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QVERIFY(m_fixture.open());
    m_fixture.showPage(1);
}

void TestSettingsFiles::cleanup()
{
    // The window closes first, while the folder its dialogs worked with still exists.
    m_fixture.close();
    m_folder.reset();
}

void TestSettingsFiles::answer(const QString &dialogName, const QString &path)
{
    // The path is captured by value because the answerer outlives this call: it runs during the
    // later click.
    m_fixture.child<TextFileDialog>(dialogName)->setAnswerer([path](const QFileDialog &) {
        return std::optional(TextFileDialog::Answer{path, -1});
    });
}

// Gives one "caption|start" string per row, then the skip lines, data lines and line widths. The
// start page's nine rows make 12 strings. roundTrip() finds the boxes by counting from the end, so
// their order has to stay.
QStringList TestSettingsFiles::pageState() const
{
    QStringList state;
    const QAbstractItemModel *model = m_fixture.grid()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        state.append(model->index(row, 0).data().toString() + u'|' + model->index(row, 1).data().toString());
    state.append(m_fixture.child<QLineEdit>(u"edtSkipLines"_s)->text());
    state.append(m_fixture.child<QLineEdit>(u"edtDataLines"_s)->text());
    state.append(m_fixture.child<QLineEdit>(u"edtLineWidths"_s)->text());
    return state;
}

// Through the grid's keys: a caption with characters special in XML, a
// removed row, an empty row at the end; and the two boxes.
void TestSettingsFiles::editThePage()
{
    m_fixture.clickCell(1, 0);
    QTest::keyClicks(m_fixture.cellEditor(), u"<Nr & Co>"_s);
    m_fixture.clickCell(9, 1);
    // With row 9 gone the cursor falls back to row 8, "Note", which is now the last row; that is
    // why the next Down appends.
    QTest::keyClick(m_fixture.cellEditor(), Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClick(m_fixture.cellEditor(), Qt::Key_Down); // appends an empty row after "Note"
    m_fixture.child<QLineEdit>(u"edtSkipLines"_s)->setText(u"5"_s);
    m_fixture.child<QLineEdit>(u"edtDataLines"_s)->setText(u"4"_s);
    m_fixture.child<QLineEdit>(u"edtLineWidths"_s)->setText(QString()); // saved without the element
    QCOMPARE(m_fixture.entries().first(), u"<Nr & Co>=1"_s);
    // Nine rows less the deleted one plus the appended one. A row with two empty cells reads as
    // "=".
    QCOMPARE(m_fixture.entries().size(), 9);
    QCOMPARE(m_fixture.entries().last(), u"="_s);
}

void TestSettingsFiles::dialogsProposeTheSettingsFile()
{
    const QStringList filters{u"Settingsfile (*.xml)"_s, u"All Files (*)"_s};
    for (const QString &button : {u"ToolButton3"_s, u"ToolButton4"_s}) {
        const bool opens = button == u"ToolButton3";
        TextFileDialog *textDialog
            = m_fixture.child<TextFileDialog>(opens ? u"OpenTextFileDialog1"_s : u"SaveTextFileDialog1"_s);
        bool asked = false;
        textDialog->setAnswerer([&](const QFileDialog &shown) {
            asked = true;
            // A failed QCOMPARE leaves its function with a plain return, but the answerer has to
            // return an optional. The inner lambda takes that return, and the currentTestFailed()
            // check after the click then ends the test.
            [&] {
                QCOMPARE(textDialog->fileName(), u"Settings.xml"_s);
                QCOMPARE(shown.defaultSuffix(), u"xml"_s);
                QCOMPARE(shown.nameFilters(), filters);
                QCOMPARE(shown.acceptMode(), opens ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
                if (!opens)
                    QCOMPARE(shown.windowTitle(), u"Save Logfile"_s);
            }();
            return std::optional<TextFileDialog::Answer>(); // cancel
        });
        const QStringList before = pageState();
        click(button);
        // Without this check a button that opened no dialog would pass, since the comparisons in
        // the answerer would not have run.
        QVERIFY(asked);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(pageState(), before);
    }
    QVERIFY(QDir(m_folder->path()).isEmpty());
    QVERIFY(m_fixture.errors().texts.isEmpty());
    QVERIFY(m_fixture.errors().messages.isEmpty());
}

void TestSettingsFiles::roundTrip_data()
{
    QTest::addColumn<bool>("edited");
    QTest::newRow("start page") << false;
    QTest::newRow("edited page") << true;
}

void TestSettingsFiles::roundTrip()
{
    QFETCH(bool, edited);
    if (edited)
        editThePage();
    const QStringList saved = pageState();
    // The boxes are the last three strings: with nine rows, indexes 9, 10 and 11.
    const lornet::SettingsValues values{m_fixture.grid()->layout(), saved.at(saved.size() - 3),
                                        saved.at(saved.size() - 2), saved.last()};

    const QString path = m_folder->filePath(u"Settings.xml"_s);
    answer(u"SaveTextFileDialog1"_s, path);
    click(u"ToolButton4"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // For the start page the line count below adds up as ten fixed lines, laid out as in
    // settingsXml(), four lines for each of nine rows, and the widths line: 10 + 36 + 1 = 47.
    QCOMPARE(bytes, lornet::settingsDocument(values));
    // The start page's widths "70, 96" add one line to the document.
    if (!edited)
        QCOMPARE(bytes.count('\n'), 47);
    QCOMPARE(pageState(), saved);

    // Change the page, leave the editor open on row 3, then load.
    m_fixture.clickCell(2, 1);
    // Removes row 2, so the load has a row to bring back as well as box texts. In the edited case
    // the file has no widths element, and loading must also clear the "1" typed into that box
    // below.
    QTest::keyClick(m_fixture.cellEditor(), Qt::Key_Delete, Qt::ControlModifier);
    m_fixture.child<QLineEdit>(u"edtSkipLines"_s)->setText(u"9"_s);
    m_fixture.child<QLineEdit>(u"edtLineWidths"_s)->setText(u"1"_s);
    m_fixture.clickCell(3, 0);
    answer(u"OpenTextFileDialog1"_s, path);
    click(u"ToolButton3"_s);

    QCOMPARE(pageState(), saved);
    // The editor was open on row 3. After the load the cursor is back on row 1, and the editor
    // must show the loaded caption there, not its old text.
    QCOMPARE(m_fixture.grid()->cursorRow(), 1);
    QCOMPARE(m_fixture.cellEditor()->text(), m_fixture.grid()->layout().Cells(0, 1));
    QVERIFY(m_fixture.errors().texts.isEmpty());
    QVERIFY(m_fixture.errors().messages.isEmpty());
    // Loading starts no analysis run.
    QCOMPARE(m_fixture.window().analysisRun().ArraySize(), 0);
    QVERIFY(!m_fixture.action(u"Analyze1"_s)->isEnabled());
}

void TestSettingsFiles::failedLoadChangesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty: no such file
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("error");
    // Well-formed documents with refused content report this fixed message; the last two rows
    // expect an error text instead, matched by a fragment.
    const QStringList parseError{u"There was an Error when parsing the XML-File"_s};
    // "no." repeats "No." because captions are compared without regard to letter case.
    QTest::newRow("repeated caption in row 3")
        << settingsXml(dataRow("No.", "1") + dataRow("Date", "5") + dataRow("no.", "9")) << parseError << QString();
    QTest::newRow("comment inside Data") << settingsXml(dataRow("No.", "1") + dataRow("Date", "5")
                                                        + "    <!-- more -->\n")
                                         << parseError << QString();
    QTest::newRow("element inside a caption")
        << settingsXml(dataRow("No.", "1") + dataRow("<b>Date</b>", "5")) << parseError << QString();
    QTest::newRow("not well-formed") << QByteArray(
        "<?xml version=\"1.0\"?>\n<LornetSettings>\n  <Header>\n</LornetSettings>\n")
                                     << QStringList() << u"\nLine: 4\n"_s;
    QTest::newRow("no such file") << QByteArray() << QStringList() << u"Cannot open file \""_s;
}

void TestSettingsFiles::failedLoadChangesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, messages);
    QFETCH(QString, error);
    // Editing first makes the page differ from the start page, so a load that reset it or filled
    // it halfway would show in the comparison at the end.
    editThePage();
    const QStringList before = pageState();
    // With empty bytes nothing is written, and the path names a file that does not exist.
    const QString path
        = bytes.isEmpty() ? m_folder->filePath(u"missing.xml"_s) : writeTestFile(*m_folder, u"bad.xml"_s, bytes);
    answer(u"OpenTextFileDialog1"_s, path);
    click(u"ToolButton3"_s);

    QCOMPARE(m_fixture.errors().messages, messages);
    if (error.isEmpty()) {
        QVERIFY(m_fixture.errors().texts.isEmpty());
    } else {
        QCOMPARE(m_fixture.errors().texts.size(), 1);
        QVERIFY2(m_fixture.errors().texts.first().contains(error), qPrintable(m_fixture.errors().texts.first()));
    }
    QCOMPARE(m_fixture.errors().titles, QStringList{lornet::applicationTitle()});
    QCOMPARE(pageState(), before);
}

void TestSettingsFiles::saveFailureIsShown()
{
    // The subfolder is never created, so creating a file in it must fail.
    const QString path = m_folder->filePath(u"no folder/Settings.xml"_s);
    answer(u"SaveTextFileDialog1"_s, path);
    click(u"ToolButton4"_s);
    QCOMPARE(m_fixture.errors().texts.size(), 1);
    QVERIFY2(m_fixture.errors().texts.first().startsWith(u"Cannot create file \""_s),
             qPrintable(m_fixture.errors().texts.first()));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(m_fixture.entries().size(), 9);
}

QTEST_MAIN(TestSettingsFiles)
#include "TestSettingsFiles.moc"
