// Characters that a text document takes or shows as line breaks (U+2028,
// U+2029, U+FDD0, U+FDD1) stay characters of their line in the log pane: in
// its lines, in what it copies, pastes and undoes.
#include "WindowFixture.h"

#include "EditableLines.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QTextBlock>

using namespace Qt::StringLiterals;

class TestPaneCharacters : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void plainTextKeepsThemInTheirLine_data();
    void plainTextKeepsThemInTheirLine();
    void documentTextReadsBack();
    void pasteCopyAndUndoKeepThem();

private:
    WindowFixture m_fixture;
};

void TestPaneCharacters::init()
{
    QVERIFY(m_fixture.open());
}

void TestPaneCharacters::cleanup()
{
    m_fixture.close();
}

void TestPaneCharacters::plainTextKeepsThemInTheirLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("crLfText");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("only CR LF, CR and LF break")
        << u"a\u2028b\u2029c\rd\uFDD0e\nf\uFDD1"_s << u"a\u2028b\u2029c\r\nd\uFDD0e\r\nf\uFDD1"_s
        << QStringList{u"a\u2028b\u2029c"_s, u"d\uFDD0e"_s, u"f\uFDD1"_s};
    // The noncharacters that stand in for them in the document are kept as they are, too.
    QTest::newRow("stand-ins") << u"\uFDD2\uFDD3\r\n\uFDD4\uFDD5"_s << u"\uFDD2\uFDD3\r\n\uFDD4\uFDD5"_s
                               << QStringList{u"\uFDD2\uFDD3"_s, u"\uFDD4\uFDD5"_s};
}

void TestPaneCharacters::plainTextKeepsThemInTheirLine()
{
    QFETCH(QString, text);
    QFETCH(QString, crLfText);
    QFETCH(QStringList, lines);
    lornet::EditableLines editable;
    editable.setPlainText(text);
    QCOMPARE(editable.text(), crLfText);
    QCOMPARE(editable.lineCount(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        QCOMPARE(editable.line(i).toString(), lines.at(i));
}

void TestPaneCharacters::documentTextReadsBack()
{
    const QString text = u"a\u2028b\u2029c\r\nd\uFDD0e\uFDD1"_s;
    const QString inDocument = lornet::EditableLines::documentText(text);
    QCOMPARE(inDocument, u"a\uFDD2b\uFDD3c\r\nd\uFDD4e\uFDD5"_s);
    const QString plain = QString::fromLatin1("no such characters\r\n");
    QVERIFY(lornet::EditableLines::documentText(plain).isSharedWith(plain));

    // As the document holds it (U+2029 between paragraphs), it reads back as the text.
    QString raw = inDocument;
    raw.replace(u"\r\n"_s, u"\u2029"_s);
    lornet::EditableLines editable;
    editable.setText(raw);
    QCOMPARE(editable.text(), text);
    QCOMPARE(editable.plainTextBetween(2, 7), u"b\u2029c\nd"_s);

    editable.setPlainText(u"x\r\ny"_s);
    editable.replace(1, 1, u"\uFDD2z\u2029"_s);
    QCOMPARE(editable.text(), u"x\u2028z\r\ny"_s);
}

void TestPaneCharacters::pasteCopyAndUndoKeepThem()
{
    lornet::LogPane *pane = m_fixture.pane();
    QGuiApplication::clipboard()->setText(u"a\u2029b\u2028c\nd\uFDD0e"_s);
    m_fixture.action(u"SelectAll1"_s)->trigger();
    m_fixture.action(u"Paste1"_s)->trigger();
    QCOMPARE(pane->text(), u"a\u2029b\u2028c\r\nd\uFDD0e"_s);
    QCOMPARE(pane->lineCount(), 2);
    // One paragraph a line, none broken on screen.
    QCOMPARE(pane->document()->blockCount(), 2);
    for (QTextBlock block = pane->document()->begin(); block.isValid(); block = block.next())
        QVERIFY(!block.text().contains(QChar::LineSeparator));

    m_fixture.action(u"SelectAll1"_s)->trigger();
    m_fixture.action(u"Copy1"_s)->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), u"a\u2029b\u2028c\nd\uFDD0e"_s);

    // Deleting and undoing brings the same characters back.
    QTextCursor cursor = pane->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    pane->setTextCursor(cursor);
    QTest::keyClick(pane, Qt::Key_Delete);
    QCOMPARE(pane->text(), u"c\r\nd\uFDD0e"_s);
    pane->undo();
    QCOMPARE(pane->text(), u"a\u2029b\u2028c\r\nd\uFDD0e"_s);
}

QTEST_MAIN(TestPaneCharacters)
#include "TestPaneCharacters.moc"
