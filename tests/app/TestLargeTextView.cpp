// The log pane with a text above its large-text threshold: the large text
// view edits, selects, copies and saves as the pane does with a small text,
// and raises the same events. The threshold is set tiny so that small
// fixtures drive it; most cases run in both modes and must agree.
#include "WindowFixture.h"

#include "LargeTextView.h"
#include "TextFileDialog.h"

#include "lornet/analysis/Error.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

using namespace Qt::StringLiterals;
using lornet::TextFileDialog;

namespace {

// The fixtures that have to appear large are all longer than this, so a few characters are enough
// to bring up the large text view.
constexpr qsizetype TinyThreshold = 2;

} // namespace

// Most cases follow one path: show() puts a text into the pane in the wanted mode, press() sends
// keys to whatever has the focus, and the result is read back through the pane, which answers for
// both modes. Caret and selection are read through position() and anchor(), which ask whichever
// editor is in use.
class TestLargeTextView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void editsAsTheSmallPane_data();
    void editsAsTheSmallPane();
    void caretKeysAsTheSmallPane_data();
    void caretKeysAsTheSmallPane();
    void undoesAsTheSmallPane_data();
    void undoesAsTheSmallPane();
    void undoPutsTheSelectionBack_data();
    void undoPutsTheSelectionBack();
    void undoesAcrossTheSwitchToLarge_data();
    void undoesAcrossTheSwitchToLarge();
    void scrollsToTheLongestPastedLine();
    void firstClickSelectsAllThenClicksArePlain();
    void dragSelectsAndEnablesCutAndCopy();
    void copyGivesTheSmallPanesText();
    void wheelAndSelectLinesScroll();
    void saveWritesTheLoadedBytes_data();
    void saveWritesTheLoadedBytes();
    void switchesBetweenSmallAndLarge();
    void undoesAReplacementOfALoadedText();
    void droppedFilesOpen();

private:
    // The pane with `text`, shown large or small, focused, caret at the start;
    // after a Select All, so that Cut, Copy and Paste are enabled and clicks are plain.
    void show(const QString &text, bool large);
    // The widget that takes keys and its text area.
    QWidget *keyTarget() const;
    // Mouse, wheel and drop events go to the viewport of a scroll area, not to the scroll area
    // itself, so tests that send them need this rather than keyTarget().
    QWidget *textArea() const;
    qsizetype position() const;
    qsizetype anchor() const;
    void press(const QString &token);

    WindowFixture m_fixture;
};

void TestLargeTextView::init()
{
    QVERIFY(m_fixture.open());
}

// The clipboard outlives the window, so it is emptied here; otherwise a text copied by one case
// could be pasted by the next.
void TestLargeTextView::cleanup()
{
    m_fixture.close();
    QGuiApplication::clipboard()->clear();
}

void TestLargeTextView::show(const QString &text, bool large)
{
    lornet::LogPane *pane = m_fixture.pane();
    // The threshold has to be set before the text, because replaceText() picks the mode by the
    // threshold in force at that moment.
    pane->setLargeTextThreshold(large ? TinyThreshold : 1'000'000);
    pane->replaceText(text);
    QCOMPARE(pane->largeTextView() != nullptr, large);
    pane->setFocus();
    // Focus can arrive after a turn of the event loop, so this waits for it; press() sends its
    // keys to the focused widget and would miss the editor otherwise.
    QTRY_VERIFY(keyTarget()->hasFocus());
    // The trigger depends on the flag because Select All, used while the flag is set, leaves it
    // cleared, as the first-click case shows. Ctrl+Home then drops the selection and puts the
    // caret at position 0.
    if (!m_fixture.window().allSelected())
        m_fixture.action(u"SelectAll1"_s)->trigger();
    QTest::keyClick(keyTarget(), Qt::Key_Home, Qt::ControlModifier);
}

// Looked up afresh on each call, since a paste or a replaced text can bring the large text view in
// or take it away in the middle of a test.
QWidget *TestLargeTextView::keyTarget() const
{
    lornet::LogPane *pane = m_fixture.pane();
    // The cast gives both branches a common type; the two editors are different classes.
    return pane->largeTextView() ? static_cast<QWidget *>(pane->largeTextView()) : pane;
}

QWidget *TestLargeTextView::textArea() const
{
    lornet::LogPane *pane = m_fixture.pane();
    return pane->largeTextView() ? pane->largeTextView()->viewport() : pane->viewport();
}

// Both editors count a line break as one position although text() writes it as two characters, so
// "ab\r\ncd" has its "c" at 3 in either mode.
qsizetype TestLargeTextView::position() const
{
    lornet::LogPane *pane = m_fixture.pane();
    return pane->largeTextView() ? pane->largeTextView()->position() : pane->textCursor().position();
}

qsizetype TestLargeTextView::anchor() const
{
    lornet::LogPane *pane = m_fixture.pane();
    return pane->largeTextView() ? pane->largeTextView()->anchor() : pane->textCursor().anchor();
}

