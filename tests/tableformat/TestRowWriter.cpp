// The row writers in-process: cell encoding of each format, and the streaming
// rule that nothing reaches the output before a row is complete.
#include "lornet/tableformat/ByteSink.h"
#include "lornet/tableformat/RowWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <vector>

using namespace Qt::StringLiterals;
using lornet::OutputFormat;

// Lets the format be a column of test data; it stands outside the namespaces because the macro
// specializes a Qt template.
Q_DECLARE_METATYPE(lornet::OutputFormat)

namespace {

// Counts the pieces the writer hands over, to see where blocks end.
class RecordingSink final : public lornet::ByteSink
{
public:
    // Keeps a copy, since a view does not own its bytes and the pieces are compared after later
    // writes.
    void write(QByteArrayView bytes) override { pieces.append(bytes.toByteArray()); }
    QByteArray all() const { return pieces.join(); }
    QByteArrayList pieces;
};

// Streams one row the way an analysis does: the first cell is the caption, the others are sub
// items. The row stays open afterwards; only the next addRow() or finish() completes it. An empty
// list still opens a row, with an empty caption.
void writeRow(lornet::RowWriter &writer, const QStringList &cells)
{
    writer.addRow();
    writer.setRowCaption(cells.value(0));
    for (qsizetype i = 1; i < cells.size(); ++i)
        writer.addSubItem(cells[i]);
}

// The row as the writer encodes cells of Latin-1 bytes.
QByteArray latin1Row(OutputFormat format, const QStringList &cells)
{
    // Cells must hold only characters below 0x100, because toLatin1() cannot keep others; both
    // callers check that first. The writer is built without captions, so the result is the row
    // alone.
    QByteArrayList bytes;
    for (const QString &cell : cells)
        bytes.append(cell.toLatin1());
    // The views point into the arrays in `bytes`, which therefore have to live until
    // addLatin1Row() returns.
    std::vector<QLatin1StringView> views;
    for (const QByteArray &cell : bytes)
        views.emplace_back(cell);
    lornet::ByteArraySink sink;
    lornet::RowWriter writer(format, sink);
    writer.addLatin1Row(views.data(), qsizetype(views.size()));
    writer.finish();
    return sink.bytes();
}

} // namespace

// The first two tests compare encoded bytes, by a table of chosen cells and then by every position
// in short cells. The others watch when the bytes arrive at the sink and what clear() and finish()
// do to rows that are still open.
class TestRowWriter : public QObject
{
    Q_OBJECT

private slots:
    void encodesCells_data();
    void encodesCells();
    void encodesEveryLengthAndPosition();
    void writesNothingBeforeARowIsComplete();
    void writesTheHeaderAloneWhenThereAreNoRows();
    void clearDropsTheOpenRow();
    void handsOverWholeRowsInLargeBlocks();
};

