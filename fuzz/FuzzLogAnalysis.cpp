// A log file's bytes through decoding, the line view, the streaming reader and
// the analysis run, checked against a slow reference cutter written here.
//
// Input: byte 0 and byte 1 choose the texts of the two line counts, byte 2 the
// number of layout rows (0 to 11), byte 3 a long run of one character to put
// into the log (so lines pass the 4,096-character cut) and byte 4 where, byte 5
// how many bytes the streaming reader's device hands out per read (bits 0-2: 1
// to 7, or 0 for all), whether it can seek (bit 3) and how much the reader asks
// for at a time (bits 4-6: 256 bytes times a power of two up to 128); then
// three bytes per layout row (flags, start); the rest is the log file.

#include "FuzzSupport.h"

#include "lornet/analysis/AnalysisRun.h"
#include "lornet/analysis/ColumnLayout.h"
#include "lornet/analysis/Error.h"
#include "lornet/analysis/ResultPresentation.h"
#include "lornet/analysis/RowSink.h"
#include "lornet/logfile/LogText.h"
#include "lornet/logfile/LogTextStream.h"
#include "lornet/logfile/TextLines.h"

#include <QIODevice>
#include <QList>
#include <QStringDecoder>
#include <QStringList>

#include <limits>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;
using lornet::TextEncoding;
using lornet::fuzz::shown;

