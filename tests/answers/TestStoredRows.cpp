/*
 * Checks that a StoredRows table gives back exactly the cells put into it, whichever way they got
 * there. Rows are appended whole, built up cell by cell, or taken over from smaller tables, then
 * read back and compared with plain string lists kept beside them. The data aims at the places
 * where storage changes: chunk ends, rows switching between one byte a character and the wide
 * form, and texts beyond 65,535 characters. Large tables are checked against cellsOf, which
 * remakes a row from its number; small ones go through checkRows, which also checks the form
 * chosen.
 */
#include "lornet/answers/StoredRows.h"

#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

class TestStoredRows : public QObject
{
    Q_OBJECT

private slots:
    void rowsAfterChunksMadeAhead_data();
    void rowsAfterChunksMadeAhead();
    void rowsInEitherForm_data();
    void rowsInEitherForm();
    void lastRowChanges_data();
    void lastRowChanges();
    void swapClearAndReuse();
};

namespace {

// The cells of row `row`: short ones, and now and then one longer than a chunk.
QStringList cellsOf(int row)
{
    QStringList cells;
    // The contents depend on the row number alone, so they can be remade for checking. Row 38 has
    // four cells, "m", "nn", "ooo" and "pppp"; row 0 has a single empty one.
    for (int cell = 0; cell < 1 + row % 5; ++cell)
        cells << QString(row % 37 + cell, QChar(u'a' + (row + cell) % 26));
    // Among the 90,000 rows of the test this hits rows 39999 and 79999, each getting an extra cell
    // of 1,500,000 characters.
    if (row % 40000 == 39999)
        cells << QString(1500 * 1000, QChar(u'L'));
    return cells;
}

void appendRows(lornet::StoredRows &rows, int first, int end)
{
    // The range excludes end, so calls for 0 to 5000 and 5000 to 90000 leave the same rows as one
    // call for them all.
    for (int row = first; row < end; ++row) {
        const QStringList cells = cellsOf(row);
        // The views point into cells, which goes away after each pass, so what is read back later
        // has to be the table's own copy.
        std::vector<QStringView> views(cells.cbegin(), cells.cend());
        rows.appendRowWithCells(views.data(), qsizetype(views.size()));
    }
}

} // namespace

void TestStoredRows::rowsAfterChunksMadeAhead_data()
{
    QTest::addColumn<int>("rowsBefore");
    QTest::addColumn<qsizetype>("bytes");
    QTest::addColumn<bool>("filledBefore");
    QTest::newRow("ahead of the first row") << 0 << qsizetype(4 * 1024 * 1024) << false;
    QTest::newRow("after rows, in the middle of a chunk") << 5000 << qsizetype(3 * 1024 * 1024) << false;
    QTest::newRow("less than the rows take") << 100 << qsizetype(1000) << false;
    QTest::newRow("nothing") << 100 << qsizetype(0) << false;
    QTest::newRow("after a bigger table was cleared") << 0 << qsizetype(8 * 1024 * 1024) << true;
}

void TestStoredRows::rowsAfterChunksMadeAhead()
{
    QFETCH(int, rowsBefore);
    QFETCH(qsizetype, bytes);
    QFETCH(bool, filledBefore);
    // Here Rows is a count. The list type of the same name is declared further down and does not
    // reach this function.
    constexpr int Rows = 90000;

    lornet::StoredRows rows;
    // Filling and clearing first leaves a table that has held rows before, so the reservation is
    // also tried on one that is empty but not new.
    if (filledBefore) {
        appendRows(rows, 0, Rows);
        rows.clear();
    }
    appendRows(rows, 0, rowsBefore);
    // Memory is asked for between two runs of appends, so rows on both sides of this call must
    // come out unharmed.
    const std::vector<std::span<char>> chunks = rows.reserveChunks(bytes);
    qsizetype made = 0;
    for (const std::span<char> &chunk : chunks) {
        // What a caller writes into the memory made ahead never shows in a row.
        std::fill(chunk.begin(), chunk.end(), '#');
        made += qsizetype(chunk.size());
    }
    // A table that was filled and cleared is not held to the requested size, so the minimum is
    // checked only for one that was never cleared.
    if (!filledBefore)
        QVERIFY(made >= bytes);
    appendRows(rows, rowsBefore, Rows);

    QCOMPARE(rows.size(), Rows);
    for (int row = 0; row < Rows; ++row) {
        const QStringList cells = cellsOf(row);
        QCOMPARE(rows.cellCount(row), cells.size());
        for (int cell = 0; cell < int(cells.size()); ++cell) {
            // About 270,000 cells are compared, so a plain test is used and the message, with row
            // and cell number, is built only on a difference.
            if (rows.cell(row, cell).toString() != cells.at(cell))
                QFAIL(qPrintable(u"row %1, cell %2 differs"_s.arg(row).arg(cell)));
        }
    }
    rows.releaseUnusedStorage();
    // Giving back spare memory must leave the rows readable. The cell checked is not empty: 89999
    // % 37 makes it 15 characters long.
    QCOMPARE(rows.cell(Rows - 1, 0).toString(), cellsOf(Rows - 1).at(0));
}