void TestRowWriter::encodesCells_data()
{
    QTest::addColumn<OutputFormat>("format");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QByteArray>("expected");

    const QString euroAndAcute = u"\u20AC caf\u00E9"_s;
    // One character but two UTF-16 units, which have to be joined into a single sequence of four
    // UTF-8 bytes.
    const QString emoji = QString::fromUcs4(U"\U0001F525");
    // A high surrogate with no low one after it has no UTF-8 form; the rows below expect U+FFFD
    // (EF BF BD) in its place and the "x" kept.
    const QString loneHigh = QString(QChar(0xD83D)) + u"x"_s;

    // A special character early, at, and after the eighth unit, where the fast copy works in steps of eight.
    QTest::newRow("csv plain") << OutputFormat::Csv << QStringList{u"a"_s, u"b c"_s, QString()}
                               << QByteArray("a,b c,\r\n");
    QTest::newRow("csv comma quoted") << OutputFormat::Csv << QStringList{u"1, 2"_s, u"x"_s}
                                      << QByteArray("\"1, 2\",x\r\n");
    QTest::newRow("csv quote doubled") << OutputFormat::Csv << QStringList{u"say \"hi\""_s}
                                       << QByteArray("\"say \"\"hi\"\"\"\r\n");
    QTest::newRow("csv CR and LF quoted")
        << OutputFormat::Csv << QStringList{u"a\rb"_s, u"c\nd"_s} << QByteArray("\"a\rb\",\"c\nd\"\r\n");
    QTest::newRow("csv tab and backslash as they are")
        << OutputFormat::Csv << QStringList{u"a\tb\\c"_s} << QByteArray("a\tb\\c\r\n");
    // The comma has index 8, the first unit of the second block of eight, so the need for an
    // opening quote shows only after a whole plain block.
    QTest::newRow("csv comma at unit 8") << OutputFormat::Csv << QStringList{u"01234567,9abcdefghij"_s}
                                         << QByteArray("\"01234567,9abcdefghij\"\r\n");
    QTest::newRow("csv quote after 16 units")
        << OutputFormat::Csv << QStringList{u"0123456789abcdefg\"h"_s} << QByteArray("\"0123456789abcdefg\"\"h\"\r\n");
    // The comma near the start makes the field quoted. The cell also ends with a quote, so the
    // expected bytes end with three: the doubled one and the closing one.
    QTest::newRow("csv quoted, quotes and non-ASCII past 16 units")
        << OutputFormat::Csv << QStringList{u"a, \"b\" caf\u00E9 0123456789abcdef\u20AC\""_s}
        << QByteArray("\"a, \"\"b\"\" caf\xC3\xA9 0123456789abcdef\xE2\x82\xAC\"\"\"\r\n");
    // Both cells stay below 0x100, so encodesCells() also sends this row through the Latin-1 path,
    // where each byte above 0x7F grows to two.
    QTest::newRow("csv quoted, Latin-1 beyond ASCII")
        << OutputFormat::Csv << QStringList{u"x,\u00E9\"0123456789abcdefgh\u00FF"_s, u"\u00E9,"_s}
        << QByteArray("\"x,\xC3\xA9\"\"0123456789abcdefgh\xC3\xBF\",\"\xC3\xA9,\"\r\n");
    QTest::newRow("csv non-ASCII") << OutputFormat::Csv << QStringList{euroAndAcute, emoji}
                                   << QByteArray("\xE2\x82\xAC caf\xC3\xA9,\xF0\x9F\x94\xA5\r\n");
    QTest::newRow("csv lone surrogate") << OutputFormat::Csv << QStringList{loneHigh}
                                        << QByteArray("\xEF\xBF\xBDx\r\n");

    // TSV has no quoting, so the comma and the quotes pass unchanged, and the empty last cell
    // shows only as a tab before the line end. Rows end with LF here, with CR LF in CSV.
    QTest::newRow("tsv plain") << OutputFormat::Tsv << QStringList{u"a"_s, u"b, \"c\""_s, QString()}
                               << QByteArray("a\tb, \"c\"\t\n");
    QTest::newRow("tsv escapes") << OutputFormat::Tsv << QStringList{u"a\\b\tc\rd\ne"_s}
                                 << QByteArray("a\\\\b\\tc\\rd\\ne\n");
    // The tab has index 7, the last unit of the first block, and the backslash is the very last
    // unit of the cell, so both edges of the copy are met.
    QTest::newRow("tsv escape at unit 7") << OutputFormat::Tsv << QStringList{u"0123456\t89abcdefghijklmno\\"_s}
                                          << QByteArray("0123456\\t89abcdefghijklmno\\\\\n");
    // The expected literal is split because a hex escape takes in every hex digit after it:
    // "\x01b" would be read as one escape, not as a byte followed by "b".
    QTest::newRow("tsv other controls as they are") << OutputFormat::Tsv << QStringList{u"a\u0001b\u007Fc"_s}
                                                    << QByteArray("a\x01"
                                                                  "b\x7F"
                                                                  "c\n");
    QTest::newRow("tsv non-ASCII in a long cell") << OutputFormat::Tsv << QStringList{u"0123456789\u00E9abcdefghij"_s}
                                                  << QByteArray("0123456789\xC3\xA9"
                                                                "abcdefghij\n");
    // Characters of 0x100 and up, and of 0x8000 and up, met at every kind of step.
    QTest::newRow("tsv wide characters at block edges")
        << OutputFormat::Tsv
        << QStringList{u"0123456789abcdef\u4E2Dxyz"_s, u"0123456789abcdefgh\uFFFDj"_s, u"abcdefghijk\u9000"_s,
                       u"abcde\u0100"_s}
        << QByteArray("0123456789abcdef\xE4\xB8\xADxyz\t0123456789abcdefgh\xEF\xBF\xBDj\t"
                      "abcdefghijk\xE9\x80\x80\tabcde\xC4\x80\n");

    QTest::newRow("json plain") << OutputFormat::Json << QStringList{u"a"_s, QString(), u"b c"_s}
                                << QByteArray("[\"a\",\"\",\"b c\"]\n");
    QTest::newRow("json escapes") << OutputFormat::Json << QStringList{u"q\"b\\s/"_s, u"\b\f\n\r\t"_s}
                                  << QByteArray("[\"q\\\"b\\\\s/\",\"\\b\\f\\n\\r\\t\"]\n");
    QTest::newRow("json other controls") << OutputFormat::Json << QStringList{u"\u0001\u001F\u007F"_s}
                                         << QByteArray("[\"\\u0001\\u001f\x7F\"]\n");
    QTest::newRow("json non-ASCII as UTF-8") << OutputFormat::Json << QStringList{euroAndAcute + emoji}
                                             << QByteArray("[\"\xE2\x82\xAC caf\xC3\xA9\xF0\x9F\x94\xA5\"]\n");
    // The halves are swapped to put the surrogate last, where no unit follows that could be
    // examined for the missing low half.
    QTest::newRow("json lone surrogate") << OutputFormat::Json << QStringList{loneHigh.right(1) + loneHigh.left(1)}
                                         << QByteArray("[\"x\xEF\xBF\xBD\"]\n");
}

