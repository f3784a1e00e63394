/*
 * Keeps an editable column layout over a sample of text lines: the column starts, the record's
 * shape and a cursor. A position counts from 1 through the lines of a record laid end to end, and
 * m_ruler converts between it and a line and column. Changes of shape go through reshape(), which
 * measures the records, carries the starts over to a new ruler and leaves them sorted, with the
 * first at 1; lookups and edits rely on that order. settings() turns the state into settings
 * values, which cutPreview() feeds to a run over the first records.
 */
#include "LayoutDesignModel.h"

#include "lornet/analysis/AnalysisRun.h"
#include "lornet/analysis/Error.h"
#include "lornet/analysis/IntegerConversion.h"
#include "lornet/analysis/Messages.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

QString layoutNeedsTwoColumns()
{
    return u"Set a column start after position 1: the run cuts no layout of one column"_s;
}

QString columnNeedsCaption(qint64 start)
{
    return u"The column starting at position %1 has no caption"_s.arg(start);
}

// The first lines of a text, cut short after a number of lines, for the
// run's preview of the first records.
class FirstLines final : public LineSource
{
public:
    FirstLines(const QStringList &lines, qint64 count)
        : m_lines(lines)
        , m_count(qMin<qint64>(count, lines.size()))
    {
    }
    qint64 lineCount() const override { return m_count; }
    QStringView line(qint64 index) override
    {
        // Beyond the cut the view is empty even if the text goes on, so the run sees the cut as
        // the end of the text.
        return index >= 0 && index < m_count ? QStringView(m_lines.at(index)) : QStringView();
    }
    bool holdsAllLines() const override { return true; }

private:
    // A reference, and line() returns views into it, so the list must outlive this object and stay
    // unchanged meanwhile.
    const QStringList &m_lines;
    qint64 m_count;
};

// Widths 80 and 40 give "80, 40"; an empty list, as for records of one line, gives an empty text.
QString widthsText(const LineWidths &widths)
{
    QStringList texts;
    for (qint32 width : widths)
        texts << QString::number(width);
    return texts.join(u", "_s);
}

} // namespace

// Copies at most SampleLines lines, so the source is not needed afterwards. The reshape then sets
// up the smallest state: no skipped lines, records of one line and a single column at position 1.
LayoutDesignModel::LayoutDesignModel(LineSource &lines)
{
    const qint64 count = qMin(lines.lineCount(), SampleLines);
    m_lines.reserve(count);
    for (qint64 line = 0; line < count; ++line)
        m_lines.append(lines.line(line).toString());
    reshape(0, 1, nullptr);
}

void LayoutDesignModel::setProposal(const LayoutProposal &proposal)
{
    m_columns.clear();
    for (const ProposedColumn &column : proposal.columns)
        m_columns.push_back({column.caption, column.start});
    const LineWidths widths = proposal.lineWidths;
    // The proposal's starts were counted by its own widths, so these go along. The counts are
    // bounded in 64 bits before they are narrowed to int, so a huge one cannot wrap.
    reshape(int(qBound<qint64>(0, proposal.skipLines, qint64(MaxSkipLines))),
            int(qBound<qint64>(1, proposal.dataLines, qint64(MaxDataLines))), &widths);
    m_cursor = 1;
}

void LayoutDesignModel::setSettings(const SettingsValues &values)
{
    m_columns.clear();
    const TColumnLayout &layout = values.layout;
    for (int row = 1; row <= layout.entryCount(); ++row) {
        // A row whose start does not parse is dropped, except the first: its column begins at 1 in
        // any case, so its caption is kept.
        const std::optional<qint32> start = parseInteger(layout.Cells(1, row));
        if (start || row == 1)
            m_columns.push_back({layout.Keys(row), start.value_or(1)});
    }
    LineWidths widths;
    try {
        widths = parseLineWidths(values.lineWidthsText);
    } catch (const Error &) {
        // Widths that do not parse count as none and do not stop the settings from being taken
        // over.
        widths.clear();
    }
    // A count that does not parse keeps the present one; one that does is bounded, so a record of
    // 0 lines becomes 1.
    const int skip = int(qBound(0, parseInteger(values.skipLinesText).value_or(m_skipLines), MaxSkipLines));
    const int data = int(qBound(1, parseInteger(values.dataLinesText).value_or(m_dataLines), MaxDataLines));
    reshape(skip, data, &widths);
    m_cursor = 1;
}

void LayoutDesignModel::setSkipLines(int lines)
{
    // Without given widths, the starts are read by the ruler from before the change.
    reshape(lines, m_dataLines, nullptr);
}

void LayoutDesignModel::setDataLines(int lines)
{
    reshape(m_skipLines, lines, nullptr);
}