// A key as the user presses it, to the focused widget: a named key, "^X" for
// Ctrl+X, "+Key" for Shift+Key, or "type:TEXT"; or "replace:TEXT", the whole
// text replaced as one edit, as Repair replaces it.
void TestLargeTextView::press(const QString &token)
{
    // Handled before the focus is looked up, since this goes straight to the pane and needs no
    // focused widget.
    if (token.startsWith(u"replace:")) {
        m_fixture.pane()->replaceTextAsEdit(token.mid(8));
        return;
    }
    // The focused widget is used, not keyTarget(), so that a test notices when the focus has
    // moved: after Tab the keys go elsewhere, and after a switch to large they must reach the new
    // view.
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused);
    static const QHash<QString, Qt::Key> keys{
        {u"Left"_s, Qt::Key_Left},     {u"Right"_s, Qt::Key_Right},   {u"Up"_s, Qt::Key_Up},
        {u"Down"_s, Qt::Key_Down},     {u"Home"_s, Qt::Key_Home},     {u"End"_s, Qt::Key_End},
        {u"PgUp"_s, Qt::Key_PageUp},   {u"PgDn"_s, Qt::Key_PageDown}, {u"Backspace"_s, Qt::Key_Backspace},
        {u"Delete"_s, Qt::Key_Delete}, {u"Enter"_s, Qt::Key_Return},  {u"X"_s, Qt::Key_X},
        {u"C"_s, Qt::Key_C},           {u"V"_s, Qt::Key_V},           {u"Z"_s, Qt::Key_Z},
        {u"Y"_s, Qt::Key_Y},           {u"A"_s, Qt::Key_A},           {u"Tab"_s, Qt::Key_Tab},
    };
    if (token.startsWith(u"type:")) {
        QTest::keyClicks(focused, token.mid(5));
        return;
    }
    Qt::KeyboardModifiers modifiers;
    QString name = token;
    // Prefixes are taken off one at a time and may be combined: "^+Z" becomes Ctrl and Shift with
    // the name "Z". The size check leaves at least one character as the name.
    while (name.size() > 1 && (name.startsWith(u'^') || name.startsWith(u'+'))) {
        modifiers |= name.startsWith(u'^') ? Qt::ControlModifier : Qt::ShiftModifier;
        name.remove(0, 1);
    }
    // A misspelt name fails here by name; keys.value() would otherwise hand back a zero key and
    // the test would go on with a meaningless key press.
    QVERIFY2(keys.contains(name), qPrintable(name));
    QTest::keyClick(focused, keys.value(name), modifiers);
}

void TestLargeTextView::editsAsTheSmallPane_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("text");
    // The number of changed signals over all the keys. Each typed character counts as one and so
    // does an undo or redo, however much text it moves: typing "xy" and undoing it gives 3.
    QTest::addColumn<int>("changes");

    // The start text is "ab\r\ncd\r\nef".
    QTest::newRow("type") << QString() << QStringList{u"Right"_s, u"type:xy"_s} << u"axyb\r\ncd\r\nef"_s << 2;
    QTest::newRow("Backspace at line start joins")
        << QString() << QStringList{u"Down"_s, u"Backspace"_s} << u"abcd\r\nef"_s << 1;
    QTest::newRow("Delete at line end joins")
        << QString() << QStringList{u"End"_s, u"Delete"_s} << u"abcd\r\nef"_s << 1;
    QTest::newRow("Backspace at the start changes nothing")
        << QString() << QStringList{u"Backspace"_s} << u"ab\r\ncd\r\nef"_s << 0;
    QTest::newRow("Enter breaks the line")
        << QString() << QStringList{u"Right"_s, u"Enter"_s} << u"a\r\nb\r\ncd\r\nef"_s << 1;
    // The caret goes to 1 and three Shift+Right select "b", the break and "c". Both kinds of break
    // in the clipboard come out as \r\n, and replacing the selection and inserting the text count
    // as one change.
    QTest::newRow("paste of several lines over a selection")
        << u"1\n2\r\n3"_s << QStringList{u"Right"_s, u"+Right"_s, u"+Right"_s, u"+Right"_s, u"^V"_s}
        << u"a1\r\n2\r\n3d\r\nef"_s << 1;
    // U+2029 is what a text document uses between its blocks, so taking it as a break would split
    // the line here; the pasted characters have to come back from text() unchanged.
    QTest::newRow("paste keeps break-like characters in their line")
        << u"x\u2029y\u2028z\uFDD0"_s << QStringList{u"^V"_s} << u"x\u2029y\u2028z\uFDD0ab\r\ncd\r\nef"_s << 1;
    QTest::newRow("cut across a break") << QString()
                                        << QStringList{u"Right"_s, u"+Right"_s, u"+Right"_s, u"+Right"_s, u"^X"_s}
                                        << u"ad\r\nef"_s << 1;
    QTest::newRow("undo takes back a typed run")
        << QString() << QStringList{u"Right"_s, u"type:xy"_s, u"^Z"_s} << u"ab\r\ncd\r\nef"_s << 3;
    // Enter starts a step of its own, so one undo takes back the break and leaves the typed "x".
    QTest::newRow("undo of Enter, then of typing")
        << QString() << QStringList{u"type:x"_s, u"Enter"_s, u"^Z"_s} << u"xab\r\ncd\r\nef"_s << 3;
    QTest::newRow("undo of a paste") << u"P\nQ"_s << QStringList{u"+End"_s, u"^V"_s, u"^Z"_s} << u"ab\r\ncd\r\nef"_s
                                     << 2;
    // Removing a break is an undo step of its own.
    QTest::newRow("undo of Backspaces") << QString() << QStringList{u"Down"_s,      u"End"_s,       u"Backspace"_s,
                                                                    u"Backspace"_s, u"Backspace"_s, u"^Z"_s}
                                        << u"ab\r\n\r\nef"_s << 4;
    // The three Backspaces take "d", "c" and then the break. The first undo brings back the break,
    // the second brings back "cd" as one run: three edits and two undos make 5.
    QTest::newRow("undo of Backspaces twice")
        << QString()
        << QStringList{u"Down"_s, u"End"_s, u"Backspace"_s, u"Backspace"_s, u"Backspace"_s, u"^Z"_s, u"^Z"_s}
        << u"ab\r\ncd\r\nef"_s << 5;
    // From the end of "ab", Delete takes the break, then "c" and "d" as one run. The undo returns
    // the run but not the break, which leaves "abcd" on one line.
    QTest::newRow("undo of Deletes") << QString()
                                     << QStringList{u"End"_s, u"Delete"_s, u"Delete"_s, u"Delete"_s, u"^Z"_s}
                                     << u"abcd\r\nef"_s << 4;
    QTest::newRow("redo with Ctrl+Y") << QString() << QStringList{u"type:q"_s, u"^Z"_s, u"^Y"_s} << u"qab\r\ncd\r\nef"_s
                                      << 3;
    QTest::newRow("redo with Ctrl+Shift+Z")
        << QString() << QStringList{u"Delete"_s, u"^Z"_s, u"^+Z"_s} << u"b\r\ncd\r\nef"_s << 3;
    QTest::newRow("typing over everything, undone and redone")
        << QString() << QStringList{u"^A"_s, u"type:x"_s, u"^Z"_s, u"^Y"_s} << u"x"_s << 3;
    QTest::newRow("Delete of everything, undone")
        << QString() << QStringList{u"^A"_s, u"Delete"_s, u"^Z"_s} << u"ab\r\ncd\r\nef"_s << 2;
    // The expected text is empty, which the test treats as having no lines at all, not one empty
    // line.
    QTest::newRow("Delete of everything") << QString() << QStringList{u"^A"_s, u"Delete"_s} << QString() << 1;
    // Tab hands the focus to another widget, and press() follows the focus, so the "x" goes there
    // and the pane reports no change.
    QTest::newRow("Tab moves on and types nothing")
        << QString() << QStringList{u"Tab"_s, u"type:x"_s} << u"ab\r\ncd\r\nef"_s << 0;
    // Typing "r" after the undo discards the undone "q", so Ctrl+Y does nothing and adds no
    // change: "q", the undo and "r" make 3.
    QTest::newRow("an edit drops what could be redone")
        << QString() << QStringList{u"type:q"_s, u"^Z"_s, u"type:r"_s, u"^Y"_s} << u"rab\r\ncd\r\nef"_s << 3;
}

