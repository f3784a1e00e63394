/*
 * Checks that an analysis cut into parts leaves the same rows and the same error as one done in
 * one go. logLines makes a log, runOver feeds it through an AnalysisRun from a HeldLines source
 * into a TextRows sink, and the Outcome keeps what the sink gathered. A sink that hands out no
 * parts gives the reference; two more runs allow parts, one offering UTF-16 only and one Latin-1
 * as well. Where parts are expected, the start line noted for each row is also checked against the
 * log.
 */
#include "lornet/analysis/AnalysisRun.h"
#include "lornet/analysis/Error.h"

#include <QTest>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Lines held whole, which several threads may read at once; also one byte a
// character when asked to hand them out so.
class HeldLines final : public lornet::LineSource
{
public:
    HeldLines(std::vector<QString> lines, bool latin1)
        : m_lines(std::move(lines))
        , m_latin1(latin1)
    {
        // Goes over m_lines because the parameter has been moved from by now.
        for (const QString &line : m_lines)
            m_bytes.push_back(line.toLatin1());
    }
    qint64 lineCount() const override { return qint64(m_lines.size()); }
    QStringView line(qint64 index) override
    {
        // The view points into m_lines, which stays as it is after construction; an index outside
        // the log gives a null view.
        return index >= 0 && index < lineCount() ? QStringView(m_lines[size_t(index)]) : QStringView();
    }
    // Holds because the line readers only look into vectors that no longer change once the
    // constructor is done.
    bool readsConcurrently() const override { return true; }
    bool holdsAllLines() const override { return true; }
    bool keepsLatin1() const override { return m_latin1; }
    QLatin1StringView latin1Line(qint64 index) override
    {
        return index >= 0 && index < lineCount() ? QLatin1StringView(m_bytes[size_t(index)]) : QLatin1StringView();
    }

private:
    std::vector<QString> m_lines;
    std::vector<QByteArray> m_bytes;
    bool m_latin1;
};

// Rows as texts, with the first line of each row's record where the run
// told it; in parts when asked to take them so.
class TextRows final : public lornet::RowSink
{
public:
    explicit TextRows(bool inParts)
        : m_inParts(inParts)
    {
    }
    void clear() override
    {
        rows.clear();
        ++clears;
    }
    // Opens the row with an empty caption cell, so that setRowCaption has an index 0 to overwrite
    // and sub-items start at index 1 even without a caption.
    void addRow() override
    {
        rows.emplace_back();
        rows.back().append(QString());
        starts.push_back(m_recordStart);
    }
    void setRowCaption(QStringView text) override { rows.back()[0] = text.toString(); }
    void addSubItem(QStringView text) override { rows.back().append(text.toString()); }
    // A part is made with false, so it hands out no parts of its own.
    std::unique_ptr<lornet::RowSink> makePart() override
    {
        return m_inParts ? std::make_unique<TextRows>(false) : nullptr;
    }
    // Adds the part's rows behind those already here, so the row order is the order of the calls.
    // The cast relies on the part having come from makePart.
    void appendPart(lornet::RowSink &part) override
    {
        auto &rowsOfPart = static_cast<TextRows &>(part);
        rows.insert(rows.end(), rowsOfPart.rows.begin(), rowsOfPart.rows.end());
        starts.insert(starts.end(), rowsOfPart.starts.begin(), rowsOfPart.starts.end());
        ++partsAppended;
    }
    // The line applies to each row added until the next call, so rows of one record share a start.
    void beginRecord(qint64 firstLine) override { m_recordStart = firstLine; }

    std::vector<QStringList> rows;
    std::vector<qint64> starts;
    int clears = 0;
    int partsAppended = 0;

private:
    bool m_inParts;
    qint64 m_recordStart = -1;
};

struct Outcome
{
    std::vector<QStringList> rows;
    std::vector<qint64> starts;
    QString error;
    int partsAppended = 0;
};

// An Error ends the run but not this function: its message is kept beside the rows the sink held
// by then, so failed runs can be compared too.
Outcome runOver(const std::vector<QString> &lines, const QString &skip, const QString &data, const QString &widths,
                const lornet::TColumnLayout &layout, bool inParts, bool latin1 = false)
{
    HeldLines source(lines, latin1);
    TextRows rows(inParts);
    lornet::AnalysisRun run;
    Outcome outcome;
    try {
        // The braces take the layout before the widths, the reverse of this function's parameters.
        run.run({skip, data, layout, widths}, source, rows);
    } catch (const lornet::Error &error) {
        outcome.error = error.message();
    }
    outcome.rows = rows.rows;
    outcome.starts = rows.starts;
    outcome.partsAppended = rows.partsAppended;
    return outcome;
}

// A log of `records` records of three lines after three header lines; every
// `blankEvery`-th record blank, the first `blankFirst` records blank too.
std::vector<QString> logLines(int records, int blankEvery, int blankFirst, bool trailer)
{
    std::vector<QString> lines{u"No.  Date"_s, u"     Priority"_s, u"     Message"_s};
    for (int record = 0; record < records; ++record) {
        // Testing blankEvery > 0 first keeps the remainder from dividing by zero. With 7, records
        // 0, 7, 14 and so on are blank.
        const bool blank = record < blankFirst || (blankEvery > 0 && record % blankEvery == 0);
        if (blank) {
            lines.insert(lines.end(), 3, QString());
            continue;
        }
        // Numbers go in unpadded, so the text behind them shifts from record to record.
        lines.push_back(u"%1    2013-06-11 14:%2:49 10.0.0.%3:40203"_s.arg(record).arg(record % 60).arg(record % 250));
        lines.push_back(u"     error   firewall   ICMP %1"_s.arg(record % 7));
        lines.push_back(
            u"     priority:%1, from DMZ to LAN, rule %2"_s.arg(record % 13).arg(QString(record % 90, u'x')));
    }
    if (trailer)
        lines.push_back(u"End of Logs"_s);
    return lines;
}

} // namespace

