// A big file's lines and its first run are made on the loader's worker and
// then shown at once: the window ends as the same run on the window's thread
// leaves it (rows, widths, captions, status, errors, the way from a row to
// its record), and the loader's preparation stage shows progress, can be
// cancelled and passes its failures on.
#include "TestFiles.h"
#include "WindowFixture.h"

#include "LargeTextView.h"
#include "LoadProgressDialog.h"
#include "LogLoader.h"

#include "lornet/analysis/Error.h"
#include "lornet/logfile/LoadProgress.h"

#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;
using lornet::LoadProgress;
using lornet::LoadProgressDialog;
using lornet::LogLoader;

namespace {

// What the window shows of a run.
struct RunOutcome
{
    std::vector<QStringList> rows;
    QList<int> widths;
    QStringList captions;
    QString facts;
    QString lastError;
    // The selection in the big text after Enter on the sixth row. It stays -1, -1 when there are
    // fewer than six rows or the pane has no large text view.
    std::pair<qsizetype, qsizetype> recordOfRow{-1, -1};
    bool damageShown = false;
    QString damage;

    // Compares all members, so a field added here joins the check by itself; toString() below has
    // to be extended by hand.
    bool operator==(const RunOutcome &) const = default;
};

// QCOMPARE finds this overload through the namespace of RunOutcome and frees the returned text
// itself. Of the rows only the number is printed, so outcomes that differ in a single cell can
// read alike in the failure message.
char *toString(const RunOutcome &outcome)
{
    return QTest::toString(u"%1 rows, widths %2, captions %3, status \"%4\", error \"%5\", record %6-%7, damage %8"_s
                               .arg(outcome.rows.size())
                               .arg([&] {
                                   QStringList widths;
                                   for (int width : outcome.widths)
                                       widths << QString::number(width);
                                   return widths.join(u',');
                               }())
                               .arg(outcome.captions.join(u','), outcome.facts, outcome.lastError)
                               .arg(outcome.recordOfRow.first)
                               .arg(outcome.recordOfRow.second)
                               .arg(outcome.damageShown ? outcome.damage : u"none"_s));
}

} // namespace

class TestBigLoad : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each of its data rows, so every case starts with a newly
    // opened window. The folder lives as long as the test object and is shared by them.
    void init();
    void cleanup();

    void bigLoadEndsAsRunOnWindowThread_data();
    void bigLoadEndsAsRunOnWindowThread();
    void sameBigTextAgainChangesNothing();
    void preparationShowsItsProgress();
    void cancelEndsPreparation();
    void preparationFailurePassesOn();

private:
    QLineEdit *edit(const QString &name) const { return m_fixture.child<QLineEdit>(name); }
    RunOutcome outcome();
    LogLoader *loader() const { return m_fixture.child<LogLoader>(u"LogLoader"_s); }

    WindowFixture m_fixture;
    QTemporaryDir m_folder;
};

void TestBigLoad::init()
{
    QVERIFY(m_folder.isValid());
    QVERIFY(m_fixture.open());
}

void TestBigLoad::cleanup()
{
    m_fixture.close();
}

// Gathers the state by reading the widgets and, for the last part, by using them: it moves the
// focus and the current row and presses Enter, which can change the selection in the pane. Both
// outcomes of a comparison must therefore be taken through this method.
RunOutcome TestBigLoad::outcome()
{
    RunOutcome result;
    for (int row = 0; row < m_fixture.rowCount(); ++row)
        result.rows.push_back(m_fixture.row(row));
    lornet::ResultListView *list = m_fixture.list();
    for (int column = 0; column < list->model()->columnCount(); ++column)
        result.widths << list->horizontalHeader()->sectionSize(column);
    result.captions = m_fixture.captions();
    result.facts = m_fixture.child<QLabel>(u"lblStatusFacts"_s)->text();
    // With no errors yet the index is -1, for which value() gives an empty text instead of
    // failing.
    result.lastError = m_fixture.errors().texts.value(m_fixture.errors().texts.size() - 1);
    // isVisible() is true only while the parents are visible too, so the window has to be open
    // here.
    result.damageShown = m_fixture.child<QWidget>(u"DamageBar"_s)->isVisible();
    result.damage = m_fixture.child<QLabel>(u"DamageText"_s)->text();
    // Row index 5 needs six rows. The small log has 7, so the way to the record is also tried
    // after a failed run that left those rows in place.
    if (m_fixture.rowCount() > 5) {
        list->setFocus();
        list->setCurrentIndex(list->model()->index(5, 0));
        QTest::keyClick(list, Qt::Key_Enter);
        if (lornet::LargeTextView *view = m_fixture.pane()->largeTextView())
            result.recordOfRow = {view->selectionStart(), view->selectionEnd()};
    }
    return result;
}

