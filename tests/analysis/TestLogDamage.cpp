/*
 * Checks how damage to a mailed log text, such as quote prefixes and added blank lines, is found
 * and undone. A text is inspected with a shape, which gives the header lines, the lines of a
 * record and the line widths; the findings then go to the repair together with the same text and
 * shape. Inspection can be fed a whole text, a line source, single lines, or Latin-1 bytes in
 * chunks, and many tests demand equal findings from these ways, with the line by line feed as the
 * reference. Most damaged texts are made from a generated sound log, so that log is also the
 * expected repair.
 */
#include "AnalysisFakes.h"
#include "MailedLog.h"

#include "lornet/analysis/Error.h"
#include "lornet/analysis/LogDamage.h"
#include "lornet/logfile/TextLines.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <limits>
#include <vector>

using lornet::DamageFinding;
using lornet::DamageFindings;
using lornet::DamageKind;
using lornet::LogShape;

// Lets a DamageFinding be the type of a test data column; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(lornet::DamageFinding)

namespace {

// A finding in one line of text: kind, line count, and the quote prefix.
QStringList shown(const DamageFindings &findings)
{
    QStringList out;
    for (const DamageFinding &finding : findings) {
        // Wrapped lines are told by their width, the other kinds by their line count.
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
            case DamageKind::WrappedLines:
                out << u"wrapped at %1"_s.arg(finding.width);
                break;
            case DamageKind::TabCharacters:
                out << u"tabs %1"_s.arg(finding.lines);
                break;
        }
    }
    return out;
}

// The widths come as text, such as "70, 96"; the tests pass an empty text for a shape with no
// widths set.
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
        // "uneven 7" becomes "uneven", while the other findings keep their numbers and are still
        // compared exactly.
        if (line.startsWith(u"uneven "_s))
            line = u"uneven"_s;
    }
    return out;
}

// The findings of one inspector fed every line of the text in turn.
DamageFindings lineByLine(const QString &text, const LogShape &shape)
{
    lornet::TextLines lines(text);
    // One inspector has to see every line in order, and its findings are read only after the last
    // one.
    lornet::LogDamageInspector inspector(shape);
    for (qint64 i = 0; i < lines.lineCount(); ++i)
        inspector.addLine(lines.line(i));
    return inspector.findings();
}

// The text with `change` applied to the lines from `first` up to `last` (0-based, exclusive).
template<typename Change>
QString withLines(const QString &text, qsizetype first, qsizetype last, Change &&change)
{
    // Splitting at the line feed alone keeps a carriage return within its line, and a final line
    // break gives an empty last piece, so joining restores untouched lines exactly.
    QStringList lines = text.split(u'\n');
    // A range that reaches past the end of the text is cut short there.
    for (qsizetype i = first; i < last && i < lines.size(); ++i)
        lines[i] = change(lines[i]);
    return lines.join(u'\n');
}

// A source that fails at one line (none for -1), read line by line as it
// does not say that it holds all its lines.
class FailingLines final : public lornet::LineSource
{
public:
    // Lines count from 0, so -1 matches none and the source then reads like any other.
    FailingLines(const QString &text, qint64 failingLine)
        : m_lines(text)
        , m_failingLine(failingLine)
    {
    }

    qint64 lineCount() const override { return m_lines.lineCount(); }
    QStringView line(qint64 index) override
    {
        // Thrown in the middle of a read; the index in the text lets the test tell which line
        // failed.
        if (index == m_failingLine)
            throw lornet::Error(u"line %1 cannot be read"_s.arg(index));
        return m_lines.line(index);
    }

private:
    lornet::TextLines m_lines;
    qint64 m_failingLine;
};

