// Menu shortcuts win over the focused control everywhere in the window, but
// for the editing keys of text boxes other than the log pane's companions; a
// disabled item's shortcut does nothing; other windows keep their own keys.
#include "WindowFixture.h"

#include "ColumnLayoutGrid.h"
#include "TextFileDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>

using namespace Qt::StringLiterals;

// Qt Test calls init() before and cleanup() after each test function and each of its data rows, so
// a row starts with the fixture opened anew. The clipboard outlives a row, so the tests that
// compare it set it first. focusTarget() serves the tests where the menu has to win,
// focusOtherTextBox() and pressInFocusWidget() those where the text box has to.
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
    void otherTextBoxesKeepTheirEditKeys_data();
    void otherTextBoxesKeepTheirEditKeys();
    void spinBoxAddedLaterKeepsItsEditKeys();
    void paneKeepsItsEditKeysBesideTheFilter();

private:
    // Focuses the control and selects its whole text; returns it.
    QWidget *focusTarget(const QString &target);
    // Shows the text box, holding "alpha beta" with "beta" selected, and focuses it.
    QWidget *focusOtherTextBox(const QString &target);
    // Presses the keys one after the other, each in the widget that has the focus then.
    static void pressInFocusWidget(const QKeySequence &keys);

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

// Knows "log pane" and "line edit"; any other name means the cell editor. That one comes back null
// when the click opened no line edit, so the tests asking for it check the result before they send
// a key.
QWidget *TestShortcuts::focusTarget(const QString &target)
{
    if (target == u"log pane") {
        // The pane's page comes to the front first, as a widget on a hidden page does not take the
        // focus.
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
    // The click makes the grid open its editor, which is then found as the widget holding the
    // focus.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (editor)
        editor->selectAll();
    return editor;
}

// Takes only what focusTarget() returns: a widget that is not a QLineEdit is cast to the log pane
// without a check.
static QString textOf(QWidget *widget)
{
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    return static_cast<lornet::LogPane *>(widget)->text();
}

// Three targets, three keys and two states of the menu items make 18 rows.
void TestShortcuts::editKeysActOnTheLogPane_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("enabled");
    for (const QString &target : {u"log pane"_s, u"line edit"_s, u"cell editor"_s}) {
        for (const auto &[key, name] :
             {std::pair{Qt::Key_V, "V"}, std::pair{Qt::Key_C, "C"}, std::pair{Qt::Key_X, "X"}}) {
            // The key is cast because Qt Test checks a row's values against the column types, and
            // this column holds int.
            QTest::addRow("%s, Ctrl+%s enabled", qPrintable(target), name) << target << int(key) << true;
            QTest::addRow("%s, Ctrl+%s disabled", qPrintable(target), name) << target << int(key) << false;
        }
    }
}

