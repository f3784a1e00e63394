/*
 * Holds a text as UTF-16 or as Latin-1 bytes, together with the sorted starts of its lines, and
 * translates between document positions and offsets in the stored text. Taking a text first looks
 * for line starts without changing anything, and writes the text anew only when it meets a break
 * that is not CR LF. Reads, searches and edits rely on two rules: m_starts begins with 0, and a CR
 * LF stands right before each later start. Changing between the two forms leaves the starts alone,
 * as both count one unit per character.
 */
#include "EditableLines.h"

#include "lornet/analysis/Parallel.h"
#include "lornet/simd/Latin1.h"
#include "lornet/simd/LineBreaks.h"

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

constexpr char16_t Separator = QChar::ParagraphSeparator;
// A text document breaks paragraphs at these too (its frame marks).
constexpr char16_t FrameStart = 0xFDD0;
constexpr char16_t FrameEnd = 0xFDD1;

// What a document would take or show as a break, and the noncharacters standing in for them.
constexpr char16_t Breaking[] = {u'\u2028', Separator, FrameStart, FrameEnd};
constexpr char16_t FirstStandIn = 0xFDD2;
constexpr char16_t LastStandIn = FirstStandIn + std::size(Breaking) - 1;

bool isDocumentBreak(char16_t c)
{
    return c == Separator || c == FrameStart || c == FrameEnd;
}

bool isStandIn(char16_t c)
{
    return c >= FirstStandIn && c <= LastStandIn;
}

// A plain text this long has its line starts found in parts on several threads.
constexpr qsizetype PartedScanFrom = 4 * 1024 * 1024;
constexpr qsizetype PartCharacters = 1024 * 1024;

// The starts of the lines after the CR LF breaks that begin in [begin, end)
// of `text`, appended to `starts`; false at the first lone CR or lone LF.
// An LF at `begin` that ends a CR LF of the part before is that part's.
bool findCrLfStarts(QStringView text, qsizetype begin, qsizetype end, std::vector<qsizetype> &starts)
{
    const char16_t *in = text.utf16();
    const qsizetype size = text.size();
    // The scanner stops at `end`, while the LF after a CR is looked up in the whole text. A CR at
    // end - 1 with its LF at `end` thus belongs to this part, which adds the start end + 1.
    simd::LineBreakScanner breaks(text.first(end));
    qsizetype i = begin;
    if (i > 0 && i < end && in[i] == u'\n' && in[i - 1] == u'\r')
        ++i;
    for (;;) {
        i = breaks.next(i);
        if (i >= end)
            return true;
        if (in[i] != u'\r' || i + 1 >= size || in[i + 1] != u'\n')
            return false;
        i += 2;
        starts.push_back(i);
    }
}

// A big text this long that fits one byte a character is kept so.
constexpr qsizetype NarrowFrom = 1024 * 1024;

// findCrLfStarts for a Latin-1 text.
bool findLatin1CrLfStarts(QByteArrayView text, qsizetype begin, qsizetype end, std::vector<qsizetype> &starts)
{
    const char *in = text.data();
    const qsizetype size = text.size();
    // Returns `end` when the character is not found, so that it is not searched for again in this
    // part: a position is looked up anew only once `i` has passed it.
    const auto next = [in, end](char c, qsizetype from) {
        const void *found = std::memchr(in + from, c, size_t(end - from));
        return found ? static_cast<const char *>(found) - in : end;
    };
    qsizetype i = begin;
    if (i > 0 && i < end && in[i] == '\n' && in[i - 1] == '\r')
        ++i;
    qsizetype nextCr = -1;
    qsizetype nextLf = -1;
    // A break across the part's boundary leaves `i` at end + 1, and memchr must not be given the
    // negative length that would follow.
    while (i < end) {
        if (nextCr < i)
            nextCr = next('\r', i);
        if (nextLf < i)
            nextLf = next('\n', i);
        const qsizetype at = std::min(nextCr, nextLf);
        if (at >= end)
            return true;
        if (in[at] != '\r' || at + 1 >= size || in[at + 1] != '\n')
            return false;
        i = at + 2;
        starts.push_back(i);
    }
    return true;
}

} // namespace