// The findings of the lines given as Latin-1 bytes, `chunk` lines at a time;
// with `blankLists`, as where their blank lines are once only that matters.
DamageFindings latin1Findings(lornet::LineSource &lines, const LogShape &shape, qsizetype chunk,
                              bool blankLists = false)
{
    // The views built below point into these arrays, so they have to live unchanged until the last
    // chunk is fed.
    QByteArrayList bytes;
    for (qint64 index = 0; index < lines.lineCount(); ++index)
        bytes.append(lines.line(index).toLatin1());
    const std::vector<QLatin1StringView> views(bytes.cbegin(), bytes.cend());
    lornet::LogDamageInspector inspector(shape);
    for (size_t from = 0; from < views.size(); from += size_t(chunk)) {
        // The last chunk may be shorter: 40 lines in chunks of 7 give five full chunks and one of
        // 5.
        const qsizetype count = qsizetype(std::min(size_t(chunk), views.size() - from));
        // Asked again for each chunk, because the answer depends on the lines fed so far; until it
        // is true the inspector needs the full text of the lines.
        if (blankLists && inspector.followsBlankLinesOnly()) {
            std::vector<qsizetype> blank;
            for (qsizetype line = 0; line < count; ++line) {
                const QLatin1StringView text = views[from + size_t(line)];
                // An empty line is blank too, as all_of is true for an empty range.
                if (std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; }))
                    blank.push_back(line);
            }
            inspector.addLinesBlankAt(count, blank.data(), qsizetype(blank.size()));
        } else if (chunk == 1) {
            // Chunks of one go through the call for a single line, so that both calls for bytes
            // are covered.
            inspector.addLatin1Line(views[from]);
        } else {
            inspector.addLatin1Lines(views.data() + from, count);
        }
    }
    return inspector.findings();
}

