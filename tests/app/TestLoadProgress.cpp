// Loading on a worker thread: a slow load shows its progress with Cancel while
// the window goes on answering, input cannot start another command, and a
// cancel leaves pane, table, title and status bar as they were.
#include "TestFiles.h"
#include "WindowFixture.h"

#include "LoadProgressDialog.h"
#include "LogLoader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using lornet::LoadProgressDialog;
using lornet::LogLoader;

namespace {

// A log served through a named pipe: its first half at once, the rest only
// after release(), so that a load of it takes as long as the test wants.
class SlowLogPipe
{
public:
    SlowLogPipe(const QString &path, const QByteArray &content)
        : m_path(QFile::encodeName(path))
    {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        if (m_made)
            m_writer = std::thread([this, content] { write(content); });
    }
    ~SlowLogPipe()
    {
        release();
        if (!m_opened.load()) {
            // Nobody opened the pipe: a reader of our own lets the writer's open return.
            const int reader = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK);
            if (reader >= 0)
                ::close(reader);
        }
        if (m_writer.joinable())
            m_writer.join();
    }
    SlowLogPipe(const SlowLogPipe &) = delete;
    SlowLogPipe &operator=(const SlowLogPipe &) = delete;

    bool isValid() const { return m_made; }
    void release() { m_released.store(true); }

private:
    void write(const QByteArray &content)
    {
        const int fd = ::open(m_path.constData(), O_WRONLY);
        m_opened.store(true);
        if (fd < 0)
            return;
        const qsizetype half = content.size() / 2;
        writeAll(fd, content.first(half));
        while (!m_released.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        writeAll(fd, content.sliced(half));
        ::close(fd);
    }
    static void writeAll(int fd, QByteArrayView bytes)
    {
        while (!bytes.isEmpty()) {
            const ssize_t written = ::write(fd, bytes.data(), size_t(bytes.size()));
            if (written <= 0)
                return; // the reader has gone
            bytes = bytes.sliced(written);
        }
    }

    QByteArray m_path;
    bool m_made = false;
    std::atomic<bool> m_released{false};
    std::atomic<bool> m_opened{false};
    std::thread m_writer;
};

// What the window shows of the log and its table.
struct WindowState
{
    QString paneText;
    int rows = 0;
    QStringList lastRow;
    QString title;
    QString status;

    bool operator==(const WindowState &) const = default;
};

} // namespace

class TestLoadProgress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void quickLoadShowsNoProgress();
    void slowLoadShowsProgressAndTheWindowAnswers();
    void cancelKeepsEverything_data();
    void cancelKeepsEverything();

private:
    WindowState state();
    LogLoader *loader() const { return m_fixture.child<LogLoader>(u"LogLoader"_s); }
    // Opens the first log, from an ordinary file, with a status message standing.
    void openFirstLog();

    QTemporaryDir m_folder;
    WindowFixture m_fixture;
};

void TestLoadProgress::initTestCase()
{
    // A writer whose reader has gone gets an error, not the end of the test program.
    std::signal(SIGPIPE, SIG_IGN);
    QVERIFY(m_folder.isValid());
}

void TestLoadProgress::init()
{
    QVERIFY(m_fixture.open());
}

void TestLoadProgress::cleanup()
{
    m_fixture.close();
}

WindowState TestLoadProgress::state()
{
    const int rows = m_fixture.rowCount();
    return {m_fixture.pane()->text(), rows, rows > 0 ? m_fixture.row(rows - 1) : QStringList(),
            m_fixture.window().windowTitle(), m_fixture.child<QStatusBar>(u"StatusBar2"_s)->currentMessage()};
}

void TestLoadProgress::openFirstLog()
{
    const QString path = m_folder.filePath(u"first.log"_s);
    QVERIFY(writeContent(path, sampleLog(7).toLatin1()));
    m_fixture.window().openLogFiles({path});
    QCOMPARE(m_fixture.rowCount(), 7);
    m_fixture.child<QStatusBar>(u"StatusBar2"_s)->showMessage(u"standing message"_s);
}

void TestLoadProgress::quickLoadShowsNoProgress()
{
    QSignalSpy shown(loader(), &LogLoader::progressShown);
    openFirstLog();
    QCOMPARE(shown.count(), 0);
    QVERIFY(!m_fixture.child<LoadProgressDialog>(u"LoadProgressDialog"_s));
    QVERIFY(m_fixture.errors().texts.isEmpty());
}

