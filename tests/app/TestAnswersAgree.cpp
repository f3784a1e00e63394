// The window and lornet-cut give the same answers: for the same log and the
// same filter words, the rows the window's table shows (in log order or
// sorted) are the rows lornet-cut writes, and a column's summary counts the
// same values.
#include "CutProcess.h"
#include "LogGenerator.h"
#include "ResultListView.h"
#include "ResultTableModel.h"
#include "TestFiles.h"

#include "lornet/analysis/AnalysisRun.h"
#include "lornet/analysis/LineWidths.h"
#include "lornet/answers/ColumnSummary.h"
#include "lornet/answers/SortKey.h"
#include "lornet/logfile/TextLines.h"

#include <QTemporaryDir>
#include <QTest>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Rows = std::vector<QStringList>;

// Generated traffic (frequent and rare addresses of both families), numbered
// 1..Records, over about half an hour.
constexpr qint64 Records = 600;

// The seed is fixed so that the traffic does not hang on chance: the words in sameAnswers_data()
// name addresses, notes and times that have to occur in it.
QByteArray agreementLog()
{
    lornet::LogGeneratorOptions options;
    options.records = Records;
    options.seed = 7;
    return lornet::generateLog(options);
}

// The rows of a TSV cut; the captions first.
Rows tsvRows(const QByteArray &tsv)
{
    Rows rows;
    // Only the split into lines drops empty parts. The piece after a final newline goes, but empty
    // cells stay and keep the columns in place: "a\t\tb\n" gives one row of three cells.
    for (const QString &line : QString::fromUtf8(tsv).split(u'\n', Qt::SkipEmptyParts))
        rows.push_back(line.split(u'\t'));
    return rows;
}

// One text for all rows lets a single comparison cover the cells, the number of rows and their
// order, and a failure prints the rows themselves. The cells "1" and "LAN" become "1 | LAN".
QString described(const Rows &rows)
{
    QStringList lines;
    for (const QStringList &row : rows)
        lines << row.join(u" | "_s);
    return lines.join(u'\n');
}

} // namespace

// The view is filled once and shared by all data rows, so each of them has to undo the order and
// the filter that the one before it left.
class TestAnswersAgree : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameAnswers_data();
    void sameAnswers();

private:
    // The window's table filled from the log by the analysis run, as the window fills it.
    QTemporaryDir m_folder;
    QString m_logPath;
    lornet::ResultListView m_view;
};

// Runs once, before the data rows, and Qt Test skips those when a check in here fails. The same
// bytes go to a file for lornet-cut and, decoded one character a byte, to the run that fills the
// view.
void TestAnswersAgree::initTestCase()
{
    QVERIFY(m_folder.isValid());
    const QByteArray log = agreementLog();
    m_logPath = m_folder.filePath(u"traffic.log"_s);
    QVERIFY(writeContent(m_logPath, log));

    lornet::AnalysisRun run;
    lornet::TextLines lines(QString::fromLatin1(log));
    const lornet::TColumnLayout layout = lornet::TColumnLayout::withDefaultRows();
    run.run({u"3"_s, u"3"_s, layout, lornet::DefaultLineWidthsText.toString()}, lines, m_view, m_view);
    QCOMPARE(m_view.resultModel().storedRowCount(), int(Records));
}