void TestRowWriter::encodesCells()
{
    QFETCH(OutputFormat, format);
    QFETCH(QStringList, cells);
    QFETCH(QByteArray, expected);

    lornet::ByteArraySink sink;
    lornet::RowWriter writer(format, cells, sink);
    writeRow(writer, cells);
    writer.finish();
    // The header row is encoded like any other.
    QCOMPARE(sink.bytes(), expected + expected);
    QCOMPARE(lornet::encodeRow(format, cells), expected);

    // The same row given in one call, twice, to a writer of rows without the header row.
    lornet::ByteArraySink rowsOnly;
    lornet::RowWriter wholeRows(format, rowsOnly);
    // The views borrow the characters of `cells`, which stays unchanged until both calls are done.
    const std::vector<QStringView> views(cells.cbegin(), cells.cend());
    wholeRows.addRowWithCells(views.data(), qsizetype(views.size()));
    wholeRows.addRowWithCells(views.data(), qsizetype(views.size()));
    wholeRows.finish();
    QCOMPARE(rowsOnly.bytes(), expected + expected);

    // Cells of Latin-1 characters given as bytes encode the same.
    const QByteArray joined = cells.join(QChar(0)).toLatin1();
    if (QString::fromLatin1(joined) != cells.join(QChar(0)))
        return;
    QCOMPARE(latin1Row(format, cells), expected);
}

// The encoders copy plain text in blocks of eight units with overlapping ends;
// a character that needs care must be found wherever it stands.
void TestRowWriter::encodesEveryLengthAndPosition()
{
    // Plain reference encoders that look at the whole cell instead of blocks. Working on UTF-8 is
    // sound because bytes of ASCII value never occur inside a multi-byte sequence.
    const auto csvField = [](const QString &cell) {
        QByteArray field = cell.toUtf8();
        if (field.contains(',') || field.contains('"') || field.contains('\r') || field.contains('\n'))
            field = '"' + field.replace("\"", "\"\"") + '"';
        return field;
    };
    const auto tsvField = [](const QString &cell) {
        // The backslash has to be replaced first; otherwise the one added for a tab would be
        // doubled in turn, giving two backslashes and a "t".
        return cell.toUtf8().replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "\\r").replace("\n", "\\n");
    };
    // Covers characters that need quoting or escaping in some format, a control character, and
    // characters of two, three and four UTF-8 bytes.
    const QStringList specials{u","_s,      u"\""_s,     u"\\"_s,
                               u"\t"_s,     u"\n"_s,     u"\u0001"_s,
                               u"\u00E9"_s, u"\u20AC"_s, QString::fromUcs4(U"\U0001F525")};

    // Lengths 1 to 24 take in cells shorter than a block, whole blocks and every remainder between
    // them. That makes 300 pairs of length and position, each tried with nine specials.
    for (qsizetype length = 1; length <= 24; ++length) {
        for (qsizetype at = 0; at < length; ++at) {
            for (const QString &special : specials) {
                QString cell(length, u'a');
                // With at most 24 units the letters run from "a" to "x" without repeating, so a
                // block copied twice or to the wrong place changes the text, which equal letters
                // would hide.
                for (qsizetype i = 0; i < length; ++i)
                    cell[i] = QChar(char16_t(u'a' + i % 26));
                // The emoji replaces one unit by two, so a cell of length 8 then has 9 units.
                cell.replace(at, 1, special);
                // The second cell shows that the first one ended where it should and that the
                // separator follows it.
                const QStringList cells{cell, u"z"_s};
                const QByteArray name = QByteArray::number(length) + " at " + QByteArray::number(at);

                QCOMPARE(lornet::encodeRow(OutputFormat::Csv, cells), csvField(cell) + ",z\r\n");
                QCOMPARE(lornet::encodeRow(OutputFormat::Tsv, cells), tsvField(cell) + "\tz\n");
                // Leaves out the euro sign and the emoji, which have no Latin-1 byte. The byte
                // path is held against encodeRow(), whose own output is checked by the comparisons
                // around this block.
                if (special.size() == 1 && special[0].unicode() < 0x100) {
                    for (const OutputFormat format : {OutputFormat::Csv, OutputFormat::Tsv, OutputFormat::Json})
                        QCOMPARE(latin1Row(format, cells), lornet::encodeRow(format, cells));
                }
                // JSON is parsed back instead of compared with a reference, so any valid escaping
                // passes as long as the cells return unchanged.
                const QByteArray json = lornet::encodeRow(OutputFormat::Json, cells);
                QJsonParseError error;
                const QJsonDocument document = QJsonDocument::fromJson(json, &error);
                QVERIFY2(error.error == QJsonParseError::NoError, name + ": " + json);
                QCOMPARE(document.array().toVariantList(), (QVariantList{cell, u"z"_s}));
            }
        }
    }
}

