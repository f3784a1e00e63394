// Distinct values and records over time of a result table, over the rows it shows.
#include "ResultTableModel.h"
#include "lornet/answers/ColumnSummary.h"

#include <QTest>

using namespace Qt::StringLiterals;
using lornet::TimeBucketSize;

// Checks how a result table is condensed into counts: how often each distinct cell text of a
// column occurs, and how many rows fall into each minute, hour or day. Each data-driven test turns
// compact strings into rows, loads them into a model with fill(), and passes the model's shown
// rows to the summary function. The described() overloads flatten the result into "text=count"
// strings, so one list comparison covers texts, counts and order together. The metatype
// declaration lets the bucket size be a column of a QTest data table.
Q_DECLARE_METATYPE(lornet::TimeBucketSize)

namespace {

// A table of the captions "#", "Date", "Time", "Value" whose rows hold the
// given cells from column 0; missing cells are empty.
void fill(lornet::ResultTableModel &model, const QList<QStringList> &rows,
          const QStringList &captions = {u"#"_s, u"Date"_s, u"Time"_s, u"Value"_s})
{
    // QList::value() gives an empty string past the end of the list, so columns beyond the given
    // captions get an empty caption instead of an out-of-range access.
    for (int column = 0; column < model.columnCount(); ++column)
        model.setColumnCaption(column, captions.value(column));
    // Rows are appended to what the model already holds; a test that wants to start over calls
    // clearRows() first.
    for (const QStringList &cells : rows) {
        model.appendRow();
        // Column 0 is written through the row caption, which is why the loop over the cells starts
        // at 1. A one-element list therefore gives a row that has its caption and no further
        // cells, which is how "<short>" rows are made.
        model.setLastRowCaption(cells.value(0));
        for (qsizetype column = 1; column < cells.size(); ++column)
            model.appendLastRowCell(cells[column]);
    }
}

QStringList described(const lornet::ValueSummary &summary)
{
    QStringList texts;
    for (const lornet::ValueCount &value : summary.top)
        texts.append(value.text + u'=' + QString::number(value.count));
    return texts;
}

QStringList described(const lornet::TimeSummary &summary)
{
    QStringList texts;
    // The label depends on the bucket size as well as the start: the same start reads "2013-06-11
    // 14:00" for minutes and hours, but a day shows its date alone. Slots without rows have no
    // entry in the expected lists, so gaps show only through slotCount.
    for (const lornet::TimeBucket &bucket : summary.buckets)
        texts.append(lornet::bucketLabel(bucket.start, summary.size) + u'=' + QString::number(bucket.count));
    return texts;
}

} // namespace

class TestColumnSummary : public QObject
{
    Q_OBJECT

private slots:
    void values_data();
    void values();
    void valuesKeepTheirOrderAndOutliveTheRows();
    void times_data();
    void times();
    void timeColumnsByCaption();
    void bucketTerms_data();
    void bucketTerms();
};

