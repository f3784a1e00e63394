#include "AnalysisFakes.h"
#include "MailedLog.h"

#include "lornet/analysis/LogDamage.h"

#include <QTest>

using lornet::DamageFinding;
using lornet::DamageFindings;
using lornet::DamageKind;
using lornet::LogShape;

Q_DECLARE_METATYPE(lornet::DamageFinding)

namespace {

// A finding in one line of text: kind, line count, and the quote prefix.
QStringList shown(const DamageFindings &findings)
{
    QStringList out;
    for (const DamageFinding &finding : findings) {
        switch (finding.kind) {
        case DamageKind::QuotePrefix:
            out << u"quote %1 [%2]"_s.arg(finding.lines).arg(finding.quotePrefix);
            break;
        case DamageKind::BlankLinesBeforeHeader:
            out << u"before %1"_s.arg(finding.lines);
            break;
        case DamageKind::BlankLinesBetweenRecords:
            out << u"between %1"_s.arg(finding.lines);
            break;
        case DamageKind::UnevenLineLengths:
            out << u"uneven %1"_s.arg(finding.lines);
            break;
        }
    }
    return out;
}

LogShape shapeOf(qint64 skip, qint64 data, const QString &widths)
{
    return {skip, data, lornet::parseLineWidths(widths)};
}

// The findings as shown, with the line count of uneven lengths left out: it
// depends on the generated text.
QStringList shownLoosely(const DamageFindings &findings)
{
    QStringList out = shown(findings);
    for (QString &line : out) {
        if (line.startsWith(u"uneven "_s))
            line = u"uneven"_s;
    }
    return out;
}

} // namespace

class TestLogDamage : public QObject
{
    Q_OBJECT

private slots:
    void inspectAndRepair_data();
    void inspectAndRepair();
    void repairedLogCutsLikePristine();
    void twoPassesLineByLine();
    void descriptions_data();
    void descriptions();
};