// A row asks for an order or for a summary, not both: sameAnswers() returns from its summary
// branch before it looks at the sort caption.
void TestAnswersAgree::sameAnswers_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("sortCaption"); // empty: log order
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QString>("summaryCaption"); // empty: the rows themselves
    QTest::addColumn<QString>("grouping");       // empty: the default

    const auto rows = [](const char *name, const QString &filter) {
        QTest::newRow(name) << filter << QString() << false << QString() << QString();
    };
    const auto sorted = [](const char *name, const QString &filter, const QString &caption, bool descending) {
        QTest::newRow(name) << filter << caption << descending << QString() << QString();
    };
    const auto summary = [](const char *name, const QString &filter, const QString &caption, const QString &grouping) {
        QTest::newRow(name) << filter << QString() << false << caption << grouping;
    };

    rows("no words", u""_s);
    rows("text anywhere", u"block"_s);
    rows("text excluded", u"-BLOCK"_s);
    rows("quoted blanks", u"\"access block\""_s);
    rows("text in a column", u"Note:BLOCK"_s);
    rows("whole cell", u"Priority=alert"_s);
    rows("cell start", u"Category=access*"_s);
    rows("several words", u"Note:ACCESS -Priority=debug 192.168"_s);
    rows("caption that names no column", u"Sorce:10"_s);
    rows("network", u"Source=10.0.0.0/8"_s);
    rows("IPv6 network", u"Source=2001:db8::/32"_s);
    rows("address with any port", u"Source=192.168.1.2"_s);
    // The brackets keep the colons of the IPv6 address apart from the one before port 80.
    rows("address and port", u"Destination=[2001:db8::b:0]:80"_s);
    rows("port", u"Destination=:443"_s);
    rows("time from", u"Time>=15:00:00"_s);
    rows("date and time", u"Date>=2013-06-11 Time<14:50:00"_s);
    rows("record number above", u"No.>100"_s);
    // Two words on one column: of the records 1 to 600, the range holds 50 to 59, ten rows.
    rows("record number range", u"No.>=50 No.<60"_s);
    rows("address below", u"Source<10.0.0.9"_s);
    rows("either word", u"DENY OR ALLOW"_s);
    rows("either word within others", u"Note:BLOCK -Destination=:443 OR Source=10.0.0.0/8"_s);

    sorted("sorted by address", u"BLOCK"_s, u"Source"_s, false);
    sorted("sorted by address, descending", u"Destination=:443"_s, u"Destination"_s, true);
    sorted("sorted by text", u""_s, u"Priority"_s, false);
    sorted("sorted by date and time, descending", u"No.>100"_s, u"Time"_s, true);

    // With no grouping, --by is left out of the command, so this row holds lornet-cut's own
    // default against the one chosen for the window's side.
    summary("summary, addresses by default", u""_s, u"Source"_s, QString());
    summary("summary by address", u"Note:BLOCK"_s, u"Source"_s, u"address"_s);
    summary("summary by address and port", u"Time<15:00:00"_s, u"Destination"_s, u"address-port"_s);
    summary("summary by port", u"-Source=192.168.0.0/16"_s, u"Destination"_s, u"port"_s);
    summary("summary by network", u"Destination=:443 OR Destination=:80"_s, u"Source"_s, u"network"_s);
    summary("summary by value", u"BLOCK"_s, u"Source"_s, u"value"_s);
    summary("summary of text, by default", u"Source=10.0.0.2"_s, u"Note"_s, QString());
}

