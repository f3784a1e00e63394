#include "MailedText.h"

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
    qsizetype start = 0;
    while (start < size) {
        qsizetype end = start;
        while (end < size && text[end] != u'\n' && text[end] != u'\r')
            ++end;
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

std::optional<QString> rejoinedWrapped(QStringView text, const LogShape &shape, qsizetype width)
{
    const SplitText split = splitLines(text);
    const std::vector<QStringView> &pieces = split.lines;
    const qint64 dataLines = qMax<qint64>(shape.dataLines, 1);
    const qint64 skipLines = qMax<qint64>(shape.skipLines, 0);
    std::vector<QString> lines;
    bool joinedAny = false;
    size_t next = 0;
    while (next < pieces.size()) {
        // The width this logical line should reach, if the layout gives one.
        const qint64 logical = qint64(lines.size());
        qint64 lineWidth = -1;
        if (logical >= skipLines) {
            const qint64 inRecord = (logical - skipLines) % dataLines;
            if (inRecord < dataLines - 1 && size_t(inRecord) < shape.lineWidths.size())
                lineWidth = shape.lineWidths[size_t(inRecord)];
        }
        QString line = pieces[next].toString();
        QStringView lastPiece = pieces[next];
        ++next;
        while (next < pieces.size() && (lineWidth < 0 || line.size() < lineWidth)) {
            const QStringView piece = pieces[next];
            if (piece.isEmpty())
                break;
            // A wrapping program moves a word on only when it does not fit.
            const bool lostBlank = !lastPiece.endsWith(u' ') && !piece.startsWith(u' ');
            if (lastPiece.size() + (lostBlank ? 1 : 0) + firstWordLength(piece) <= width)
                break;
            if (lostBlank)
                line += u' ';
            line += piece;
            lastPiece = piece;
            joinedAny = true;
            ++next;
        }
        lines.push_back(std::move(line));
    }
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