void TestColumnSummary::values_data()
{
    // The value of each row; "<short>": a row without cells. What follows a tab
    // goes into the row's next cell.
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<int>("topCount");
    QTest::addColumn<QStringList>("top");
    QTest::addColumn<qint64>("otherRows");
    // The counts are written as 0ll in the rows below because QTest requires the streamed type to
    // match the column's type, and a plain 0 would be an int.
    QTest::addColumn<qint64>("otherValues");

    QTest::newRow("largest first") << QStringList{u"a"_s, u"b"_s, u"c"_s, u"b"_s, u"c"_s, u"c"_s} << 20
                                   << QStringList{u"c=3"_s, u"b=2"_s, u"a=1"_s} << 0ll << 0ll;
    QTest::newRow("ties in the order of the values")
        << QStringList{u"y"_s, u"x"_s, u"z"_s, u"x"_s, u"y"_s, u"w"_s} << 20
        << QStringList{u"x=2"_s, u"y=2"_s, u"w=1"_s, u"z=1"_s} << 0ll << 0ll;
    // Compared as text, "10" and "100" would come before "9"; the expected order 9, 10, 100 holds
    // only if equal counts are ordered by numeric value.
    QTest::newRow("ties of numbers by value")
        << QStringList{u"10"_s, u"9"_s, u"100"_s} << 20 << QStringList{u"9=1"_s, u"10=1"_s, u"100=1"_s} << 0ll << 0ll;
    QTest::newRow("empty cells and rows without cells are one value")
        << QStringList{u""_s, u"a"_s, u"<short>"_s, u""_s} << 20 << QStringList{u"=3"_s, u"a=1"_s} << 0ll << 0ll;
    QTest::newRow("letter case makes values distinct") << QStringList{u"Notice"_s, u"notice"_s, u"notice"_s} << 20
                                                       << QStringList{u"notice=2"_s, u"Notice=1"_s} << 0ll << 0ll;
    // Eight rows hold a=2, b=2, c=1, d=2 and e=1. With a top of 2, a and b win the three-way tie
    // by value order, which leaves c, d, d and e: 4 rows with 3 distinct values.
    QTest::newRow("the rest beyond the top")
        << QStringList{u"a"_s, u"b"_s, u"c"_s, u"a"_s, u"d"_s, u"b"_s, u"d"_s, u"e"_s} << 2
        << QStringList{u"a=2"_s, u"b=2"_s} << 4ll << 3ll;
    QTest::newRow("exactly the top, no rest")
        << QStringList{u"a"_s, u"b"_s} << 2 << QStringList{u"a=1"_s, u"b=1"_s} << 0ll << 0ll;
    QStringList many;
    for (int i = 0; i < 3000; ++i)
        many.append(u"v"_s + QString::number(i));
    // The three extra rows lift v2999 to 3 and v1234 to 2, so the values at the far end must
    // overtake v0. Of 3003 rows the top three cover 3 + 2 + 1 = 6, leaving 2997 rows with one
    // value each.
    many << u"v2999"_s << u"v1234"_s << u"v2999"_s;
    QTest::newRow("thousands of values") << many << 3 << QStringList{u"v2999=3"_s, u"v1234=2"_s, u"v0=1"_s} << 2997ll
                                         << 2997ll;
    QTest::newRow("no rows") << QStringList{} << 20 << QStringList{} << 0ll << 0ll;
    // Rows with a character beyond U+00FF are kept in UTF-16, the others one byte a character.
    QTest::newRow("one value in rows of either form")
        << QStringList{u"a"_s, u"b\t\u03a9"_s, u"a\t\u03a9"_s, u"\u00ff"_s, u"a"_s, u"b"_s, u"\u0100\tx"_s} << 20
        << QStringList{u"a=3"_s, u"b=2"_s, u"\u00ff=1"_s, u"\u0100=1"_s} << 0ll << 0ll;
}

void TestColumnSummary::values()
{
    QFETCH(QStringList, cells);
    QFETCH(int, topCount);
    QFETCH(QStringList, top);
    QFETCH(qint64, otherRows);
    QFETCH(qint64, otherValues);

    // The summarized column is "Value" (3); the record number keeps each row distinct.
    QList<QStringList> rows;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        // A short row stops before column 3, while an empty string splits into one empty piece and
        // so yields a real but empty cell. The two inputs reach the summary differently and are
        // expected to be counted as the same value.
        if (cells[i] == u"<short>")
            rows.append({QString::number(i + 1)});
        else
            rows.append(QStringList{QString::number(i + 1), u"2013-06-11"_s, u"14:47:48"_s} + cells[i].split(u'\t'));
    }
    lornet::ResultTableModel model;
    fill(model, rows);

    const lornet::ValueSummary summary = lornet::summarizeValues(model.shownRows(), 3, topCount);
    QCOMPARE(described(summary), top);
    QCOMPARE(summary.rows, qint64(cells.size()));
    QCOMPARE(summary.otherRows, otherRows);
    QCOMPARE(summary.otherValues, otherValues);
    // Checks that no distinct value is lost or counted twice between the listed top and the rest.
    QCOMPARE(summary.distinct, qint64(top.size()) + otherValues);
}

