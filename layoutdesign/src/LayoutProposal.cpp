#include "lornet/layoutdesign/LayoutProposal.h"

#include "lornet/analysis/AnalysisRun.h"
#include "lornet/analysis/ColumnLayout.h"
#include "lornet/layoutdesign/RecordRuler.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <array>
#include <limits>

namespace lornet {

namespace {

// Lines read from the top of the text. A shape repeats in them hundreds of
// times, and reading them costs the same for any size of log.
constexpr qint64 HeadLines = 3000;
// The shapes tried: up to this many header lines, records of up to this many lines.
constexpr qint64 MaxHeaderLines = 50;
constexpr int MaxRecordLines = 12;
// When the source holds all its lines, records are also read from this many
// places further on, so that a column that the first records leave empty is seen.
constexpr int FurtherBlocks = 8;
constexpr qint64 RecordsPerFurtherBlock = 50;
// The shape of a line is read from its first characters only: fields stand
// well inside them, and a text of very long lines takes no longer to read.
constexpr qsizetype ShapeWidth = 1024;
// The layout rows a run may use.
constexpr size_t MaxColumns = 9;
// A longer period is taken only when it lines records up this much better
// (in the share of character places that agree) than a shorter period it
// repeats, and more than chance does with few lines.
constexpr double PeriodGain = 0.02;

enum CharClass : quint8 { Blank, Digit, Letter, Other };

quint8 classOf(char16_t c)
{
    // As the run trims cells: every code of 32 or less is a blank.
    if (c <= 32)
        return Blank;
    if (c < 128) {
        if (c >= u'0' && c <= u'9')
            return Digit;
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            return Letter;
        return Other;
    }
    const QChar ch(c);
    if (ch.isDigit())
        return Digit;
    return ch.isLetter() ? Letter : Other;
}

bool isBlank(QChar c)
{
    return c.unicode() <= 32;
}

// One line of the sample with the class of each of its first characters.
struct SampledLine
{
    QString text;
    std::vector<quint8> classes;

    explicit SampledLine(QStringView line)
        : text(line.toString())
    {
        const qsizetype classified = qMin(text.size(), ShapeWidth);
        classes.reserve(size_t(classified));
        for (qsizetype at = 0; at < classified; ++at)
            classes.push_back(classOf(text[at].unicode()));
    }
};

// How the lines at one place in a record are filled: for every character
// position, how many hold a digit, a letter or another visible character
// (the rest hold a blank or end before it), and the range of their lengths.
class LineProfile
{
public:
    void add(const SampledLine &line)
    {
        if (m_visible.size() < line.classes.size())
            m_visible.resize(line.classes.size(), {0, 0, 0});
        for (size_t x = 0; x < line.classes.size(); ++x) {
            if (const quint8 c = line.classes[x])
                ++m_visible[x][c - 1];
        }
        const qint64 length = line.text.size();
        m_minLength = m_lines == 0 ? length : qMin(m_minLength, length);
        m_maxLength = qMax(m_maxLength, length);
        ++m_lines;
    }

    qint64 lines() const { return m_lines; }
    size_t width() const { return m_visible.size(); }
    qint64 minLength() const { return m_minLength; }
    qint64 maxLength() const { return m_maxLength; }

    // Lines holding a character of class `c` at `x` (a blank past every line's end).
    qint64 count(size_t x, quint8 c) const
    {
        if (x >= m_visible.size())
            return c == Blank ? m_lines : 0;
        const std::array<qint32, 3> &v = m_visible[x];
        return c == Blank ? m_lines - v[0] - v[1] - v[2] : v[c - 1];
    }

    // The chance that two different lines agree in class at a position,
    // summed over the first `positions` positions, estimated without the bias
    // of small counts. Past every line's end they agree.
    double agreementSum(size_t positions) const
    {
        const double n = double(m_lines);
        if (m_lines < 2)
            return 0;
        double sum = double(positions - qMin(positions, m_visible.size()));
        for (size_t x = 0; x < qMin(positions, m_visible.size()); ++x) {
            double pairs = 0;
            for (quint8 c = Blank; c <= Other; ++c) {
                const double k = double(count(x, c));
                pairs += k * (k - 1);
            }
            sum += pairs / (n * (n - 1));
        }
        return sum;
    }

