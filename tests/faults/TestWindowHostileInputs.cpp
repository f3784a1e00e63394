// Strange files opened in the window and any text typed into its boxes and
// grid: a clear message or a sane result, never a crash or a hang.
#include "WindowFixture.h"

#include "TextFileDialog.h"

#include "lornet/logfile/LogText.h"
#include "lornet/settings/SettingsFile.h"

#include "TestFiles.h"
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <QTest>
#include <QToolButton>

#include <limits>

using namespace Qt::StringLiterals;
using lornet::TextEncoding;
using lornet::TextFileDialog;

// Test table columns and QFETCH carry their values through Qt's metatype system, so the encoding
// has to be known to it.
Q_DECLARE_METATYPE(lornet::TextEncoding)

namespace {

QByteArray utf16le(const QString &text)
{
    // The encoder adds no byte order mark on its own, which is why the callers put FF FE in front
    // of the result.
    return QByteArray(QStringEncoder(QStringConverter::Utf16LE).encode(text));
}

// A settings document with `rows` data rows, captions C0, C1, ...
QByteArray settingsWithRows(int rows)
{
    // Skip and record length are both 3, and row n gets the start n + 1. Two rows would load as
    // the entries C0=1 and C1=2.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<LornetSettings>\n<Header>"
                     "<SkipLines>3</SkipLines><DataLines>3</DataLines></Header>\n<Data>\n";
    for (int row = 0; row < rows; ++row)
        xml += "<DataRow><Caption>C" + QByteArray::number(row) + "</Caption><Startposition>"
            + QByteArray::number(row + 1) + "</Startposition></DataRow>\n";
    return xml + "</Data>\n</LornetSettings>\n";
}

QByteArray nested(int levels, bool closed)
{
    QByteArray xml = "<LornetSettings><Data><DataRow>";
    for (int level = 0; level < levels; ++level)
        xml += "<n>";
    // Without the end tags the text stops at its deepest point, so the document is malformed as
    // well as deep.
    if (closed) {
        for (int level = 0; level < levels; ++level)
            xml += "</n>";
        xml += "</DataRow></Data></LornetSettings>";
    }
    return xml;
}

} // namespace

// Qt Test runs init and cleanup around each data row, not just around each test function, so a row
// gets its own opened window and its own empty folder.
class TestWindowHostileInputs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void strangeLogFiles_data();
    void strangeLogFiles();
    void settingsWithManyRows();
    void deeplyNestedSettings_data();
    void deeplyNestedSettings();
    void typedCounts_data();
    void typedCounts();
    void typedGridCells_data();
    void typedGridCells();

private:
    void answer(const QString &dialogName, const QString &path);
    void openLog(const QString &path);
    void loadSettings(const QString &path);
    void saveSettings(const QString &path);
    // Replaces a line edit's text by keys, as the user types it.
    static void type(QLineEdit *edit, const QString &text);

    WindowFixture m_fixture;
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestWindowHostileInputs::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QVERIFY(m_fixture.open());
}

void TestWindowHostileInputs::cleanup()
{
    // The window is closed while the files it was given still exist. Resetting the pointer then
    // deletes the folder with its contents.
    m_fixture.close();
    m_folder.reset();
}

void TestWindowHostileInputs::answer(const QString &dialogName, const QString &path)
{
    // The answerer stands in for the user and runs when the dialog is asked for a file, after this
    // method has returned. It therefore holds its own copy of the path. Logs and settings are
    // opened through the same dialog, so the answer has to be set again before each use.
    m_fixture.child<TextFileDialog>(dialogName)->setAnswerer([path](const QFileDialog &) {
        return std::optional(TextFileDialog::Answer{path, -1});
    });
}

void TestWindowHostileInputs::openLog(const QString &path)
{
    answer(u"OpenTextFileDialog1"_s, path);
    m_fixture.action(u"Open1"_s)->trigger();
}

void TestWindowHostileInputs::loadSettings(const QString &path)
{
    answer(u"OpenTextFileDialog1"_s, path);
    QTest::mouseClick(m_fixture.child<QToolButton>(u"ToolButton3"_s), Qt::LeftButton);
}

void TestWindowHostileInputs::saveSettings(const QString &path)
{
    answer(u"SaveTextFileDialog1"_s, path);
    QTest::mouseClick(m_fixture.child<QToolButton>(u"ToolButton4"_s), Qt::LeftButton);
}

// Selects what the box holds, then sends keys that replace the selection. Which keys depends on
// the text: keyClicks narrows each character to one byte and would lose the two UTF-16 units of an
// emoji.
void TestWindowHostileInputs::type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 128;
    // For an empty string keyClicks sends no key and the old text would stay, so clearing takes a
    // real Backspace on the selection.
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else if (ascii)
        QTest::keyClicks(edit, text);
    else // as a keyboard layout or input method delivers it: one key, its text
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, text, Qt::NoModifier);
}

