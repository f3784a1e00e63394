// Files dropped on the log pane open as one log; any other drop is the pane's.
#include "WindowFixture.h"

#include "LogFileDropFilter.h"

#include "TestFiles.h"
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextBlock>

#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

// Sends hand-made drag and drop events to the log pane of a real window and checks what the window
// then shows. Each test function, and each data row of one, runs between init() and cleanup(), so
// it starts with a newly opened window and an empty temporary folder. The drop tests build mime
// data, pass it through drop(), and wait for the table or the error list to change, because files
// are opened only after the drop event has returned. droppedFiles() needs no events: it calls the
// filter's static function directly.
class TestLogFileDrop : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void droppedFiles_data();
    void droppedFiles();
    void filesOpenAsOneLog_data();
    void filesOpenAsOneLog();
    void textDropIsInserted();
    void unreadableFileIsShown();

private:
    // A drag entering `target` and dropped there at `at`; whether the drop was accepted.
    bool drop(QWidget *target, const QMimeData &data, QPoint at = QPoint(20, 8));

    WindowFixture m_fixture;
    std::unique_ptr<QTemporaryDir> m_folder;
};

// The result has no parent, so the caller owns it; the tests hold it in a unique_ptr.
static QMimeData *filesData(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

void TestLogFileDrop::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QVERIFY(m_fixture.open());
}

void TestLogFileDrop::cleanup()
{
    // The window closes before the folder and the logs in it are deleted.
    m_fixture.close();
    m_folder.reset();
}

bool TestLogFileDrop::drop(QWidget *target, const QMimeData &data, QPoint at)
{
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // As in a real drag, a widget that refuses the enter event is never sent the drop.
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &dropped);
    return dropped.isAccepted();
}

void TestLogFileDrop::droppedFiles_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("local files, in order")
        << QList<QUrl>{QUrl::fromLocalFile(u"/logs/b.log"_s), QUrl::fromLocalFile(u"/logs/a.mbox"_s)}
        << QStringList{u"/logs/b.log"_s, u"/logs/a.mbox"_s};
    // One address that is not a local file empties the whole result; the local file beside it is
    // not returned alone.
    QTest::newRow("a web address among them")
        << QList<QUrl>{QUrl::fromLocalFile(u"/logs/b.log"_s), QUrl(u"https://example.org/a.log"_s)} << QStringList{};
    QTest::newRow("no addresses") << QList<QUrl>{} << QStringList{};
}

void TestLogFileDrop::droppedFiles()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(QStringList, paths);
    QMimeData data;
    data.setUrls(urls);
    // Text is present in every row, so the paths must come from the addresses alone.
    data.setText(u"text as well"_s);
    QCOMPARE(lornet::LogFileDropFilter::droppedFiles(&data), paths);
}

void TestLogFileDrop::filesOpenAsOneLog_data()
{
    QTest::addColumn<bool>("onViewport");
    QTest::newRow("on the text area") << true;
    QTest::newRow("on the pane's frame") << false;
}

void TestLogFileDrop::filesOpenAsOneLog()
{
    QFETCH(bool, onViewport);
    const QString first = writeTestFile(*m_folder, u"a.log"_s, sampleLog(2).toLatin1());
    const QString second = writeTestFile(*m_folder, u"b.log"_s, sampleLog(1).toLatin1());
    const std::unique_ptr<QMimeData> data(filesData({first, second}));
    lornet::LogPane *pane = m_fixture.pane();

    QVERIFY(drop(onViewport ? pane->viewport() : static_cast<QWidget *>(pane), *data, QPoint(2, 2)));
    // Opened once the drop has ended.
    QCOMPARE(m_fixture.rowCount(), 0);
    // Two entries from a.log and one from b.log make three rows.
    QTRY_COMPARE(m_fixture.rowCount(), 3);
    const std::vector<QStringList> rows = sampleRows(2);
    QCOMPARE(m_fixture.row(0), rows.at(0));
    // Row 2 follows the two rows of a.log, so it is the first entry of b.log.
    QCOMPARE(m_fixture.row(2), sampleRows(1).at(0));
    // A file name in the pane would mean that the drop was also inserted as text.
    QVERIFY(!pane->text().contains(u"a.log"_s));
    QVERIFY(m_fixture.errors().texts.isEmpty());
}

void TestLogFileDrop::textDropIsInserted()
{
    lornet::LogPane *pane = m_fixture.pane();
    pane->replaceText(u"one\r\ntwo"_s);
    QMimeData data;
    data.setText(u"dropped "_s);
    // The caret rectangle at the start of the second block, in viewport coordinates. One pixel
    // left of its centre keeps the point on the near side of the "t", so the text lands before
    // "two".
    const QPoint startOfTwo
        = pane->cursorRect(QTextCursor(pane->document()->findBlockByNumber(1))).center() - QPoint(1, 0);
    QVERIFY(drop(pane->viewport(), data, startOfTwo));
    QCOMPARE(pane->text(), u"one\r\ndropped two"_s);
}

void TestLogFileDrop::unreadableFileIsShown()
{
    const QString missing = m_folder->filePath(u"missing.log"_s);
    const std::unique_ptr<QMimeData> data(filesData({missing}));
    // The drop is accepted although the file does not exist; the failure shows only when it is
    // opened.
    QVERIFY(drop(m_fixture.pane()->viewport(), *data));
    QTRY_COMPARE(m_fixture.errors().texts.size(), 1);
    QVERIFY(m_fixture.errors().texts.first().startsWith(u"Cannot open file \"%1\". "_s.arg(missing)));
    // The failed open leaves the pane's initial text in place.
    QCOMPARE(m_fixture.pane()->text(), u"(Paste Log here)"_s);
}

QTEST_MAIN(TestLogFileDrop)
#include "TestLogFileDrop.moc"
