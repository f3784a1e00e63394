/*
 * Checks an editable text kept as lines against plain QString and QStringList models: the same
 * text is set or edited in both, and the breaks, lines, lengths and positions read back must
 * agree. Fixed rows cover the break rules, and two random runs with fixed seeds cover edits, one
 * with U+2029 breaks and one with LF breaks on a big text kept one byte a character. Texts of over
 * five million characters cover breaks where parts meet. The last test compares log damage found
 * through the kept text with damage found in the plain one.
 */
#include "EditableLines.h"

#include "lornet/analysis/LogDamage.h"

#include <QRandomGenerator>
#include <QTest>

#include <iterator>

using namespace Qt::StringLiterals;

class TestEditableLines : public QObject
{
    Q_OBJECT

private slots:
    void linesFromText_data();
    void linesFromText();
    void linesFollowEdits();
    void bigPlainText_data();
    void bigPlainText();
    void narrowTextFollowsEdits();
    void damageInspectionReadsEitherForm_data();
    void damageInspectionReadsEitherForm();
};

void TestEditableLines::linesFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("crLfText");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << QString() << QString() << QStringList();
    QTest::newRow("CR LF kept") << u"a\r\nb"_s << u"a\r\nb"_s << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("final break ends no line") << u"a\r\n"_s << u"a\r\n"_s << QStringList{u"a"_s};
    // LF followed by CR is two breaks, not one: the LF ends the line "c" and the CR ends an empty
    // fourth line, so three letters give four lines.
    QTest::newRow("lone CR and LF") << u"a\rb\nc\n\r"_s << u"a\r\nb\r\nc\r\n\r\n"_s
                                    << QStringList{u"a"_s, u"b"_s, u"c"_s, QString()};
    QTest::newRow("document separators") << u"a\u2029b\uFDD0c"_s << u"a\r\nb\r\nc"_s
                                         << QStringList{u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("line separator stays in its line") << u"a\u2028b"_s << u"a\u2028b"_s << QStringList{u"a\u2028b"_s};
}