void TestRowWriter::writesNothingBeforeARowIsComplete()
{
    // The sink outlives the first writer, so it can show whether destroying a writer sends
    // anything out.
    RecordingSink sink;
    {
        lornet::RowWriter writer(OutputFormat::Csv, {u"A"_s, u"B"_s}, sink);
        writer.clear();
        writeRow(writer, {u"1"_s, u"2"_s});
        QVERIFY(sink.pieces.isEmpty());
        // A run that fails leaves its first row open and never calls finish().
    }
    // Neither clear() nor the destructor may release the header or the open row, so a failed run
    // leaves the output empty.
    QVERIFY(sink.pieces.isEmpty());

    lornet::RowWriter writer(OutputFormat::Csv, {u"A"_s, u"B"_s}, sink);
    writeRow(writer, {u"1"_s, u"2"_s});
    writeRow(writer, {u"3"_s, u"4"_s});
    // The first row is complete once the second begins: the header goes out before it.
    QCOMPARE(sink.all(), QByteArray("A,B\r\n"));
    // finish() completes the second row and sends what is still held: the first row was complete
    // earlier but had not reached the sink.
    writer.finish();
    QCOMPARE(sink.all(), QByteArray("A,B\r\n1,2\r\n3,4\r\n"));
    // The count leaves the header out: three lines were written, two of them rows.
    QCOMPARE(writer.rowsWritten(), 2);
}

void TestRowWriter::writesTheHeaderAloneWhenThereAreNoRows()
{
    lornet::ByteArraySink sink;
    lornet::RowWriter writer(OutputFormat::Json, {u"No."_s, u"Date"_s}, sink);
    writer.clear();
    // No row ever begins here, so finish() is what sends the header, and the clear() before it
    // must not discard it.
    writer.finish();
    QCOMPARE(sink.bytes(), QByteArray("[\"No.\",\"Date\"]\n"));
}

void TestRowWriter::clearDropsTheOpenRow()
{
    lornet::ByteArraySink sink;
    lornet::RowWriter writer(OutputFormat::Tsv, {u"A"_s, u"B"_s}, sink);
    writeRow(writer, {u"dropped"_s});
    // The dropped row is still open at this point. clear() takes away its cells but not the
    // pending header, which has to appear exactly once before the row that follows.
    writer.clear();
    writeRow(writer, {u"1"_s, u"2"_s});
    writer.finish();
    QCOMPARE(sink.bytes(), QByteArray("A\tB\n1\t2\n"));
}

void TestRowWriter::handsOverWholeRowsInLargeBlocks()
{
    RecordingSink sink;
    lornet::RowWriter writer(OutputFormat::Tsv, {u"N"_s, u"Text"_s}, sink);
    const QString text(200, u'x');
    constexpr int rows = 20000; // about 4 MB
    QByteArray expected = "N\tText\n";
    for (int row = 0; row < rows; ++row) {
        writeRow(writer, {QString::number(row), text});
        // Each line is 203 to 207 bytes long: one to five digits, a tab, 200 letters and the line
        // break.
        expected += QByteArray::number(row) + '\t' + text.toLatin1() + '\n';
    }
    writer.finish();
    QCOMPARE(sink.all(), expected);
    // The header goes out by itself, so more than two pieces means that the rows were not all held
    // until finish(). Fewer than 100 pieces for some 4.1 million bytes means an average above
    // 41,000 bytes each.
    QVERIFY2(sink.pieces.size() > 2 && sink.pieces.size() < 100, QByteArray::number(sink.pieces.size()));
    // No cell contains a line break, so a piece that ends with LF ends at the end of a row.
    for (const QByteArray &piece : std::as_const(sink.pieces))
        QVERIFY(piece.endsWith('\n'));
}

// The tests need no event loop, so the program runs without an application object.
QTEST_APPLESS_MAIN(TestRowWriter)
#include "TestRowWriter.moc"