    // The share of a line's visible characters whose class no more than one
    // line in a hundred of this profile holds at their place; `ownLine` when
    // the line is one of the profile's own, which is then left out. A blank
    // is never surprising: a shorter value leaves one where others have text.
    double surprise(const SampledLine &line, bool ownLine) const
    {
        const qint64 others = ownLine ? m_lines - 1 : m_lines;
        size_t visible = 0;
        size_t surprising = 0;
        for (size_t x = 0; x < line.classes.size(); ++x) {
            const quint8 c = line.classes[x];
            if (c == Blank)
                continue;
            ++visible;
            const qint64 alike = count(x, c) - (ownLine ? 1 : 0);
            if (alike * 100 <= others)
                ++surprising;
        }
        return visible == 0 ? 0.0 : double(surprising) / double(visible);
    }

private:
    std::vector<std::array<qint32, 3>> m_visible;
    qint64 m_lines = 0;
    qint64 m_minLength = 0;
    qint64 m_maxLength = 0;
};

std::vector<LineProfile> profilesOf(const std::vector<SampledLine> &lines, qint64 begin, qint64 end, int period)
{
    std::vector<LineProfile> profiles{size_t(period)};
    for (qint64 i = begin; i < end; ++i)
        profiles[size_t(i % period)].add(lines[size_t(i)]);
    return profiles;
}

// How well the lines line up when every `period`-th line is of one kind: the
// share of character places in which two lines of a kind agree in class. The
// places are those of the longest line for every period, so that short kinds
// of line weigh as much as when they are mixed with long ones.
double alignment(const std::vector<SampledLine> &lines, qint64 begin, qint64 end, int period)
{
    const std::vector<LineProfile> profiles = profilesOf(lines, begin, end, period);
    size_t positions = 0;
    for (const LineProfile &profile : profiles)
        positions = qMax(positions, profile.width());
    double agreeing = 0;
    double places = 0;
    for (const LineProfile &profile : profiles) {
        agreeing += profile.agreementSum(positions) * double(profile.lines());
        places += double(positions) * double(profile.lines());
    }
    return places > 0 ? agreeing / places : 1.0;
}

// The lines per record: the shortest period that lines the body up (nearly)
// as well as the best one, which repeats it.
int recordLinesOf(const std::vector<SampledLine> &lines, qint64 begin, qint64 end)
{
    std::vector<double> score(1, 0.0);
    // Each kind of line needs a few lines of its own to be measured.
    for (int period = 1; period <= MaxRecordLines && end - begin >= 3 * qint64(period); ++period)
        score.push_back(alignment(lines, begin, end, period));
    if (score.size() == 1)
        return 1;
    int best = 1;
    for (int period = 2; period < int(score.size()); ++period) {
        if (score[size_t(period)] > score[size_t(best)])
            best = period;
    }
    for (int period = 1; period < best; ++period) {
        // Few lines of a kind line up by chance: the gain must exceed that too.
        const double linesOfAKind = double(end - begin) / double(best);
        if (best % period == 0 && score[size_t(period)] >= score[size_t(best)] - PeriodGain - 0.5 / linesOfAKind)
            return period;
    }
    return best;
}

// The header lines, judged by whether each of the first lines looks like the
// body's lines at its place in a record: no more characters where the body
// (nearly) never holds their kind, and a length within the body's range.
qint64 headerLinesOf(const std::vector<SampledLine> &lines, qint64 begin, qint64 end, int period)
{
    const std::vector<LineProfile> profiles = profilesOf(lines, begin, end, period);
    // What is usual for the body's own lines: twice the surprise that 99 in
    // 100 of them stay within (each measured against the others), and more.
    std::vector<double> usualSurprise(size_t(period), 0.0);
    std::vector<std::vector<double>> surprises{size_t(period)};
    for (qint64 i = begin; i < end; ++i)
        surprises[size_t(i % period)].push_back(profiles[size_t(i % period)].surprise(lines[size_t(i)], true));
    for (size_t kind = 0; kind < surprises.size(); ++kind) {
        std::vector<double> &values = surprises[kind];
        if (values.empty())
            continue;
        const size_t at = qMin(values.size() - 1, values.size() * 99 / 100);
        std::nth_element(values.begin(), values.begin() + qsizetype(at), values.end());
        usualSurprise[kind] = 2 * values[at] + 0.05;
    }
    const auto looksLikeBody = [&](qint64 i) {
        const size_t kind = size_t(i % period);
        const LineProfile &profile = profiles[kind];
        if (profile.lines() == 0)
            return true;
        const SampledLine &line = lines[size_t(i)];
        // The fewer lines the body holds, the more of the range its lengths miss.
        const double range = double(profile.maxLength() - profile.minLength());
        const qint64 margin = qMax<qint64>(2, qint64(range * qMax(0.25, 4.0 / double(profile.lines()))));
        const qint64 length = line.text.size();
        if (length < profile.minLength() - margin || length > profile.maxLength() + margin)
            return false;
        return profile.surprise(line, i >= begin && i < end) <= usualSurprise[kind];
    };

    // The header ends where the lines before look least like the body and
    // the records after most: each body-like line before the cut costs 1,
    // each other line among the first records after it 2 (header lines may
    // look like records; records rarely like headers). An odd record among
    // the first ones so costs less than a cut that misplaces every record.
    const qint64 available = qint64(lines.size());
    const qint64 window
        = qMin<qint64>(8 * qint64(period), qMax<qint64>(2 * qint64(period), available - MaxHeaderLines));
    std::vector<bool> bodyLike;
    for (qint64 i = 0; i < available && i < MaxHeaderLines + window; ++i)
        bodyLike.push_back(looksLikeBody(i));
    const qint64 judged = qint64(bodyLike.size());
    qint64 bestSkip = 0;
    qint64 bestCost = std::numeric_limits<qint64>::max();
    qint64 bodyLikeBefore = 0;
    for (qint64 skip = 0; skip <= MaxHeaderLines && skip + window <= judged; ++skip) {
        if (skip > 0 && bodyLike[size_t(skip - 1)])
            ++bodyLikeBefore;
        qint64 oddAfter = 0;
        for (qint64 i = skip; i < skip + window; ++i)
            oddAfter += bodyLike[size_t(i)] ? 0 : 1;
        const qint64 cost = bodyLikeBefore + 2 * oddAfter;
        if (cost < bestCost) {
            bestCost = cost;
            bestSkip = skip;
        }
    }
    return bestSkip;
}

// A header word: where it starts on its line and its text.
struct HeaderWord
{
    qsizetype at = -1;
    QString text;
};

std::vector<HeaderWord> wordsOf(QStringView line)
{
    std::vector<HeaderWord> words;
    qsizetype at = 0;
    while (at < line.size()) {
        while (at < line.size() && isBlank(line[at]))
            ++at;
        const qsizetype start = at;
        while (at < line.size() && !isBlank(line[at]))
            ++at;
        if (at > start)
            words.push_back({start, line.sliced(start, at - start).toString()});
    }
    return words;
}

// A column found in the joined records, before it becomes a ProposedColumn.
struct FoundColumn
{
    qint64 textStart = 0; // 0-based, where its values begin
    qint64 starting = 0;  // records whose value begins exactly there
    QString caption;      // the header word that names it, if any
};

class ProposalBuilder
{
public:
    explicit ProposalBuilder(LineSource &lines)
        : m_source(lines)
    {
    }