void TestLogDamage::inspectAndRepair_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("skip");
    QTest::addColumn<int>("data");
    QTest::addColumn<QString>("widths");
    QTest::addColumn<QStringList>("findings");
    QTest::addColumn<QString>("repaired");

    const QString log = pristineLog();
    const QString crlf = pristineLog(lornet::LogLineBreak::CrLf);
    QCOMPARE(log.count(u'\n'), 40);
    const auto row = [](const char *name, const QString &text, const QStringList &findings, const QString &repaired,
                        const QString &widths = QString()) {
        QTest::newRow(name) << text << 3 << 3 << widths << findings << repaired;
    };

    // Sound texts are left alone.
    row("pristine log", log, {}, log);
    row("pristine log, CR LF", crlf, {}, crlf);
    row("pristine log, widths set", log, {}, log, u"70, 96"_s);
    row("blank lines after the trailer do no harm", log + u"\n\n  \n"_s, {}, log + u"\n\n  \n"_s);
    QStringList someQuoted = log.split(u'\n');
    someQuoted[0].prepend(u"> "_s);
    someQuoted[2].prepend(u">"_s);
    someQuoted[recordStart(4) + 2].prepend(u">"_s);
    const QString partlyQuoted = someQuoted.join(u'\n');
    row("\">\" on some lines only", partlyQuoted, {}, partlyQuoted);
    row("stripped, widths set", stripped(log), {}, stripped(log), u"70, 96"_s);

    // Quote prefixes.
    row("quote \"> \"", quoted(log, u"> "_s), {u"quote 40 [> ]"_s}, log);
    row("quote \"> \", CR LF kept", quoted(crlf, u"> "_s), {u"quote 40 [> ]"_s}, crlf);
    row("quote \">\" without a blank", quoted(log, u">"_s), {u"quote 40 [>]"_s}, log);
    row("nested \"> > \"", quoted(log, u"> > "_s), {u"quote 40 [> > ]"_s}, log);
    row("nested \">> \"", quoted(log, u">> "_s), {u"quote 40 [>> ]"_s}, log);
    row("nested \">>\"", quoted(log, u">>"_s), {u"quote 40 [>>]"_s}, log);

    // Blank lines.
    row("leading blank lines", withLinesBefore(log, {0, 0}), {u"before 2"_s}, log);
    row("leading line of blanks and tabs", withLinesBefore(log, {0}, u" \t"_s), {u"before 1"_s}, log);
    row("blank lines between records",
        withLinesBefore(log, {recordStart(1), recordStart(4), recordStart(4)}, u" "_s), {u"between 3"_s}, log);
    row("blank line between header and first record", withLinesBefore(log, {3}), {u"between 1"_s}, log);
    row("blank line before the trailer", withLinesBefore(log, {recordStart(12)}), {u"between 1"_s}, log);
    row("blank lines between records, CR LF kept", withLinesBefore(crlf, {recordStart(2), recordStart(9)}),
        {u"between 2"_s}, crlf);

    // Quoted empty lines: ">" alone, or deeper or shallower than the prefix.
    const QString withBlanks = withLinesBefore(log, {recordStart(2), recordStart(5), recordStart(5)});
    row("quoted empty lines \">\"", quoted(withBlanks, u"> "_s), {u"quote 43 [> ]"_s, u"between 3"_s}, log);
    row("quoted empty lines \"> >\"", quoted(withBlanks, u"> > "_s), {u"quote 43 [> > ]"_s, u"between 3"_s}, log);
    row("quoted empty line shallower than the prefix",
        quoted(withLinesBefore(quoted(log, u"> "_s), {recordStart(3)}), u"> "_s),
        {u"quote 41 [> > ]"_s, u"between 1"_s}, log);

    // Several at once.
    row("quote, leading blank line, blank lines between records",
        quoted(withLinesBefore(log, {0, 3, recordStart(6)}), u"> "_s),
        {u"quote 43 [> ]"_s, u"before 1"_s, u"between 2"_s}, log);
    row("the same in CR LF", quoted(withLinesBefore(crlf, {0, 3, recordStart(6)}), u"> "_s),
        {u"quote 43 [> ]"_s, u"before 1"_s, u"between 2"_s}, crlf);
    const QString mailed = stripped(quoted(withLinesBefore(log, {0, 0, 3, recordStart(7)}), u"> "_s));
    row("as mailed, widths set", mailed, {u"quote 44 [> ]"_s, u"before 2"_s, u"between 2"_s}, stripped(log),
        u"70, 96"_s);
    row("as mailed, no widths", mailed, {u"quote 44 [> ]"_s, u"before 2"_s, u"between 2"_s, u"uneven"_s},
        stripped(log));

    // Uneven lengths are found but not repaired.
    row("stripped, no widths", stripped(log), {u"uneven"_s}, stripped(log));
    row("stripped, first width only", stripped(log), {u"uneven"_s}, stripped(log), u"70"_s);

    // Small texts: skip 0.
    const auto small = [](const char *name, const QString &text, int data, const QString &widths,
                          const QStringList &findings) {
        QTest::newRow(name) << text << 0 << data << widths << findings << text;
    };
    const QString uneven = u"ab\nc\nz\nabcd\ncc\nz\nt\n"_s;
    small("uneven lengths counted by line", uneven, 3, QString(), {u"uneven 2"_s});
    small("uneven lengths with widths set", uneven, 3, u"5, 5"_s, {});
    small("one-line records of varying length", u"a\nbbb\ncc\n  x\nt"_s, 1, QString(), {});
    small("record with a blank line not measured", u"ab\nc\nz\nabcd\n\nz\nab\nc\nz\nt"_s, 3, QString(), {});
    small("blank text", u"\n \n\t\n"_s, 3, QString(), {});
    small("quote marks alone are no quote", u">\n> >\n>\n"_s, 3, QString(), {});
    QTest::newRow("every kind of line break kept") << u"> x\r\n>\n> y\r> z"_s << 0 << 1 << QString()
                                                   << QStringList{u"quote 4 [> ]"_s, u"between 1"_s} << u"x\r\ny\rz"_s;
    // A quote takes one blank after each ">": the line's own blanks stay.
    const QString indented = u"     x\n  y\n     z\n"_s;
    QTest::newRow("lines that start with blanks keep them")
        << quoted(indented, u"> "_s) << 0 << 1 << QString() << QStringList{u"quote 3 [> ]"_s} << indented;
}