// Empty when the text read through a line source gives the findings of one
// inspector fed every line: a source that holds all its lines (read with one
// tracker once the text is known unquoted) and one that does not; else the
// first difference.
QString sourceDiffersFromLineByLine(const QString &text, const LogShape &shape)
{
    const DamageFindings expected = lineByLine(text, shape);
    lornet::TextLines whole(text);
    FailingLines oneByOne(text, -1);
    // The casts give both pointers the same type, which the braced list needs.
    for (lornet::LineSource *lines :
         {static_cast<lornet::LineSource *>(&whole), static_cast<lornet::LineSource *>(&oneByOne)}) {
        const DamageFindings found = lornet::inspectLogDamage(*lines, shape);
        if (found != expected) {
            // Says which of the two sources differed and lists both sets of findings.
            return u"%1: %2; line by line: %3"_s.arg(lines == &whole ? u"whole"_s : u"line by line"_s,
                                                     shown(found).join(u", "_s), shown(expected).join(u", "_s));
        }
    }
    // Covers the single-line call, batches, and batches that turn to lists of blank positions. As
    // 7 is not a multiple of three, chunks end at changing places within records of three lines.
    for (const auto &[chunk, blankLists] : {std::pair{1, false}, std::pair{7, false}, std::pair{7, true}}) {
        const DamageFindings found = latin1Findings(whole, shape, chunk, blankLists);
        if (found != expected)
            return u"bytes: %1; line by line: %2"_s.arg(shown(found).join(u", "_s), shown(expected).join(u", "_s));
    }
    return QString();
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
    void sourceAgreesWithLineByLine_data();
    void sourceAgreesWithLineByLine();
    void randomTexts();
    void longText_data();
    void longText();
    void failureOfALine_data();
    void failureOfALine();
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
    // Three header lines, twelve records of three lines and one trailer line make 40. The quote
    // counts below build on this: 43 is this log with three lines added.
    QCOMPARE(log.count(u'\n'), 40);
    // These rows share three header lines and three lines a record. The widths come last here so
    // that they can be left out, but go before the findings in the table.
    const auto row = [](const char *name, const QString &text, const QStringList &findings, const QString &repaired,
                        const QString &widths = QString()) {
        QTest::newRow(name) << text << 3 << 3 << widths << findings << repaired;
    };

    // Sound texts are left alone.
    row("pristine log", log, {}, log);
    row("pristine log, CR LF", crlf, {}, crlf);
    row("pristine log, widths set", log, {}, log, u"70, 96"_s);
    // Blank lines after the last content lie in no gap between records, so they are neither
    // reported nor removed.
    row("blank lines after the trailer do no harm", log + u"\n\n  \n"_s, {}, log + u"\n\n  \n"_s);
    QStringList someQuoted = log.split(u'\n');
    // The marks go on two header lines and on the last line of a record. Lengths are not compared
    // there, so the row shows that marks on some lines alone give no finding at all.
    someQuoted[0].prepend(u"> "_s);
    someQuoted[2].prepend(u">"_s);
    someQuoted[recordStart(4) + 2].prepend(u">"_s);
    const QString partlyQuoted = someQuoted.join(u'\n');
    row("\">\" on some lines only", partlyQuoted, {}, partlyQuoted);
    // Widths for the first two lines of a record take the place of comparing lengths, so missing
    // trailing blanks are no damage here.
    row("stripped, widths set", stripped(log), {}, stripped(log), u"70, 96"_s);

    // Records that do not line up: told, and nothing is repaired.
    const QString wrappedLog = wrapped(log, 72);
    // The expected repair is the input itself: wrapping is reported but the lines are not joined
    // again.
    row("wrapped at 72", wrappedLog, {u"wrapped at 72"_s}, wrappedLog, u"70, 96"_s);
    row("wrapped at 72, no widths", wrappedLog, {u"wrapped at 72"_s}, wrappedLog);
    // The pieces lose the quote marks: the text is no longer quoted.
    const QString quotedWrapped = wrapped(quoted(log, u"> "_s), 76);
    row("quoted, then wrapped at 76", quotedWrapped, {u"wrapped at 76"_s}, quotedWrapped, u"70, 96"_s);
    const QString tabbedLog = tabbed(log);
    row("blanks made tabs", tabbedLog, {u"tabs 26"_s}, tabbedLog, u"70, 96"_s);
    row("a tab in a message line", withLines(log, 5, 6, [](const QString &line) { return line + u"\tx"_s; }), {},
        withLines(log, 5, 6, [](const QString &line) { return line + u"\tx"_s; }));

    // Quote prefixes.
    row("quote \"> \"", quoted(log, u"> "_s), {u"quote 40 [> ]"_s}, log);
    // Only the prefix goes: the carriage returns must still be there after the repair.
    row("quote \"> \", CR LF kept", quoted(crlf, u"> "_s), {u"quote 40 [> ]"_s}, crlf);
    row("quote \">\" without a blank", quoted(log, u">"_s), {u"quote 40 [>]"_s}, log);
    row("nested \"> > \"", quoted(log, u"> > "_s), {u"quote 40 [> > ]"_s}, log);
    // The prefix is reported with its exact spacing, so ">> " and "> > " are different findings.
    row("nested \">> \"", quoted(log, u">> "_s), {u"quote 40 [>> ]"_s}, log);
    row("nested \">>\"", quoted(log, u">>"_s), {u"quote 40 [>>]"_s}, log);

    // Blank lines.
    row("leading blank lines", withLinesBefore(log, {0, 0}), {u"before 2"_s}, log);
    row("leading line of blanks and tabs", withLinesBefore(log, {0}, u" \t"_s), {u"before 1"_s}, log);
    // Counts lines, not gaps: one line before record 1 and two before record 4 give 3. An index
    // listed twice adds two lines at that place.
    row("blank lines between records", withLinesBefore(log, {recordStart(1), recordStart(4), recordStart(4)}, u" "_s),
        {u"between 3"_s}, log);
    // Only lines ahead of the header count as "before"; the gap after it already belongs to the
    // records.
    row("blank line between header and first record", withLinesBefore(log, {3}), {u"between 1"_s}, log);
    row("blank line before the trailer", withLinesBefore(log, {recordStart(12)}), {u"between 1"_s}, log);
    row("blank lines between records, CR LF kept", withLinesBefore(crlf, {recordStart(2), recordStart(9)}),
        {u"between 2"_s}, crlf);

    // Quoted empty lines: ">" alone, or deeper or shallower than the prefix.
    const QString withBlanks = withLinesBefore(log, {recordStart(2), recordStart(5), recordStart(5)});
    // The empty lines count twice over: among the 43 quoted lines, and as three blank lines once
    // the prefix is gone.
    row("quoted empty lines \">\"", quoted(withBlanks, u"> "_s), {u"quote 43 [> ]"_s, u"between 3"_s}, log);
    row("quoted empty lines \"> >\"", quoted(withBlanks, u"> > "_s), {u"quote 43 [> > ]"_s, u"between 3"_s}, log);
    // The blank line is added between two rounds of quoting, so it has one mark where the others
    // have two. It still belongs to the 41 quoted lines and is still blank.
    row("quoted empty line shallower than the prefix",
        quoted(withLinesBefore(quoted(log, u"> "_s), {recordStart(3)}), u"> "_s),
        {u"quote 41 [> > ]"_s, u"between 1"_s}, log);

    // Several at once.
    row("quote, leading blank line, blank lines between records",
        quoted(withLinesBefore(log, {0, 3, recordStart(6)}), u"> "_s),
        {u"quote 43 [> ]"_s, u"before 1"_s, u"between 2"_s}, log);
    row("the same in CR LF", quoted(withLinesBefore(crlf, {0, 3, recordStart(6)}), u"> "_s),
        {u"quote 43 [> ]"_s, u"before 1"_s, u"between 2"_s}, crlf);
    // Stripping comes last, so quoted empty lines end in a bare mark and the trailing blanks of
    // the log are lost. The repair cannot bring those back, hence the stripped log as its expected
    // result.
    const QString mailed = stripped(quoted(withLinesBefore(log, {0, 0, 3, recordStart(7)}), u"> "_s));
    row("as mailed, widths set", mailed, {u"quote 44 [> ]"_s, u"before 2"_s, u"between 2"_s}, stripped(log),
        u"70, 96"_s);
    // Without widths the same text also gets the uneven finding, listed after those that can be
    // repaired.
    row("as mailed, no widths", mailed, {u"quote 44 [> ]"_s, u"before 2"_s, u"between 2"_s, u"uneven"_s},
        stripped(log));

    // Uneven lengths are found but not repaired.
    row("stripped, no widths", stripped(log), {u"uneven"_s}, stripped(log));
    // A width for the first line alone leaves the second line's length to be compared.
    row("stripped, first width only", stripped(log), {u"uneven"_s}, stripped(log), u"70"_s);

    // Small texts: skip 0.
    const auto small
        = [](const char *name, const QString &text, int data, const QString &widths, const QStringList &findings) {
              // The text is its own expected repair, so these rows also check that nothing is
              // altered.
              QTest::newRow(name) << text << 0 << data << widths << findings << text;
          };
    const QString uneven = u"ab\nc\nz\nabcd\ncc\nz\nt\n"_s;
    // The records have lengths 2, 1, 1 and 4, 2, 1: two lines differ, which makes 2. The "t" is
    // the trailer.
    small("uneven lengths counted by line", uneven, 3, QString(), {u"uneven 2"_s});
    small("uneven lengths with widths set", uneven, 3, u"5, 5"_s, {});
    // With one line a record, that line is also the record's last, whose length may vary.
    small("one-line records of varying length", u"a\nbbb\ncc\n  x\nt"_s, 1, QString(), {});
    // The second record holds an empty line and is left out of the comparison, so its 4 against 2
    // is not reported. The empty line lies inside a record and is no gap either.
    small("record with a blank line not measured", u"ab\nc\nz\nabcd\n\nz\nab\nc\nz\nt"_s, 3, QString(), {});
    small("blank text", u"\n \n\t\n"_s, 3, QString(), {});
    // Marks make a quote only if some line has content after them.
    small("quote marks alone are no quote", u">\n> >\n>\n"_s, 3, QString(), {});
    // The blank line goes together with its own line break, while "x" keeps CR LF and "y" keeps
    // its lone CR.
    QTest::newRow("every kind of line break kept") << u"> x\r\n>\n> y\r> z"_s << 0 << 1 << QString()
                                                   << QStringList{u"quote 4 [> ]"_s, u"between 1"_s} << u"x\r\ny\rz"_s;
    // A quote takes one blank after each ">": the line's own blanks stay.
    const QString indented = u"     x\n  y\n     z\n"_s;
    // The first line becomes "> " and five blanks before its x; the prefix must not take in any of
    // those five.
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
    // A bare "uneven" in the row asks for a comparison without that count; "uneven 2" is a
    // different string, so such a row is compared in full.
    QCOMPARE(findings.contains(u"uneven"_s) ? shownLoosely(found) : shown(found), findings);
    if (!text.contains(u'\r')) {
        // The same text through a line source has to give equal findings.
        VectorLineSource lines = VectorLineSource::fromText(text);
        QCOMPARE(lornet::inspectLogDamage(lines, shape), found);
    }

    const QString repairedText = lornet::repairedLogText(text, shape, found);
    QCOMPARE(repairedText, repaired);
    // Inspects the result again: only findings that cannot be repaired may remain. One repair must
    // therefore be enough, even where taking off the quote lays blank lines bare.
    for (const DamageFinding &left : lornet::inspectLogDamage(repairedText, shape))
        QVERIFY2(!left.isRepairable(), qPrintable(left.description()));
}