void TestLargeTextView::editsAsTheSmallPane()
{
    QFETCH(QString, clipboard);
    QFETCH(QStringList, keys);
    QFETCH(QString, text);
    QFETCH(int, changes);
    const QString start = u"ab\r\ncd\r\nef"_s;
    lornet::LogPane *pane = m_fixture.pane();
    for (const bool large : {false, true}) {
        const QString mode = large ? u"large"_s : u"small"_s;
        show(start, large);
        // A null clipboard column marks a row that pastes nothing; the clipboard is then left as
        // it is.
        if (!clipboard.isNull())
            QGuiApplication::clipboard()->setText(clipboard);
        // Created after show(), so that putting in the start text is not counted among the
        // changes.
        QSignalSpy changed(pane, &lornet::LogPane::changed);
        for (const QString &key : keys)
            press(key);
        QVERIFY2(pane->text() == text, qPrintable(mode + u": "_s + pane->text()));
        QVERIFY2(changed.size() == changes, qPrintable(mode + u": %1 changes"_s.arg(changed.size())));
        // split() would turn an empty text into one empty line, while the pane counts none. The
        // expected texts do not end with a break, so the pieces match the pane's lines one to one.
        const QStringList lines = text.isEmpty() ? QStringList() : text.split(u"\r\n"_s);
        QCOMPARE(pane->lineCount(), lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            QCOMPARE(pane->line(i).toString(), lines.at(i));
        // Only the row that ends with a cut gets here. It took "b", the break and "c", and the
        // clipboard holds that break as a plain \n.
        if (keys.last() == u"^X")
            QCOMPARE(QGuiApplication::clipboard()->text(), u"b\nc"_s);
    }
}

void TestLargeTextView::caretKeysAsTheSmallPane_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("arrows") << QStringList{u"Right"_s, u"Right"_s, u"Right"_s, u"Down"_s, u"Left"_s, u"Up"_s};
    // "Up" and "Down" aim for the column where the vertical movement began; here that is the end
    // of "ab cd.ef", with the one-character line "x" in between.
    QTest::newRow("up and down keep the column") << QStringList{u"End"_s, u"Down"_s, u"Down"_s, u"Up"_s};
    QTest::newRow("Home and End") << QStringList{u"Down"_s, u"End"_s, u"Home"_s, u"End"_s};
    QTest::newRow("document ends") << QStringList{u"^End"_s, u"Left"_s, u"^Home"_s};
    QTest::newRow("Shift extends") << QStringList{u"Right"_s, u"+Down"_s, u"+End"_s, u"+Right"_s};
    QTest::newRow("an arrow ends a selection at its side")
        << QStringList{u"Right"_s, u"+Right"_s, u"+Right"_s, u"Left"_s};
    // Shift+PgUp goes back over the page with the anchor left behind, so the two editors must also
    // agree on how far a page reaches.
    QTest::newRow("pages") << QStringList{u"PgDn"_s, u"+PgUp"_s};
    QTest::newRow("words") << QStringList{u"^Right"_s, u"^Right"_s, u"^Right"_s, u"^Left"_s};
    // Left and Up at the very start, then Right and Down at the very end, cover keys that have
    // nowhere further to go.
    QTest::newRow("at the edges") << QStringList{u"Left"_s, u"Up"_s, u"^End"_s, u"Right"_s, u"Down"_s};
}

void TestLargeTextView::caretKeysAsTheSmallPane()
{
    QFETCH(QStringList, keys);
    QString text = u"ab cd.ef\r\nx\r\nlonger line here\r\n"_s;
    // The extra lines give the page keys a longer text to move through.
    for (int i = 0; i < 40; ++i)
        text += u"line %1\r\n"_s.arg(i);
    // Indexed by the mode: false is 0, the small pane, and true is 1, the large view.
    std::vector<std::pair<qsizetype, qsizetype>> seen[2];
    for (const bool large : {false, true}) {
        show(text, large);
        for (const QString &key : keys) {
            press(key);
            // Noted after each key rather than once at the end, so that two differences which
            // cancel out are still seen, and the message can name the key where the editors part.
            seen[large].emplace_back(anchor(), position());
        }
    }
    for (size_t i = 0; i < size_t(keys.size()); ++i) {
        QVERIFY2(seen[0][i] == seen[1][i],
                 qPrintable(u"after %1: small %2-%3, large %4-%5"_s.arg(keys.at(i))
                                .arg(seen[0][i].first)
                                .arg(seen[0][i].second)
                                .arg(seen[1][i].first)
                                .arg(seen[1][i].second)));
    }
}