// Gives the greatest length for each line of a record, over all sampled records. With no skipped
// lines, records of two lines and line lengths 5, 9, 7, 4 and 6, the result is 7 and 9: the fifth
// line begins no record.
std::vector<qint32> LayoutDesignModel::longestLines() const
{
    std::vector<qint32> longest(size_t(m_dataLines), 0);
    const qint64 count = lineCount();
    // The records the run reads: the last line of the text never begins one.
    for (qint64 first = m_skipLines; first < count - 1; first += m_dataLines) {
        // A record cut off by the end of the text counts with the lines it has.
        for (int line = 0; line < m_dataLines && first + line < count; ++line)
            longest[size_t(line)] = qMax(longest[size_t(line)], qint32(m_lines.at(first + line).size()));
    }
    return longest;
}

void LayoutDesignModel::reshape(int skipLines, int dataLines, const LineWidths *givenWidths)
{
    // Copied before m_ruler is replaced, as the present starts can only be read by the ruler they
    // were counted with.
    const RecordRuler before = m_ruler;
    m_skipLines = qBound(0, skipLines, MaxSkipLines);
    m_dataLines = qBound(1, dataLines, MaxDataLines);
    const std::vector<qint32> longest = longestLines();
    // Where the starts stand: by the widths they were given with, or by the shape before.
    const RecordRuler source = givenWidths ? RecordRuler(*givenWidths, longest) : before;
    if (shownRecordCount() > 0) {
        // One width for each line but the last, as no line follows that one: longest lines of 80,
        // 60 and 20 leave 80 and 60.
        m_widths.assign(longest.begin(), longest.end() - 1);
    } else {
        // No record to measure: the widths the starts came with.
        m_widths = givenWidths ? *givenWidths : m_widths;
        // Keeps the number of widths at one less than the lines: surplus ones are dropped, missing
        // ones become 0.
        m_widths.resize(size_t(m_dataLines - 1), 0);
    }
    m_ruler = RecordRuler(m_widths, longest);

    std::vector<DesignColumn> kept;
    for (DesignColumn column : m_columns) {
        const RecordRuler::Place place = source.placeOf(column.start);
        // A start on a line that the smaller record no longer has is dropped with its caption.
        if (place.line >= m_ruler.lineCount())
            continue;
        // A start keeps its line and column; its number changes when the lines before it have new
        // widths.
        column.start = m_ruler.position(place.line, place.column);
        kept.push_back(std::move(column));
    }
    // Sorting has to come before unique(), which only sees neighbours. As the sort is stable, the
    // column listed first survives when two share a start.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const DesignColumn &a, const DesignColumn &b) { return a.start < b.start; });
    kept.erase(std::unique(kept.begin(), kept.end(),
                           [](const DesignColumn &a, const DesignColumn &b) { return a.start == b.start; }),
               kept.end());
    if (kept.size() > size_t(MaxColumns))
        kept.resize(size_t(MaxColumns));
    // The run always cuts the first column from position 1.
    if (kept.empty())
        kept.push_back({u"Column1"_s, 1});
    kept.front().start = 1;
    m_columns = std::move(kept);
    clampCursor();
}

qint64 LayoutDesignModel::recordEnd() const
{
    // The start of the line after the last one is one past the record. The lower bound keeps
    // position 1 valid when the record is empty.
    return qMax<qint64>(1, m_ruler.lineStart(m_ruler.lineCount()) - 1);
}

int LayoutDesignModel::shownRecordCount() const
{
    int records = 0;
    for (qint64 first = m_skipLines; first < lineCount() - 1 && records < ShownRecords; first += m_dataLines)
        ++records;
    return records;
}

qint64 LayoutDesignModel::shownLineCount() const
{
    // The last record shown may be cut short by the end of the text.
    return qMin(lineCount(), recordFirstLine(shownRecordCount()));
}

int LayoutDesignModel::recordLineOf(qint64 line) const
{
    return line < m_skipLines ? -1 : int((line - m_skipLines) % m_dataLines);
}

int LayoutDesignModel::columnAt(qint64 position) const
{
    for (size_t column = 0; column < m_columns.size(); ++column) {
        if (m_columns[column].start == position)
            return int(column);
    }
    return -1;
}

// The last column that starts at or before the position holds it, which relies on the sorted
// order. With starts 1, 10 and 25, position 24 belongs to column 1.
int LayoutDesignModel::columnHolding(qint64 position) const
{
    int holder = 0;
    for (size_t column = 0; column < m_columns.size(); ++column) {
        if (m_columns[column].start <= position)
            holder = int(column);
    }
    return holder;
}