    LayoutProposal build();

private:
    void readHead();
    void readFurtherRecords();
    // Finds the widths and the occupied positions of the joined records.
    void joinRecords();
    void joinRecord(size_t record, QString &joined) const;
    std::vector<FoundColumn> findColumns() const;
    void nameColumns(std::vector<FoundColumn> &columns) const;
    void mergeConstantLabels(std::vector<FoundColumn> &columns) const;
    static void keepStrongest(std::vector<FoundColumn> &columns);
    LayoutProposal proposalOf(const std::vector<FoundColumn> &columns) const;

    LineSource &m_source;
    std::vector<SampledLine> m_head;
    bool m_headReachesEnd = false;
    qint64 m_skip = 0;
    int m_recordLines = 1;
    // The records sampled, each as its lines.
    std::vector<std::vector<QStringView>> m_records;
    std::vector<QString> m_furtherLines;
    LineWidths m_widths;
    qint32 m_lastLineLength = 0;
    // Records with a visible character at each joined position.
    std::vector<qint64> m_occupied;
    std::vector<bool> m_lineStart;
};

void ProposalBuilder::readHead()
{
    // Read forwards only, as a streaming source wants it.
    for (qint64 i = 0; i < HeadLines; ++i) {
        if (!m_source.hasLineAfter(i - 1)) {
            m_headReachesEnd = true;
            return;
        }
        m_head.emplace_back(m_source.line(i));
    }
    m_headReachesEnd = !m_source.hasLineAfter(HeadLines - 1);
}

void ProposalBuilder::readFurtherRecords()
{
    if (m_headReachesEnd || !m_source.holdsAllLines())
        return;
    const qint64 count = m_source.lineCount();
    const qint64 headRecords = (qint64(m_head.size()) - m_skip) / m_recordLines;
    const qint64 firstFurther = m_skip + headRecords * m_recordLines;
    // Whole records that the run reads: each begins before the last line.
    const qint64 furtherRecords = (count - 1 - firstFurther) / m_recordLines;
    if (furtherRecords <= 0)
        return;
    const qint64 blocks = qMin<qint64>(FurtherBlocks, furtherRecords / RecordsPerFurtherBlock);
    for (qint64 block = 1; block <= blocks; ++block) {
        const qint64 firstRecord = furtherRecords * block / blocks - RecordsPerFurtherBlock;
        for (qint64 record = firstRecord; record < firstRecord + RecordsPerFurtherBlock; ++record) {
            const qint64 first = firstFurther + record * m_recordLines;
            for (qint64 line = first; line < first + m_recordLines; ++line)
                m_furtherLines.push_back(m_source.line(line).toString());
        }
    }
    for (size_t at = 0; at + size_t(m_recordLines) <= m_furtherLines.size(); at += size_t(m_recordLines)) {
        std::vector<QStringView> record;
        for (int line = 0; line < m_recordLines; ++line)
            record.push_back(m_furtherLines[at + size_t(line)]);
        m_records.push_back(std::move(record));
    }
}

void ProposalBuilder::joinRecords()
{
    m_widths.assign(size_t(m_recordLines - 1), 0);
    for (const std::vector<QStringView> &record : m_records) {
        for (int line = 0; line + 1 < m_recordLines; ++line)
            m_widths[size_t(line)] = qMax(m_widths[size_t(line)], qint32(record[size_t(line)].size()));
        m_lastLineLength = qMax(m_lastLineLength, qint32(record.back().size()));
    }
    qint64 joinedWidth = m_lastLineLength;
    for (const qint32 width : m_widths)
        joinedWidth += width;
    m_occupied.assign(size_t(joinedWidth), 0);
    m_lineStart.assign(size_t(joinedWidth), false);
    qint64 start = 0;
    for (const qint32 width : m_widths) {
        start += width;
        if (start < joinedWidth)
            m_lineStart[size_t(start)] = true;
    }
    QString joined;
    for (size_t record = 0; record < m_records.size(); ++record) {
        joinRecord(record, joined);
        for (qsizetype x = 0; x < joined.size(); ++x) {
            if (!isBlank(joined[x]))
                ++m_occupied[size_t(x)];
        }
    }
}

void ProposalBuilder::joinRecord(size_t record, QString &joined) const
{
    // As the run joins a record: its lines but the last padded to their widths.
    joined.resize(0);
    const std::vector<QStringView> &lines = m_records[record];
    for (int line = 0; line < m_recordLines; ++line) {
        joined.append(lines[size_t(line)]);
        if (line + 1 < m_recordLines)
            joined.resize(joined.size() + (m_widths[size_t(line)] - lines[size_t(line)].size()), u' ');
    }
}

std::vector<FoundColumn> ProposalBuilder::findColumns() const
{
    // A field boundary is a position before which (nearly) every record holds
    // a blank, or a line begins, and at which many records hold text. Inside
    // a free-text field, words begin at one place in some records while the
    // text of others runs through it, so no position there qualifies.
    const qint64 records = qint64(m_records.size());
    const qint64 tolerated = records / 500;
    const qint64 enough = qMax(tolerated + 1, (records + 49) / 50);
    std::vector<FoundColumn> columns;
    // The first column always starts at position 1.
    columns.push_back({0, m_occupied.empty() ? 0 : m_occupied[0], {}});
    for (size_t x = 1; x < m_occupied.size(); ++x) {
        if ((m_occupied[x - 1] <= tolerated || m_lineStart[x]) && m_occupied[x] >= enough)
            columns.push_back({qint64(x), m_occupied[x], {}});
    }
    // When every record begins with blanks, the first column holds the first field.
    if (columns.size() > 1 && columns[0].starting <= tolerated)
        columns.erase(columns.begin());
    return columns;
}

void ProposalBuilder::nameColumns(std::vector<FoundColumn> &columns) const
{
    // The header lines just before the first record name the fields of the
    // record's lines in order, each word standing where its field begins.
    const qint64 captionLines = qMin<qint64>(m_skip, m_recordLines);
    if (captionLines == 0)
        return;
    std::vector<qint32> lengths = m_widths;
    lengths.push_back(m_lastLineLength);
    const RecordRuler ruler(m_widths, lengths);
    std::vector<std::vector<HeaderWord>> words;
    for (qint64 line = 0; line < captionLines; ++line)
        words.push_back(wordsOf(m_head[size_t(m_skip - captionLines + line)].text));

    // For each column, the index of the word that names it on its line.
    std::vector<int> wordOf(columns.size(), -1);
    std::vector<RecordRuler::Place> places(columns.size());
    for (size_t k = 0; k < columns.size(); ++k) {
        places[k] = ruler.placeOf(columns[k].textStart + 1);
        if (places[k].line >= captionLines)
            continue;
        const std::vector<HeaderWord> &lineWords = words[size_t(places[k].line)];
        qsizetype nearest = 3;
        for (size_t w = 0; w < lineWords.size(); ++w) {
            const qsizetype distance = qAbs(lineWords[w].at - places[k].column);
            if (distance < nearest) {
                nearest = distance;
                wordOf[k] = int(w);
            }
        }
        if (wordOf[k] >= 0)
            columns[k].caption = lineWords[size_t(wordOf[k])].text;
    }

    // A word such as "Date/Time" that stands over one field and names the
    // next as well, when that next field has no word of its own before the
    // following word, gives each its part.
    for (size_t k = 0; k < columns.size(); ++k) {
        if (wordOf[k] < 0)
            continue;
        const QStringList parts = columns[k].caption.split(u'/');
        if (parts.size() < 2 || parts.contains(QString()))
            continue;
        const std::vector<HeaderWord> &lineWords = words[size_t(places[k].line)];
        const qsizetype nextWordAt = size_t(wordOf[k]) + 1 < lineWords.size() ? lineWords[size_t(wordOf[k]) + 1].at
                                                                              : std::numeric_limits<qsizetype>::max();
        const size_t end = k + size_t(parts.size());
        bool fits = end <= columns.size();
        for (size_t next = k + 1; fits && next < end; ++next)
            fits = wordOf[next] < 0 && places[next].line == places[k].line && places[next].column < nextWordAt;
        if (!fits)
            continue;
        for (size_t part = 0; part < size_t(parts.size()); ++part)
            columns[k + part].caption = parts[qsizetype(part)];
        k = end - 1;
    }
}

void ProposalBuilder::mergeConstantLabels(std::vector<FoundColumn> &columns) const
{
    // A column that no header word names and that follows one holding the same
    // text in every record ("rule" in "rule 12: ...") is a word of that field.
    std::vector<FoundColumn> kept;
    for (FoundColumn &column : columns) {
        if (!kept.empty() && column.caption.isEmpty()) {
            const qint64 from = kept.size() == 1 ? 0 : kept.back().textStart;
            const qint64 length = column.textStart - from;
            QString first;
            QString joined;
            bool same = !m_records.empty();
            for (size_t r = 0; same && r < m_records.size(); ++r) {
                joinRecord(r, joined);
                const QStringView cell = trimControls(QStringView(joined).mid(from, length));
                same = !cell.isEmpty() && (r == 0 || cell == first);
                if (r == 0)
                    first = cell.toString();
            }
            if (same)
                continue;
        }
        kept.push_back(std::move(column));
    }
    columns = std::move(kept);
}

void ProposalBuilder::keepStrongest(std::vector<FoundColumn> &columns)
{
    // Named columns first, then those whose values begin there in the most records.
    if (columns.size() <= MaxColumns)
        return;
    std::vector<size_t> order(columns.size() - 1);
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = k + 1;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const bool namedA = !columns[a].caption.isEmpty();
        const bool namedB = !columns[b].caption.isEmpty();
        if (namedA != namedB)
            return namedA;
        return columns[a].starting > columns[b].starting;
    });
    order.resize(MaxColumns - 1);
    std::sort(order.begin(), order.end());
    std::vector<FoundColumn> kept{columns.front()};
    for (const size_t k : order)
        kept.push_back(std::move(columns[k]));
    columns = std::move(kept);
}