void TestLargeTextView::undoesAsTheSmallPane_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("changes");
    // False where the text document merges undo steps by their positions
    // alone: the view's own rule stands there (a run ends with a caret move,
    // Backspace and Delete never merge with each other).
    QTest::addColumn<bool>("bothEditors");

    // The start text is "ab\r\ncd\r\nef".
    QTest::newRow("a replacement, undone")
        << QStringList{u"replace:new\r\ntext"_s, u"^Z"_s} << u"ab\r\ncd\r\nef"_s << 2 << true;
    QTest::newRow("a replacement, undone and redone")
        << QStringList{u"replace:new\r\ntext"_s, u"^Z"_s, u"^Y"_s} << u"new\r\ntext"_s << 3 << true;
    // One undo takes back the replacement alone and leaves the typed "q": typing, replacement and
    // undo make 3 changes.
    QTest::newRow("typing before a replacement is a step of its own")
        << QStringList{u"type:q"_s, u"replace:new"_s, u"^Z"_s} << u"qab\r\ncd\r\nef"_s << 3 << true;
    QTest::newRow("two replacements, two undos")
        << QStringList{u"replace:one"_s, u"replace:two"_s, u"^Z"_s, u"^Z"_s} << u"ab\r\ncd\r\nef"_s << 4 << true;
    QTest::newRow("a replacement by nothing, undone")
        << QStringList{u"replace:"_s, u"^Z"_s} << u"ab\r\ncd\r\nef"_s << 2 << true;
    // The replacement counts as an edit even though the text ends up the same: it raises a change
    // and leaves a step, and undoing that raises the second.
    QTest::newRow("a replacement by the same text, undone")
        << QStringList{u"replace:ab\r\ncd\r\nef"_s, u"^Z"_s} << u"ab\r\ncd\r\nef"_s << 2 << true;
    QTest::newRow("a replacement drops what could be redone")
        << QStringList{u"type:q"_s, u"^Z"_s, u"replace:new"_s, u"^Y"_s} << u"new"_s << 3 << true;
    // Ctrl+Y with nothing to redo must not end the run: "x" and "y" stay one step, and a single
    // undo removes both. It raises no change either, so the count is 3.
    QTest::newRow("a redo of nothing keeps a typed run")
        << QStringList{u"type:x"_s, u"^Y"_s, u"type:y"_s, u"^Z"_s} << u"ab\r\ncd\r\nef"_s << 3 << true;
    // The first and last Ctrl+Z find nothing to take back and stay silent; the typed "x" and its
    // undo are the 2 changes.
    QTest::newRow("an undo of nothing changes nothing")
        << QStringList{u"^Z"_s, u"type:x"_s, u"^Z"_s, u"^Z"_s} << u"ab\r\ncd\r\nef"_s << 2 << true;
    QTest::newRow("typing elsewhere is a step of its own")
        << QStringList{u"type:x"_s, u"End"_s, u"type:y"_s, u"^Z"_s} << u"xab\r\ncd\r\nef"_s << 3 << true;
    // Shift+Right selects the "a" after the typed "x", and "y" replaces it. The undo brings back
    // "a" but leaves "x", so replacing a selection does not join the run before it.
    QTest::newRow("typing over a selection is a step of its own")
        << QStringList{u"type:x"_s, u"+Right"_s, u"type:y"_s, u"^Z"_s} << u"xab\r\ncd\r\nef"_s << 3 << true;
    // Shift+Right and Shift+Down select "ab", the break and "c", so the cut leaves "d" as the
    // first line; the redo has to arrive at the same text.
    QTest::newRow("a cut, undone and redone")
        << QStringList{u"+Right"_s, u"+Down"_s, u"^X"_s, u"^Z"_s, u"^Y"_s} << u"d\r\nef"_s << 3 << true;
    QTest::newRow("typing after a replacement is a step of its own")
        << QStringList{u"replace:new"_s, u"^End"_s, u"type:xy"_s, u"^Z"_s} << u"new"_s << 4 << false;
    QTest::newRow("a caret move ends a typed run")
        << QStringList{u"type:x"_s, u"Left"_s, u"Right"_s, u"type:y"_s, u"^Z"_s} << u"xab\r\ncd\r\nef"_s << 3 << false;
    // The first Backspace takes "d" and the second "c". Left and Right bring the caret back to the
    // same place, yet they have ended the run, so the undo returns "c" alone.
    QTest::newRow("a caret move ends a run of Backspaces")
        << QStringList{u"Down"_s, u"End"_s, u"Backspace"_s, u"Left"_s, u"Right"_s, u"Backspace"_s, u"^Z"_s}
        << u"ab\r\nc\r\nef"_s << 3 << false;
    // Backspace takes "a" and Delete takes "b" at the same caret position; the undo returns "b"
    // alone, because the two kinds of removal stay apart.
    QTest::newRow("Delete after Backspace is a step of its own")
        << QStringList{u"Right"_s, u"Backspace"_s, u"Delete"_s, u"^Z"_s} << u"b\r\ncd\r\nef"_s << 3 << false;
}