QString LayoutDesignModel::headerCaption(qint64 position) const
{
    // The header lines right above the first record, as many as a record has
    // lines at most, name the fields of the record's lines in their places.
    const int headerLines = qMin(m_skipLines, m_dataLines);
    const RecordRuler::Place place = m_ruler.placeOf(position);
    if (place.line >= headerLines)
        return {};
    const qint64 index = m_skipLines - headerLines + place.line;
    if (index >= lineCount())
        return {};
    const QString &header = m_lines.at(index);
    // In the header "Date Time", a start at column 6 moves back to 5 and yields "Time".
    qsizetype begin = place.column;
    if (begin >= header.size())
        return {};
    // A start inside a word takes the whole word.
    while (begin > 0 && !header.at(begin).isSpace() && !header.at(begin - 1).isSpace())
        --begin;
    qsizetype end = header.size();
    // As the columns are sorted, the first later start is the next one; it ends the caption only
    // when it lies on the same line.
    for (const DesignColumn &column : m_columns) {
        if (column.start > position) {
            const RecordRuler::Place next = m_ruler.placeOf(column.start);
            if (next.line == place.line)
                end = qMin<qsizetype>(end, next.column);
            break;
        }
    }
    // Its first word: header words stand a blank or more apart.
    const QString words = header.mid(begin, qMax<qsizetype>(0, end - begin)).simplified().remove(u'=');
    // The equals sign is gone because settings() refuses it in a caption. An empty result makes
    // uniqueCaption() number a plain "Column".
    return words.section(u' ', 0, 0);
}

QString LayoutDesignModel::uniqueCaption(const QString &wanted) const
{
    const auto taken = [this](const QString &caption) {
        return std::any_of(m_columns.begin(), m_columns.end(), [&caption](const DesignColumn &column) {
            return column.caption.compare(caption, Qt::CaseInsensitive) == 0;
        });
    };
    if (!wanted.isEmpty() && !taken(wanted))
        return wanted;
    const QString base = wanted.isEmpty() ? u"Column"_s : wanted;
    // If "Time" is taken, "Time2" is tried, then "Time3". Without a wanted caption, a layout of
    // three columns begins at "Column4". Case is ignored, as in refusedColumn().
    for (qsizetype number = wanted.isEmpty() ? qsizetype(m_columns.size()) + 1 : 2;; ++number) {
        const QString caption = base + QString::number(number);
        if (!taken(caption))
            return caption;
    }
}

LayoutDesignModel::Edit LayoutDesignModel::addStart(qint64 position)
{
    if (position < 1 || position > recordEnd())
        return Edit::Refused;
    // An existing start is not doubled; only the cursor goes there.
    if (columnAt(position) >= 0) {
        m_cursor = position;
        return Edit::Unchanged;
    }
    if (m_columns.size() >= size_t(MaxColumns))
        return Edit::Refused;
    const QString caption = uniqueCaption(headerCaption(position));
    // Inserting before the first later start, or at the end if there is none, keeps the columns
    // sorted.
    const auto at = std::find_if(m_columns.begin(), m_columns.end(),
                                 [position](const DesignColumn &column) { return column.start > position; });
    m_columns.insert(at, DesignColumn{caption, position});
    m_cursor = position;
    return Edit::Done;
}

LayoutDesignModel::Edit LayoutDesignModel::moveStart(int column, qint64 position)
{
    // The first column is fixed at position 1 and refuses to move; an index outside the layout
    // changes nothing.
    if (column <= 0 || column >= int(m_columns.size()))
        return column == 0 ? Edit::Refused : Edit::Unchanged;
    // A start stays between its neighbours, so columns neither swap nor meet: with starts 1, 10
    // and 25, column 1 can go from 2 to 24, and a wish for 40 ends at 24.
    const qint64 lowest = m_columns[size_t(column - 1)].start + 1;
    const qint64 highest = column + 1 < int(m_columns.size()) ? m_columns[size_t(column + 1)].start - 1
                                                              : qMax(recordEnd(), m_columns[size_t(column)].start);
    position = qBound(lowest, position, qMax(lowest, highest));
    DesignColumn &moved = m_columns[size_t(column)];
    // The last column may stand beyond the record's end, but the cursor may not.
    m_cursor = qMin(position, recordEnd());
    if (moved.start == position)
        return Edit::Unchanged;
    moved.start = position;
    return Edit::Done;
}

LayoutDesignModel::Edit LayoutDesignModel::removeStart(int column)
{
    // The first column has to stay, as the layout always begins at position 1. The positions of a
    // removed column fall to the one before it.
    if (column <= 0 || column >= int(m_columns.size()))
        return Edit::Refused;
    m_columns.erase(m_columns.begin() + column);
    return Edit::Done;
}

// Takes any text, even one that cannot be saved; refusedColumn() finds such a caption and
// settings() throws on it.
void LayoutDesignModel::setCaption(int column, const QString &caption)
{
    if (column >= 0 && column < int(m_columns.size()))
        m_columns[size_t(column)].caption = caption;
}