void TestWindowHostileInputs::strangeLogFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QString>("text");
    // With CRLF as separator, sections 3 to 5 are the three lines of the first record and 0 to 2
    // the header above it. The separator after the last section is not part of the result and is
    // put back by hand.
    const QString record = sampleLog(1).section(u"\r\n"_s, 3, 5) + u"\r\n"_s;
    const QString header = sampleLog(1).section(u"\r\n"_s, 0, 2) + u"\r\n"_s;
    // A NUL inside the message, where trimming cannot hide it.
    const QString message = sampleRows(1).front().last();
    // The third character of the message is swapped for a NUL, one for one, so the length stays
    // the same and no column shifts.
    const QString withNul
        = header + QString(record).replace(record.indexOf(message) + 2, 1, QChar(0)) + u"End of Logs\r\n"_s;
    QTest::newRow("NUL bytes") << withNul.toLatin1() << TextEncoding::SystemCodePage << withNul;
    // Two bytes of mark, an even number for the text and the single x give an odd total. The half
    // unit left at the end must show as one U+FFFD and must not add a second row.
    QTest::newRow("UTF-16 with an odd byte count") << QByteArray("\xFF\xFE") + utf16le(header + record) + 'x'
                                                   << TextEncoding::Utf16LittleEndian << header + record + u"\uFFFD"_s;
    QString lone = header + record;
    // DC00 is the second half of a surrogate pair, here without a first half. It sits in the
    // skipped header, so the row cut from the record still has to come out whole.
    lone[1] = QChar(0xDC00);
    QTest::newRow("UTF-16 with a lone surrogate")
        << QByteArray("\xFF\xFE") + utf16le(lone) << TextEncoding::Utf16LittleEndian
        << QString(lone).replace(QChar(0xDC00), QChar(0xFFFD));
}

void TestWindowHostileInputs::strangeLogFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, encoding);
    QFETCH(QString, text);
    openLog(writeTestFile(*m_folder, u"strange.txt"_s, bytes));
    QVERIFY(m_fixture.errors().texts.isEmpty());
    QCOMPARE(m_fixture.pane()->text(), text);
    QCOMPARE(m_fixture.pane()->fileEncoding(), encoding);
    // Opening the file is enough to get the row: Analyze1 is not triggered here.
    QCOMPARE(m_fixture.rowCount(), 1);
    const QStringList expected = sampleRows(1).front();
    const QStringList row = m_fixture.row(0);
    QCOMPARE(row.size(), expected.size());
    if (qstrcmp(QTest::currentDataTag(), "NUL bytes") == 0) {
        // The NUL stays inside the message; every other cell is whole.
        QCOMPARE(row.last(), QString(expected.last()).replace(2, 1, QChar(0)));
        QCOMPARE(row.first(row.size() - 1), expected.first(expected.size() - 1));
    } else {
        QCOMPARE(row, expected);
    }

    // What was loaded saves back to the same text.
    answer(u"SaveTextFileDialog1"_s, m_folder->filePath(u"saved.txt"_s));
    m_fixture.action(u"Save1"_s)->trigger();
    QVERIFY(m_fixture.errors().texts.isEmpty());
    // The comparison is with the decoded text, so a replaced unit is expected back as U+FFFD and
    // not as the bytes first written.
    const lornet::DecodedText saved = lornet::readLogTextFile(m_folder->filePath(u"saved.txt"_s));
    QCOMPARE(saved.text, text);
    QCOMPARE(saved.encoding, encoding);
}

void TestWindowHostileInputs::settingsWithManyRows()
{
    // Loading, showing and saving many rows stays linear: the CTest time bound
    // catches a return to a scan per row, which would take minutes here.
    constexpr int Rows = 100000;
    m_fixture.showPage(1);
    QElapsedTimer timer;
    timer.start();
    loadSettings(writeTestFile(*m_folder, u"many.xml"_s, settingsWithRows(Rows)));
    // Restarting returns the time so far and begins the next span, which runs through the checks
    // below to the end of the save.
    const qint64 loadTime = timer.restart();
    QVERIFY(m_fixture.errors().texts.isEmpty());
    QVERIFY(m_fixture.errors().messages.isEmpty());
    const QStringList entries = m_fixture.entries();
    QCOMPARE(entries.size(), Rows);
    QCOMPARE(entries.first(), u"C0=1"_s);
    QCOMPARE(entries.last(), u"C99999=100000"_s);
    QCOMPARE(m_fixture.grid()->model()->rowCount(), Rows);

    const QString savedPath = m_folder->filePath(u"saved.xml"_s);
    saveSettings(savedPath);
    const qint64 saveTime = timer.restart();
    QVERIFY(m_fixture.errors().texts.isEmpty());
    lornet::SettingsValues reloaded;
    // Reading the file back without the window shows that the entries themselves were written, in
    // the same order.
    lornet::loadSettingsFile(savedPath, reloaded);
    QCOMPARE(reloaded.layout.Strings(), entries);
    QCOMPARE(reloaded.skipLinesText, u"3"_s);
    qInfo("100,000 settings rows: loaded in %lld ms, saved in %lld ms", loadTime, saveTime);

    // A run with more columns than the list has fails as any such layout does.
    m_fixture.showPage(0);
    // Replacing the text starts a run by itself, with the 100,000 columns still set on the
    // settings page. The error list was empty until here, so it must now hold exactly this one
    // message.
    m_fixture.pane()->replaceText(sampleLog(2));
    QCOMPARE(m_fixture.errors().texts, QStringList{u"Argument out of range."_s});
}