void TestLargeTextView::undoesAsTheSmallPane()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, text);
    QFETCH(int, changes);
    QFETCH(bool, bothEditors);
    lornet::LogPane *pane = m_fixture.pane();
    for (const bool large : {false, true}) {
        // The small pane is skipped where its text document groups the steps differently; the row
        // then holds for the large view alone.
        if (!large && !bothEditors)
            continue;
        const QString mode = large ? u"large"_s : u"small"_s;
        show(u"ab\r\ncd\r\nef"_s, large);
        QSignalSpy changed(pane, &lornet::LogPane::changed);
        for (const QString &key : keys)
            press(key);
        QVERIFY2(pane->text() == text, qPrintable(mode + u": "_s + pane->text()));
        QVERIFY2(changed.size() == changes, qPrintable(mode + u": %1 changes"_s.arg(changed.size())));
        // Edits, undos and replacements made as edits keep the mode, even when the text becomes
        // empty.
        QCOMPARE(pane->largeTextView() != nullptr, large);
        // Counting breaks and adding one works because the expected texts do not end with a break;
        // a final break would not begin another line.
        QCOMPARE(pane->lineCount(), text.isEmpty() ? 0 : text.count(u"\r\n"_s) + 1);
    }
}

void TestLargeTextView::undoPutsTheSelectionBack_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<qsizetype>("anchor");
    QTest::addColumn<qsizetype>("position");

    // The start text is "ab\r\ncd\r\nef": document positions 0 to 8.
    const QStringList backwards{u"Down"_s, u"End"_s, u"+Left"_s, u"+Left"_s, u"+Left"_s, u"+Left"_s};
    // The keys go to 5, the end of "cd", and extend left to 1. Undo has to restore the direction
    // as well as the range, with the anchor at 5 and the caret at 1.
    QTest::newRow("typing over a backward selection, undone")
        << backwards + QStringList{u"type:x"_s, u"^Z"_s} << qsizetype(5) << qsizetype(1);
    // The "x" replaces positions 1 to 5, and the redo leaves the caret just behind it, at 2, with
    // nothing selected.
    QTest::newRow("and redone: the caret after it")
        << backwards + QStringList{u"type:x"_s, u"^Z"_s, u"^Y"_s} << qsizetype(2) << qsizetype(2);
    QTest::newRow("typing over everything, undone")
        << QStringList{u"^A"_s, u"type:x"_s, u"^Z"_s} << qsizetype(0) << qsizetype(8);
    QTest::newRow("a replacement, undone")
        << QStringList{u"Right"_s, u"replace:new"_s, u"^Z"_s} << qsizetype(1) << qsizetype(1);
    // Redoing puts the caret at the end of the three characters put in, not back at 1 where it
    // stood before.
    QTest::newRow("a replacement, redone")
        << QStringList{u"Right"_s, u"replace:new"_s, u"^Z"_s, u"^Y"_s} << qsizetype(3) << qsizetype(3);
    // Both Backspaces are one run, so the undo returns to 5, where the first began, and not to 4,
    // where the second did.
    QTest::newRow("a run of Backspaces, undone: where it began")
        << QStringList{u"Down"_s, u"End"_s, u"Backspace"_s, u"Backspace"_s, u"^Z"_s} << qsizetype(5) << qsizetype(5);
}

// The view puts back the selection an edit replaced; the text document only
// places the caret, so this is the view's alone.
void TestLargeTextView::undoPutsTheSelectionBack()
{
    QFETCH(QStringList, keys);
    QFETCH(qsizetype, anchor);
    QFETCH(qsizetype, position);
    show(u"ab\r\ncd\r\nef"_s, true);
    for (const QString &key : keys)
        press(key);
    // QFETCH declares locals named anchor and position, which hide the methods of the same names;
    // this-> reaches the methods.
    QCOMPARE(this->anchor(), anchor);
    QCOMPARE(this->position(), position);
}

void TestLargeTextView::undoesAcrossTheSwitchToLarge_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("changes");
    QTest::addColumn<qsizetype>("anchor");
    QTest::addColumn<qsizetype>("position");

    // "small text" takes "<pasted>", 30 characters, at the selection that
    // `before` makes, in the small pane; the paste makes it large.
    const QString pasted = u"<pasted, making the text large>"_s;
    // Five Shift+Right select "small", positions 0 to 5. That selection was made in the small
    // pane, yet the large view must restore it when the paste is undone.
    QTest::newRow("the paste, undone: the selection back")
        << QStringList{u"+Right"_s, u"+Right"_s, u"+Right"_s, u"+Right"_s, u"+Right"_s} << QStringList{u"^Z"_s}
        << u"small text"_s << 2 << qsizetype(0) << qsizetype(5);
    QTest::newRow("the paste, undone and redone")
        << QStringList{u"+Right"_s, u"+Right"_s, u"+Right"_s, u"+Right"_s, u"+Right"_s} << QStringList{u"^Z"_s, u"^Y"_s}
        << pasted + u" text"_s << 3 << pasted.size() << pasted.size();
    QTest::newRow("over the whole text, undone")
        << QStringList{u"^A"_s} << QStringList{u"^Z"_s} << u"small text"_s << 2 << qsizetype(0) << qsizetype(10);
    // The caret ends up behind the pasted text, and the text stays in the large view through both
    // the undo and the redo.
    QTest::newRow("over the whole text, undone and redone")
        << QStringList{u"^A"_s} << QStringList{u"^Z"_s, u"^Y"_s} << pasted << 3 << pasted.size() << pasted.size();
    // The small pane's steps stay with its document: the view starts with the paste.
    QTest::newRow("typing before it stays") << QStringList{u"type:ab"_s} << QStringList{u"^Z"_s, u"^Z"_s}
                                            << u"absmall text"_s << 4 << qsizetype(2) << qsizetype(2);
    // The paste at 10 is followed by two typed characters and one undo, 4 changes in all. The undo
    // removes "xy" and leaves the paste, with the caret at the end of it.
    QTest::newRow("typing after it is a step of its own")
        << QStringList{u"End"_s} << QStringList{u"type:xy"_s, u"^Z"_s} << u"small text"_s + pasted << 4
        << 10 + pasted.size() << 10 + pasted.size();
}