void TestLoadProgress::slowLoadShowsProgressAndTheWindowAnswers()
{
    openFirstLog();
    const WindowState before = state();
    const QString path = m_folder.filePath(u"slow.log"_s);
    SlowLogPipe pipe(path, sampleLog(300).toLatin1());
    QVERIFY(pipe.isValid());

    // Before the progress shows: a key typed into the pane and a second
    // command change nothing, and timers still run.
    bool keyChangedNothing = false;
    bool secondLoadRefused = false;
    QTimer::singleShot(100, m_fixture.pane(), [&] {
        m_fixture.pane()->setFocus();
        QTest::keyClick(m_fixture.pane(), Qt::Key_X);
        QTest::keyClick(m_fixture.pane(), Qt::Key_Delete);
        keyChangedNothing = state() == before;
        m_fixture.window().openLogFiles({m_folder.filePath(u"first.log"_s)});
        secondLoadRefused = state() == before && loader()->isLoading();
    });

    QElapsedTimer clock;
    bool checkedDialog = false;
    connect(loader(), &LogLoader::progressShown, this, [&](LoadProgressDialog *dialog) {
        // Whatever fails here, the load ends.
        const auto ending = qScopeGuard([&pipe] { pipe.release(); });
        checkedDialog = true;
        QVERIFY(clock.elapsed() >= 400);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(dialog->parentWidget(), &m_fixture.window());
        QCOMPARE(dialog->findChild<QLabel *>(u"LoadProgressLabel"_s)->text(), u"Loading slow.log ..."_s);
        // A pipe has no size: the bar moves to and fro.
        QCOMPARE(dialog->findChild<QProgressBar *>(u"LoadProgressBar"_s)->maximum(), 0);
        auto *cancel = dialog->findChild<QPushButton *>(u"LoadCancelButton"_s);
        QVERIFY(cancel && cancel->isEnabled());
        QVERIFY(!cancel->accessibleName().isEmpty());
        QVERIFY(!dialog->accessibleName().isEmpty());
        // The window repaints while the worker waits for the rest of the file.
        int paints = 0;
        struct PaintCounter : QObject
        {
            int *count;
            explicit PaintCounter(int *c)
                : count(c)
            {
            }
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    ++*count;
                return false;
            }
        } counter(&paints);
        m_fixture.pane()->viewport()->installEventFilter(&counter);
        m_fixture.pane()->viewport()->update();
        QTRY_VERIFY(paints > 0);
        m_fixture.pane()->viewport()->removeEventFilter(&counter);
        // Closing the window is refused while it loads.
        m_fixture.window().close();
        QVERIFY(m_fixture.window().isVisible());
        QCOMPARE(state(), before);
    });
    clock.start();
    m_fixture.window().openLogFiles({path});

    QVERIFY(checkedDialog);
    QVERIFY(keyChangedNothing);
    QVERIFY(secondLoadRefused);
    QVERIFY(m_fixture.errors().texts.isEmpty());
    QVERIFY(!loader()->isLoading());
    QVERIFY(!m_fixture.child<LoadProgressDialog>(u"LoadProgressDialog"_s));
    QCOMPARE(m_fixture.pane()->text(), sampleLog(300));
    QCOMPARE(m_fixture.rowCount(), 300);
    QCOMPARE(m_fixture.row(299), sampleRows(300).back());
}

void TestLoadProgress::cancelKeepsEverything_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << u"button"_s;
    QTest::newRow("Escape") << u"escape"_s;
    QTest::newRow("closing the dialog") << u"close"_s;
}

void TestLoadProgress::cancelKeepsEverything()
{
    QFETCH(QString, how);
    openFirstLog();
    const WindowState before = state();
    const QString path = m_folder.filePath(u"cancelled-%1.log"_s.arg(how));
    SlowLogPipe pipe(path, sampleLog(300).toLatin1());
    QVERIFY(pipe.isValid());
    loader()->setProgressDelay(0);

    const QMetaObject::Connection cancelling
        = connect(loader(), &LogLoader::progressShown, this, [&](LoadProgressDialog *dialog) {
              if (how == u"button")
                  QTest::mouseClick(dialog->findChild<QPushButton *>(u"LoadCancelButton"_s), Qt::LeftButton);
              else if (how == u"escape")
                  QTest::keyClick(dialog, Qt::Key_Escape);
              else
                  dialog->close();
          });
    // Should the cancel not end the load, the pipe ends it.
    QTimer::singleShot(30000, this, [&pipe] { pipe.release(); });
    m_fixture.window().openLogFiles({path});
    disconnect(cancelling);

    QCOMPARE(state(), before);
    QVERIFY(m_fixture.errors().texts.isEmpty());
    QVERIFY(!loader()->isLoading());
    QTRY_VERIFY(!m_fixture.child<LoadProgressDialog>(u"LoadProgressDialog"_s));

    // The worker still waits for the pipe; the next load does not wait for it.
    const QString next = m_folder.filePath(u"next.log"_s);
    QVERIFY(writeContent(next, sampleLog(12).toLatin1()));
    m_fixture.window().openLogFiles({next});
    QCOMPARE(m_fixture.rowCount(), 12);
    pipe.release();
}

QTEST_MAIN(TestLoadProgress)
#include "TestLoadProgress.moc"