void TestWindowHostileInputs::deeplyNestedSettings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Both rows must fail alike: the limit is passed near the start of the bytes, long before the
    // closing tags could matter.
    QTest::newRow("100,000 levels, closed") << nested(100000, true);
    QTest::newRow("100,000 levels, never closed") << nested(100000, false);
}

// Refused at once with the reader's kind of message, the page unchanged.
void TestWindowHostileInputs::deeplyNestedSettings()
{
    QFETCH(QByteArray, bytes);
    m_fixture.showPage(1);
    const QStringList before = m_fixture.entries();
    QElapsedTimer timer;
    timer.start();
    loadSettings(writeTestFile(*m_folder, u"deep.xml"_s, bytes));
    qInfo("refused in %lld ms", qint64(timer.elapsed()));
    QCOMPARE(m_fixture.errors().texts.size(), 1);
    const QString message = m_fixture.errors().texts.first();
    // The wrapping elements take levels 1 to 3, so the 254th n is the first at level 257. Only the
    // start of the message is compared, and a failure prints just 200 characters of it.
    QVERIFY2(message.startsWith(
                 u"Elements are nested more than 256 levels deep.\nLine: 1\n<LornetSettings><Data><DataRow><n><n>"_s),
             qPrintable(message.left(200)));
    QVERIFY(m_fixture.errors().messages.isEmpty());
    QCOMPARE(m_fixture.entries(), before);
}

// An empty error column means the run must succeed and the rows column is checked. Where an error
// is given, the 0 in the rows column is just a filler.
void TestWindowHostileInputs::typedCounts_data()
{
    QTest::addColumn<QString>("skip");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("rows");
    const QString notInteger = u"'%1' is not a valid integer value."_s;
    const QString oneLine = u"Data Record must be at least 1 Line."_s;
    const QString longText(10000, u'7');
    QTest::newRow("skip beyond 32 bits") << u"99999999999"_s << u"3"_s << notInteger.arg(u"99999999999"_s) << 0;
    QTest::newRow("data beyond 32 bits") << u"3"_s << u"99999999999"_s << notInteger.arg(u"99999999999"_s) << 0;
    // The line before the first reads as empty: seven records of three lines.
    QTest::newRow("skip -1") << u"-1"_s << u"3"_s << QString() << 7;
    // The dollar sign marks a hexadecimal number, and all 32 bits set read as a signed value give
    // -1, hence the same seven rows.
    QTest::newRow("skip $FFFFFFFF is -1") << u"$FFFFFFFF"_s << u"3"_s << QString() << 7;
    QTest::newRow("lowest skip") << u"-2147483648"_s << u"3"_s << QString() << 7;
    // The first record would begin far behind the end of the text, which counts as a run without
    // rows and not as an error.
    QTest::newRow("largest skip") << u"2147483647"_s << u"3"_s << QString() << 0;
    // The three header lines are now cut as a record of their own, ahead of the five real ones: 1
    // + 5 = 6.
    QTest::newRow("skip 0") << u"0"_s << u"3"_s << QString() << 6;
    // One record begins after the header and takes in all the rest. Its end, 3 + 2147483647, lies
    // outside the 32-bit range, yet one row and no error is expected.
    QTest::newRow("largest record") << u"3"_s << u"2147483647"_s << QString() << 1;
    // Zero and negative lengths are valid integers, so they are refused with the message about the
    // record and not the one about the number.
    QTest::newRow("data 0") << u"3"_s << u"0"_s << oneLine << 0;
    QTest::newRow("data -1") << u"3"_s << u"-1"_s << oneLine << 0;
    QTest::newRow("data $FFFFFFFF") << u"3"_s << u"$FFFFFFFF"_s << oneLine << 0;
    QTest::newRow("lowest data") << u"3"_s << u"-2147483648"_s << oneLine << 0;
    QTest::newRow("emoji") << u"\U0001F600"_s << u"3"_s << notInteger.arg(u"\U0001F600"_s) << 0;
    QTest::newRow("10,000 digits") << longText << u"3"_s << notInteger.arg(longText) << 0;
    QTest::newRow("empty") << u"3"_s << QString() << notInteger.arg(QString()) << 0;
}