void TestLogDamage::repairedLogCutsLikePristine()
{
    const QString mailed
        = stripped(quoted(withLinesBefore(pristineLog(), {0, 3, recordStart(4), recordStart(9)}), u"> "_s));
    const QString widths = lornet::DefaultLineWidthsText.toString();
    // Makes sure that the damage does spoil the rows; otherwise the comparison at the end would
    // prove nothing.
    QVERIFY(cutRows(mailed, widths) != generatedRows());

    const LogShape shape = shapeOf(3, 3, widths);
    // The findings hold for this text and shape, so the repair gets the same two.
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
    // 42 is the log with two lines added. Those held a mark before the quoting, so they are deeper
    // than the prefix and must still count as blank.
    QCOMPARE(shown(findings), (QStringList{u"quote 42 [> > ]"_s, u"before 1"_s, u"between 1"_s}));

    // Needs the findings of a finished first pass: a prefix or a count is settled only after the
    // last line.
    lornet::LogDamageRepairer repairer(shape, findings);
    QString repaired;
    for (qint64 i = 0; i < lines.lineCount(); ++i) {
        // No value means that the line is dropped, and then no line break may be written for it
        // either.
        if (const std::optional<QStringView> line = repairer.repairedLine(lines.line(i))) {
            repaired += *line;
            repaired += u'\n';
        }
    }
    QCOMPARE(repaired, pristineLog());
}