template<typename FindStarts>
bool EditableLines::takeCrLfStarts(qsizetype size, bool parted, const FindStarts &findStarts)
{
    // Rounded up, and at least one part, so that an empty text still gets its scan: 2,621,440
    // characters make three parts, the last one half full.
    const qsizetype parts = std::max<qsizetype>(1, (size + PartCharacters - 1) / PartCharacters);
    std::vector<std::vector<qsizetype>> partStarts(static_cast<size_t>(parts));
    // Chars and not a vector of bool, whose packed bits threads could not write side by side
    // without a race.
    std::vector<char> plain(static_cast<size_t>(parts), 0);
    const auto scan = [&](qsizetype part) {
        const qsizetype begin = part * PartCharacters;
        const qsizetype end = std::min(size, begin + PartCharacters);
        plain[size_t(part)] = findStarts(begin, end, partStarts[size_t(part)]);
    };
    if (parted)
        runInParts(parts, scan);
    else
        for (qsizetype part = 0; part < parts; ++part)
            scan(part);
    // m_starts is touched only after this check, so a caller that gets false can still fall back
    // on another way to read the text.
    if (std::find(plain.begin(), plain.end(), 0) != plain.end())
        return false;
    size_t count = 1;
    for (const auto &starts : partStarts)
        count += starts.size();
    // Each part's starts ascend and the parts follow in text order, so joining them gives a sorted
    // index with no sort.
    m_starts.assign(1, 0);
    m_starts.reserve(count);
    for (const auto &starts : partStarts)
        m_starts.insert(m_starts.end(), starts.begin(), starts.end());
    return true;
}

bool EditableLines::assignLatin1CrLf(const QByteArray &text)
{
    const QByteArrayView view(text);
    const bool crLf = takeCrLfStarts(view.size(), view.size() >= PartedScanFrom,
                                     [view](qsizetype begin, qsizetype end, std::vector<qsizetype> &starts) {
                                         return findLatin1CrLfStarts(view, begin, end, starts);
                                     });
    if (!crLf)
        return false;
    m_latin1 = text;
    m_text = QString();
    m_isLatin1 = true;
    return true;
}

void EditableLines::narrowWhenBig()
{
    // The starts stay valid, as each character becomes one byte at the same index.
    if (m_isLatin1 || m_text.size() < NarrowFrom || !fitsLatin1(m_text))
        return;
    m_latin1 = m_text.toLatin1();
    m_text = QString();
    m_isLatin1 = true;
}

void EditableLines::widen()
{
    if (!m_isLatin1)
        return;
    // Room for typing, as a converted text gets.
    QString wide;
    // Only the form changes here: m_starts still fits, so replaceRange may widen between working
    // out its offsets and using them.
    wide.reserve(m_latin1.size() + 1024);
    wide.append(QLatin1StringView(m_latin1));
    m_text = std::move(wide);
    m_latin1 = QByteArray();
    m_isLatin1 = false;
    // UTF-16 lines are read straight from m_text, so the buffers are no longer needed. Views
    // handed out from them end here.
    m_lineBuffer = QString();
    m_paragraphBuffer = QString();
}

bool EditableLines::assignCrLfInParts(const QString &text)
{
    const QStringView view(text);
    const bool crLf
        = takeCrLfStarts(view.size(), true, [view](qsizetype begin, qsizetype end, std::vector<qsizetype> &starts) {
              return findCrLfStarts(view, begin, end, starts);
          });
    if (!crLf)
        return false;
    m_text = text;
    return true;
}