namespace {

using Rows = QList<QStringList>;

void append(lornet::StoredRows &rows, const QStringList &cells)
{
    const std::vector<QStringView> views(cells.cbegin(), cells.cend());
    rows.appendRowWithCells(views.data(), qsizetype(views.size()));
}

QStringList storedCells(const lornet::StoredRows &rows, int row)
{
    QStringList cells;
    for (int cell = 0; cell < rows.cellCount(row); ++cell)
        cells.append(rows.cell(row, cell).toString());
    return cells;
}

// Every row as given, each cell equal to its text however it is kept, and
// kept one byte a character exactly when all of the row fits.
void checkRows(const lornet::StoredRows &rows, const Rows &expected)
{
    // The sizes are compared first, which keeps expected.at(row) in range. A failed QCOMPARE
    // returns from this helper only; the test that called it runs on, though it is marked as
    // failed.
    QCOMPARE(rows.size(), int(expected.size()));
    for (int row = 0; row < rows.size(); ++row) {
        const QStringList &cells = expected.at(row);
        // A row appended without cells has an empty caption.
        const QStringList wanted = cells.isEmpty() ? QStringList{QString()} : cells;
        QCOMPARE(storedCells(rows, row), wanted);
        // rowText is the cells run together with nothing between them: "1" and "abc" give "1abc".
        const QString text = cells.join(QString());
        QCOMPARE(rows.rowText(row).toString(), text);
        QVERIFY(rows.rowText(row) == lornet::CellText(text));
        // For an empty text either form will do, so the form is checked only where there are
        // characters.
        if (!text.isEmpty()) {
            // One character from U+0100 up makes the whole row wide, the caption included; U+00FF
            // still fits in a byte.
            const bool fits = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x100; });
            QCOMPARE(rows.rowText(row).isLatin1(), fits);
        }
        // Asking for the cell just past the last one must give an empty cell.
        QVERIFY(rows.cell(row, int(wanted.size())).isEmpty());
    }
}

} // namespace

void TestStoredRows::rowsInEitherForm_data()
{
    QTest::addColumn<Rows>("rows");
    const QString nul(1, QChar(u'\0'));
    const QString longText(70000, QChar(u'x'));
    QTest::newRow("ASCII") << Rows{{u"1"_s, u"2013-06-11"_s, u"ACCESS FORWARD"_s}};
    QTest::newRow("U+00FF still fits") << Rows{{u"1"_s, u"caf\u00e9 \u00ff"_s}};
    QTest::newRow("U+0100 does not") << Rows{{u"1"_s, u"x\u0100"_s}};
    // The wide row lies between narrow ones, so reading must switch form from row to row.
    QTest::newRow("wide among narrow") << Rows{{u"1"_s, u"a"_s}, {u"2"_s, u"\u03a9"_s, u"b"_s}, {u"3"_s, u"c"_s}};
    // NUL is an ordinary character here: it may stand inside a cell, be the whole cell, or begin a
    // wide one.
    QTest::newRow("NUL inside") << Rows{{u"a"_s + nul + u"b"_s, nul}, {nul + u"\u0416"_s}};
    QTest::newRow("empty rows and cells") << Rows{{}, {QString(), QString()}, {u"x"_s, QString(), u"y"_s}, {}};
    QTest::newRow("a wide cell in the caption only") << Rows{{u"\u20ac"_s, u"plain"_s, u"text"_s}};
    // Each place of cells of every length up to 20, across the ways they are narrowed.
    Rows beyond;
    Rows edge;
    // This gives 1 + 2 + ... + 20 = 210 rows in each list. A single U+0100 must be noticed at any
    // place, while a single U+00FF must not widen the row.
    for (int length = 1; length <= 20; ++length) {
        for (int place = 0; place < length; ++place) {
            QString cell(length, u'a');
            cell[place] = QChar(u'\u0100');
            beyond.append({u"1"_s, cell});
            cell[place] = QChar(u'\u00ff');
            edge.append({cell, u"2"_s});
        }
    }
    QTest::newRow("U+0100 at each place of short cells") << beyond;
    QTest::newRow("U+00FF at each place of short cells") << edge;
    // "end" starts after 70,001 characters, so a cell position cut to 16 bits would point to the
    // wrong text. The second row asks the same of the wide form.
    QTest::newRow("longer than 65,535 characters")
        << Rows{{u"1"_s, longText, u"end"_s}, {u"2"_s, longText + u"\u0100"_s}, {u"3"_s, u"short"_s}};
}