void TestLogDamage::sourceAgreesWithLineByLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("skip");
    QTest::addColumn<int>("data");
    QTest::addColumn<QString>("widths");

    const QString log = pristineLog();
    // These rows have no expected findings: the test asks only that the ways of feeding a text
    // agree.
    const auto row = [](const char *name, const QString &text, int skip = 3, int data = 3,
                        const QString &widths = QString()) { QTest::newRow(name) << text << skip << data << widths; };
    // Takes off two characters, which is the whole of a "> " prefix.
    const auto unquoted = [](const QString &line) { return line.mid(2); };
    // 40, one past the last line's index 39, as fits the exclusive end of withLines.
    const int last = int(log.count(u'\n'));

    row("sound", log);
    row("sound, widths set", log, 3, 3, u"70, 96"_s);
    row("sound, CR LF", pristineLog(lornet::LogLineBreak::CrLf));
    row("sound, no final line break", log.chopped(1));

    row("quoted", quoted(log, u"> "_s));
    // From record 9 on the lines have "> " where earlier ones have "> > ", so the prefix common to
    // all gets shorter late in the text.
    row("quote prefix shorter in a later record", withLines(quoted(log, u"> > "_s), recordStart(9), last, unquoted));
    row("quote prefix shorter on the last line", withLines(quoted(log, u">> "_s), last - 1, last, unquoted));
    // ">> " becomes "> " from record 6 on: the prefixes share their first mark and differ in the
    // next character.
    row("quote prefixes that differ after the first mark",
        withLines(quoted(log, u">> "_s), recordStart(6), last,
                  [](const QString &line) { return u"> "_s + line.mid(3); }));
    // More than thirty quoted lines come first, so a quote that held so far has to be given up
    // late.
    row("unquoted line in a later record",
        withLines(quoted(log, u"> "_s), recordStart(10) + 1, recordStart(10) + 2, unquoted));
    row("unquoted first line, quoted after", withLines(quoted(log, u"> "_s), 0, 1, unquoted));
    row("quoted empty lines between records",
        quoted(withLinesBefore(log, {recordStart(2), recordStart(8), recordStart(8)}), u"> "_s));
    row("quoted empty line in a later record", quoted(withLinesBefore(log, {recordStart(9) + 1}), u"> "_s));
    // Bare marks look like quoted empty lines, but the lines around them are not quoted.
    row("quote marks alone in an unquoted text", withLinesBefore(log, {recordStart(2), recordStart(9)}, u">"_s));
    row("quote marks alone inside a record", withLinesBefore(log, {recordStart(5) + 1}, u"> >"_s));

    row("blank lines before the header", withLinesBefore(log, {0, 0}));
    row("blank lines before the header, quoted", quoted(withLinesBefore(log, {0, 0, 0}), u"> "_s));
    row("blank line in the header", withLinesBefore(log, {1}));
    row("blank line after the header", withLinesBefore(log, {3}));
    row("blank lines between the first records", withLinesBefore(log, {recordStart(1), recordStart(2)}, u" \t"_s));
    row("blank lines between later records", withLinesBefore(log, {recordStart(9), recordStart(11)}));
    row("blank lines between records, three of them",
        withLinesBefore(log, {recordStart(1), recordStart(7), recordStart(7), recordStart(7)}));
    row("blank lines at the end", log + u"\n \n\n"_s);
    row("blank lines between records and at the end", withLinesBefore(log, {recordStart(4)}) + u"\n\n"_s);
    // The added line moves each line after it to another place in its record, unlike a blank line
    // between two records.
    row("blank line inside a later record", withLinesBefore(log, {recordStart(8) + 1}));
    row("blank line as a later record's last", withLinesBefore(log, {recordStart(8) + 2}));
    row("blank line before the trailer", withLinesBefore(log, {recordStart(12)}));

    const auto strip = [](const QString &line) { return withoutTrailingBlanks(line); };
    row("uneven lengths in the first records", withLines(log, recordStart(1), recordStart(1) + 1, strip));
    // The odd length turns up only in record 10, after many even records; the row before has it
    // near the start.
    row("uneven lengths in a later record", withLines(log, recordStart(10) + 1, recordStart(10) + 2, strip));
    // Here the first record is the odd one out, and the later ones agree with each other.
    row("first record unlike the others", withLines(log, recordStart(0), recordStart(1), strip));
    row("stripped", stripped(log));
    row("stripped, widths set", stripped(log), 3, 3, u"70, 96"_s);
    row("stripped, first width set", stripped(log), 3, 3, u"70"_s);
    row("stripped and quoted, blank lines", stripped(quoted(withLinesBefore(log, {0, 3, recordStart(7)}), u"> "_s)));

    row("no header lines", log, 0);
    // One header line too few makes each record begin a line too early.
    row("one header line short", log, 2);
    row("negative header lines", log, -1);
    // Minus three is one whole record below zero and minus four is one line more, as a record has
    // three lines.
    row("negative header lines, a whole record", log, -3);
    row("negative header lines, more than a record", log, -4);
    row("header longer than the text", log, 100);
    // The largest and the smallest int are far from any real header; the ways of feeding must
    // agree at both ends.
    row("header of the largest count", log, std::numeric_limits<int>::max());
    row("negative header lines, the largest count", log, std::numeric_limits<int>::min());
    row("one line a record", log, 3, 1);
    row("one line a record, blank lines", withLinesBefore(log, {0, 10, 20, 20, 39}), 3, 1);
    row("four lines a record", log, 3, 4);
    row("four lines a record, no header", log, 0, 4, u"70"_s);
    row("records longer than the text", log, 3, 100);
    // Must be accepted as a shape: an integer division by this zero would be undefined.
    row("no lines a record", log, 3, 0);
    // Stops two lines into record 11, so the last record is incomplete and there is no trailer.
    row("ends inside a record", log.split(u'\n').first(recordStart(11) + 2).join(u'\n'));
    row("blank text", u"\n \n\t\n"_s);
    row("empty text", QString());
}