namespace {

constexpr int ListColumns = 9;
constexpr qsizetype LineCut = 4096;

// A count or start text together with the value the conversion must give.
struct NumberText
{
    QString text;
    std::optional<qint32> value;
};

const NumberText &specialNumber(uint8_t selector)
{
    static const NumberText specials[] = {
        {u"2147483647"_s, 2147483647},
        {u"-2147483648"_s, std::numeric_limits<qint32>::min()},
        {u"$FFFFFFFF"_s, -1},
        {u"$7FFFFFFF"_s, 2147483647},
        {u"-$80000000"_s, std::numeric_limits<qint32>::min()},
        {u"-1000000000"_s, -1000000000},
        {u"1000000000"_s, 1000000000},
        {u""_s, std::nullopt},
        {u" "_s, std::nullopt},
        {u"3 "_s, std::nullopt},
        {u"0x"_s, std::nullopt},
        {u"2147483648"_s, std::nullopt},
        {u"$100000000"_s, std::nullopt},
        {u"\u0663"_s, std::nullopt},
        {u"\uFF19"_s, std::nullopt},
        {u"1e3"_s, std::nullopt},
    };
    return specials[selector % std::size(specials)];
}

NumberText numberText(qint32 value, uint8_t format)
{
    const QString sign = value < 0 ? u"-"_s : QString();
    const qint64 magnitude = value < 0 ? -qint64(value) : qint64(value);
    switch (format % 4) {
        case 0:
            return {QString::number(value), value};
        case 1:
            return {u"  "_s + (value < 0 ? u"-"_s : u"+"_s) + QString::number(magnitude), value};
        case 2:
            return {sign + u"$"_s + QString::number(magnitude, 16).toUpper(), value};
        default:
            return {sign + u"0x"_s + QString::number(magnitude, 16), value};
    }
}

// Low four bits: a value from -3 to 12; bits 4-5: how it is written; both of
// bits 6-7 set: a special text instead.
NumberText countText(uint8_t selector)
{
    if ((selector & 0xC0) == 0xC0)
        return specialNumber(selector & 0x0F);
    return numberText(qint32(selector & 0x0F) - 3, uint8_t(selector >> 4));
}

struct LayoutRow
{
    QString caption;
    NumberText start;
};

// Flags: bit 0 an empty caption, bits 1-2 how the start is written, bit 3 a
// special text, bit 4 a start from -128 to 127 (else the full 16 bits).
LayoutRow layoutRow(int number, uint8_t flags, int16_t start)
{
    LayoutRow row;
    if (!(flags & 0x01))
        row.caption = u"C"_s + QString::number(number);
    if (flags & 0x08)
        row.start = specialNumber(uint8_t(start));
    else
        row.start = numberText((flags & 0x10) ? qint32(int8_t(start & 0xFF)) : qint32(start), uint8_t(flags >> 1));
    return row;
}

// Builds the layout through its operations: placeholder entries first, so an
// empty row 1 is not filled in place by the next insert, then the real texts.
lornet::TColumnLayout buildLayout(const std::vector<LayoutRow> &rows)
{
    lornet::TColumnLayout layout;
    QStringList expected;
    for (int i = 0; i < int(rows.size()); ++i)
        layout.InsertRow(u"placeholder "_s + QString::number(i), QString(), lornet::InsertPlacement::AtEnd);
    for (int i = 0; i < int(rows.size()); ++i) {
        layout.setCells(1, i + 1, rows[size_t(i)].start.text);
        layout.setCells(0, i + 1, rows[size_t(i)].caption);
        expected << rows[size_t(i)].caption + u'=' + rows[size_t(i)].start.text;
    }
    if (layout.Strings() != expected)
        lornet::fuzz::propertyViolated("the layout holds the rows it was built from", shown(layout.Strings()));
    return layout;
}

// The lines of a text, split at CR LF, lone CR and lone LF; an empty last line
// does not count.
QStringList referenceLines(const QString &text)
{
    QStringList lines;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines << current;
            current.clear();
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        lines << current;
    return lines;
}

struct RunResult
{
    QList<QStringList> rows;
    QStringList captions;
    std::optional<QString> failure;
    qint32 skipLines = 0;
    qint32 dataLines = 0;
    qint32 arraySize = 0;
    int suspended = 0;
};

struct RunFailure
{
    QString message;
};

QString initialCaption(int column)
{
    static const QStringList captions{u"#"_s,        u"Date"_s,     u"Time"_s, u"Source"_s, u"Destination"_s,
                                      u"Priority"_s, u"Category"_s, u"Note"_s, u"Message"_s};
    return captions.at(column);
}

QList<QStringList> oldRows()
{
    return {QStringList{u"old"_s, u"row"_s}};
}

// The text cutting rule, one character at a time: `length` characters from the
// 1-based `start`; a start below 1 counts as 1, one past the end as the end.
QString referenceCut(const QString &text, qint64 start, qint64 length)
{
    const qint64 size = text.size();
    const qint64 first = start < 1 ? 1 : (start > size + 1 ? size + 1 : start);
    const qint64 last = length <= 0 ? first - 1 : std::min(size, first + length - 1);
    QString piece;
    for (qint64 position = first; position <= last; ++position)
        piece += text[qsizetype(position - 1)];
    return piece;
}

bool isTrimmedAway(QChar c)
{
    return c.unicode() <= 32;
}

QString referenceTrim(QString text)
{
    while (!text.isEmpty() && isTrimmedAway(text.front()))
        text.remove(0, 1);
    while (!text.isEmpty() && isTrimmedAway(text.back()))
        text.chop(1);
    return text;
}

// The analysis run as the rules state it, on lines held in a list. Each record
// is recorded with the row it made, so the rows can be checked against it.
struct Reference
{
    RunResult result;
    QStringList recordOfRow;
    qint64 records = 0;
};

Reference referenceRun(const NumberText &skip, const NumberText &data, const std::vector<LayoutRow> &layout,
                       const QStringList &lines)
{
    Reference ref;
    RunResult &out = ref.result;
    out.rows = oldRows();
    for (int column = 0; column < ListColumns; ++column)
        out.captions << initialCaption(column);
    try {
        if (!skip.value)
            throw RunFailure{u"'"_s + skip.text + u"' is not a valid integer value"_s};
        out.skipLines = *skip.value;
        if (!data.value)
            throw RunFailure{u"'"_s + data.text + u"' is not a valid integer value"_s};
        out.dataLines = *data.value;
        if (out.dataLines < 1)
            throw RunFailure{u"Data Record must be at least 1 Line"_s};
        const int n = layout.empty() ? 1 : int(layout.size());
        out.arraySize = n;
        for (int column = 1; column < n; ++column) {
            if (column >= ListColumns)
                throw RunFailure{u"Argument out of range"_s};
        }
        out.rows.clear();

        // S(k): the start text of the first row whose caption equals row k's.
        const auto S = [&](int k) -> qint64 {
            if (layout.empty())
                throw RunFailure{u"'' is not a valid integer value"_s};
            if (k > int(layout.size()))
                throw RunFailure{u"List index out of bounds (%1)"_s.arg(k - 1)};
            const QString &caption = layout[size_t(k - 1)].caption;
            for (const LayoutRow &row : layout) {
                if (row.caption.compare(caption, Qt::CaseInsensitive) != 0)
                    continue;
                if (!row.start.value)
                    throw RunFailure{u"'"_s + row.start.text + u"' is not a valid integer value"_s};
                return *row.start.value;
            }
            lornet::fuzz::propertyViolated("every caption finds a row", shown(caption));
        };

        const qint64 count = lines.size();
        const qint64 d = out.dataLines;
        qint64 a = out.skipLines;
        // Records that lie wholly before the first line are empty and make no row.
        if (a + d - 1 < 0)
            a += ((-(a + d - 1)) + d - 1) / d * d;
        for (; a < count - 1; a += d) {
            ++ref.records;
            QString record;
            for (qint64 index = std::max<qint64>(a, 0); index < a + d && index < count; ++index)
                record += lines.at(qsizetype(index)).left(LineCut);
            if (record.isEmpty())
                continue;
            out.rows.append(QStringList{QString()});
            ref.recordOfRow << record;
            QStringList &row = out.rows.last();
            row[0] = referenceTrim(referenceCut(record, 1, S(2)));
            for (int k = 2; k <= n; ++k) {
                if (k < n) {
                    const qint64 next = S(k + 1);
                    row << referenceTrim(referenceCut(record, S(k), next - S(k)));
                } else {
                    row << referenceTrim(referenceCut(record, S(k), record.size() - S(k) + 1));
                }
            }
        }
        for (int k = 1; k <= n; ++k)
            out.captions[k - 1] = layout.empty() ? QString() : layout[size_t(k - 1)].caption;
    } catch (const RunFailure &failure) {
        out.failure = failure.message;
    }
    return ref;
}

// A list of nine columns, as the window's: any other column is out of range.
class Presentation : public lornet::ResultPresentation, public lornet::RowSink
{
public:
    Presentation()
    {
        for (int column = 0; column < ListColumns; ++column)
            captions << initialCaption(column);
        rows = oldRows();
    }

