// The mail damage bar above the result list: what each run finds in the log
// pane, Repair as one undoable edit, and Dismiss.
#include "WindowFixture.h"

#include "MailedLog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

class TestDamageBar : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void findings_data();
    void findings();
    void dismissHidesUntilOtherDamage();
    void failedRunHidesTheBar();
    void sitsAboveTheList();

private:
    void pasteLog(const QString &text);
    QWidget *bar() const { return m_fixture.child(u"DamageBar"_s); }
    QString barText() const { return m_fixture.child<QLabel>(u"DamageText"_s)->text(); }
    QPushButton *button(const QString &name) const { return m_fixture.child<QPushButton>(name); }
    QList<QStringList> rows() const
    {
        QList<QStringList> result;
        for (int row = 0; row < m_fixture.rowCount(); ++row)
            result.append(m_fixture.row(row));
        return result;
    }

    WindowFixture m_fixture;
};

void TestDamageBar::init()
{
    QVERIFY(m_fixture.open());
}

void TestDamageBar::cleanup()
{
    m_fixture.close();
}

void TestDamageBar::pasteLog(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    m_fixture.clickPane(); // the first click selects all
    QTest::keyClick(m_fixture.pane(), Qt::Key_V, Qt::ControlModifier);
}

void TestDamageBar::findings_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("description"); // empty: no bar
    QTest::addColumn<bool>("repairable");

    const QString pristine = pristineLog();
    QTest::newRow("pristine") << pristine << QString() << false;
    QTest::newRow("quoted reply") << quoted(pristine, u"> "_s)
                                  << u"Every line starts with \"> \", as in a quoted reply."_s << true;
    QTest::newRow("blank lines before the header")
        << withLinesBefore(pristine, {0, 0}) << u"2 blank lines stand before the header."_s << true;
    QTest::newRow("quoted, with a blank line between records")
        << quoted(withLinesBefore(pristine, {recordStart(4)}), u">"_s)
        << u"Every line starts with \">\", as in a quoted reply. 1 blank line stands between records."_s << true;
    QTest::newRow("stripped, start widths") << stripped(pristine) << QString() << false;
    // Without line widths the stripped blanks cannot be put back: no Repair.
    QTest::newRow("uneven lengths without widths")
        << stripped(pristine)
        << u"Record lines differ in length, as when trailing blanks were removed: set the line widths (for example 70, 96)."_s
        << false;
    // Pieces of blanks look like blank lines between records, but removing
    // them would not make the rows right: no Repair is offered.
    QTest::newRow("wrapped at 72") << wrapped(
        pristine, 72) << u"The text looks wrapped at 72 characters by a mail program; the rows are likely wrong."_s
                                   << false;
}

void TestDamageBar::findings()
{
    QFETCH(QString, log);
    QFETCH(QString, description);
    QFETCH(bool, repairable);
    // The start widths absorb stripped blanks; without them the lengths differ.
    if (QByteArrayView(QTest::currentDataTag()) == "uneven lengths without widths")
        m_fixture.child<QLineEdit>(u"edtLineWidths"_s)->clear();
    pasteLog(log);
    const QString damaged = m_fixture.pane()->text();
    QCOMPARE(bar()->isVisible(), !description.isEmpty());
    if (description.isEmpty())
        return;
    QCOMPARE(barText(), description);
    QCOMPARE(button(u"DamageRepair"_s)->isVisible(), repairable);
    QVERIFY(button(u"DamageDismiss"_s)->isVisible());
    if (!repairable)
        return;

    QTest::mouseClick(button(u"DamageRepair"_s), Qt::LeftButton);
    QVERIFY(m_fixture.errors().texts.isEmpty());
    QCOMPARE(rows(), generatedRows());
    QCOMPARE(m_fixture.pane()->text(), pristineLog(lornet::LogLineBreak::CrLf));
    QVERIFY(!bar()->isVisible());

    // One undo brings the damaged text back, and the bar with it.
    QTest::keyClick(m_fixture.pane(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_fixture.pane()->text(), damaged);
    QVERIFY(bar()->isVisible());
    QCOMPARE(barText(), description);
}

void TestDamageBar::dismissHidesUntilOtherDamage()
{
    pasteLog(quoted(pristineLog(), u"> "_s));
    QVERIFY(bar()->isVisible());
    QTest::mouseClick(button(u"DamageDismiss"_s), Qt::LeftButton);
    QVERIFY(!bar()->isVisible());

    // Runs that find the same damage, also with other line counts, keep it hidden.
    m_fixture.action(u"Analyze1"_s)->trigger();
    QTest::keyClick(m_fixture.pane(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(m_fixture.pane(), Qt::Key_Return);
    QTest::keyClicks(m_fixture.pane(), u"> more"_s);
    QVERIFY(!bar()->isVisible());

    // Other damage shows it again.
    m_fixture.pane()->replaceText(withLinesBefore(pristineLog(), {0}));
    QVERIFY(bar()->isVisible());
    QCOMPARE(barText(), u"1 blank line stands before the header."_s);

    // A sound log forgets what was dismissed.
    QTest::mouseClick(button(u"DamageDismiss"_s), Qt::LeftButton);
    m_fixture.pane()->replaceText(pristineLog());
    QVERIFY(!bar()->isVisible());
    m_fixture.pane()->replaceText(withLinesBefore(pristineLog(), {0}));
    QVERIFY(bar()->isVisible());
}

void TestDamageBar::failedRunHidesTheBar()
{
    pasteLog(quoted(pristineLog(), u"> "_s));
    QVERIFY(bar()->isVisible());
    m_fixture.child<QLineEdit>(u"edtDataLines"_s)->setText(u"x"_s);
    m_fixture.action(u"Analyze1"_s)->trigger();
    QCOMPARE(m_fixture.errors().texts, QStringList{u"'x' is not a valid integer value."_s});
    QVERIFY(!bar()->isVisible());
}

void TestDamageBar::sitsAboveTheList()
{
    pasteLog(quoted(pristineLog(), u"> "_s));
    QWidget *window = &m_fixture.window();
    const QRect pane(m_fixture.pane()->mapTo(window, QPoint()), m_fixture.pane()->size());
    const QRect barArea(bar()->mapTo(window, QPoint()), bar()->size());
    const QRect list(m_fixture.list()->mapTo(window, QPoint()), m_fixture.list()->size());
    QVERIFY(pane.bottom() < barArea.top());
    QVERIFY(barArea.bottom() < list.top());
    QCOMPARE(bar()->accessibleName(), u"Mail damage"_s);
    // The style sheet that colours the bar keeps the window's font.
    QCOMPARE(m_fixture.child<QLabel>(u"DamageText"_s)->font(), m_fixture.window().font());
    for (const QString &caption : {u"Repair"_s, u"Dismiss"_s}) {
        QPushButton *shown = button(u"Damage"_s + caption);
        QCOMPARE(shown->text(), caption);
        QCOMPARE(shown->accessibleName(), caption);
        QCOMPARE(shown->font(), m_fixture.window().font());
    }
}

QTEST_MAIN(TestDamageBar)
#include "TestDamageBar.moc"