void TestLogDamage::sourceAgreesWithLineByLine()
{
    QFETCH(QString, text);
    QFETCH(int, skip);
    QFETCH(int, data);
    QFETCH(QString, widths);

    const QString difference = sourceDiffersFromLineByLine(text, shapeOf(skip, data, widths));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestLogDamage::randomTexts()
{
    // Short texts of a few kinds of line, mostly sound, as records of up to four lines.
    QRandomGenerator random(20261216);
    // The first two have four characters each, so records made of them are even; the third has
    // seven and makes lengths differ.
    const QStringList content{u"abcd"_s, u"  ab"_s, u"abcdefg"_s};
    // Used without the round's prefix: blank lines, bare marks, and text behind marks of several
    // depths.
    const QStringList stray{QString(), u" \t"_s, u">"_s, u"> >"_s, u"x"_s, u"> x"_s, u">> x"_s, u"> > x"_s};
    const QStringList prefixes{QString(), u"> "_s, u">"_s, u"> > "_s};
    // The seed is fixed, so each run draws the same numbers and a failing round can be met again.
    for (int round = 0; round < 400; ++round) {
        const QString prefix = prefixes.at(random.bounded(int(prefixes.size())));
        // Gives 1 to 4, as the upper end is excluded.
        const int data = random.bounded(1, 5);
        const int damage = random.bounded(2, 20); // percent of stray lines
        QStringList lines;
        const int lineCount = random.bounded(60);
        for (int i = 0; i < lineCount; ++i) {
            // Other lines take their content by their place in the record: with three lines a
            // record, places 0, 1 and 2 use contents 0, 1 and 0. About one in ten gets the long
            // content instead.
            if (random.bounded(100) < damage)
                lines << stray.at(random.bounded(int(stray.size())));
            else
                lines << prefix + content.at(random.bounded(100) < 90 ? i % data % 2 : 2);
        }
        QString text = lines.join(u'\n');
        if (random.bounded(2))
            text += u'\n';
        // No widths, a width for the first line, or for the first two; 4 is the length of the
        // usual contents.
        const QStringList widthChoices{QString(), u"4"_s, u"4, 4"_s};
        const LogShape shape
            = shapeOf(random.bounded(-5, 6), data, widthChoices.at(random.bounded(int(widthChoices.size()))));

        // Covers the call that takes a whole text; the helper below covers line sources and bytes.
        QCOMPARE(lornet::inspectLogDamage(text, shape), lineByLine(text, shape));
        const QString difference = sourceDiffersFromLineByLine(text, shape);
        // Gives the text, the header lines and the lines of a record, so that a failing round can
        // be rebuilt as a row of its own.
        QVERIFY2(difference.isEmpty(),
                 qPrintable(u"%1 in\n%2\nskip %3, %4 lines a record"_s.arg(difference, text)
                                .arg(shape.skipLines)
                                .arg(shape.dataLines)));
    }
}

void TestLogDamage::longText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("findings");

    lornet::LogGeneratorOptions options;
    options.records = 100'000;
    options.lineBreak = lornet::LogLineBreak::Lf;
    const QString log = QString::fromLatin1(lornet::generateLog(options));
    const int recordsStart = 3;
    // 3 + 270,000 = 270,003: nine tenths of the records come before it, so the damage shows up
    // only late.
    const int lateRecord = recordsStart + 3 * 90'000;

    QTest::newRow("sound") << log << QStringList();
    QTest::newRow("blank lines at the end") << log + u"\n\n"_s << QStringList();
    QTest::newRow("blank line between later records")
        << withLinesBefore(log, {lateRecord}) << QStringList{u"between 1"_s};
    QTest::newRow("blank line before the header") << withLinesBefore(log, {0}) << QStringList{u"before 1"_s};
    // From there on every line stands one place off. Ten thousand records with two compared lines
    // each give nearly 20,000 uneven lines.
    QTest::newRow("blank line inside a later record")
        << withLinesBefore(log, {lateRecord + 1}) << QStringList{u"uneven 19989"_s};
    // One stripped line among 100,000 records must still be found, and counted as 1.
    QTest::newRow("a later line stripped")
        << withLines(log, lateRecord + 1, lateRecord + 2, withoutTrailingBlanks) << QStringList{u"uneven 1"_s};
    // Unquoted, the text's other lines keep their prefix and are longer.
    QTest::newRow("quoted, one later line not")
        << withLines(quoted(log, u"> "_s), lateRecord, lateRecord + 1, [](const QString &line) { return line.mid(2); })
        << QStringList{u"uneven 1"_s};
}