void TestBigLoad::bigLoadEndsAsRunOnWindowThread_data()
{
    QTest::addColumn<QString>("skipLines");
    QTest::addColumn<QString>("dataLines");
    QTest::addColumn<QString>("lineWidths");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("quoted");
    QTest::addColumn<int>("records");

    QTest::newRow("default layout") << u"3"_s << u"3"_s << u"70, 96"_s << 300 << false << false << 300;
    // One row more than there are records: the reply marks leave a line with only "> " after the
    // final newline, and that line begins a record of its own.
    QTest::newRow("mail damage: a quoted reply") << u"3"_s << u"3"_s << u"70, 96"_s << 301 << false << true << 300;
    QTest::newRow("no line widths") << u"3"_s << u"3"_s << u""_s << 300 << false << false << 300;
    // Nothing is skipped, so the 3 lines before the records count as data: 3 + 3 × 300 = 903
    // lines, which in twos make 451 full records and a part of one, 452 rows.
    QTest::newRow("two-line records") << u"0"_s << u"2"_s << u""_s << 452 << false << false << 300;
    // Skipping more lines than the text has is no error: the table ends up empty and no message is
    // added.
    QTest::newRow("skip past the text") << u"100000"_s << u"3"_s << u""_s << 0 << false << false << 300;
    // Fails before the rows are cleared: the small log's rows stay.
    QTest::newRow("no line per record") << u"3"_s << u"0"_s << u""_s << 7 << true << false << 300;
    // The run fails on the text "three": one error is added and the 7 rows of the small log stay.
    QTest::newRow("skip count no number") << u"three"_s << u"3"_s << u""_s << 7 << true << false << 300;
    // Enough records to be cut in parts on several threads, both on the worker and on the window's thread.
    QTest::newRow("records cut in parts") << u"3"_s << u"3"_s << u"70, 96"_s << 40000 << false << false << 40000;
    QTest::newRow("records cut in parts, no line widths")
        << u"3"_s << u"3"_s << u""_s << 40000 << false << false << 40000;
    // So many lines that the window looks for mail damage beside its run.
    QTest::newRow("mail damage looked for beside the run")
        << u"3"_s << u"3"_s << u"70, 96"_s << 100001 << false << true << 100000;
}

// Opens a small log, then the big one with the case's settings, and notes what the window shows.
// Analyze1 then runs over the same text with the same settings, and the outcome must be equal. The
// small log comes first so that a failing run has rows to leave untouched.
void TestBigLoad::bigLoadEndsAsRunOnWindowThread()
{
    QFETCH(QString, skipLines);
    QFETCH(QString, dataLines);
    QFETCH(QString, lineWidths);
    QFETCH(int, rows);
    QFETCH(bool, fails);
    QFETCH(bool, quoted);
    QFETCH(int, records);

    QString log = sampleLog(records);
    // Marks each line as a mail reply does: "a\nb\n" becomes "> a\n> b\n> ", with a mark after the
    // last newline too.
    if (quoted)
        log = u"> "_s + log.replace(u"\n"_s, u"\n> "_s);
    const QString small = m_folder.filePath(u"small.log"_s);
    const QString big = m_folder.filePath(u"big.log"_s);
    QVERIFY(writeContent(small, sampleLog(7).toLatin1()));
    QVERIFY(writeContent(big, log.toLatin1()));
    m_fixture.window().openLogFiles({small});
    QCOMPARE(m_fixture.rowCount(), 7);
    // The sample of 300 records is big for the pane now.
    m_fixture.pane()->setLargeTextThreshold(1000);
    // Set only after the small log is in, so that its 7 rows come from the settings the window
    // opened with.
    edit(u"edtSkipLines"_s)->setText(skipLines);
    edit(u"edtDataLines"_s)->setText(dataLines);
    edit(u"edtLineWidths"_s)->setText(lineWidths);

    const int errorsBefore = int(m_fixture.errors().texts.size());
    m_fixture.window().openLogFiles({big});
    // Makes sure the text took the path for big files; below the threshold the comparison would
    // prove nothing about it.
    QVERIFY(m_fixture.pane()->largeTextView());
    QCOMPARE(m_fixture.pane()->text(), log);
    QCOMPARE(m_fixture.rowCount(), rows);
    QCOMPARE(m_fixture.errors().texts.size(), errorsBefore + (fails ? 1 : 0));
    // sampleRows() describes the unquoted sample cut with 3 lines skipped and 3 a record, so the
    // other cases are checked by their row count and the second run alone. The line widths make no
    // difference to the expected cells.
    if (skipLines == u"3"_s && !fails && !quoted) {
        const std::vector<QStringList> expected = sampleRows(records);
        for (int row = 0; row < records; ++row) {
            if (m_fixture.row(row) != expected[size_t(row)])
                QFAIL(qPrintable(u"row %1: %2"_s.arg(row).arg(m_fixture.row(row).join(u'|'))));
        }
    }
    // Must be taken before Analyze1 runs, which replaces what the load has left.
    const RunOutcome loaded = outcome();
    if (quoted)
        QVERIFY(loaded.damageShown);

    // The same run on the window's thread.
    m_fixture.action(u"Analyze1"_s)->trigger();
    // A failing case fails again in the second run, so two errors have come since the count was
    // taken.
    QCOMPARE(m_fixture.errors().texts.size(), errorsBefore + (fails ? 2 : 0));
    QCOMPARE(outcome(), loaded);
}