// Compares the pane, the clipboard and the focused control after one key. In the disabled rows
// nothing may change, even with the pane itself focused and its text selected by focusTarget():
// the key must not fall through to the pane's own editing.
void TestShortcuts::editKeysActOnTheLogPane()
{
    QFETCH(QString, target);
    QFETCH(int, key);
    QFETCH(bool, enabled);
    lornet::LogPane *pane = m_fixture.pane();
    pane->replaceText(u"log text"_s);
    QGuiApplication::clipboard()->setText(u"clip"_s);
    // Comes before focusTarget(), which may turn to the settings page, where Select All fails; see
    // selectAllFromTheSettingsPageFails().
    if (enabled)
        m_fixture.action(u"SelectAll1"_s)->trigger(); // selects the pane's text, enables Cut, Copy, Paste

    QWidget *focused = focusTarget(target);
    QVERIFY(focused);
    QVERIFY(focused->hasFocus());
    const QString focusedText = textOf(focused);
    QTest::keyClick(focused, Qt::Key(key), Qt::ControlModifier);

    // The expected values start as the unchanged ones, right for the disabled rows. Enabled
    // Ctrl+X, for example, leaves the pane empty and "log text" on the clipboard; enabled Ctrl+V
    // puts "clip" over the selected text.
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
    // The pane's text may change by design, but another focused control must neither lose its
    // selected text nor receive the paste.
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

// Select All wins over the cell editor too, but it works on the log pane, which is out of sight on
// the other page. The expected result is one reported error, no selection and Cut still off.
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
    // The counter is a local captured by reference, so the answerer must not be called once this
    // test has returned. An empty optional gives the dialog no file to save to.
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
    // Keyboard focus needs an active window, so the key is sent only after the window system has
    // made this one active.
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QGuiApplication::clipboard()->setText(u"clip"_s);
    other.setFocus();
    QTest::keyClick(&other, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(other.text(), u"clip"_s);
    QCOMPARE(m_fixture.pane()->text(), u"(Paste Log here)"_s);
}

// The first two boxes belong to the window. The other two are made here, long after the window was
// set up, to show that the rule also holds for boxes it did not start with; their parent owns and
// deletes them.
QWidget *TestShortcuts::focusOtherTextBox(const QString &target)
{
    m_fixture.showPage(target == u"line widths box" ? 1 : 0);
    QWidget *box = nullptr;
    if (target == u"filter box")
        box = m_fixture.child<QLineEdit>(u"edtFilter"_s);
    else if (target == u"line widths box")
        box = m_fixture.child<QLineEdit>(u"edtLineWidths"_s);
    else if (target == u"line edit added later")
        box = new QLineEdit(m_fixture.child<QWidget>(u"tabAnalyze"_s));
    else
        box = new QPlainTextEdit(m_fixture.child<QWidget>(u"tabAnalyze"_s));
    // A child added to a parent already on screen stays hidden until it is shown, and hidden it
    // could not take the focus below.
    box->show();
    if (auto *edit = qobject_cast<QLineEdit *>(box)) {
        edit->setText(u"alpha beta"_s);
        // Start 6 and length 4 cover "beta", as positions 6 to 10 do for the plain text edit.
        edit->setSelection(6, 4);
    } else {
        auto *plain = static_cast<QPlainTextEdit *>(box);
        plain->setPlainText(u"alpha beta"_s);
        QTextCursor cursor = plain->textCursor();
        cursor.setPosition(6);
        cursor.setPosition(10, QTextCursor::KeepAnchor);
        // textCursor() returned a copy, so the selection takes effect only when the cursor is set
        // back.
        plain->setTextCursor(cursor);
    }
    box->setFocus();
    return box;
}

// A key sequence serves here as a list of separate presses, not as one chord. The focus is looked
// up anew for each, so a key that moved it would send the next one elsewhere and the caller's
// comparisons would fail. A failed QVERIFY leaves only this helper, not the calling test.
void TestShortcuts::pressInFocusWidget(const QKeySequence &keys)
{
    for (int i = 0; i < keys.count(); ++i) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, keys[i].key(), keys[i].keyboardModifiers());
    }
}

static QString textInBox(QWidget *box)
{
    if (auto *edit = qobject_cast<QLineEdit *>(box))
        return edit->text();
    return static_cast<QPlainTextEdit *>(box)->toPlainText();
}

// Six cases for four boxes make 24 rows, and four more where Ctrl+Y means redo.
void TestShortcuts::otherTextBoxesKeepTheirEditKeys_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QKeySequence>("keys"); // pressed with "alpha beta" in the box, "beta" selected
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<QString>("clipboard"); // "clip" before

    const QKeyCombination cut(Qt::CTRL | Qt::Key_X);
    const QKeyCombination undo(Qt::CTRL | Qt::Key_Z);
    const QKeyCombination typeQ(Qt::Key_Q);
    // Undo does not touch the clipboard: after a cut and Ctrl+Z the box holds "alpha beta" again
    // while the clipboard keeps "beta".
    const struct
    {
        const char *name;
        QKeySequence keys;
        QString boxText;
        QString clipboard;
    } cases[] = {
        {"Ctrl+A, then typing replaces all", QKeySequence(Qt::CTRL | Qt::Key_A, typeQ), u"q"_s, u"clip"_s},
        {"Ctrl+V pastes over the selection", QKeySequence(Qt::CTRL | Qt::Key_V), u"alpha clip"_s, u"clip"_s},
        {"Ctrl+X cuts the selection", QKeySequence(cut), u"alpha "_s, u"beta"_s},
        {"Ctrl+C copies, typing replaces the selection", QKeySequence(Qt::CTRL | Qt::Key_C, typeQ), u"alpha q"_s,
         u"beta"_s},
        {"Ctrl+Z undoes a cut", QKeySequence(cut, undo), u"alpha beta"_s, u"beta"_s},
        {"Ctrl+Shift+Z redoes it", QKeySequence(cut, undo, Qt::CTRL | Qt::SHIFT | Qt::Key_Z), u"alpha "_s, u"beta"_s},
    };
    // Ctrl+Y redoes where the platform makes it a redo key, as the offscreen platform does.
    const QKeyCombination redoY(Qt::CTRL | Qt::Key_Y);
    const bool redoesWithY = QKeySequence::keyBindings(QKeySequence::Redo).contains(QKeySequence(redoY));
    for (const QString &target :
         {u"filter box"_s, u"line widths box"_s, u"line edit added later"_s, u"plain text edit added later"_s}) {
        for (const auto &each : cases)
            QTest::addRow("%s, %s", qPrintable(target), each.name)
                << target << each.keys << each.boxText << each.clipboard;
        if (redoesWithY)
            QTest::addRow("%s, Ctrl+Y redoes it", qPrintable(target))
                << target << QKeySequence(cut, undo, redoY) << u"alpha "_s << u"beta"_s;
    }
}