LayoutProposal ProposalBuilder::proposalOf(const std::vector<FoundColumn> &columns) const
{
    LayoutProposal proposal;
    proposal.skipLines = m_skip;
    proposal.dataLines = m_recordLines;
    proposal.lineWidths = m_widths;
    QSet<QString> taken;
    for (size_t k = 0; k < columns.size(); ++k) {
        QString caption = columns[k].caption;
        caption.remove(u'=');
        if (caption.isEmpty())
            caption = QStringLiteral("Column%1").arg(k + 1);
        // Captions are unique ignoring letter case.
        const QString base = caption;
        for (int copy = 2; taken.contains(caption.toCaseFolded()); ++copy)
            caption = QStringLiteral("%1 %2").arg(base).arg(copy);
        taken.insert(caption.toCaseFolded());

        qint64 start = columns[k].textStart + 1;
        if (k == 0) {
            start = 1;
        } else if (k == 1 && start > 1 && m_occupied[size_t(start - 2)] <= qint64(m_records.size()) / 500) {
            // The first column takes the character at the second's start too:
            // the second starts at the blank before its values.
            --start;
        }
        proposal.columns.push_back({caption, start});
    }
    // A run cannot cut with a layout of one row: a second column starts past
    // the longest record or line seen, where it stays empty.
    if (proposal.columns.size() == 1) {
        const QString second
            = taken.contains(QStringLiteral("column2")) ? QStringLiteral("Column2 2") : QStringLiteral("Column2");
        qint64 longest = qint64(m_occupied.size());
        for (const SampledLine &line : m_head)
            longest = qMax(longest, qint64(line.text.size()));
        proposal.columns.push_back({second, longest + 1});
    }
    return proposal;
}