void TestLogDamage::longText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, findings);

    lornet::TextLines lines(text);
    const LogShape shape = shapeOf(3, 3, QString());
    const DamageFindings found = lornet::inspectLogDamage(lines, shape);
    QCOMPARE(shown(found), findings);
    // The line source and the whole text must agree, besides matching the expected list.
    QCOMPARE(found, lornet::inspectLogDamage(text, shape));
    // Past the first lines, bytes are followed by one tracker alone.
    QCOMPARE(latin1Findings(lines, shape, 4096), found);
    // With widths set, the lengths of the first two lines of a record need no comparison, so both
    // cases are run with lists of blank lines.
    for (const QString &widths : {QString(), u"70, 96"_s}) {
        const LogShape widthsShape = shapeOf(3, 3, widths);
        QCOMPARE(latin1Findings(lines, widthsShape, 1000, true), lornet::inspectLogDamage(lines, widthsShape));
    }
}

void TestLogDamage::failureOfALine_data()
{
    QTest::addColumn<int>("failingLine");

    QTest::newRow("in the header") << 2;
    // 3 + 9 × 3 = 30, the first line of the tenth record.
    QTest::newRow("in a later record") << 30;
    // The last of 40 lines, counted from 0: the inspection may not finish without reading it.
    QTest::newRow("on the last line") << 39;
}