template<bool FromDocument>
void EditableLines::assign(const QString &text)
{
    m_latin1 = QByteArray();
    m_isLatin1 = false;
    if constexpr (!FromDocument) {
        // Most big logs break only with CR LF: their line starts are found in parts.
        if (text.size() >= PartedScanFrom && assignCrLfInParts(text))
            return;
    }
    const char16_t *in = QStringView(text).utf16();
    const qsizetype size = text.size();
    m_starts.assign(1, 0);
    // This pass runs as far as the text has only CR LF breaks and collects their starts. Reaching
    // the end means that the string can be shared; stopping earlier leaves `i` at the first
    // character that has to be rewritten.
    simd::LineBreakScanner breaks(text);
    qsizetype i = 0;
    for (;;) {
        if constexpr (!FromDocument)
            i = breaks.next(i);
        if (i == size)
            break;
        const char16_t c = in[i];
        if (c == u'\r' && i + 1 < size && in[i + 1] == u'\n') {
            i += 2;
            m_starts.push_back(i);
        } else if (c == u'\r' || c == u'\n' || (FromDocument && (isDocumentBreak(c) || isStandIn(c)))) {
            break;
        } else {
            ++i;
        }
    }
    if (i == size) {
        m_text = text;
        return;
    }

    // Other breaks or stand-ins: write the text anew with CR LF, with room for typing.
    QString converted;
    // The first `i` characters are taken as they are and each one after them becomes at most two,
    // so i + 2 * (size - i) is enough before the extra room. The starts found up to here stay
    // valid.
    converted.reserve(2 * size - i + 1024);
    converted.append(QStringView(text).left(i));
    for (; i < size; ++i) {
        // For a CR LF, `c` stays the CR while `i` steps on to the LF, so the pair gives one break.
        // "a\rb" becomes "a\r\nb" with starts 0 and 3.
        const char16_t c = in[i];
        if (c == u'\r' && i + 1 < size && in[i + 1] == u'\n')
            ++i;
        if (c == u'\r' || c == u'\n' || (FromDocument && isDocumentBreak(c))) {
            converted.append(u"\r\n");
            m_starts.push_back(converted.size());
        } else {
            converted.append(QChar(FromDocument && isStandIn(c) ? Breaking[c - FirstStandIn] : c));
        }
    }
    m_text = std::move(converted);
}

void EditableLines::setPlainText(const QString &text)
{
    assign<false>(text);
    narrowWhenBig();
}

void EditableLines::setCompactText(const CompactText &text)
{
    // A wide text stays wide here whatever its size; narrowing one is left to setPlainText.
    if (!text.isLatin1()) {
        assign<false>(text.wide());
        return;
    }
    if (assignLatin1CrLf(text.latin1()))
        return;
    // Other breaks: widened, written anew with CR LF, and narrowed again.
    assign<false>(text.toString());
    narrowWhenBig();
}

void EditableLines::setText(const QString &text)
{
    assign<true>(text);
}

QString EditableLines::documentText(const QString &plainText)
{
    // Shares the string; the first assignment to a character below makes the copy, so a text with
    // nothing to replace comes back uncopied.
    QString text = plainText;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto *found = std::find(std::begin(Breaking), std::end(Breaking), text.at(i).unicode());
        if (found != std::end(Breaking))
            text[i] = QChar(char16_t(FirstStandIn + (found - std::begin(Breaking))));
    }
    return text;
}

QString EditableLines::plainTextBetween(qsizetype from, qsizetype to) const
{
    from = qBound<qsizetype>(0, from, documentLength());
    to = qBound<qsizetype>(from, to, documentLength());
    const qsizetype begin = from + lineAtDocumentPosition(from);
    const qsizetype end = to + lineAtDocumentPosition(to);
    QString text = m_isLatin1 ? QString::fromLatin1(QByteArrayView(m_latin1).sliced(begin, end - begin))
                              : m_text.sliced(begin, end - begin);
    return text.replace(u"\r\n"_s, u"\n"_s);
}