void TestAnswersAgree::sameAnswers()
{
    QFETCH(QString, filter);
    QFETCH(QString, sortCaption);
    QFETCH(bool, descending);
    QFETCH(QString, summaryCaption);
    QFETCH(QString, grouping);

    lornet::ResultTableModel &model = m_view.resultModel();
    QStringList captions;
    for (int column = 0; column < model.columnCount(); ++column)
        captions << model.columnCaption(column);
    // A caption that no column has gives -1, so the captions in the data must be spelt as the
    // table's are.
    const auto columnOf = [&captions](const QString &caption) { return int(captions.indexOf(caption)); };

    // The window: sorted first (when asked), then filtered.
    model.showLogOrder();
    model.setFilterText(QString());
    // The order is set while all records are shown; the filter set afterwards has to keep it.
    if (!sortCaption.isEmpty())
        model.sortRows(columnOf(sortCaption), descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    model.setFilterText(filter);

    // lornet-cut, on the same log.
    QStringList arguments{u"--format=tsv"_s, u"--filter"_s, filter};
    if (!summaryCaption.isEmpty())
        arguments << u"--summarize"_s << summaryCaption;
    if (!grouping.isEmpty())
        arguments << u"--by"_s << grouping;
    const CutOutcome cut = runProgram(QStringLiteral(LORNET_CUT_PATH), arguments << m_logPath);
    QCOMPARE(cut.exitCode, 0);
    Rows cutRows = tsvRows(cut.out);
    // The caption line is expected even when no record matches, and front() below needs at least
    // one row.
    QVERIFY(!cutRows.empty());
    const QStringList header = cutRows.front();
    cutRows.erase(cutRows.begin());

    if (!summaryCaption.isEmpty()) {
        const int column = columnOf(summaryCaption);
        // The summary panel's grouping: by address for a column of addresses.
        const lornet::SummaryGrouping used = !grouping.isEmpty()     ? *lornet::groupingNamed(grouping)
            : model.columnKind(column) == lornet::ValueKind::Address ? lornet::SummaryGrouping::Address
                                                                     : lornet::SummaryGrouping::Value;
        // Counts over the rows the filter left, so the words and the grouping are both put to the
        // test. A grouping name in the data must be one that groupingNamed() knows, as its result
        // is used without a check.
        const lornet::ValueSummary values = lornet::summarizeValues(model.shownRows(), column, -1, used);
        Rows windowRows;
        for (const lornet::ValueCount &value : values.top)
            windowRows.push_back({value.text, QString::number(value.count), lornet::timeText(value.first),
                                  lornet::timeText(value.last)});
        QCOMPARE(header, (QStringList{summaryCaption, u"Records"_s, u"First"_s, u"Last"_s}));
        QVERIFY2(windowRows.size() > 1, "a summary of one value would show little");
        QCOMPARE(described(cutRows), described(windowRows));
        return;
    }

    // Cells are compared by their place in the row, so the captions must agree in number and order
    // first.
    QCOMPARE(header, captions);
    Rows windowRows;
    // A shown position is not a log position once rows are sorted or filtered: logRow() turns the
    // one into the other, and cell() takes the log's.
    for (int shown = 0; shown < model.rowCount(); ++shown) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column)
            cells << model.cell(model.logRow(shown), column).toString();
        windowRows.push_back(cells);
    }
    if (!sortCaption.isEmpty()) {
        // lornet-cut writes log order: the window's rows are its rows in the
        // column's order, equal cells in log order, in either direction. A
        // date or time goes with its partner, the date first.
        const int column = columnOf(sortCaption);
        // Both lists run parallel to cutRows: entry i belongs to cut row i, and the numbers
        // sortedRows() returns index all three.
        std::vector<lornet::SortKey> keys;
        std::vector<lornet::CellText> texts;
        const lornet::ValueKind kind = model.columnKind(column);
        const bool dateTime = kind == lornet::ValueKind::Time || kind == lornet::ValueKind::Date;
        for (const QStringList &row : std::as_const(cutRows)) {
            texts.push_back(row.at(column));
            // Either caption of the pair builds the key from both cells. Descending by Time,
            // 2013-06-12 00:01 thus comes before 2013-06-11 23:59, which the time alone would turn
            // round.
            keys.push_back(dateTime ? lornet::dateTimeKey(row.at(columnOf(u"Date"_s)), row.at(columnOf(u"Time"_s)))
                                    : lornet::sortKey(kind, row.at(column)));
        }
        Rows ordered;
        for (const int row : lornet::sortedRows(keys, texts, descending))
            ordered.push_back(cutRows[size_t(row)]);
        cutRows = std::move(ordered);
    }
    QCOMPARE(described(cutRows), described(windowRows));
    // Two sides that both ignored the words would agree as well, so fewer than 600 rows must be
    // left. The empty filter and the caption that names no column are exempt.
    if (!filter.isEmpty() && filter != u"Sorce:10"_s)
        QVERIFY2(cutRows.size() < size_t(Records), "the words filter some rows out");
}

QTEST_MAIN(TestAnswersAgree)
#include "TestAnswersAgree.moc"