void TestStoredRows::rowsInEitherForm()
{
    QFETCH(Rows, rows);
    lornet::StoredRows stored;
    for (const QStringList &cells : rows)
        append(stored, cells);
    checkRows(stored, rows);

    // The same rows made in parts of one, two and three rows (and an empty
    // one), each in chunks of its own as small as a few cells, and taken
    // over whole; a row appended after them, and then changed, stays right.
    for (const int partRows : {1, 2, 3}) {
        lornet::StoredRows whole;
        for (qsizetype first = 0; first < rows.size(); first += partRows) {
            lornet::StoredRows part(16);
            // The last part may be short: five rows in parts of two come as 2, 2 and 1.
            for (qsizetype row = first; row < qMin(rows.size(), first + partRows); ++row)
                append(part, rows.at(row));
            whole.appendRows(std::move(part));
            // Moving from a part is expected to leave it empty, not merely in some valid state.
            QVERIFY(part.empty());
            lornet::StoredRows empty(16);
            // Taking over a table without rows must add nothing, even between two parts that have
            // some.
            whole.appendRows(std::move(empty));
        }
        checkRows(whole, rows);
        Rows more = rows;
        more.append({u"after"_s, u"the parts"_s});
        append(whole, more.last());
        checkRows(whole, more);
        // The new caption is longer than "after", 9 characters against 5, and does not fit one
        // byte a character, so the row has to grow and change form at once. The copy in more gets
        // the same change.
        whole.setLastRowCaption(u"changed \u0100"_s);
        more.last()[0] = u"changed \u0100"_s;
        checkRows(whole, more);
    }
}

void TestStoredRows::lastRowChanges_data()
{
    // A row is appended with `initial` cells (none: an empty row), then each
    // step sets its caption ("caption:TEXT") or appends a cell ("cell:TEXT").
    // Rows of `before` characters come first, one byte each, so that the row
    // lies near the end of a chunk and must move when it grows.
    QTest::addColumn<int>("before");
    QTest::addColumn<QStringList>("initial");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("cells");
    const QString longText(70000, QChar(u'y'));
    QTest::newRow("a wide cell makes the row wide")
        << 0 << QStringList{u"1"_s, u"abc"_s} << QStringList{u"cell:\u03a9x"_s}
        << QStringList{u"1"_s, u"abc"_s, u"\u03a9x"_s};
    QTest::newRow("a wide caption makes the row wide")
        << 0 << QStringList{u"1"_s, u"abc"_s, u"d"_s} << QStringList{u"caption:\u0100"_s}
        << QStringList{u"\u0100"_s, u"abc"_s, u"d"_s};
    // "x" lies after a caption that goes from 5 characters to 1 and then to 9, and must survive
    // both changes.
    QTest::newRow("the caption shrinks and grows")
        << 0 << QStringList{u"12345"_s, u"x"_s} << QStringList{u"caption:1"_s, u"caption:123456789"_s}
        << QStringList{u"123456789"_s, u"x"_s};
    QTest::newRow("cell by cell, wide in the middle")
        << 0 << QStringList() << QStringList{u"caption:1"_s, u"cell:a"_s, u"cell:\u0101"_s, u"cell:b"_s}
        << QStringList{u"1"_s, u"a"_s, u"\u0101"_s, u"b"_s};
    QTest::newRow("widened at the end of a chunk")
        << 2 * 1024 * 1024 - 40 << QStringList{u"1"_s, u"the rest of the row is longer than the room"_s}
        << QStringList{u"cell:\u0416"_s}
        << QStringList{u"1"_s, u"the rest of the row is longer than the room"_s, u"\u0416"_s};
    // With 40 characters left of 2 MiB, the row starts with 4 characters of text; the new caption
    // alone has 60, so the row cannot grow where it is.
    QTest::newRow("a caption written at the end of a chunk")
        << 2 * 1024 * 1024 - 40 << QStringList{u"1"_s, u"abc"_s} << QStringList{u"caption:"_s + QString(60, u'c')}
        << QStringList{QString(60, u'c'), u"abc"_s};
    // The row holds 70,002 narrow characters when the caption turns wide, so all of them must be
    // converted with their cell bounds kept.
    QTest::newRow("grows past 65,535 characters, then wide")
        << 0 << QStringList{u"1"_s, u"a"_s} << QStringList{u"cell:"_s + longText, u"caption:\u03a9\u03a9"_s}
        << QStringList{u"\u03a9\u03a9"_s, u"a"_s, longText};
    // Here the row is wide before it gets long, and "z" must be found behind 70,001 characters.
    QTest::newRow("wide, then past 65,535 characters")
        << 0 << QStringList{u"\u03a9"_s} << QStringList{u"cell:"_s + longText, u"cell:z"_s}
        << QStringList{u"\u03a9"_s, longText, u"z"_s};
}