void TestWindowHostileInputs::typedCounts()
{
    QFETCH(QString, skip);
    QFETCH(QString, data);
    QFETCH(QString, error);
    QFETCH(int, rows);
    m_fixture.pane()->replaceText(sampleLog(5));
    QCOMPARE(m_fixture.rowCount(), 5);

    m_fixture.showPage(1);
    type(m_fixture.child<QLineEdit>(u"edtSkipLines"_s), skip);
    type(m_fixture.child<QLineEdit>(u"edtDataLines"_s), data);
    // The boxes must take the text exactly as typed. A filter or length limit on them would mean
    // that the run never sees the strange value.
    QCOMPARE(m_fixture.child<QLineEdit>(u"edtSkipLines"_s)->text(), skip);
    QCOMPARE(m_fixture.child<QLineEdit>(u"edtDataLines"_s)->text(), data);
    m_fixture.showPage(0);
    m_fixture.action(u"Analyze1"_s)->trigger();
    QCOMPARE(m_fixture.errors().texts, error.isEmpty() ? QStringList() : QStringList{error});
    if (error.isEmpty())
        QCOMPARE(m_fixture.rowCount(), rows);

    // The window stays usable: back to good counts, the next run is whole.
    m_fixture.showPage(1);
    type(m_fixture.child<QLineEdit>(u"edtSkipLines"_s), u"3"_s);
    type(m_fixture.child<QLineEdit>(u"edtDataLines"_s), u"3"_s);
    m_fixture.showPage(0);
    m_fixture.action(u"Analyze1"_s)->trigger();
    QCOMPARE(m_fixture.rowCount(), 5);
    QCOMPARE(m_fixture.row(4), sampleRows(5).back());
}

// The same text serves as a caption and as a start. A caption may be anything here, so only the
// start decides whether the run completes, and zero or negative starts count as valid.
void TestWindowHostileInputs::typedGridCells_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("validStart");
    QTest::newRow("beyond 32 bits") << u"99999999999"_s << false;
    QTest::newRow("-1") << u"-1"_s << true;
    QTest::newRow("$FFFFFFFF") << u"$FFFFFFFF"_s << true;
    QTest::newRow("0") << u"0"_s << true;
    QTest::newRow("lowest") << u"-2147483648"_s << true;
    QTest::newRow("emoji") << u"\U0001F600"_s << false;
    QTest::newRow("10,000 characters") << QString(10000, u'w') << false;
}

// The text typed as the first caption and as the third row's start.
void TestWindowHostileInputs::typedGridCells()
{
    QFETCH(QString, text);
    QFETCH(bool, validStart);
    m_fixture.pane()->replaceText(sampleLog(3));
    m_fixture.showPage(1);
    // Grid rows count from 1 for the first entry: this click reaches the caption of
    // entries().at(0), and row 3, column 1 below reaches the start of entries().at(2).
    m_fixture.clickCell(1, 0);
    type(m_fixture.cellEditor(), text);
    m_fixture.clickCell(3, 1);
    type(m_fixture.cellEditor(), text);
    m_fixture.clickCell(2, 1); // commits the cell
    QVERIFY(m_fixture.errors().texts.isEmpty());
    QCOMPARE(m_fixture.entries().at(0), text + u"=1"_s);
    QCOMPARE(m_fixture.entries().at(2), u"Time="_s + text);

    m_fixture.showPage(0);
    QElapsedTimer timer;
    timer.start();
    m_fixture.action(u"Analyze1"_s)->trigger();
    // A generous bound that catches a hang, not slowness.
    QVERIFY(timer.elapsed() < 60000);
    // A start that is no integer ends the run at the first record, after its row was added.
    QCOMPARE(m_fixture.rowCount(), validStart ? 3 : 1);
    if (validStart) {
        QVERIFY(m_fixture.errors().texts.isEmpty());
        QCOMPARE(m_fixture.captions().first(), text);
    } else {
        QCOMPARE(m_fixture.errors().texts, QStringList{u"'%1' is not a valid integer value."_s.arg(text)});
    }
}

// The window is made of widgets, which need the QApplication this macro creates.
QTEST_MAIN(TestWindowHostileInputs)
#include "TestWindowHostileInputs.moc"