    void suspendDrawing() override { ++suspended; }
    void resumeDrawing() override { --suspended; }
    int columnMinWidth(int column) const override
    {
        check(column);
        return 40;
    }
    void setColumnWidth(int column, int) override { check(column); }
    void setColumnCaption(int column, const QString &caption) override
    {
        check(column);
        captions[column] = caption;
    }
    void clear() override { rows.clear(); }
    void addRow() override { rows.append(QStringList{QString()}); }
    void setRowCaption(QStringView text) override
    {
        FUZZ_REQUIRE(!rows.isEmpty(), u"a caption without a row"_s);
        rows.last()[0] = text.toString();
    }
    void addSubItem(QStringView text) override
    {
        FUZZ_REQUIRE(!rows.isEmpty(), u"a cell without a row"_s);
        rows.last() << text.toString();
    }

    QList<QStringList> rows;
    QStringList captions;
    int suspended = 0;

private:
    static void check(int column)
    {
        if (column < 0 || column >= ListColumns)
            throw lornet::Error(u"Argument out of range"_s);
    }
};

RunResult runAnalysis(const NumberText &skip, const NumberText &data, const lornet::TColumnLayout &layout,
                      lornet::LineSource &lines)
{
    lornet::AnalysisRun run;
    Presentation list;
    RunResult out;
    try {
        run.run({skip.text, data.text, layout}, lines, list, list);
    } catch (const lornet::Error &error) {
        out.failure = error.message();
    }
    out.rows = list.rows;
    out.captions = list.captions;
    out.skipLines = run.SkipLines();
    out.dataLines = run.DataLines();
    out.arraySize = run.ArraySize();
    out.suspended = list.suspended;
    return out;
}

QString shownRows(const QList<QStringList> &rows)
{
    QStringList parts;
    for (const QStringList &row : rows)
        parts << shown(row);
    return u"%1 rows: "_s.arg(rows.size()) + parts.join(u"; "_s).left(3000);
}

void compareRuns(const char *source, const RunResult &got, const Reference &ref)
{
    const RunResult &want = ref.result;
    const QString where = QString::fromLatin1(source);
    FUZZ_REQUIRE(got.failure == want.failure,
                 u"%1: failure %2, expected %3"_s.arg(where, shown(got.failure.value_or(u"(none)"_s)),
                                                      shown(want.failure.value_or(u"(none)"_s))));
    FUZZ_REQUIRE(got.suspended == 0, u"%1: drawing left suspended (%2)"_s.arg(where).arg(got.suspended));
    FUZZ_REQUIRE(got.skipLines == want.skipLines && got.dataLines == want.dataLines && got.arraySize == want.arraySize,
                 u"%1: counts %2 %3 %4, expected %5 %6 %7"_s.arg(where)
                     .arg(got.skipLines)
                     .arg(got.dataLines)
                     .arg(got.arraySize)
                     .arg(want.skipLines)
                     .arg(want.dataLines)
                     .arg(want.arraySize));
    if (!want.failure || got.rows != oldRows()) {
        FUZZ_REQUIRE(got.rows.size() <= ref.records,
                     u"%1: %2 rows from %3 records"_s.arg(where).arg(got.rows.size()).arg(ref.records));
        for (qsizetype r = 0; r < got.rows.size() && r < ref.recordOfRow.size(); ++r) {
            const QString &record = ref.recordOfRow.at(r);
            for (const QString &cell : got.rows.at(r)) {
                FUZZ_REQUIRE(record.contains(cell),
                             u"%1: cell %2 is no piece of its record %3"_s.arg(where, shown(cell), shown(record)));
                FUZZ_REQUIRE(cell.isEmpty() || (!isTrimmedAway(cell.front()) && !isTrimmedAway(cell.back())),
                             u"%1: cell %2 is not trimmed"_s.arg(where, shown(cell)));
            }
        }
    }
    FUZZ_REQUIRE(got.rows == want.rows,
                 u"%1: rows differ\ngot      %2\nexpected %3"_s.arg(where, shownRows(got.rows), shownRows(want.rows)));
    FUZZ_REQUIRE(got.captions == want.captions,
                 u"%1: captions %2, expected %3"_s.arg(where, shown(got.captions), shown(want.captions)));
}

// A device that hands out at most `piece` bytes per read, as a pipe might;
// or one that can also seek, as a file. Each input makes only a few streams:
// a stream's read buffer is large, and costly to allocate under AddressSanitizer.
class PieceDevice : public QIODevice
{
public:
    PieceDevice(QByteArray bytes, qint64 piece, bool seekable)
        : m_bytes(std::move(bytes))
        , m_piece(piece)
        , m_seekable(seekable)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return !m_seekable; }
    qint64 size() const override { return m_seekable ? m_bytes.size() : QIODevice::size(); }
    bool seek(qint64 pos) override
    {
        if (!m_seekable || pos > m_bytes.size() || !QIODevice::seek(pos))
            return false;
        m_at = pos;
        return true;
    }
    qint64 bytesAvailable() const override { return m_bytes.size() - m_at + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = std::min({maxSize, m_piece, qint64(m_bytes.size()) - m_at});
        std::copy_n(m_bytes.constData() + m_at, count, data);
        m_at += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_piece;
    bool m_seekable;
    qint64 m_at = 0;
};

// Whether a stream that cannot look ahead reads `bytes` as UTF-8 without a
// mark: when the first non-ASCII byte begins a well-formed sequence, whatever
// follows.
bool pipeReadsUtf8(QByteArrayView bytes)
{
    if (lornet::detectByteOrderMark(bytes).length > 0)
        return false;
    qsizetype first = 0;
    while (first < bytes.size() && static_cast<unsigned char>(bytes[first]) < 0x80)
        ++first;
    for (qsizetype length = 2; length <= 4 && first + length <= bytes.size(); ++length) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString sequence = decoder.decode(bytes.sliced(first, length));
        if (!decoder.hasError())
            return true;
    }
    return false;
}