void TestStoredRows::lastRowChanges()
{
    QFETCH(int, before);
    QFETCH(QStringList, initial);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, cells);
    lornet::StoredRows stored;
    Rows expected;
    if (before > 0) {
        const QStringList filler{QString(before, u'f')};
        append(stored, filler);
        expected.append(filler);
    }
    // Without initial cells the row comes from appendRow, so the steps start from a row whose
    // caption is still empty.
    if (initial.isEmpty())
        stored.appendRow();
    else
        append(stored, initial);
    for (const QString &step : steps) {
        // The numbers below are the prefix lengths, 8 for "caption:" and 5 for "cell:". A step
        // without the first prefix is taken as a cell, so new data must use one of the two.
        if (step.startsWith(u"caption:"))
            stored.setLastRowCaption(QStringView(step).sliced(8));
        else
            stored.appendLastRowCell(QStringView(step).sliced(5));
    }
    // The cells column describes the row after all its steps; the states in between are not
    // compared.
    expected.append(cells);
    checkRows(stored, expected);
    // Rows appended afterwards begin after the changed row.
    append(stored, {u"next"_s, u"row"_s});
    expected.append({u"next"_s, u"row"_s});
    checkRows(stored, expected);
}

void TestStoredRows::swapClearAndReuse()
{
    const Rows first{{u"1"_s, u"narrow"_s}, {u"2"_s, u"wide \u0100"_s}, {u"3"_s, QString(3000, u'n')}};
    const Rows second{{u"\u0416\u0416"_s, u"x"_s}, {u"plain"_s}};
    lornet::StoredRows a;
    lornet::StoredRows b;
    for (const QStringList &cells : first)
        append(a, cells);
    for (const QStringList &cells : second)
        append(b, cells);
    // The tables differ in row count and in the forms of their rows, so anything left behind by
    // the swap would show in one of the two checks.
    a.swap(b);
    checkRows(a, second);
    checkRows(b, first);
    // After a clear the chunks are used again, their old text written over in either form.
    b.clear();
    QCOMPARE(b.size(), 0);
    // These rows put wide text first where narrow text stood before, with longer cells than the
    // old ones.
    const Rows third{{u"\u03a9"_s, QString(2000, u'w')}, {u"n"_s, QString(5000, u'n')}, {u"m"_s, u"\u03a9"_s}};
    for (const QStringList &cells : third)
        append(b, cells);
    checkRows(b, third);
    // Released while rows are in use: only spare memory may go, so the same check has to pass
    // again.
    b.releaseUnusedStorage();
    checkRows(b, third);
    a.clear();
    // Releasing with no rows left must still leave a table that can be appended to, as the next
    // lines do.
    a.releaseUnusedStorage();
    QCOMPARE(a.size(), 0);
    append(a, {u"again"_s});
    checkRows(a, {{u"again"_s}});
}

QTEST_MAIN(TestStoredRows)
#include "TestStoredRows.moc"