void TestLogDamage::failureOfALine()
{
    QFETCH(int, failingLine);

    FailingLines lines(pristineLog(), failingLine);
    // The error has to come out of the inspection with its own text, not be swallowed or turned
    // into a finding.
    const QString failure = failureOf([&lines] { lornet::inspectLogDamage(lines, shapeOf(3, 3, QString())); });
    QCOMPARE(failure, u"line %1 cannot be read"_s.arg(failingLine));
}

void TestLogDamage::descriptions_data()
{
    QTest::addColumn<DamageFinding>("finding");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("repairable");

    // The line count, 40 here, does not show in the sentence, which speaks of every line.
    QTest::newRow("quote") << DamageFinding{DamageKind::QuotePrefix, 40, u"> > "_s}
                           << u"Every line starts with \"> > \", as in a quoted reply."_s << true;
    // A count of 1 needs "line stands"; the next row has the plural "lines stand".
    QTest::newRow("one blank line before the header") << DamageFinding{DamageKind::BlankLinesBeforeHeader, 1, {}}
                                                      << u"1 blank line stands before the header."_s << true;
    QTest::newRow("blank lines before the header") << DamageFinding{DamageKind::BlankLinesBeforeHeader, 2, {}}
                                                   << u"2 blank lines stand before the header."_s << true;
    QTest::newRow("one blank line between records") << DamageFinding{DamageKind::BlankLinesBetweenRecords, 1, {}}
                                                    << u"1 blank line stands between records."_s << true;
    QTest::newRow("blank lines between records") << DamageFinding{DamageKind::BlankLinesBetweenRecords, 12, {}}
                                                 << u"12 blank lines stand between records."_s << true;
    // Neither repairable nor told with its count: the sentence asks for line widths instead.
    QTest::newRow("uneven") << DamageFinding{DamageKind::UnevenLineLengths, 7, {}}
                            << u"Record lines differ in length, as when trailing blanks were removed: "
                               u"set the line widths (for example 70, 96)."_s
                            << false;
    // The fourth member is the width, the only number in this sentence; the line count stays 0.
    QTest::newRow("wrapped")
        << DamageFinding{DamageKind::WrappedLines, 0, {}, 72}
        << u"The text looks wrapped at 72 characters by a mail program; the rows are likely wrong."_s << false;
    QTest::newRow("tabs") << DamageFinding{DamageKind::TabCharacters, 24, {}}
                          << u"Record lines hold tab characters where blanks stood; the rows are likely wrong."_s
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

// Runs the slots without a GUI; the .moc file that follows holds the meta-object code for the
// class defined here.
QTEST_GUILESS_MAIN(TestLogDamage)
#include "TestLogDamage.moc"
