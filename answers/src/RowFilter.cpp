#include "lornet/answers/RowFilter.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

inline char16_t foldUnit(char16_t unit)
{
    if (unit < 128)
        return (unit >= u'A' && unit <= u'Z') ? char16_t(unit + (u'a' - u'A')) : unit;
    return char16_t(QChar::toCaseFolded(char32_t(unit)));
}

QString foldedText(QStringView text)
{
    QString folded(text.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(folded.data());
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = foldUnit(text[i].unicode());
    return folded;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// One word as typed, with its quotes resolved.
struct Token
{
    QString text;
    qsizetype firstColon = -1;  // the first ':' outside quotes
    qsizetype firstEquals = -1; // the first '=' outside quotes
    qsizetype lastQuote = -1;   // where the text stood at the last quote
    bool leadingDash = false;   // a '-' outside quotes first
    bool trailingStar = false;  // a '*' outside quotes last
};

std::vector<Token> tokenize(QStringView text)
{
    std::vector<Token> tokens;
    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size) {
        while (i < size && isBlank(text[i]))
            ++i;
        if (i == size)
            break;
        Token token;
        bool quoted = false;
        bool first = true;
        for (; i < size && (quoted || !isBlank(text[i])); ++i) {
            const QChar c = text[i];
            if (c == u'"') {
                token.lastQuote = token.text.size();
                if (quoted && i + 1 < size && text[i + 1] == u'"') {
                    token.text.append(u'"');
                    ++i;
                } else {
                    quoted = !quoted;
                }
                token.trailingStar = false;
            } else if (!quoted && first && c == u'-') {
                token.leadingDash = true;
            } else {
                if (!quoted && c == u':' && token.firstColon < 0)
                    token.firstColon = token.text.size();
                if (!quoted && c == u'=' && token.firstEquals < 0)
                    token.firstEquals = token.text.size();
                token.trailingStar = !quoted && c == u'*';
                token.text.append(c);
            }
            first = false;
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

int columnOfCaption(QStringView caption, const QStringList &captions)
{
    if (caption.isEmpty())
        return -1;
    for (int column = 0; column < captions.size(); ++column) {
        if (captions.at(column).compare(caption, Qt::CaseInsensitive) == 0)
            return column;
    }
    return -1;
}

bool needsQuotes(QStringView text)
{
    return text.isEmpty() || text.startsWith(u'-')
           || std::any_of(text.begin(), text.end(), [](QChar c) { return isBlank(c) || c == u'"' || c == u':'; });
}

// A caption must not hold a separator of its own.
bool captionNeedsQuotes(QStringView text)
{
    return needsQuotes(text) || text.contains(u'=');
}

// After "Caption=", only blanks, quotes and a last "*" change the meaning.
bool exactValueNeedsQuotes(QStringView text)
{
    return text.isEmpty() || text.endsWith(u'*')
           || std::any_of(text.begin(), text.end(), [](QChar c) { return isBlank(c) || c == u'"'; });
}

QString quoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(u"\""_s, u"\"\""_s);
    return u'"' + quoted + u'"';
}

QString quotedIfNeeded(const QString &text)
{
    return needsQuotes(text) ? quoted(text) : text;
}

// Whether every row in which `a` finds a cell is one in which `b` finds one,
// both read as words that include.
bool findsWithin(const RowFilter::Word &a, const RowFilter::Word &b)
{
    using Match = RowFilter::Match;
    if (b.column >= 0 && b.column != a.column)
        return false;
    switch (b.match) {
    case Match::Contains: // the cell holds a's text, so it holds b's
        return a.foldedText.contains(b.foldedText);
    case Match::StartsWith:
        return a.match != Match::Contains && a.foldedText.startsWith(b.foldedText);
    case Match::Equals:
        return a.match == Match::Equals && a.foldedText == b.foldedText;
    }
    return false;
}

// Whether passing `narrow` implies passing `wide`, word for word.
bool implies(const RowFilter::Word &narrow, const RowFilter::Word &wide)
{
    if (narrow.excludes != wide.excludes)
        return false;
    // For exclusions: a row that has no cell for narrow has none for wide.
    return narrow.excludes ? findsWithin(wide, narrow) : findsWithin(narrow, wide);
}

} // namespace

RowFilter RowFilter::parse(QStringView text, const QStringList &captions)
{
    RowFilter filter;
    for (Token &token : tokenize(text)) {
        Word word;
        word.excludes = token.leadingDash;
        QStringView rest = token.text;
        // The earlier separator whose part before it is a caption.
        qsizetype separators[] = {token.firstColon, token.firstEquals};
        if (separators[1] >= 0 && (separators[0] < 0 || separators[1] < separators[0]))
            std::swap(separators[0], separators[1]);
        qsizetype used = -1;
        for (const qsizetype separator : separators) {
            if (separator < 0)
                continue;
            word.column = columnOfCaption(rest.first(separator), captions);
            if (word.column < 0)
                continue;
            used = separator;
            if (rest[separator] == u'=') {
                word.match = token.trailingStar ? Match::StartsWith : Match::Equals;
                if (token.trailingStar)
                    rest.chop(1);
            }
            rest = rest.sliced(separator + 1);
            break;
        }
        // "Caption=""" finds the empty cells.
        if (rest.isEmpty() && !(word.match != Match::Contains && token.lastQuote > used)) {
            // A lone "-" is text; a caption with nothing after it ("Caption:",
            // "Caption=", "Caption=*") finds everything.
            if (!word.excludes || word.column >= 0)
                continue;
            word.excludes = false;
            rest = u"-";
        }
        word.foldedText = foldedText(rest);
        filter.m_words.push_back(std::move(word));
    }
    return filter;
}

bool RowFilter::narrows(const RowFilter &wider) const
{
    return std::all_of(wider.m_words.begin(), wider.m_words.end(), [this](const Word &wide) {
        return std::any_of(m_words.begin(), m_words.end(), [&wide](const Word &narrow) { return implies(narrow, wide); });
    });
}

QString RowFilter::wordFor(const QString &caption, const QString &value)
{
    if (caption.isEmpty())
        return quotedIfNeeded(value);
    const QString captionPart = captionNeedsQuotes(caption) ? quoted(caption) : caption;
    return captionPart + u':' + quotedIfNeeded(value);
}

QString RowFilter::exactWordFor(const QString &caption, const QString &value)
{
    if (caption.isEmpty())
        return quotedIfNeeded(value);
    const QString captionPart = captionNeedsQuotes(caption) ? quoted(caption) : caption;
    return captionPart + u'=' + (exactValueNeedsQuotes(value) ? quoted(value) : value);
}

QString RowFilter::prefixWordFor(const QString &caption, const QString &prefix)
{
    if (caption.isEmpty())
        return quotedIfNeeded(prefix);
    // An empty prefix must stay quoted: "Caption=*" alone is ignored.
    const QString captionPart = captionNeedsQuotes(caption) ? quoted(caption) : caption;
    return captionPart + u'=' + (exactValueNeedsQuotes(prefix) ? quoted(prefix) : prefix) + u'*';
}

bool RowFilter::startsWithFolded(QStringView text, QStringView foldedNeedle)
{
    if (foldedNeedle.size() > text.size())
        return false;
    for (qsizetype i = 0; i < foldedNeedle.size(); ++i) {
        if (foldUnit(text[i].unicode()) != foldedNeedle[i].unicode())
            return false;
    }
    return true;
}

bool RowFilter::matchesRow(QStringView row, const quint32 *cellEnds, int cells) const
{
    for (const Word &word : m_words) {
        bool found = false;
        if (word.column >= 0) {
            if (word.column < cells) {
                const quint32 begin = word.column == 0 ? 0 : cellEnds[word.column - 1];
                found = cellMatches(row.sliced(begin, cellEnds[word.column] - begin), word);
            }
        } else if (word.match != Match::Contains) {
            for (int cell = 0; cell < cells && !found; ++cell) {
                const quint32 begin = cell == 0 ? 0 : cellEnds[cell - 1];
                found = cellMatches(row.sliced(begin, cellEnds[cell] - begin), word);
            }
        } else {
            const QStringView text = row.first(cells > 0 ? cellEnds[cells - 1] : 0);
            const qsizetype length = word.foldedText.size();
            int cell = 0;
            for (qsizetype at = indexOfFolded(text, word.foldedText, 0); at >= 0 && !found;
                 at = indexOfFolded(text, word.foldedText, at + 1)) {
                while (cellEnds[cell] <= quint32(at))
                    ++cell;
                found = at + length <= qsizetype(cellEnds[cell]);
            }
        }
        if (found == word.excludes)
            return false;
    }
    return true;
}

namespace {

inline bool equalsFolded(const char16_t *at, const char16_t *needle, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        if (foldUnit(at[i]) != needle[i])
            return false;
    }
    return true;
}

} // namespace

qsizetype RowFilter::indexOfFolded(QStringView text, QStringView foldedNeedle, qsizetype from)
{
    const qsizetype needleSize = foldedNeedle.size();
    if (from < 0 || from > text.size())
        return -1;
    if (needleSize == 0)
        return from;
    if (needleSize > text.size() - from)
        return -1;
    const char16_t *needle = foldedNeedle.utf16();
    const char16_t *begin = text.utf16();
    const qsizetype lastStart = text.size() - needleSize;
    const char16_t first = needle[0];
    const char16_t last = needle[needleSize - 1];
    qsizetype at = from;
#ifdef __SSE2__
    // Eight places at a time: those whose first and last units fit the
    // needle's are checked in full. An ASCII unit with bit 0x20 set (lower-case
    // letters, digits, most signs) is compared with that bit set in the text,
    // so a capital letter fits too; the text's other units then never fit. So
    // the two non-ASCII letters whose folding is ASCII (Kelvin sign, long s)
    // are not found where they would stand for the needle's first or last unit.
    if (first < 128 && last < 128 && lastStart >= 7) {
        const __m128i firstUnit = _mm_set1_epi16(short(first));
        const __m128i lastUnit = _mm_set1_epi16(short(last));
        const __m128i firstCase = _mm_set1_epi16((first & 0x20) ? 0x20 : 0);
        const __m128i lastCase = _mm_set1_epi16((last & 0x20) ? 0x20 : 0);
        // Two mask bits for each of the eight places from `place`.
        const auto fitsAt = [&](qsizetype place) {
            const __m128i atFirst = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(begin + place)), firstCase);
            const __m128i atLast = _mm_or_si128(
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(begin + place + needleSize - 1)), lastCase);
            return quint32(_mm_movemask_epi8(
                _mm_and_si128(_mm_cmpeq_epi16(atFirst, firstUnit), _mm_cmpeq_epi16(atLast, lastUnit))));
        };
        const auto firstFullMatch = [&](qsizetype place, quint32 fits) -> qsizetype {
            for (; fits; fits &= fits - 1, fits &= fits - 1) {
                const qsizetype candidate = place + qCountTrailingZeroBits(fits) / 2;
                if (equalsFolded(begin + candidate, needle, needleSize))
                    return candidate;
            }
            return -1;
        };
        for (; at + 16 <= lastStart + 1; at += 16) {
            const quint32 low = fitsAt(at);
            const quint32 high = fitsAt(at + 8);
            if ((low | high) == 0)
                continue;
            if (const qsizetype found = firstFullMatch(at, low | (high << 16)); found >= 0)
                return found;
        }
        for (; at + 8 <= lastStart + 1; at += 8) {
            if (const qsizetype found = firstFullMatch(at, fitsAt(at)); found >= 0)
                return found;
        }
        if (at <= lastStart) {
            // The last eight places, less those already searched.
            const qsizetype place = lastStart - 7;
            const quint32 fits = fitsAt(place) & ~((quint32(1) << (2 * (at - place))) - 1);
            return firstFullMatch(place, fits);
        }
        return -1;
    }
#endif
    if (first < 128) {
        // As above, one place at a time.
        const char16_t firstCase = (first & 0x20) ? 0x20 : 0;
        for (; at <= lastStart; ++at) {
            if ((begin[at] | firstCase) == first && equalsFolded(begin + at, needle, needleSize))
                return at;
        }
        return -1;
    }
    for (; at <= lastStart; ++at) {
        if (foldUnit(begin[at]) == first && equalsFolded(begin + at, needle, needleSize))
            return at;
    }
    return -1;
}

} // namespace lornet