void TestLargeTextView::undoesAcrossTheSwitchToLarge()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QString, text);
    QFETCH(int, changes);
    QFETCH(qsizetype, anchor);
    QFETCH(qsizetype, position);
    lornet::LogPane *pane = m_fixture.pane();
    show(u"small text"_s, false);
    // Lowered after show(), with the ten-character text already in the small pane; the paste is
    // then the edit that crosses the threshold.
    pane->setLargeTextThreshold(20);
    QGuiApplication::clipboard()->setText(u"<pasted, making the text large>"_s);
    QSignalSpy changed(pane, &lornet::LogPane::changed);
    for (const QString &key : before)
        press(key);
    // The keys before the paste must leave the small pane in place, or the case would not exercise
    // the switch at all.
    QVERIFY(!pane->largeTextView());
    press(u"^V"_s);
    QVERIFY(pane->largeTextView());
    // The new view has to take over the focus, since press() sends the following keys to the
    // focused widget.
    QVERIFY(pane->largeTextView()->hasFocus());
    for (const QString &key : after)
        press(key);
    QCOMPARE(pane->text(), text);
    QCOMPARE(changed.size(), changes);
    // Undoing the paste brings the text back under the threshold, but the view stays: an undo does
    // not switch back to the small pane.
    QVERIFY(pane->largeTextView());
    QCOMPARE(this->anchor(), anchor);
    QCOMPARE(this->position(), position);
}

// An edit of many lines widens the scroll range for the longest of them, as
// far into the edit as it stands.
void TestLargeTextView::scrollsToTheLongestPastedLine()
{
    // The long line is number 1200 of 1500, so a width measured from just the first lines of the
    // paste would be too small. The paste goes in at the start, which makes the line's index in
    // the text the same as in the loop.
    QString pasted;
    for (int i = 0; i < 1500; ++i)
        pasted += (i == 1200 ? QString(2000, u'w') : u"line %1"_s.arg(i)) + u"\n"_s;
    show(u"start"_s, true);
    QGuiApplication::clipboard()->setText(pasted);
    press(u"^V"_s);
    lornet::LargeTextView *view = m_fixture.pane()->largeTextView();
    m_fixture.pane()->selectLines(1200, 1);
    // The selection covers the 2000 characters without the break after them, which puts the caret
    // at the far right end of the longest line.
    QCOMPARE(view->position() - view->anchor(), 2000);
    // A scroll bar cannot go past its range, so the caret comes into sight only if the paste has
    // widened the horizontal range for this line.
    QVERIFY2(view->viewport()->rect().contains(view->caretRect().center()),
             qPrintable(u"caret at x %1, view %2 wide"_s.arg(view->caretRect().x()).arg(view->viewport()->width())));
}

void TestLargeTextView::firstClickSelectsAllThenClicksArePlain()
{
    lornet::LogPane *pane = m_fixture.pane();
    // show() is not used here, because it does a Select All, and the first click would then
    // already be a plain one.
    pane->setLargeTextThreshold(TinyThreshold);
    pane->replaceText(u"first\r\nsecond"_s);
    QVERIFY(pane->largeTextView());
    QStringList events;
    connect(pane, &lornet::LogPane::clicked, this, [&events] { events.append(u"click"_s); });
    connect(pane, &lornet::LogPane::mouseUp, this, [&events] { events.append(u"up"_s); });
    QAction *copy = m_fixture.action(u"Copy1"_s);

    QTest::mouseClick(textArea(), Qt::LeftButton, {}, QPoint(20, 8));
    // "first" is 5, the break counts as 1 and "second" is 6, which makes 12.
    QCOMPARE(pane->selectionLength(), 12);
    QVERIFY(m_fixture.window().allSelected());
    QVERIFY(copy->isEnabled());
    QTest::mouseClick(textArea(), Qt::LeftButton, {}, QPoint(20, 8));
    QCOMPARE(pane->selectionLength(), 0);
    QVERIFY(!copy->isEnabled());
    // The right button: no click, a mouse-up.
    QTest::mouseClick(textArea(), Qt::RightButton, {}, QPoint(20, 8));
    // Each left click reports the click before the mouse-up; the right button adds a mouse-up
    // alone at the end.
    QCOMPARE(events, (QStringList{u"click"_s, u"up"_s, u"click"_s, u"up"_s, u"up"_s}));

    // The whole text is selected again, but allSelected(), set by the first click, is false
    // afterwards. The flag therefore does not say whether everything is selected now.
    m_fixture.action(u"SelectAll1"_s)->trigger();
    QCOMPARE(pane->selectionLength(), 12);
    QVERIFY(!m_fixture.window().allSelected());
}

void TestLargeTextView::dragSelectsAndEnablesCutAndCopy()
{
    show(u"first line\r\nsecond line\r\nthird"_s, true);
    lornet::LargeTextView *view = m_fixture.pane()->largeTextView();
    // With the caret at the start, caretRect() gives the place and height of the first line, from
    // which the drag's points are worked out.
    view->setSelection(0, 0);
    // From the start of the first line into the middle of the second.
    const int lineHeight = view->caretRect().height();
    const QPoint to(40, view->caretRect().top() + lineHeight + lineHeight / 2);
    QWidget *area = textArea();
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(2, view->caretRect().center().y()));
    // A move has no button of its own, so the first argument is NoButton, while the second says
    // that the left button is held, which makes the move a drag.
    QMouseEvent move(QEvent::MouseMove, to, area->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &move);
    QTest::mouseRelease(area, Qt::LeftButton, {}, to);
    QCOMPARE(view->anchor(), 0);
    // The first line is 10 characters and its break 1, so anything beyond 11 means that the
    // selection has reached into the second line.
    QVERIFY(view->position() > 11);
    QVERIFY(m_fixture.action(u"Cut1"_s)->isEnabled());

    const QString selected = view->selectedText();
    QVERIFY(selected.startsWith(u"first line\ns"_s));
    m_fixture.action(u"Cut1"_s)->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), selected);
    // The cut took the first break along with the text around it, so the rest of the second line
    // is now the first and "third" follows it.
    QCOMPARE(m_fixture.pane()->lineCount(), 2);
    QVERIFY(m_fixture.pane()->text().endsWith(u"\r\nthird"_s));
}

