// Menu shortcuts win over the focused control everywhere in the window; a
// disabled item's shortcut does nothing; other windows keep their own keys.
#include "WindowFixture.h"

#include "TextFileDialog.h"
#include "ColumnLayoutGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

class TestShortcuts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void editKeysActOnTheLogPane_data();
    void editKeysActOnTheLogPane();
    void exitFromTheCellEditor();
    void selectAllFromTheSettingsPageFails();
    void saveFromTheSettingsPage();
    void otherWindowsKeepTheirKeys();

private:
    // Focuses the control and selects its whole text; returns it.
    QWidget *focusTarget(const QString &target);

    WindowFixture m_fixture;
};

void TestShortcuts::init()
{
    QVERIFY(m_fixture.open());
}

void TestShortcuts::cleanup()
{
    m_fixture.close();
}

QWidget *TestShortcuts::focusTarget(const QString &target)
{
    if (target == u"log pane") {
        m_fixture.showPage(0);
        m_fixture.pane()->setFocus();
        m_fixture.pane()->selectAll();
        return m_fixture.pane();
    }
    m_fixture.showPage(1);
    if (target == u"line edit") {
        auto *edit = m_fixture.child<QLineEdit>(u"edtSkipLines"_s);
        edit->setFocus();
        edit->selectAll();
        return edit;
    }
    auto *grid = m_fixture.child<lornet::ColumnLayoutGrid>(u"lstSettings"_s);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (editor)
        editor->selectAll();
    return editor;
}

static QString textOf(QWidget *widget)
{
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    return static_cast<lornet::LogPane *>(widget)->text();
}

void TestShortcuts::editKeysActOnTheLogPane_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("enabled");
    for (const QString &target : {u"log pane"_s, u"line edit"_s, u"cell editor"_s}) {
        for (const auto &[key, name] : {std::pair{Qt::Key_V, "V"}, std::pair{Qt::Key_C, "C"}, std::pair{Qt::Key_X, "X"}}) {
            QTest::addRow("%s, Ctrl+%s enabled", qPrintable(target), name) << target << int(key) << true;
            QTest::addRow("%s, Ctrl+%s disabled", qPrintable(target), name) << target << int(key) << false;
        }
    }
}

void TestShortcuts::editKeysActOnTheLogPane()
{
    QFETCH(QString, target);
    QFETCH(int, key);
    QFETCH(bool, enabled);
    lornet::LogPane *pane = m_fixture.pane();
    pane->replaceText(u"log text"_s);
    QGuiApplication::clipboard()->setText(u"clip"_s);
    if (enabled)
        m_fixture.action(u"SelectAll1"_s)->trigger(); // selects the pane's text, enables Cut, Copy, Paste

    QWidget *focused = focusTarget(target);
    QVERIFY(focused);
    QVERIFY(focused->hasFocus());
    const QString focusedText = textOf(focused);
    QTest::keyClick(focused, Qt::Key(key), Qt::ControlModifier);

    QString paneText = u"log text"_s;
    QString clipboard = u"clip"_s;
    if (enabled && key == Qt::Key_V)
        paneText = u"clip"_s;
    if (enabled && key == Qt::Key_C)
        clipboard = u"log text"_s;
    if (enabled && key == Qt::Key_X) {
        paneText.clear();
        clipboard = u"log text"_s;
    }
    QCOMPARE(pane->text(), paneText);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    if (focused != pane)
        QCOMPARE(textOf(focused), focusedText);
    QVERIFY(m_fixture.errors().texts.isEmpty());
}

void TestShortcuts::exitFromTheCellEditor()
{
    QWidget *editor = focusTarget(u"cell editor"_s);
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_E, Qt::ControlModifier);
    QVERIFY(!m_fixture.window().isVisible());
}

void TestShortcuts::selectAllFromTheSettingsPageFails()
{
    QWidget *editor = focusTarget(u"cell editor"_s);
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(m_fixture.errors().texts, QStringList{u"Cannot focus a disabled or invisible window."_s});
    QVERIFY(!m_fixture.window().allSelected());
    QVERIFY(!m_fixture.action(u"Cut1"_s)->isEnabled());
}

void TestShortcuts::saveFromTheSettingsPage()
{
    int shown = 0;
    m_fixture.child<lornet::TextFileDialog>(u"SaveTextFileDialog1"_s)->setAnswerer([&shown](const QFileDialog &) {
        ++shown;
        return std::optional<lornet::TextFileDialog::Answer>();
    });
    QWidget *edit = focusTarget(u"line edit"_s);
    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(shown, 1);
}

void TestShortcuts::otherWindowsKeepTheirKeys()
{
    // A window of its own, as a file dialog is: its Ctrl+V pastes, though the menu's Paste is off.
    QLineEdit other;
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QGuiApplication::clipboard()->setText(u"clip"_s);
    other.setFocus();
    QTest::keyClick(&other, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(other.text(), u"clip"_s);
    QCOMPARE(m_fixture.pane()->text(), u"(Paste Log here)"_s);
}

QTEST_MAIN(TestShortcuts)
#include "TestShortcuts.moc"
