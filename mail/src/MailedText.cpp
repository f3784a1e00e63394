#include "MailedText.h"

#include "lornet/simd/LineBreaks.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

struct SplitText
{
    std::vector<QStringView> lines;
    bool endsWithBreak = false;
};

// The lines of a text without their breaks (CR LF, a lone CR or a lone LF);
// an empty last line is not counted.
SplitText splitLines(QStringView text)
{
    SplitText split;
    const qsizetype size = text.size();
    simd::LineBreakScanner breaks(text);
    qsizetype start = 0;
    while (start < size) {
        qsizetype end = breaks.next(start);
        split.lines.push_back(text.sliced(start, end - start));
        if (end == size)
            return split;
        if (text[end] == u'\r' && end + 1 < size && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    split.endsWithBreak = size > 0;
    return split;
}

QString joinedLines(const std::vector<QString> &lines, bool endsWithBreak)
{
    qsizetype size = 0;
    for (const QString &line : lines)
        size += line.size() + 2;
    QString text;
    text.reserve(size);
    for (size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        if (i + 1 < lines.size() || endsWithBreak)
            text += u"\r\n"_s;
    }
    return text;
}

qsizetype quoteDepth(QStringView line)
{
    qsizetype depth = 0;
    while (depth < line.size() && line[depth] == u'>')
        ++depth;
    return depth;
}

qsizetype longestLine(QStringView text)
{
    qsizetype longest = 0;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        qsizetype length = end - start;
        if (length > 0 && text[end - 1] == u'\r')
            --length;
        longest = qMax(longest, length);
        start = end + 1;
    }
    return longest;
}

// The length of a line's first word, leading blanks included: what a wrapping
// program would have had to fit on the line before.
qsizetype firstWordLength(QStringView line)
{
    qsizetype at = 0;
    while (at < line.size() && line[at] == u' ')
        ++at;
    while (at < line.size() && line[at] != u' ')
        ++at;
    return at;
}

struct Reading
{
    QString text;
    LogFit fit;
};

Reading measured(QString text, const LogShape &shape)
{
    text = withoutTrailingSeparator(std::move(text), shape);
    const LogFit fit = measureLogFit(text, shape);
    return {std::move(text), fit};
}

} // namespace

QString decodedFlowed(QStringView text, bool delSp, bool joinSoftBreaks)
{
    const SplitText split = splitLines(text);
    std::vector<QString> lines;
    lines.reserve(split.lines.size());
    bool continues = false; // the last line ended in a soft break
    qsizetype continuedDepth = 0;
    for (const QStringView line : split.lines) {
        const qsizetype depth = quoteDepth(line);
        QStringView content = line.sliced(depth);
        if (content.startsWith(u' '))
            content = content.sliced(1);
        // "-- " is a signature separator, never a soft break.
        const bool soft = joinSoftBreaks && content.endsWith(u' ') && content != u"-- ";
        if (soft && delSp)
            content.chop(1);
        if (continues && depth == continuedDepth) {
            lines.back() += content;
        } else {
            QString logical;
            if (depth > 0)
                logical = QString(depth, u'>') + u' ';
            logical += content;
            lines.push_back(std::move(logical));
        }
        continues = soft;
        continuedDepth = depth;
    }
    return joinedLines(lines, split.endsWithBreak);
}

QString expandedTabs(QStringView text)
{
    if (!text.contains(u'\t'))
        return text.toString();
    QString expanded;
    expanded.reserve(text.size() + text.size() / 4);
    qsizetype column = 0;
    for (const QChar c : text) {
        if (c == u'\t') {
            const qsizetype blanks = 8 - column % 8;
            expanded.append(QString(blanks, u' '));
            column += blanks;
            continue;
        }
        expanded.append(c);
        column = c == u'\n' || c == u'\r' ? 0 : column + 1;
    }
    return expanded;
}