class TestPartedRun : public QObject
{
    Q_OBJECT

private slots:
    void partsGiveTheRowsOfOneRun_data();
    void partsGiveTheRowsOfOneRun();
};

void TestPartedRun::partsGiveTheRowsOfOneRun_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("blankEvery");
    QTest::addColumn<int>("blankFirst");
    QTest::addColumn<bool>("trailer");
    QTest::addColumn<QString>("skip");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("widths");
    QTest::addColumn<QString>("startText"); // of the third column
    QTest::addColumn<bool>("parted");       // whether the records are many enough to be cut in parts

    QTest::newRow("the default layout") << 40000 << 0 << 0 << true << u"3"_s << u"3"_s << u"70, 96"_s << u"17"_s
                                        << true;
    QTest::newRow("no widths, no trailer")
        << 40000 << 0 << 0 << false << u"3"_s << u"3"_s << QString() << u"17"_s << true;
    QTest::newRow("blank records, padded")
        << 40000 << 7 << 0 << true << u"3"_s << u"3"_s << u"70, 96"_s << u"17"_s << true;
    QTest::newRow("blank records, unpadded")
        << 40000 << 7 << 0 << true << u"3"_s << u"3"_s << QString() << u"17"_s << true;
    QTest::newRow("records not on the log's boundaries")
        << 40000 << 0 << 0 << true << u"4"_s << u"2"_s << u"50"_s << u"17"_s << true;
    QTest::newRow("one line a record") << 15000 << 0 << 0 << true << u"0"_s << u"1"_s << QString() << u"17"_s << true;
    QTest::newRow("an incomplete last record")
        << 40000 << 0 << 0 << false << u"5"_s << u"3"_s << u"70"_s << u"17"_s << true;
    // With the next row this pins the limit: parts are expected at 32768 records and not at 32767.
    QTest::newRow("just too few records for parts")
        << 32767 << 0 << 0 << false << u"3"_s << u"3"_s << QString() << u"17"_s << false;
    QTest::newRow("just enough records for parts")
        << 32768 << 0 << 0 << false << u"3"_s << u"3"_s << QString() << u"17"_s << true;
    QTest::newRow("a negative skip count is run as one")
        << 40000 << 0 << 0 << true << u"-2"_s << u"3"_s << QString() << u"17"_s << false;
    // A start that is no number fails at the first record with text: in the
    // first part, or, after many blank records, in a later one.
    QTest::newRow("a start that is no number")
        << 40000 << 0 << 0 << true << u"3"_s << u"3"_s << u"70, 96"_s << u"x"_s << true;
    QTest::newRow("a start that is no number, first text in a later part")
        << 40000 << 0 << 20000 << true << u"3"_s << u"3"_s << QString() << u"x"_s << true;
}

void TestPartedRun::partsGiveTheRowsOfOneRun()
{
    QFETCH(int, records);
    QFETCH(int, blankEvery);
    QFETCH(int, blankFirst);
    QFETCH(bool, trailer);
    QFETCH(QString, skip);
    QFETCH(QString, data);
    QFETCH(QString, widths);
    QFETCH(QString, startText);
    QFETCH(bool, parted);
    lornet::TColumnLayout layout = lornet::TColumnLayout::withDefaultRows();
    layout.setCells(1, 3, startText);

    const std::vector<QString> lines = logLines(records, blankEvery, blankFirst, trailer);
    const Outcome alone = runOver(lines, skip, data, widths, layout, false);
    // In parts from lines in UTF-16, and from the same lines one byte a character.
    for (const bool latin1 : {false, true}) {
        const Outcome inParts = runOver(lines, skip, data, widths, layout, true, latin1);
        QCOMPARE(inParts.partsAppended > 0, parted);
        QCOMPARE(inParts.error, alone.error);
        // Must hold before the loop, which indexes both vectors by the reference's count.
        QCOMPARE(inParts.rows.size(), alone.rows.size());
        for (size_t row = 0; row < alone.rows.size(); ++row) {
            if (inParts.rows[row] != alone.rows[row])
                QFAIL(qPrintable(
                    u"row %1: %2 against %3"_s.arg(row).arg(inParts.rows[row].join(u'|'), alone.rows[row].join(u'|'))));
        }
        if (parted) {
            // Each row's record begins where the run's counts put it.
            const qint64 skipLines = skip.toLongLong();
            const qint64 dataLines = data.toLongLong();
            for (size_t row = 0; row < inParts.starts.size(); ++row) {
                const qint64 start = inParts.starts[row];
                // With 4 skipped and 2 lines a record, 6 is right and 7 is not; the -1 of a row
                // without an announced record fails too.
                QVERIFY(start >= skipLines && (start - skipLines) % dataLines == 0);
                // Five characters hold the largest record number, 39999. The other lines of a
                // record begin with five blanks and so expect an empty caption.
                QCOMPARE(inParts.rows[row][0], lines[size_t(start)].left(5).trimmed());
            }
        }
    }
}

QTEST_MAIN(TestPartedRun)
#include "TestPartedRun.moc"