void TestColumnSummary::valuesKeepTheirOrderAndOutliveTheRows()
{
    lornet::ResultTableModel model;
    fill(model,
         {{u"3"_s, {}, {}, u"b"_s}, {u"1"_s, {}, {}, u"a"_s}, {u"2"_s, {}, {}, u"c"_s}, {u"4"_s, {}, {}, u"a"_s}});
    // The parentheses around the list keep its commas from being taken as separators of the
    // macro's arguments.
    QCOMPARE(described(lornet::summarizeValues(model.shownRows(), 3)), (QStringList{u"a=2"_s, u"b=1"_s, u"c=1"_s}));

    // The order in which the rows show changes nothing.
    model.sortRows(0, Qt::DescendingOrder);
    QCOMPARE(described(lornet::summarizeValues(model.shownRows(), 3)), (QStringList{u"a=2"_s, u"b=1"_s, u"c=1"_s}));
    // The text of a top value outlives the rows it came from.
    const lornet::ValueSummary summary = lornet::summarizeValues(model.shownRows(), 3);
    // Refilling the model after clearing it gives the old text storage a chance to be reused. A
    // summary that merely pointed into the rows could then show something other than "a".
    model.clearRows();
    fill(model, {{u"1"_s, {}, {}, u"zzz"_s}});
    QCOMPARE(summary.top.front().text, u"a"_s);
}