namespace {

bool startsWithBlank(QStringView line)
{
    return !line.isEmpty() && (line[0] == u' ' || line[0] == u'\t');
}

// Undoes a mail program's hard wrap at `width`, piece by piece: a line of the
// record that has a width takes pieces until it reaches it; any other line
// takes the next piece only where a wrapping program would have moved that
// piece's first word on. The last line of a record has no width, so a piece
// that could continue it may as well begin the next record ("42 of DMZ ..."
// and "152  2013-06-11 ..." both start with a word): it begins one when the
// lines from it start, blank or not, as the first record's lines do.
class WrapJoiner
{
public:
    WrapJoiner(const std::vector<QStringView> &pieces, const LogShape &shape, qsizetype width)
        : m_pieces(pieces)
        , m_shape(shape)
        , m_width(width)
        , m_dataLines(qMax<qint64>(shape.dataLines, 1))
        , m_skipLines(qMax<qint64>(shape.skipLines, 0))
    {
    }

    // The logical lines; `joinedAny` tells whether any pieces were joined.
    std::vector<QString> lines(bool &joinedAny)
    {
        std::vector<QString> lines;
        joinedAny = false;
        size_t next = 0;
        while (next < m_pieces.size()) {
            const qint64 logical = qint64(lines.size());
            const qint64 inRecord = logical >= m_skipLines ? (logical - m_skipLines) % m_dataLines : -1;
            if (inRecord >= 0 && logical - m_skipLines < m_dataLines)
                m_firstRecordBlanks.push_back(startsWithBlank(m_pieces[next]));
            const size_t first = next;
            lines.push_back(joinedFrom(next, widthOf(inRecord), inRecord == m_dataLines - 1));
            joinedAny = joinedAny || next - first > 1;
        }
        return lines;
    }

private:
    qint64 widthOf(qint64 inRecord) const
    {
        if (inRecord >= 0 && inRecord < m_dataLines - 1 && size_t(inRecord) < m_shape.lineWidths.size())
            return m_shape.lineWidths[size_t(inRecord)];
        return -1;
    }

    // Whether a wrapping program would have moved `piece` on from after
    // `before`: its first word did not fit. A program that breaks after a
    // blank and keeps it at the line's end (fold -s) needed room for the
    // blank after the word too.
    bool wouldHaveWrapped(QStringView before, QStringView piece) const
    {
        if (piece.isEmpty())
            return false;
        const bool lostBlank = !before.endsWith(u' ') && !piece.startsWith(u' ');
        const qsizetype word = firstWordLength(piece);
        const bool keptBlank = before.endsWith(u' ') && word < piece.size();
        return before.size() + (lostBlank ? 1 : 0) + word + (keptBlank ? 1 : 0) > m_width;
    }

    // One logical line from piece `next` on; `next` moves past its pieces.
    QString joinedFrom(size_t &next, qint64 lineWidth, bool endsRecord)
    {
        QString line = m_pieces[next].toString();
        QStringView lastPiece = m_pieces[next];
        ++next;
        while (next < m_pieces.size() && (lineWidth < 0 || line.size() < lineWidth)) {
            const QStringView piece = m_pieces[next];
            if (!wouldHaveWrapped(lastPiece, piece))
                break;
            if (endsRecord && beginsRecord(next))
                break;
            if (!lastPiece.endsWith(u' ') && !piece.startsWith(u' '))
                line += u' ';
            line += piece;
            lastPiece = piece;
            ++next;
        }
        return line;
    }

    // Whether the lines from piece `at` start as the first record's lines do.
    // Known once the first record's last line has begun.
    bool beginsRecord(size_t at) const
    {
        if (m_dataLines < 2 || qint64(m_firstRecordBlanks.size()) < m_dataLines)
            return false;
        for (qint64 inRecord = 0; inRecord < m_dataLines - 1; ++inRecord) {
            if (at >= m_pieces.size())
                return true; // the text ends: a trailer, not a continuation
            if (m_pieces[at].isEmpty() || startsWithBlank(m_pieces[at]) != m_firstRecordBlanks[size_t(inRecord)])
                return false;
            // The record's line as joinedFrom would read it, widths alone deciding.
            const qint64 lineWidth = widthOf(inRecord);
            qsizetype length = m_pieces[at].size();
            QStringView lastPiece = m_pieces[at];
            ++at;
            while (at < m_pieces.size() && lineWidth >= 0 && length < lineWidth
                   && wouldHaveWrapped(lastPiece, m_pieces[at])) {
                length += m_pieces[at].size() + (!lastPiece.endsWith(u' ') && !m_pieces[at].startsWith(u' '));
                lastPiece = m_pieces[at];
                ++at;
            }
            if (lineWidth >= 0 && length > lineWidth)
                return false;
        }
        // The record's last line must start as it should too.
        return at >= m_pieces.size() || startsWithBlank(m_pieces[at]) == m_firstRecordBlanks.back();
    }