void TestShortcuts::otherTextBoxesKeepTheirEditKeys()
{
    QFETCH(QString, target);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, boxText);
    QFETCH(QString, clipboard);
    lornet::LogPane *pane = m_fixture.pane();
    pane->replaceText(u"log text"_s);
    QGuiApplication::clipboard()->setText(u"clip"_s);
    // Selects the pane's text and enables Cut, Copy and Paste: a key that reached them would change the pane.
    m_fixture.action(u"SelectAll1"_s)->trigger();
    // With Paste off the pane would stay unchanged whatever the box did, and the test would prove
    // nothing.
    QVERIFY(m_fixture.action(u"Paste1"_s)->isEnabled());

    QWidget *box = focusOtherTextBox(target);
    QVERIFY(box->hasFocus());
    pressInFocusWidget(keys);

    QCOMPARE(textInBox(box), boxText);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    QCOMPARE(pane->text(), u"log text"_s);
    // The focus must not have moved to the pane, as it would if a menu command had taken the key.
    QCOMPARE(QApplication::focusWidget(), box);
    QVERIFY(m_fixture.errors().texts.isEmpty());
}

// A spin box holds the focus itself on behalf of its inner line edit, so the focus widget is no
// QLineEdit here. Both keys have to reach it: only if Ctrl+A selected the 42 does the pasted 7
// replace it.
void TestShortcuts::spinBoxAddedLaterKeepsItsEditKeys()
{
    m_fixture.pane()->replaceText(u"log text"_s);
    m_fixture.action(u"SelectAll1"_s)->trigger();
    m_fixture.showPage(1);
    auto *spinBox = new QSpinBox(m_fixture.child<QWidget>(u"Panel4"_s));
    spinBox->setValue(42);
    spinBox->show();
    spinBox->setFocus();
    QGuiApplication::clipboard()->setText(u"7"_s);

    pressInFocusWidget(QKeySequence(Qt::CTRL | Qt::Key_A, Qt::CTRL | Qt::Key_V));
    QCOMPARE(spinBox->text(), u"7"_s);
    QCOMPARE(m_fixture.pane()->text(), u"log text"_s);
    QVERIFY(spinBox->hasFocus());
}

// The reverse of the tests above: once the pane has the focus, the keys act on it again and the
// filter box, focused just before, keeps its "word".
void TestShortcuts::paneKeepsItsEditKeysBesideTheFilter()
{
    auto *filter = m_fixture.child<QLineEdit>(u"edtFilter"_s);
    filter->setFocus();
    QTest::keyClicks(filter, u"word"_s);
    QGuiApplication::clipboard()->setText(u"pasted log"_s);

    m_fixture.clickPane(); // the first click selects the whole text
    QTest::keyClick(m_fixture.pane(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_fixture.pane()->text(), u"pasted log"_s);
    QTest::keyClick(m_fixture.pane(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(m_fixture.pane()->selectionLength(), m_fixture.pane()->textLength());
    QTest::keyClick(m_fixture.pane(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"pasted log"_s);
    QCOMPARE(filter->text(), u"word"_s);
}

// The include below brings in the meta-object code for the class declared in this source; through
// it the test runner finds the private slots.
QTEST_MAIN(TestShortcuts)
#include "TestShortcuts.moc"