void TestColumnSummary::times_data()
{
    QTest::addColumn<QStringList>("dateTimes"); // "date|time" per row
    QTest::addColumn<TimeBucketSize>("size");
    QTest::addColumn<qint64>("slotCount");
    QTest::addColumn<QStringList>("buckets");
    QTest::addColumn<qint64>("unparsed");

    // The finest size is chosen that needs at most 60 slots, counted from the first occupied slot
    // to the last. 14:00 to 14:59 is 60 minutes and stays per minute; in the next case 14:00 to
    // 15:00 would be 61, so hours are used and 2 slots suffice.
    QTest::newRow("60 minutes: per minute")
        << QStringList{u"2013-06-11|14:59:59"_s, u"2013-06-11|14:00:00"_s, u"2013-06-11|14:00:59"_s}
        << TimeBucketSize::Minute << 60ll << QStringList{u"2013-06-11 14:00=2"_s, u"2013-06-11 14:59=1"_s} << 0ll;
    QTest::newRow("61 minutes: per hour")
        << QStringList{u"2013-06-11|14:00:00"_s, u"2013-06-11|15:00:01"_s} << TimeBucketSize::Hour << 2ll
        << QStringList{u"2013-06-11 14:00=1"_s, u"2013-06-11 15:00=1"_s} << 0ll;
    // From 00:00 on the 11th to the 11:00 hour on the 13th is 24 + 24 + 12 = 60 hours. Starting
    // the last row at 12:00, as the next case does, makes it 61 and moves the chart to days.
    QTest::newRow("60 hours: per hour") << QStringList{u"2013-06-11|00:00:00"_s, u"2013-06-13|11:59:59"_s}
                                        << TimeBucketSize::Hour << 60ll
                                        << QStringList{u"2013-06-11 00:00=1"_s, u"2013-06-13 11:00=1"_s} << 0ll;
    QTest::newRow("61 hours: per day") << QStringList{u"2013-06-11|00:00:00"_s, u"2013-06-13|12:00:00"_s,
                                                      u"2013-06-13|23:59:59"_s}
                                       << TimeBucketSize::Day << 3ll
                                       << QStringList{u"2013-06-11=1"_s, u"2013-06-13=2"_s} << 0ll;
    // Days have no limit of 60: both end days count, so 365 days apart gives 366 slots.
    QTest::newRow("a year: still per day")
        << QStringList{u"2012-12-31|23:00:00"_s, u"2013-12-31|01:00:00"_s} << TimeBucketSize::Day << 366ll
        << QStringList{u"2012-12-31=1"_s, u"2013-12-31=1"_s} << 0ll;
    // The slot count covers the whole span of 3652059 days, yet just two buckets are expected;
    // storing one per slot would make the summary's size depend on the dates instead of the rows.
    QTest::newRow("centuries apart: only the days that occur")
        << QStringList{u"0001-01-01|00:00:00"_s, u"9999-12-31|23:59:59"_s, u"0001-01-01|12:00:00"_s}
        << TimeBucketSize::Day << 3652059ll << QStringList{u"0001-01-01=2"_s, u"9999-12-31=1"_s} << 0ll;
    // Slots follow the clock, not elapsed time: the rows are 40 seconds apart but touch two
    // minutes.
    QTest::newRow("across midnight, per minute")
        << QStringList{u"2013-06-11|23:59:30"_s, u"2013-06-12|00:00:10"_s} << TimeBucketSize::Minute << 2ll
        << QStringList{u"2013-06-11 23:59=1"_s, u"2013-06-12 00:00=1"_s} << 0ll;
    // Seconds counted from 1970 are negative here, -1 for 23:59:59. Division that truncates toward
    // zero would put that row into the minute 1970-01-01 00:00, so the start has to be rounded
    // down.
    QTest::newRow("before 1970") << QStringList{u"1969-12-31|23:59:59"_s, u"1969-12-31|23:00:00"_s}
                                 << TimeBucketSize::Minute << 60ll
                                 << QStringList{u"1969-12-31 23:00=1"_s, u"1969-12-31 23:59=1"_s} << 0ll;
    QTest::newRow("blanks around, leap day") << QStringList{u" 2012-02-29 | 08:15:00 "_s} << TimeBucketSize::Minute
                                             << 1ll << QStringList{u"2012-02-29 08:15=1"_s} << 0ll;
    // One row parses and 14 do not. They cover days and months that do not exist, out-of-range
    // times, missing digits or seconds, other notations, the year 0, and cells that are empty or
    // absent.
    QTest::newRow("what does not parse is counted apart")
        << QStringList{u"2013-06-11|14:47:48"_s,
                       u"2013-02-29|14:47:48"_s,
                       u"2013-13-01|14:47:48"_s,
                       u"2013-6-11|14:47:48"_s,
                       u"2013-06-11|24:00:00"_s,
                       u"2013-06-11|14:60:00"_s,
                       u"2013-06-11|14:47:60"_s,
                       u"2013-06-11|14:47"_s,
                       u"11.06.2013|14:47:48"_s,
                       u"2013-06-11|14:47:48.5"_s,
                       u"0000-01-01|00:00:00"_s,
                       u"2013-06-1x|14:47:48"_s,
                       u"|14:47:48"_s,
                       u"2013-06-11|"_s,
                       u"<short>"_s}
        << TimeBucketSize::Minute << 1ll << QStringList{u"2013-06-11 14:47=1"_s} << 14ll;
    QTest::newRow("rows of either form") << QStringList{u"2013-06-11|14:47:48"_s, u"2013-06-11|14:47:50|\u03a9"_s,
                                                        u"2013-06-11|14:48:00|\u03a9"_s, u"2013-06-11|14:48:01"_s}
                                         << TimeBucketSize::Minute << 2ll
                                         << QStringList{u"2013-06-11 14:47=2"_s, u"2013-06-11 14:48=2"_s} << 0ll;
    // The size and slot count given here are fillers, since times() compares them only when a
    // chart is available.
    QTest::newRow("nothing parses: no chart")
        << QStringList{u"today|now"_s, u"<short>"_s} << TimeBucketSize::Minute << 0ll << QStringList{} << 2ll;
}