void TestEditableLines::linesFromText()
{
    QFETCH(QString, text);
    QFETCH(QString, crLfText);
    QFETCH(QStringList, lines);
    lornet::EditableLines editable;
    editable.setText(text);
    QCOMPARE(editable.text(), crLfText);
    QCOMPARE(editable.lineCount(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        QCOMPARE(editable.line(i).toString(), lines.at(i));
    // Asking for the line just past the last one is allowed and gives an empty line.
    QVERIFY(editable.line(lines.size()).isEmpty());
}

void TestEditableLines::linesFollowEdits()
{
    // Random edits against a plain copy of the document's text, U+2029 between lines.
    QRandomGenerator random(4711);
    // Between them the pieces split a line, add empty lines, grow a line or only remove text, so
    // edits both join and part lines.
    const QString pieces[] = {u"x"_s, u"\u2029"_s, u"ab\u2029cd"_s, u"\u2029\u2029"_s, QString(), u"long line text"_s};
    QString document = u"first\u2029second\u2029\u2029third"_s;
    lornet::EditableLines editable;
    editable.setText(document);
    for (int step = 0; step < 2000; ++step) {
        // bounded() leaves out its upper limit, so the + 1 lets an edit fall at the very end of
        // the text.
        const qsizetype position = random.bounded(int(document.size()) + 1);
        // Takes out 0 to 4 characters but not past the end: with 2 characters left, the limit is 3
        // and the draw gives 0, 1 or 2.
        const qsizetype removed = random.bounded(int(qMin<qsizetype>(4, document.size() - position)) + 1);
        const QString &inserted = pieces[random.bounded(int(std::size(pieces)))];
        document.replace(position, removed, inserted);
        editable.replace(position, removed, inserted);

        QString expected = document;
        expected.replace(QChar::ParagraphSeparator, u"\r\n"_s);
        QCOMPARE(editable.text(), expected);
        QCOMPARE(editable.documentLength(), document.size());
        QStringList lines = document.split(QChar::ParagraphSeparator);
        // split() gives an empty last part after a closing break, and one empty part for an empty
        // text. Neither counts as a line, so "a" with a break has one line and an empty text has
        // none.
        if (lines.last().isEmpty())
            lines.removeLast();
        QCOMPARE(editable.lineCount(), lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            QCOMPARE(editable.line(i).toString(), lines.at(i));
        // Starting over from empty keeps the full comparison at each step short and brings edits
        // of an empty text back many times.
        if (document.size() > 200)
            document.truncate(0), editable.setText(QString());
    }
}

void TestEditableLines::bigPlainText_data()
{
    // Past a few million characters the lines of a plain text are found in
    // parts of a mebi-character each: breaks where the parts meet, and other
    // breaks than CR LF anywhere, must come out as in a small text.
    constexpr qsizetype Part = 1024 * 1024;
    QString text;
    // Line lengths run from 0 to 96 and start over, so empty lines come up again and again and the
    // breaks fall at uneven places.
    for (int line = 0; text.size() < 5 * Part; ++line)
        text += QString(line % 97, QChar(u'a' + line % 26)) + u"\r\n"_s;
    // Writes over as many characters as it puts in, so the size stays the same and the break lands
    // exactly at the position asked for.
    const auto withBreakAt = [&text](qsizetype at, QStringView breaks) {
        QString changed = text;
        changed.replace(at, breaks.size(), breaks.toString());
        return changed;
    };
    QTest::addColumn<QString>("text");
    QTest::newRow("CR LF only") << text;
    QTest::newRow("a character that does not fit in a byte") << withBreakAt(3 * Part, u"\u20AC");
    // The length is given because a view made from the literal alone would end before the NUL.
    QTest::newRow("Latin-1 letters and NUL") << withBreakAt(2 * Part + 5, QStringView(u"\u00FF\u00E9\0", 3));
    // The CR is the last character of the first part and the LF the first of the second, yet they
    // must count as one break.
    QTest::newRow("CR LF across parts") << withBreakAt(Part - 1, u"\r\n");
    QTest::newRow("CR LF after a part's end") << withBreakAt(Part, u"\r\n");
    QTest::newRow("lone LF at a part's start") << withBreakAt(2 * Part, u"x\n");
    // The x at the start of the next part makes sure that no LF follows, so the CR is a break of
    // its own.
    QTest::newRow("lone CR at a part's end") << withBreakAt(3 * Part - 1, u"\rx");
    QTest::newRow("lone LF deep in") << withBreakAt(4 * Part + 17, u"\n");
    QTest::newRow("CR as the last character") << text + u"last\r"_s;
    QTest::newRow("no break at the end") << text + u"last"_s;
}

void TestEditableLines::bigPlainText()
{
    QFETCH(QString, text);
    const QString lfText = lornet::EditableLines::withLfBreaks(text);
    // Unlike in linesFromText(), the empty part after a closing break stays in the list, because
    // paragraphCount() counts it.
    QStringList lines = lfText.split(u'\n');
    QString crLfText = lfText;
    crLfText.replace(u"\n"_s, u"\r\n"_s);
    const bool fits = lornet::fitsLatin1(text);
    // The same lines from the text in UTF-16 and, where it fits, in Latin-1.
    for (const bool fromLatin1 : {false, true}) {
        if (fromLatin1 && !fits)
            continue;
        lornet::EditableLines editable;
        if (fromLatin1)
            editable.setCompactText(lornet::CompactText::fromLatin1(text.toLatin1()));
        else
            editable.setPlainText(text);
        QCOMPARE(editable.isLatin1(), fits);
        QCOMPARE(editable.text(), crLfText);
        QCOMPARE(editable.size(), crLfText.size());
        QCOMPARE(editable.paragraphCount(), lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // lineCount() may be one less than the number of paragraphs, so line() is compared
            // only below it. The cut at 4096 is not reached here, as the lines are far shorter.
            if (editable.paragraph(i) != lines.at(i) || editable.paragraphLength(i) != lines.at(i).size()
                || (i < editable.lineCount() && editable.line(i) != QStringView(lines.at(i)).left(4096)))
                QFAIL(qPrintable(u"line %1 differs"_s.arg(i)));
        }
    }
}

void TestEditableLines::narrowTextFollowsEdits()
{
    // A big text kept one byte a character, edited as the large text view
    // edits it (LF breaks): it stays narrow while what comes fits, and turns
    // wide, with the same text, at the first character that does not.
    QString document;
    for (int line = 0; document.size() < 1100 * 1024; ++line)
        document += QString(line % 83, QChar(u'a' + line % 26)) + u'\n';
    lornet::EditableLines editable;
    editable.setCompactText(lornet::CompactText::fromLatin1(document.toLatin1().replace("\n", "\r\n")));
    QVERIFY(editable.isLatin1());
    QRandomGenerator random(815);
    // The wide piece must stay last: the first 150 steps draw only from indexes 0 to 4.
    const QString pieces[] = {u"x"_s, u"\n"_s, u"ab\ncd"_s, u"\u00E9\u00FF"_s, QString(), u"\u20AC"_s};
    for (int step = 0; step < 300; ++step) {
        const qsizetype position = random.bounded(int(document.size()) + 1);
        const qsizetype removed = random.bounded(int(qMin<qsizetype>(4, document.size() - position)) + 1);
        // The wide piece comes only in the second half.
        const QString &inserted = pieces[random.bounded(step < 150 ? 5 : 6)];
        document.replace(position, removed, inserted);
        editable.replaceLines(position, removed, inserted);
        QCOMPARE(editable.isLatin1(), lornet::fitsLatin1(document));
        QCOMPARE(editable.documentLength(), document.size());
        const qsizetype line = editable.lineAtDocumentPosition(position);
        const qsizetype start = editable.paragraphStart(line);
        // In the last line indexOf() finds no LF and gives -1. The length is then negative, for
        // which left() returns the whole rest, just what is wanted.
        QCOMPARE(editable.paragraph(line).toString(),
                 QStringView(document).sliced(start).left(document.indexOf(u'\n', start) - start).toString());
        // Near the end, position + 7 lies past the text, and the result must be cut short as
        // left(7) cuts it.
        QCOMPARE(editable.plainTextBetween(position, position + 7), QStringView(document).sliced(position).left(7));
        if (step % 50 == 49) {
            QString expected = document;
            QCOMPARE(editable.text(), expected.replace(u"\n"_s, u"\r\n"_s));
        }
    }
    // Holds because a wide piece was drawn in the second half. Another seed, step count or list of
    // pieces could change that.
    QVERIFY(!editable.isLatin1());
}

void TestEditableLines::damageInspectionReadsEitherForm_data()
{
    QTest::addColumn<QString>("text");
    // Three header lines and then three lines a record, which the shape in the test must match.
    QString log = u"No.  Date\r\n     Priority\r\n     Message\r\n"_s;
    for (int record = 0; record < 40; ++record)
        log += u"%1    2013-06-11\r\n     error\r\n     priority:3, caf\u00e9 rule %2\r\n"_s.arg(record).arg(record
                                                                                                             % 7);
    QString quoted = u"> "_s + log;
    quoted.replace(u"\r\n"_s, u"\r\n> "_s);
    QString blankLines = log;
    blankLines.replace(u"     error\r\n"_s, u"     error\r\n\r\n"_s);
    QTest::newRow("plain") << log;
    QTest::newRow("a quoted reply") << quoted;
    QTest::newRow("blank lines put in") << blankLines;
}

// The mail damage of a text the store keeps one byte a character is found
// from its bytes as from the text itself.
void TestEditableLines::damageInspectionReadsEitherForm()
{
    QFETCH(QString, text);
    lornet::EditableLines editable;
    editable.setCompactText(lornet::CompactText::fromLatin1(text.toLatin1()));
    QVERIFY(editable.keepsLatin1());
    const lornet::LogShape shape{3, 3, {70, 96}};
    const lornet::DamageFindings expected = lornet::inspectLogDamage(QStringView(text), shape);
    QCOMPARE(lornet::inspectLogDamage(editable, shape), expected);
    // The two changed logs must show damage. Otherwise the comparison above could pass with two
    // empty results.
    if (qstrcmp(QTest::currentDataTag(), "plain") != 0)
        QVERIFY(!expected.isEmpty());
}

// The class is declared in a .cpp file, so its moc output has to be included here, after the
// class.
QTEST_MAIN(TestEditableLines)
#include "TestEditableLines.moc"