void LayoutDesignModel::setCursor(qint64 position)
{
    m_cursor = position;
    clampCursor();
}

void LayoutDesignModel::clampCursor()
{
    m_cursor = qBound<qint64>(1, m_cursor, recordEnd());
}

void LayoutDesignModel::moveCursor(Step step)
{
    const RecordRuler::Place place = m_ruler.placeOf(m_cursor);
    // The last position on a line, or its start when the line has no width.
    const auto lineEnd
        = [this](int line) { return m_ruler.lineStart(line) + qMax<qint64>(0, m_ruler.lineSpan(line) - 1); };
    switch (step) {
        case Step::Left:
            // Steps run on across the record's lines; going below 1 or past the end is corrected
            // by the clamp after the switch.
            --m_cursor;
            break;
        case Step::Right:
            ++m_cursor;
            break;
        case Step::Up:
        case Step::Down: {
            const int line = qBound(0, place.line + (step == Step::Up ? -1 : 1), m_ruler.lineCount() - 1);
            // Keeps the column on the new line, or stops at that line's end when it is shorter.
            m_cursor = qMin(m_ruler.position(line, place.column), lineEnd(line));
            break;
        }
        case Step::LineStart:
            m_cursor = m_ruler.lineStart(place.line);
            break;
        case Step::LineEnd:
            m_cursor = lineEnd(place.line);
            break;
        case Step::PreviousStart:
            // Searched from the right, so the first start below the cursor is the nearest. Without
            // one, the cursor stays.
            for (auto column = m_columns.rbegin(); column != m_columns.rend(); ++column) {
                if (column->start < m_cursor) {
                    m_cursor = column->start;
                    break;
                }
            }
            break;
        case Step::NextStart:
            for (const DesignColumn &column : m_columns) {
                if (column.start > m_cursor) {
                    m_cursor = column.start;
                    break;
                }
            }
            break;
    }
    clampCursor();
}

int LayoutDesignModel::refusedColumn() const
{
    for (size_t column = 0; column < m_columns.size(); ++column) {
        const QString &caption = m_columns[column].caption;
        if (caption.isEmpty() || caption.contains(u'='))
            return int(column);
        // Of two captions that differ at most in case, the later column is the one reported.
        for (size_t earlier = 0; earlier < column; ++earlier) {
            if (m_columns[earlier].caption.compare(caption, Qt::CaseInsensitive) == 0)
                return int(column);
        }
    }
    return -1;
}

// Throws an Error for fewer than two columns, and for a caption that is empty or holds an equals
// sign, so a caller has to be ready for that.
SettingsValues LayoutDesignModel::settings() const
{
    SettingsValues values;
    if (m_columns.size() < 2)
        throw Error(layoutNeedsTwoColumns());
    // A fresh layout filled row by row as the grid's operations fill it, so
    // its rules refuse what the grid would refuse.
    for (const DesignColumn &column : m_columns) {
        if (column.caption.isEmpty())
            throw Error(columnNeedsCaption(column.start));
        if (column.caption.contains(u'='))
            throw Error(messages::keyMayNotContainEqualsSign());
        values.layout.InsertRow(column.caption, QString::number(column.start), InsertPlacement::AtEnd);
    }
    values.skipLinesText = QString::number(m_skipLines);
    values.dataLinesText = QString::number(m_dataLines);
    // The starts only make sense with the widths they were counted by, so these go along;
    // setSettings() reads them back.
    values.lineWidthsText = widthsText(m_widths);
    return values;
}

qint64 LayoutDesignModel::firstColumnOverlap() const
{
    if (m_columns.size() < 2)
        return 0;
    const qint64 second = m_columns[1].start;
    const RecordRuler::Place place = m_ruler.placeOf(second);
    for (int record = 0; record < shownRecordCount(); ++record) {
        const qint64 line = recordFirstLine(record) + place.line;
        // Lines too short to reach the column are passed over before the character is read. Codes
        // up to 32, blanks and control characters, do not count as text.
        if (line < lineCount() && place.column < m_lines.at(line).size()
            && m_lines.at(line).at(place.column).unicode() > 32)
            return second;
    }
    return 0;
}

void LayoutDesignModel::cutPreview(RowSink &rows, ResultPresentation &list) const
{
    // Comes first, so a layout that settings() refuses throws before anything reaches rows or
    // list.
    const SettingsValues values = settings();
    // One line more than the shown records: the run never begins a record on the last line.
    FirstLines lines(m_lines, recordFirstLine(ShownRecords) + 1);
    AnalysisRun run;
    run.run({values.skipLinesText, values.dataLinesText, values.layout, values.lineWidthsText}, lines, rows, list);
}

} // namespace lornet