qsizetype EditableLines::lineAtDocumentPosition(qsizetype position) const
{
    // Line i begins at document position m_starts[i] - i, as each break before it is one character shorter there.
    qsizetype low = 0;
    qsizetype high = qsizetype(m_starts.size()) - 1;
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (m_starts[middle] - middle <= position)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

QString EditableLines::withLfBreaks(QStringView plainText)
{
    QString text;
    text.reserve(plainText.size());
    for (qsizetype i = 0; i < plainText.size(); ++i) {
        const QChar c = plainText[i];
        if (c == u'\r') {
            if (i + 1 < plainText.size() && plainText[i + 1] == u'\n')
                ++i;
            text.append(u'\n');
        } else {
            text.append(c);
        }
    }
    return text;
}

void EditableLines::replace(qsizetype position, qsizetype removed, QStringView inserted)
{
    replaceRange<true>(position, removed, inserted);
}

void EditableLines::replaceLines(qsizetype position, qsizetype removed, QStringView inserted)
{
    replaceRange<false>(position, removed, inserted);
}

template<bool FromDocument>
void EditableLines::replaceRange(qsizetype position, qsizetype removed, QStringView inserted)
{
    position = qBound<qsizetype>(0, position, documentLength());
    removed = qBound<qsizetype>(0, removed, documentLength() - position);
    const qsizetype firstLine = lineAtDocumentPosition(position);
    const qsizetype lastLine = lineAtDocumentPosition(position + removed);
    const qsizetype begin = position + firstLine;
    const qsizetype end = position + removed + lastLine;

    QString replacement;
    std::vector<qsizetype> addedStarts;
    replacement.reserve(inserted.size());
    for (const QChar c : inserted) {
        if (c == u'\n' || (FromDocument && (isDocumentBreak(c.unicode()) || c == u'\r'))) {
            replacement.append(u"\r\n");
            addedStarts.push_back(begin + replacement.size());
        } else {
            replacement.append(FromDocument && isStandIn(c.unicode()) ? QChar(Breaking[c.unicode() - FirstStandIn])
                                                                      : c);
        }
    }
    // One character beyond Latin-1 turns the whole text wide, and later edits do not narrow it
    // again.
    if (m_isLatin1 && !fitsLatin1(replacement))
        widen();
    if (m_isLatin1) {
        QByteArray latin1;
        appendAsLatin1(latin1, replacement);
        m_latin1.replace(begin, end - begin, latin1);
    } else {
        m_text.replace(begin, end - begin, replacement);
    }

    // The later starts are moved while the old indexes still hold; the starts inside the removed
    // range are then dropped and the new ones put in their place. The added starts already count
    // from the new text, so they must not be shifted as well.
    const qsizetype shift = replacement.size() - (end - begin);
    for (auto it = m_starts.begin() + lastLine + 1; it != m_starts.end(); ++it)
        *it += shift;
    const auto gone = m_starts.erase(m_starts.begin() + firstLine + 1, m_starts.begin() + lastLine + 1);
    m_starts.insert(gone, addedStarts.begin(), addedStarts.end());
}

QStringView EditableLines::widenedParagraph(qsizetype index, qsizetype limit, QString &buffer) const
{
    const qsizetype begin = m_starts[size_t(index)];
    const qsizetype length = qMin(paragraphEnd(index) - begin, limit);
    if (!m_isLatin1)
        return QStringView(m_text).sliced(begin, length);
    // Sized once for the longest line the run reads, so that reading lines allocates nothing.
    if (buffer.size() < length)
        buffer.resize(qMax(length, MaxLineLength));
    // The view lasts until the next read into the same buffer, or, for a UTF-16 text, until the
    // text changes. A caller that needs two lines at once has to copy one or bring a second
    // buffer.
    char16_t *widened = reinterpret_cast<char16_t *>(buffer.data());
    simd::widenLatin1(m_latin1.constData() + begin, length, widened);
    return QStringView(widened, length);
}

QStringView EditableLines::paragraph(qsizetype index, qsizetype limit) const
{
    return widenedParagraph(index, limit, m_paragraphBuffer);
}

qsizetype EditableLines::longestParagraph() const
{
    qsizetype longest = 0;
    qsizetype longestLength = -1;
    for (qsizetype i = 0; i < qsizetype(m_starts.size()); ++i) {
        const qsizetype end = paragraphEnd(i);
        if (end - m_starts[i] > longestLength) {
            longest = i;
            longestLength = end - m_starts[i];
        }
    }
    return longest;
}

qint64 EditableLines::lineCount() const
{
    const qint64 count = qint64(m_starts.size());
    // "a\r\n" has starts 0 and 3 and size 3, so it counts one line; an empty text counts none,
    // though paragraphCount gives one.
    return m_starts.back() == size() ? count - 1 : count;
}

QStringView EditableLines::line(qint64 index)
{
    return readLine(index, m_lineBuffer);
}

QLatin1StringView EditableLines::latin1Line(qint64 index)
{
    if (!m_isLatin1 || index < 0 || index >= lineCount())
        return {};
    // Points into the stored bytes and is not cut at MaxLineLength, unlike what line and readLine
    // return.
    const qsizetype begin = m_starts[size_t(index)];
    return QLatin1StringView(m_latin1.constData() + begin, paragraphEnd(qsizetype(index)) - begin);
}

QStringView EditableLines::readLine(qint64 index, QString &buffer)
{
    if (index < 0 || index >= lineCount())
        return {};
    // Widens into the caller's buffer and leaves m_lineBuffer alone, so that threads with a buffer
    // each do not overwrite one another's line.
    return widenedParagraph(qsizetype(index), MaxLineLength, buffer);
}

} // namespace lornet