void TestLogDamage::inspectAndRepair()
{
    QFETCH(QString, text);
    QFETCH(int, skip);
    QFETCH(int, data);
    QFETCH(QString, widths);
    QFETCH(QStringList, findings);
    QFETCH(QString, repaired);

    const LogShape shape = shapeOf(skip, data, widths);
    const DamageFindings found = lornet::inspectLogDamage(text, shape);
    QCOMPARE(findings.contains(u"uneven"_s) ? shownLoosely(found) : shown(found), findings);
    if (!text.contains(u'\r')) {
        VectorLineSource lines = VectorLineSource::fromText(text);
        QCOMPARE(lornet::inspectLogDamage(lines, shape), found);
    }

    const QString repairedText = lornet::repairedLogText(text, shape, found);
    QCOMPARE(repairedText, repaired);
    for (const DamageFinding &left : lornet::inspectLogDamage(repairedText, shape))
        QVERIFY2(!left.isRepairable(), qPrintable(left.description()));
}

void TestLogDamage::repairedLogCutsLikePristine()
{
    const QString mailed =
        stripped(quoted(withLinesBefore(pristineLog(), {0, 3, recordStart(4), recordStart(9)}), u"> "_s));
    const QString widths = lornet::DefaultLineWidthsText.toString();
    QVERIFY(cutRows(mailed, widths) != generatedRows());

    const LogShape shape = shapeOf(3, 3, widths);
    const QString repaired = lornet::repairedLogText(mailed, shape, lornet::inspectLogDamage(mailed, shape));

    QCOMPARE(cutRows(repaired, widths), generatedRows());
}

void TestLogDamage::twoPassesLineByLine()
{
    // As a streaming caller: inspect in one pass over the lines, repair in a second.
    const QString mailed = quoted(withLinesBefore(pristineLog(), {0, recordStart(2)}, u">"_s), u"> > "_s);
    const LogShape shape = shapeOf(3, 3, QString());
    VectorLineSource lines = VectorLineSource::fromText(mailed);

    lornet::LogDamageInspector inspector(shape);
    for (qint64 i = 0; i < lines.lineCount(); ++i)
        inspector.addLine(lines.line(i));
    const DamageFindings findings = inspector.findings();
    QCOMPARE(shown(findings), (QStringList{u"quote 42 [> > ]"_s, u"before 1"_s, u"between 1"_s}));

    lornet::LogDamageRepairer repairer(shape, findings);
    QString repaired;
    for (qint64 i = 0; i < lines.lineCount(); ++i) {
        if (const std::optional<QStringView> line = repairer.repairedLine(lines.line(i))) {
            repaired += *line;
            repaired += u'\n';
        }
    }
    QCOMPARE(repaired, pristineLog());
}

void TestLogDamage::descriptions_data()
{
    QTest::addColumn<DamageFinding>("finding");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("repairable");

    QTest::newRow("quote") << DamageFinding{DamageKind::QuotePrefix, 40, u"> > "_s}
                           << u"Every line starts with \"> > \", as in a quoted reply."_s << true;
    QTest::newRow("one blank line before the header") << DamageFinding{DamageKind::BlankLinesBeforeHeader, 1, {}}
                                                      << u"1 blank line stands before the header."_s << true;
    QTest::newRow("blank lines before the header") << DamageFinding{DamageKind::BlankLinesBeforeHeader, 2, {}}
                                                   << u"2 blank lines stand before the header."_s << true;
    QTest::newRow("one blank line between records") << DamageFinding{DamageKind::BlankLinesBetweenRecords, 1, {}}
                                                    << u"1 blank line stands between records."_s << true;
    QTest::newRow("blank lines between records") << DamageFinding{DamageKind::BlankLinesBetweenRecords, 12, {}}
                                                 << u"12 blank lines stand between records."_s << true;
    QTest::newRow("uneven") << DamageFinding{DamageKind::UnevenLineLengths, 7, {}}
                            << u"Record lines differ in length, as when trailing blanks were removed: "
                               u"set the line widths (for example 70, 96)."_s
                            << false;
}

void TestLogDamage::descriptions()
{
    QFETCH(DamageFinding, finding);
    QFETCH(QString, description);
    QFETCH(bool, repairable);

    QCOMPARE(finding.description(), description);
    QCOMPARE(finding.isRepairable(), repairable);
}

QTEST_GUILESS_MAIN(TestLogDamage)
#include "TestLogDamage.moc"
