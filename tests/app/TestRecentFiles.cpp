// The File menu's Recent Logs and Recent Settings, kept between runs of the
// window in a settings folder of the test's own.
#include "WindowFixture.h"

#include "RecentFiles.h"
#include "TextFileDialog.h"

#include "TestFiles.h"
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>

#include <QTest>

using namespace Qt::StringLiterals;
using lornet::TextFileDialog;

// Drives the File menu of the real window through opens, saves and restarts, and checks what its
// two recent menus list. init() points QSettings at a new temporary folder before the window
// opens, so each test starts with empty lists. restart() closes and reopens the window on that
// same folder, so what the menus show afterwards was read back from the stored settings. answer()
// gives a file dialog its path in advance, and entries() reads a menu back as paths.
class TestRecentFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void menusStandBeforeExit();
    void unitKeepsEightNewestFirst();
    void logsOpenedAndSavedSurviveARestart();
    void settingsLoadedAndSavedSurviveARestart();
    void missingFileLeavesTheList();

private:
    void answer(const QString &dialog, const QString &path);
    // Looked up anew at each call: a pointer kept from before restart() would belong to the window
    // that was closed.
    QMenu *menu(const QString &objectName) const { return m_fixture.child<QMenu>(objectName); }
    // The paths of a recent menu's entries, top to bottom.
    QStringList entries(const QString &menuName) const;
    void restart();

    WindowFixture m_fixture;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QTemporaryDir> m_settingsFolder;
};

void TestRecentFiles::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_settingsFolder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid() && m_settingsFolder->isValid());
    // Has to come before the window opens, because QSettings objects that already exist keep their
    // old path.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsFolder->path());
    QVERIFY(m_fixture.open());
}

void TestRecentFiles::cleanup()
{
    // The window goes first, while both folders still exist, so nothing it does on closing meets a
    // deleted folder.
    m_fixture.close();
    m_folder.reset();
    m_settingsFolder.reset();
}

void TestRecentFiles::answer(const QString &dialog, const QString &path)
{
    // The path is captured by value: the dialog calls this function later, when answer() has
    // returned.
    m_fixture.child<TextFileDialog>(dialog)->setAnswerer([path](const QFileDialog &) {
        return std::optional(TextFileDialog::Answer{path, -1});
    });
}

QStringList TestRecentFiles::entries(const QString &menuName) const
{
    QStringList paths;
    for (const QAction *entry : menu(menuName)->actions()) {
        // Hidden actions are skipped, since a menu may hold entries that the user does not see.
        if (entry->isVisible())
            paths.append(entry->data().toString());
    }
    return paths;
}

void TestRecentFiles::restart()
{
    m_fixture.close();
    QVERIFY(m_fixture.open());
}

void TestRecentFiles::menusStandBeforeExit()
{
    const QList<QAction *> items = m_fixture.child<QMenu>(u"File1"_s)->actions();
    QStringList names;
    // An item that opens a submenu is listed under the submenu's object name, other items under
    // their own.
    for (const QAction *item : items)
        names.append(item->menu() ? item->menu()->objectName() : item->objectName());
    QCOMPARE(names,
             (QStringList{u"Open1"_s, u"OpenMailFolder1"_s, u"Save1"_s, u"RecentLogs"_s, u"RecentSettings"_s, u"N1"_s,
                          u"Quit1"_s}));
    QCOMPARE(items.at(3)->text(), u"Recent &Logs"_s);
    QCOMPARE(items.at(4)->text(), u"Recent Se&ttings"_s);
    // Nothing yet: greyed.
    QVERIFY(!items.at(3)->isEnabled());
    QVERIFY(!items.at(4)->isEnabled());
}

void TestRecentFiles::unitKeepsEightNewestFirst()
{
    // Works on the list class without the menus; its entries still land in the settings folder set
    // by init().
    lornet::RecentFiles recent(u"Unit"_s);
    // Ten files for eight places: f1 and f2 drop out, leaving f10 down to f3.
    for (int i = 1; i <= 10; ++i)
        recent.add(m_folder->filePath(u"f%1.txt"_s.arg(i)));
    recent.add(m_folder->filePath(u"f5.txt"_s)); // again: to the front, once
    QStringList expected{m_folder->filePath(u"f5.txt"_s)};
    // With f5 moved to the front the expected order is f5, f10, f9, f8, f7, f6, f4, f3, still
    // eight entries.
    for (int i = 10; i >= 3; --i) {
        if (i != 5)
            expected.append(m_folder->filePath(u"f%1.txt"_s.arg(i)));
    }
    QCOMPARE(recent.files(), expected);
    recent.remove(m_folder->filePath(u"f10.txt"_s));
    // A second object reads the list while the first is still alive, so the removal must already
    // be stored: eight less f10 makes seven.
    QCOMPARE(lornet::RecentFiles(u"Unit"_s).files().size(), 7);
    QVERIFY(lornet::RecentFiles(u"Other"_s).files().isEmpty());
}