    const std::vector<QStringView> &m_pieces;
    const LogShape &m_shape;
    const qsizetype m_width;
    const qint64 m_dataLines;
    const qint64 m_skipLines;
    // For each line of the first record: whether it starts with a blank.
    std::vector<bool> m_firstRecordBlanks;
};

} // namespace

std::optional<QString> rejoinedWrapped(QStringView text, const LogShape &shape, qsizetype width)
{
    const SplitText split = splitLines(text);
    bool joinedAny = false;
    const std::vector<QString> lines = WrapJoiner(split.lines, shape, width).lines(joinedAny);
    if (!joinedAny)
        return std::nullopt;
    return joinedLines(lines, split.endsWithBreak);
}

QString withoutTrailingSeparator(QString text, const LogShape &shape)
{
    // Empty lines at the end, and where the text before them ends.
    qsizetype end = text.size();
    qsizetype emptyLines = 0;
    for (;;) {
        qsizetype at = end;
        if (at >= 2 && text[at - 2] == u'\r' && text[at - 1] == u'\n')
            at -= 2;
        else if (at >= 1 && (text[at - 1] == u'\n' || text[at - 1] == u'\r'))
            at -= 1;
        else
            break;
        // `at` ends a line: it is empty when a break (or the start) stands before it.
        if (at > 0 && text[at - 1] != u'\n' && text[at - 1] != u'\r')
            break;
        if (at == 0)
            return text; // empty lines alone
        end = at;
        ++emptyLines;
    }
    if (emptyLines == 0)
        return text;
    const qint64 linesBefore = splitLines(QStringView(text).first(end)).lines.size();
    const qint64 dataLines = qMax<qint64>(shape.dataLines, 1);
    const qint64 recordLines = linesBefore - qMax<qint64>(shape.skipLines, 0);
    // Without the empty lines the last line of text begins no record; with them it would.
    if (recordLines < 1 || (recordLines - 1) % dataLines != 0)
        return text;
    text.truncate(end);
    return text;
}

FittedText fittedMailedText(QString text, const MailedTextForm &form, const std::optional<LogShape> &shape)
{
    if (!shape) {
        if (form.flowed)
            text = decodedFlowed(text, form.delSp, true);
        return {std::move(text), {}};
    }
    Reading best;
    if (form.flowed) {
        // Joined as the form says, unless the lines kept apart line up better:
        // a log pasted with its trailing blanks ends lines in blanks too.
        best = measured(decodedFlowed(text, form.delSp, true), *shape);
        Reading apart = measured(decodedFlowed(text, form.delSp, false), *shape);
        if (apart.fit.isBetterThan(best.fit))
            best = std::move(apart);
    } else {
        best = measured(std::move(text), *shape);
    }
    if (!best.fit.isWhole() && best.text.contains(u'\t')) {
        Reading expanded = measured(expandedTabs(best.text), *shape);
        if (expanded.fit.isBetterThan(best.fit))
            best = std::move(expanded);
    }
    if (!best.fit.isWhole()) {
        const qsizetype width = longestLine(best.text);
        if (width >= MinMailWrapWidth && width <= MaxMailWrapWidth) {
            if (std::optional<QString> joined = rejoinedWrapped(best.text, *shape, width)) {
                Reading rejoined = measured(std::move(*joined), *shape);
                if (rejoined.fit.isBetterThan(best.fit))
                    best = std::move(rejoined);
            }
        }
    }
    return {std::move(best.text), best.fit};
}

} // namespace lornet