void compareStreamLines(const QString &where, lornet::LineSource &stream, lornet::TextLines &lines)
{
    const qint64 count = lines.lineCount();
    for (qint64 i = 0;; ++i) {
        const QStringView got = stream.line(i);
        const QStringView want = lines.line(i);
        FUZZ_REQUIRE(got == want, u"%1: line %2 is %3, expected %4"_s.arg(where).arg(i).arg(shown(got), shown(want)));
        const bool more = stream.hasLineAfter(i);
        FUZZ_REQUIRE(more == (i < count - 1),
                     u"%1: after line %2 of %3 a line follows: %4"_s.arg(where).arg(i).arg(count).arg(more));
        if (!more)
            break;
    }
    FUZZ_REQUIRE(stream.lineCount() == count,
                 u"%1: counts %2 lines, expected %3"_s.arg(where).arg(stream.lineCount()).arg(count));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    lornet::fuzz::ByteReader input(data, size);
    const NumberText skip = countText(input.take());
    const NumberText dataLines = countText(input.take());
    const int rowCount = input.take() % 12;
    const uint8_t widen = input.take();
    const uint8_t widenAt = input.take();
    const uint8_t deviceSelector = input.take();
    const uint8_t pieceSelector = deviceSelector % 8;
    const qint64 piece = pieceSelector == 0 ? std::numeric_limits<qint64>::max() : pieceSelector;
    const bool seekable = (deviceSelector & 8) != 0;
    // The streams read 256 bytes to 32 KiB at a time: small reads put block
    // ends inside lines and breaks often, and cost little per input.
    const qint64 readSize = qint64(256) << ((deviceSelector >> 4) & 7);
    std::vector<LayoutRow> rows;
    for (int i = 0; i < rowCount; ++i) {
        const uint8_t flags = input.take();
        rows.push_back(layoutRow(i + 1, flags, input.takeInt16()));
    }
    QByteArray bytes = input.rest().toByteArray();
    if (widen != 0) {
        const qsizetype run = LineCut - 16 + (widen % 32);
        bytes.insert(widenAt % (bytes.size() + 1), QByteArray(run, (widen & 0x20) ? ' ' : 'a'));
    }
    const lornet::TColumnLayout layout = buildLayout(rows);

    // Decoding: every line break comes out as CR LF.
    const lornet::DecodedText decoded = lornet::decodeLogText(bytes);
    const QString &text = decoded.text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            FUZZ_REQUIRE(i + 1 < text.size() && text[i + 1] == u'\n',
                         u"a CR without LF at %1 of %2"_s.arg(i).arg(shown(text)));
            ++i;
        } else {
            FUZZ_REQUIRE(text[i] != u'\n', u"an LF without CR at %1 of %2"_s.arg(i).arg(shown(text)));
        }
    }

    // The line view against a plain split.
    const QStringList expectedLines = referenceLines(text);
    lornet::TextLines lines(text);
    FUZZ_REQUIRE(lines.lineCount() == expectedLines.size(),
                 u"%1 lines, expected %2"_s.arg(lines.lineCount()).arg(expectedLines.size()));
    for (qint64 i = -2; i < lines.lineCount() + 2; ++i) {
        const QString want = i >= 0 && i < expectedLines.size() ? expectedLines.at(i) : QString();
        FUZZ_REQUIRE(lines.fullLine(i) == want,
                     u"line %1 is %2, expected %3"_s.arg(i).arg(shown(lines.fullLine(i)), shown(want)));
        FUZZ_REQUIRE(lines.line(i) == QStringView(want).left(LineCut), u"line %1 is not cut as expected"_s.arg(i));
    }

    // The streaming reader gives the same lines, also when its device hands
    // out the bytes in small pieces. Over a device that cannot seek, a text
    // without a mark is decided by its first non-ASCII sequence alone.
    const bool pipeDiffers = !seekable && pipeReadsUtf8(bytes) && decoded.encoding != TextEncoding::Utf8WithoutMark;
    lornet::TextLines pipeLines;
    if (pipeDiffers)
        pipeLines.setText(lornet::decodeLogText("\xEF\xBB\xBF" + bytes).text);
    lornet::TextLines &streamLines = pipeDiffers ? pipeLines : lines;
    const TextEncoding streamEncoding = pipeDiffers ? TextEncoding::Utf8WithoutMark : decoded.encoding;
    const QString kind = seekable ? u"seekable"_s : u"sequential"_s;
    {
        PieceDevice device(bytes, piece, seekable);
        lornet::LogTextStream stream(device, readSize);
        compareStreamLines(kind + u" stream"_s, stream, streamLines);
        FUZZ_REQUIRE(stream.encoding() == streamEncoding, u"%1 stream: encoding differs"_s.arg(kind));
        FUZZ_REQUIRE(!stream.hadReadError(), u"%1 stream: read error"_s.arg(kind));
    }

    // The run, on the line view and on the stream, against the reference.
    const Reference reference = referenceRun(skip, dataLines, rows, expectedLines);
    compareRuns("line view", runAnalysis(skip, dataLines, layout, lines), reference);
    {
        PieceDevice device(bytes, piece, true);
        lornet::LogTextStream stream(device, readSize);
        compareRuns("stream", runAnalysis(skip, dataLines, layout, stream), reference);
    }
    return 0;
}