void TestLargeTextView::copyGivesTheSmallPanesText()
{
    // The text mixes a U+2028 inside a line, a tab and an empty line, so that copying has to tell
    // real breaks from characters that look like them.
    const QString text = u"a\u2028b\r\n\tc\r\n\r\nd"_s;
    QString copied[2];
    for (const bool large : {false, true}) {
        show(text, large);
        m_fixture.action(u"SelectAll1"_s)->trigger();
        m_fixture.action(u"Copy1"_s)->trigger();
        copied[large] = QGuiApplication::clipboard()->text();
        // Emptied between the modes, so that a copy that does nothing in the second round cannot
        // pass with the text of the first.
        QGuiApplication::clipboard()->clear();
    }
    QCOMPARE(copied[1], copied[0]);
    // Agreement between the modes is not enough, so the text itself is checked too: breaks become
    // \n, while U+2028 and the tab stay.
    QCOMPARE(copied[1], u"a\u2028b\n\tc\n\nd"_s);
}

void TestLargeTextView::wheelAndSelectLinesScroll()
{
    QString text;
    for (int i = 0; i < 300; ++i)
        text += u"line %1\r\n"_s.arg(i);
    show(text, true);
    lornet::LargeTextView *view = m_fixture.pane()->largeTextView();
    QScrollBar *vertical = view->verticalScrollBar();
    QCOMPARE(vertical->value(), 0);
    QCOMPARE(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    const QPointF at(20, 20);
    // An angle delta of -120 is one notch of an ordinary wheel, turned to scroll down.
    QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view->viewport(), &wheel);
    QVERIFY(vertical->value() > 0);

    // Whole lines selected and in sight, in either mode.
    for (const bool large : {true, false}) {
        show(text, large);
        lornet::LogPane *pane = m_fixture.pane();
        pane->selectLines(200, 3);
        const QString selected = large ? pane->largeTextView()->selectedText() : pane->textCursor().selectedText();
        // The editors hand out the same selection with different breaks: QTextCursor puts U+2029
        // between blocks, the large view puts \n.
        QCOMPARE(selected, large ? u"line 200\nline 201\nline 202"_s : u"line 200\u2029line 201\u2029line 202"_s);
        // Three lines of 8 characters and the two breaks between them make 26; the break after the
        // last line is not selected.
        QCOMPARE(pane->selectionLength(), 26);
        QScrollBar *bar = large ? pane->largeTextView()->verticalScrollBar() : pane->verticalScrollBar();
        // The bars count in lines: the first visible line must be at or above 200, and a page from
        // there must reach past 202, so that all three lines are in sight.
        QVERIFY(bar->value() <= 200);
        QVERIFY(bar->value() + bar->pageStep() > 202);
    }
}

void TestLargeTextView::saveWritesTheLoadedBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Byte 0x80 is the euro sign in Windows-1252, which lies outside Latin-1, so this text cannot
    // be held at one byte a character; the next row's characters can.
    QTest::newRow("Windows-1252") << QByteArray("caf\xE9 \x80\r\nx\ty\r\n");
    QTest::newRow("Windows-1252 that fits one byte a character") << QByteArray("caf\xE9 \xFF\r\nx\ty\r\n");
    QTest::newRow("UTF-8 with a mark") << QByteArray("\xEF\xBB\xBF\xCE\xA9 \xE2\x80\xA8 line\r\nnext");
    // The literal is split because the "a" would otherwise be read as another hex digit of \xFE.
    // The length is given because the text contains zero bytes, at which QByteArray would stop: 2
    // for the mark and 8 for four characters.
    QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE"
                                             "a\0\r\0\n\0\x3A\x04",
                                             10);
}

void TestLargeTextView::saveWritesTheLoadedBytes()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString opened = folder.filePath(u"opened.txt"_s);
    const QString saved = folder.filePath(u"saved.txt"_s);
    QFile file(opened);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    m_fixture.pane()->setLargeTextThreshold(TinyThreshold);
    m_fixture.window().openLogFiles({opened});
    QVERIFY(m_fixture.pane()->largeTextView());
    // An empty text document still counts one character, so 1 means that the pane's own document
    // is empty while the large view holds the text.
    QCOMPARE(m_fixture.pane()->document()->characterCount(), 1);
    // The answerer takes the place of the user in the save dialog and returns the path to write.
    // It captures the path by value, so it does not depend on this function's local.
    m_fixture.child<TextFileDialog>(u"SaveTextFileDialog1"_s)->setAnswerer([saved](const QFileDialog &) {
        return std::optional(TextFileDialog::Answer{saved, -1});
    });
    m_fixture.action(u"Save1"_s)->trigger();
    QVERIFY(m_fixture.errors().texts.isEmpty());
    QFile written(saved);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The bytes must match exactly, including a leading mark and the breaks, so the save has to
    // use the encoding found on loading.
    QCOMPARE(written.readAll(), bytes);
}