void TestColumnSummary::times()
{
    QFETCH(QStringList, dateTimes);
    QFETCH(TimeBucketSize, size);
    QFETCH(qint64, slotCount);
    QFETCH(QStringList, buckets);
    QFETCH(qint64, unparsed);

    QList<QStringList> rows;
    for (const QString &dateTime : dateTimes) {
        // A third piece after the time lands in the "Value" column. The summary does not read it,
        // but a character beyond U+00FF there changes how the whole row is stored.
        if (dateTime == u"<short>")
            rows.append({u"1"_s});
        else
            rows.append(QStringList{u"1"_s} + dateTime.split(u'|'));
    }
    lornet::ResultTableModel model;
    fill(model, rows);

    const lornet::TimeSummary summary = lornet::summarizeTimes(model.shownRows());
    QCOMPARE(described(summary), buckets);
    QCOMPARE(summary.isAvailable(), !buckets.isEmpty());
    QCOMPARE(summary.unparsed, unparsed);
    // Each row must end up on exactly one side, so a row that is silently skipped fails here even
    // if the buckets look right.
    QCOMPARE(summary.parsed + summary.unparsed, qint64(dateTimes.size()));
    if (summary.isAvailable()) {
        QCOMPARE(summary.size, size);
        QCOMPARE(summary.slotCount, slotCount);
        QCOMPARE(summary.first, summary.buckets.front().start);
        // The last bucket must fall into the last slot, which ties slotOf() to first, size and
        // slotCount: with 60 slots it is slot 59.
        QCOMPARE(summary.slotOf(summary.buckets.back().start), int(slotCount - 1));
    }
}

void TestColumnSummary::timeColumnsByCaption()
{
    lornet::ResultTableModel model;
    // The captions in another case and order; "Date" appears twice, the first counts.
    fill(model, {{u"14:47:48"_s, u"x"_s, u"2013-06-11"_s, u"2013-06-12"_s}},
         {u"TIME"_s, u"Note"_s, u"date"_s, u"Date"_s});
    lornet::TimeSummary summary = lornet::summarizeTimes(model.shownRows());
    QCOMPARE(summary.timeColumn, 0);
    QCOMPARE(summary.dateColumn, 2);
    QCOMPARE(summary.dateCaption, u"date"_s);
    QCOMPARE(described(summary), QStringList{u"2013-06-11 14:47=1"_s});

    // Without a time column nothing is tried, so the one row is not reported as unparsed. That
    // tells a table without times apart from one whose times are unreadable.
    model.setColumnCaption(0, u"Clock"_s);
    summary = lornet::summarizeTimes(model.shownRows());
    QVERIFY(!summary.isAvailable());
    QCOMPARE(summary.timeColumn, -1);
    QCOMPARE(summary.unparsed, 0);
}

void TestColumnSummary::bucketTerms_data()
{
    QTest::addColumn<TimeBucketSize>("size");
    QTest::addColumn<QString>("time");      // a time in the bucket
    QTest::addColumn<QStringList>("terms"); // "caption=value"

    QTest::newRow("minute") << TimeBucketSize::Minute << u"09:05:59"_s
                            << QStringList{u"Date=2013-06-11"_s, u"Time=09:05"_s};
    QTest::newRow("hour") << TimeBucketSize::Hour << u"00:59:59"_s << QStringList{u"Date=2013-06-11"_s, u"Time=00:"_s};
    QTest::newRow("day") << TimeBucketSize::Day << u"23:59:59"_s << QStringList{u"Date=2013-06-11"_s};
}

void TestColumnSummary::bucketTerms()
{
    QFETCH(TimeBucketSize, size);
    QFETCH(QString, time);
    QFETCH(QStringList, terms);

    // Only the two captions and the size are filled in, so the terms must come from these and the
    // bucket's start alone, without a table.
    lornet::TimeSummary summary;
    summary.dateCaption = u"Date"_s;
    summary.timeCaption = u"Time"_s;
    summary.size = size;
    // The result is dereferenced directly, so each time in the data table has to be one that
    // parses.
    const qint64 at = *lornet::secondsOf(u"2013-06-11", time);
    // The number behind the size is the bucket's length in seconds, so taking off the remainder
    // gives the start. For a minute, 09:05:59 loses 59 seconds and becomes 09:05:00.
    const qint64 start = at - at % qint64(size);
    QStringList texts;
    for (const auto &[caption, value] : lornet::bucketTerms(summary, start))
        texts.append(caption + u'=' + value);
    QCOMPARE(texts, terms);
}

// The guiless main creates a QCoreApplication, which is enough because the model and the summaries
// are used here without widgets or fonts.
QTEST_GUILESS_MAIN(TestColumnSummary)
#include "TestColumnSummary.moc"