void TestRecentFiles::logsOpenedAndSavedSurviveARestart()
{
    const QString first = writeTestFile(*m_folder, u"first.txt"_s, "one\r\n");
    // The "&" in this name is for the check of the entry's text further down.
    const QString second = writeTestFile(*m_folder, u"second & more.txt"_s, "two\r\n");
    answer(u"OpenTextFileDialog1"_s, first);
    m_fixture.action(u"Open1"_s)->trigger();
    answer(u"OpenTextFileDialog1"_s, second);
    m_fixture.action(u"Open1"_s)->trigger();
    const QString saved = m_folder->filePath(u"saved.txt"_s);
    answer(u"SaveTextFileDialog1"_s, saved);
    m_fixture.action(u"Save1"_s)->trigger();
    QVERIFY(m_fixture.errors().texts.isEmpty());
    QCOMPARE(entries(u"RecentLogs"_s), (QStringList{saved, second, first}));

    restart();
    QCOMPARE(entries(u"RecentLogs"_s), (QStringList{saved, second, first}));
    QVERIFY(entries(u"RecentSettings"_s).isEmpty());
    const QList<QAction *> items = menu(u"RecentLogs"_s)->actions();
    QVERIFY(menu(u"RecentLogs"_s)->menuAction()->isEnabled());
    // The second entry gets the key 2. The "&" of the file name has to be doubled, or the menu
    // would take it for a shortcut mark and not show it.
    QCOMPARE(items.at(1)->text(), u"&2 "_s + QDir::toNativeSeparators(second).replace(u"&"_s, u"&&"_s));

    // Choosing an entry opens that file, which moves to the top.
    items.at(2)->trigger();
    QCOMPARE(m_fixture.pane()->toPlainText(), u"one\n"_s);
    QCOMPARE(entries(u"RecentLogs"_s), (QStringList{first, saved, second}));
    QVERIFY(m_fixture.errors().texts.isEmpty());
}

void TestRecentFiles::settingsLoadedAndSavedSurviveARestart()
{
    const QString settings = m_folder->filePath(u"layout.xml"_s);
    auto *skipLines = m_fixture.child<QLineEdit>(u"edtSkipLines"_s);
    skipLines->setText(u"7"_s);
    answer(u"SaveTextFileDialog1"_s, settings);
    m_fixture.child<QAbstractButton>(u"ToolButton4"_s)->click();
    QVERIFY(m_fixture.errors().texts.isEmpty());
    QCOMPARE(entries(u"RecentSettings"_s), QStringList{settings});
    QVERIFY(entries(u"RecentLogs"_s).isEmpty());

    restart();
    // The edited 7 does not outlive the restart, so the 7 found after choosing the entry can come
    // just from the settings file.
    QCOMPARE(m_fixture.child<QLineEdit>(u"edtSkipLines"_s)->text(), u"3"_s);
    menu(u"RecentSettings"_s)->actions().first()->trigger();
    QCOMPARE(m_fixture.child<QLineEdit>(u"edtSkipLines"_s)->text(), u"7"_s);
    QVERIFY(m_fixture.errors().texts.isEmpty());
}

void TestRecentFiles::missingFileLeavesTheList()
{
    const QString kept = writeTestFile(*m_folder, u"kept.txt"_s, "kept\r\n");
    const QString gone = writeTestFile(*m_folder, u"gone.txt"_s, "gone\r\n");
    // "gone" is opened last, so it stands at the top of the menu and its text is in the pane.
    for (const QString &path : {kept, gone}) {
        answer(u"OpenTextFileDialog1"_s, path);
        m_fixture.action(u"Open1"_s)->trigger();
    }
    QVERIFY(QFile::remove(gone));
    // Choosing the deleted file must give one error, keep the text already in the pane and drop
    // the entry. The second restart shows that the removal was stored too.
    menu(u"RecentLogs"_s)->actions().first()->trigger();
    QCOMPARE(m_fixture.errors().texts.size(), 1);
    QVERIFY2(m_fixture.errors().texts.first().contains(u"gone.txt"_s), qPrintable(m_fixture.errors().texts.first()));
    QCOMPARE(m_fixture.pane()->toPlainText(), u"gone\n"_s);
    QCOMPARE(entries(u"RecentLogs"_s), QStringList{kept});
    restart();
    QCOMPARE(entries(u"RecentLogs"_s), QStringList{kept});
}

QTEST_MAIN(TestRecentFiles)
#include "TestRecentFiles.moc"