void TestLargeTextView::undoesAReplacementOfALoadedText()
{
    // A loaded text that fits one byte a character is kept so; replacing it
    // whole and undoing that gives it back as it was kept, not a copy.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString opened = folder.filePath(u"opened.txt"_s);
    QFile file(opened);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("caf\xE9\r\nline two\r\n");
    file.close();
    lornet::LogPane *pane = m_fixture.pane();
    pane->setLargeTextThreshold(TinyThreshold);
    m_fixture.window().openLogFiles({opened});
    QVERIFY(pane->largeTextView());
    const lornet::CompactText loaded = pane->compactText();
    QVERIFY(loaded.isLatin1());
    // This case does not go through show(), so the view is given the focus here for the undo and
    // redo keys that follow.
    pane->largeTextView()->setFocus();
    // The euro sign is not in Latin-1, so the new text cannot be kept at one byte a character, and
    // the undo has to change the way of keeping back as well.
    press(u"replace:new \u20AC"_s);
    QCOMPARE(pane->text(), u"new \u20AC"_s);
    QVERIFY(!pane->compactText().isLatin1());
    press(u"^Z"_s);
    QCOMPARE(pane->text(), u"caf\u00E9\r\nline two\r\n"_s);
    QVERIFY(pane->compactText().isLatin1());
    QCOMPARE(pane->compactText().latin1().constData(), loaded.latin1().constData());
    // The break at the end of the text does not begin a third, empty line.
    QCOMPARE(pane->lineCount(), 2);
    press(u"^Y"_s);
    QCOMPARE(pane->text(), u"new \u20AC"_s);
    press(u"^Z"_s);
    // The restored text must also take further edits: the caret is back at the start, and the "x"
    // goes in before the first character.
    press(u"type:x"_s);
    QCOMPARE(pane->text(), u"xcaf\u00E9\r\nline two\r\n"_s);
}

void TestLargeTextView::switchesBetweenSmallAndLarge()
{
    lornet::LogPane *pane = m_fixture.pane();
    show(u"small text"_s, false);
    pane->setLargeTextThreshold(20);
    QSignalSpy changed(pane, &lornet::LogPane::changed);

    // A paste that makes the text large: the edit is made, and one undo takes it back.
    QGuiApplication::clipboard()->setText(u"\npasted, making it large"_s);
    press(u"^End"_s);
    press(u"^V"_s);
    QVERIFY(pane->largeTextView());
    QVERIFY(pane->largeTextView()->hasFocus());
    // The \n from the clipboard is stored as \r\n, as in a paste that does not change the mode.
    QCOMPARE(pane->text(), u"small text\r\npasted, making it large"_s);
    QCOMPARE(pane->document()->characterCount(), 1);
    // The paste and the switch together raise one change; moving the text to the other editor must
    // not add a second.
    QCOMPARE(changed.size(), 1);
    press(u"type:!"_s);
    QCOMPARE(pane->line(1).toString(), u"pasted, making it large!"_s);
    // The first undo takes back the "!" and the second the paste. With the two edits that makes 4
    // changes.
    press(u"^Z"_s);
    press(u"^Z"_s);
    QCOMPARE(pane->text(), u"small text"_s);
    QCOMPARE(changed.size(), 4);
    // Large until the text is replaced.
    QVERIFY(pane->largeTextView());

    // replaceText() chooses the mode anew: 11 characters are under the threshold of 20, so the
    // small pane and its document are in use again.
    pane->replaceText(u"small again"_s);
    QVERIFY(!pane->largeTextView());
    QCOMPARE(pane->toPlainText(), u"small again"_s);
    QCOMPARE(pane->lineCount(), 1);
    QCOMPARE(changed.size(), 5);

    // A load takes the mode of its text; the same text loaded again changes nothing.
    const QString large = u"a large text\r\nof two lines"_s;
    QVERIFY(pane->loadText({large, lornet::TextEncoding::Utf8}));
    QVERIFY(pane->largeTextView());
    // The text is the same, so loadText() returns false and raises no change, but the encoding
    // given with it is still taken over for the file.
    QVERIFY(!pane->loadText({large, lornet::TextEncoding::Utf16LittleEndian}));
    QCOMPARE(pane->fileEncoding(), lornet::TextEncoding::Utf16LittleEndian);
    QCOMPARE(changed.size(), 6);
    QCOMPARE(pane->line(1).toString(), u"of two lines"_s);

    // The capacity holds in either mode.
    pane->setCapacity(10);
    // A text over the capacity is refused with an exception before anything is replaced. The text
    // already there stays whole, although it is longer than the new capacity.
    QVERIFY_THROWS_EXCEPTION(lornet::Error, pane->replaceText(u"too long for it"_s));
    QCOMPARE(pane->text(), large);
}

void TestLargeTextView::droppedFilesOpen()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(u"dropped.log"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(sampleLog(2).toLatin1());
    file.close();
    show(u"before the drop"_s, true);
    QWidget *area = textArea();

    // Sends the events in the order of a real drag: the enter comes first, and if it is not
    // accepted no drop follows. The result tells whether both were accepted.
    const auto drop = [area](const QMimeData &data) {
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(QPoint(5, 5), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(area, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(5, 5), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(area, &dropped);
        return dropped.isAccepted();
    };
    QMimeData text;
    text.setText(u"dragged text"_s);
    // Plain dragged text carries no file, so the view must turn it down.
    QVERIFY(!drop(text));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(path)});
    QVERIFY(drop(files));
    // The file may be opened after the drop event has returned, so the check waits for its text to
    // replace the one shown before.
    QTRY_COMPARE(m_fixture.pane()->text(), sampleLog(2));
    // The two records of the dropped log must also appear as rows, which shows that the drop ran
    // the analysis and did not merely fill the pane.
    QCOMPARE(m_fixture.rowCount(), 2);
}

QTEST_MAIN(TestLargeTextView)
#include "TestLargeTextView.moc"