void TestBigLoad::sameBigTextAgainChangesNothing()
{
    const QString big = m_folder.filePath(u"big.log"_s);
    QVERIFY(writeContent(big, sampleLog(300).toLatin1()));
    m_fixture.pane()->setLargeTextThreshold(1000);
    m_fixture.window().openLogFiles({big});
    QCOMPARE(m_fixture.rowCount(), 300);
    // The spies are made after the first load, whose signals are expected, so they count only what
    // the second one sets off.
    QSignalSpy changes(m_fixture.pane(), &lornet::LogPane::changed);
    QSignalSpy resets(&m_fixture.list()->resultModel(), &QAbstractItemModel::modelReset);
    m_fixture.window().openLogFiles({big});
    QCOMPARE(changes.count(), 0);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(m_fixture.rowCount(), 300);
}

void TestBigLoad::preparationShowsItsProgress()
{
    const QString path = m_folder.filePath(u"log.txt"_s);
    QVERIFY(writeContent(path, sampleLog(3).toLatin1()));
    // Without a delay the dialog comes up even for this tiny file, which would otherwise be loaded
    // before it is due.
    loader()->setProgressDelay(0);
    // The flags tie two threads together: the preparation sets halfway and then waits, the handler
    // on the window's thread reads the bar and sets checked, which lets the preparation end. Both
    // are atomic because each is written by one thread and read by the other.
    std::atomic<bool> halfway = false;
    std::atomic<bool> checked = false;
    int shownSteps = -1;
    int barSteps = -1;
    connect(loader(), &LogLoader::progressShown, this, [&](LoadProgressDialog *dialog) {
        auto *bar = dialog->findChild<QProgressBar *>(u"LoadProgressBar"_s);
        QTRY_VERIFY(halfway.load());
        // The dialog updates its bar every tenth of a second.
        QTest::qWait(300);
        shownSteps = bar->value();
        barSteps = bar->maximum();
        checked = true;
    });
    // The preparation reports 5 of 10 steps and stays there until the bar has been read, so the
    // value cannot move on in between.
    const std::optional<lornet::CombinedLogFiles> files
        = loader()->load({path}, std::nullopt, [&](lornet::CombinedLogFiles &, LoadProgress &progress) {
              progress.setTotal(10);
              progress.advance(5);
              halfway = true;
              while (!checked.load())
                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
          });
    QVERIFY(files);
    QCOMPARE(files->text, sampleLog(3));
    // The load's two thirds and half of the last third.
    QVERIFY(barSteps > 0);
    // 2/3 + 1/3 × 5/10 = 5/6, about 0.833 of the bar. The margin of 0.01 leaves room for whole bar
    // steps.
    QVERIFY2(qAbs(double(shownSteps) / barSteps - 5.0 / 6.0) < 0.01, qPrintable(QString::number(shownSteps)));
}

void TestBigLoad::cancelEndsPreparation()
{
    const QString path = m_folder.filePath(u"log.txt"_s);
    QVERIFY(writeContent(path, sampleLog(3).toLatin1()));
    loader()->setProgressDelay(0);
    // Shared pointers, captured by value, because the preparation may still be running when load()
    // returns: locals captured by reference could be gone by the time it writes to them.
    auto started = std::make_shared<std::atomic<bool>>(false);
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    // The dialog shows before the file is read: the cancel waits for the
    // preparation, so that it is the preparation the cancel ends.
    connect(loader(), &LogLoader::progressShown, this, [started](LoadProgressDialog *dialog) {
        QTRY_VERIFY_WITH_TIMEOUT(started->load(), 30000);
        dialog->close();
    });
    const std::optional<lornet::CombinedLogFiles> files
        = loader()->load({path}, std::nullopt, [started, stopped](lornet::CombinedLogFiles &, LoadProgress &progress) {
              *started = true;
              // The loop below ends only by the exception from throwIfCancelled(). The guard sets
              // the flag while that exception unwinds, so stopped means that the preparation has
              // really been left.
              const auto noted = qScopeGuard([stopped] { *stopped = true; });
              for (;;) {
                  progress.throwIfCancelled();
                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
              }
          });
    // A cancelled load gives an empty result, where a failed one throws.
    QVERIFY(!files);
    QVERIFY(!loader()->isLoading());
    // Waits, as the worker can notice the cancel a little after load() has returned.
    QTRY_VERIFY(stopped->load());
}

// The error is thrown inside the preparation and must come out of load() as a lornet::Error, on
// the thread that called it. The loader must then be idle again, or it would still count as
// loading after the failure.
void TestBigLoad::preparationFailurePassesOn()
{
    const QString path = m_folder.filePath(u"log.txt"_s);
    QVERIFY(writeContent(path, sampleLog(3).toLatin1()));
    QVERIFY_THROWS_EXCEPTION(lornet::Error, loader()->load({path}, std::nullopt, [](auto &, auto &) {
        throw lornet::Error(u"prepared badly"_s);
    }));
    QVERIFY(!loader()->isLoading());
}

// The Q_OBJECT class is declared in this source file, so moc's output has to be included below it.
QTEST_MAIN(TestBigLoad)
#include "TestBigLoad.moc"