LayoutProposal ProposalBuilder::build()
{
    readHead();
    // The body, where the period is measured: past any header, without the
    // last line of the text (a trailer such as "End of Logs").
    const qint64 end = qint64(m_head.size()) - (m_headReachesEnd ? 1 : 0);
    const qint64 begin = qMin(MaxHeaderLines, end / 3);
    m_recordLines = recordLinesOf(m_head, begin, end);
    m_skip = end - begin >= 3 * m_recordLines ? headerLinesOf(m_head, begin, end, m_recordLines) : 0;

    // The records the run would read from the sampled lines: each begins
    // before the text's last line; only whole ones are looked at.
    for (qint64 first = m_skip; first + m_recordLines <= qint64(m_head.size()); first += m_recordLines) {
        if (m_headReachesEnd && first >= qint64(m_head.size()) - 1)
            break;
        std::vector<QStringView> record;
        for (qint64 line = first; line < first + m_recordLines; ++line)
            record.push_back(m_head[size_t(line)].text);
        m_records.push_back(std::move(record));
    }
    readFurtherRecords();
    joinRecords();

    std::vector<FoundColumn> columns = findColumns();
    nameColumns(columns);
    mergeConstantLabels(columns);
    keepStrongest(columns);
    return proposalOf(columns);
}

} // namespace

LayoutProposal proposeLayout(LineSource &lines)
{
    ProposalBuilder builder(lines);
    return builder.build();
}

SettingsValues settingsOf(const LayoutProposal &proposal)
{
    SettingsValues values;
    for (const ProposedColumn &column : proposal.columns)
        values.layout.InsertRow(column.caption, QString::number(column.start), InsertPlacement::AtEnd);
    values.skipLinesText = QString::number(proposal.skipLines);
    values.dataLinesText = QString::number(proposal.dataLines);
    QStringList widths;
    for (qint32 width : proposal.lineWidths)
        widths << QString::number(width);
    values.lineWidthsText = widths.join(QStringLiteral(", "));
    return values;
}

} // namespace lornet
