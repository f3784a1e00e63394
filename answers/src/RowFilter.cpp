#include "lornet/answers/RowFilter.h"

#include "lornet/answers/ShownRows.h"
#include "lornet/answers/StoredRows.h"

#include <algorithm>
#include <array>

#include "lornet/simd/Vector.h"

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

bool isAngle(QChar c)
{
    return c == u'<' || c == u'>';
}

// One word as typed, with its quotes resolved.
struct Token
{
    QString text;
    qsizetype begin = 0; // where the word stands in the filter text
    qsizetype end = 0;
    qsizetype firstColon = -1;    // the first ':' outside quotes
    qsizetype firstEquals = -1;   // the first '=' outside quotes
    qsizetype firstAngle = -1;    // the first '<' or '>' outside quotes
    qsizetype lastQuote = -1;     // where the text stood at the last quote
    bool angleThenEquals = false; // an '=' outside quotes right after the first angle
    bool leadingDash = false;     // a '-' outside quotes first
    bool trailingStar = false;    // a '*' outside quotes last

    // A bare OR joins the words on either side.
    bool isOr() const { return !leadingDash && lastQuote < 0 && text == u"OR"; }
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
        token.begin = i;
        bool quoted = false;
        bool first = true;
        bool afterAngle = false; // the unit before was the first angle, outside quotes
        for (; i < size && (quoted || !isBlank(text[i])); ++i) {
            const QChar c = text[i];
            const bool followsAngle = afterAngle;
            afterAngle = false;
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
                if (!quoted && c == u'=' && followsAngle)
                    token.angleThenEquals = true;
                if (!quoted && isAngle(c) && token.firstAngle < 0) {
                    token.firstAngle = token.text.size();
                    afterAngle = true;
                }
                token.trailingStar = !quoted && c == u'*';
                token.text.append(c);
            }
            first = false;
        }
        token.end = i;
        tokens.push_back(std::move(token));
    }
    return tokens;
}

int columnOfCaption(QStringView caption, const QStringList &captions)
{
    return caption.isEmpty() ? -1 : columnCaptioned(captions, caption);
}

// A letter, then letters, digits and a few signs: what a caption usually is.
bool looksLikeCaption(QStringView text)
{
    if (text.isEmpty() || !text.front().isLetter())
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.isLetterOrNumber() || c == u'.' || c == u'_' || c == u'-' || c == u'#' || c == u'/';
    });
}

// One to `maxDigits` digits, at most `max`: the whole of `text`; -1 if not.
int smallNumber(QStringView text, int maxDigits, int max)
{
    if (text.isEmpty() || text.size() > maxDigits)
        return -1;
    int value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value <= max ? value : -1;
}

// The high `bits` of a 64-bit half; 0 to 64 bits.
quint64 highBits(int bits)
{
    return bits <= 0 ? 0 : (bits >= 64 ? ~quint64(0) : ~quint64(0) << (64 - bits));
}

// ":port", "address/length", or an address with or without a port.
std::optional<RowFilter::AddressPattern> addressPattern(QStringView value)
{
    RowFilter::AddressPattern pattern;
    if (value.startsWith(u':') && !value.startsWith(u"::")) {
        pattern.port = smallNumber(value.sliced(1), 5, 65535);
        if (pattern.port < 0)
            return std::nullopt;
        return pattern;
    }
    QStringView host = value;
    int length = -1;
    if (const qsizetype slash = value.lastIndexOf(u'/'); slash >= 0) {
        length = smallNumber(value.sliced(slash + 1), 3, 128);
        if (length < 0)
            return std::nullopt;
        host = value.first(slash);
    }
    const std::optional<ParsedAddress> address = parseAddress(host);
    if (!address || (length >= 0 && address->port))
        return std::nullopt;
    const int bits = address->isV6 ? 128 : 32;
    if (length > bits)
        return std::nullopt;
    pattern.isV6 = address->isV6;
    pattern.prefixLength = length >= 0 ? length : bits;
    if (address->isV6) {
        pattern.highMask = highBits(pattern.prefixLength);
        pattern.lowMask = highBits(pattern.prefixLength - 64);
    } else {
        pattern.lowMask = highBits(pattern.prefixLength) >> 32;
    }
    pattern.high = address->high & pattern.highMask;
    pattern.low = address->low & pattern.lowMask;
    if (address->port)
        pattern.port = *address->port;
    return pattern;
}

// Texts ignoring case, by their case-folded code units, shorter first on a
// common start: compareText's order, with texts equal but for case equal.
int compareFolded(CellText text, QStringView folded)
{
    const qsizetype common = std::min(text.size(), folded.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t a = foldUnit(text[i]);
        const char16_t b = folded[i].unicode();
        if (a != b)
            return a < b ? -1 : 1;
    }
    return text.size() == folded.size() ? 0 : (text.size() < folded.size() ? -1 : 1);
}

bool isComparison(RowFilter::Match match)
{
    using Match = RowFilter::Match;
    return match == Match::Less || match == Match::LessOrEqual || match == Match::Greater
        || match == Match::GreaterOrEqual;
}

bool needsQuotes(QStringView text)
{
    return text.isEmpty() || text.startsWith(u'-') || text == u"OR"
        || std::any_of(text.begin(), text.end(), [](QChar c) { return isBlank(c) || c == u'"' || c == u':'; });
}

// A caption must not hold a separator of its own.
bool captionNeedsQuotes(QStringView text)
{
    return needsQuotes(text) || std::any_of(text.begin(), text.end(), [](QChar c) { return c == u'=' || isAngle(c); });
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

QString captionPart(const QString &caption)
{
    return captionNeedsQuotes(caption) ? quoted(caption) : caption;
}

// A word as parsed, with where it stands in the text. An ignored word (a
// caption with nothing after it, a quoted nothing) tests nothing.
struct PlacedWord
{
    RowFilter::Word word;
    qsizetype begin = 0;
    qsizetype end = 0;
    bool ignored = false;
};

struct ParsedText
{
    std::vector<PlacedWord> words; // without the ORs
    QStringList unknownCaptions;
};

ParsedText parseText(QStringView text, const QStringList &captions)
{
    using Match = RowFilter::Match;
    ParsedText parsed;
    qsizetype previous = -1; // the last word that tests
    bool pendingOr = false;
    for (Token &token : tokenize(text)) {
        if (token.isOr()) {
            pendingOr = previous >= 0;
            continue;
        }
        PlacedWord placed;
        placed.begin = token.begin;
        placed.end = token.end;
        RowFilter::Word &word = placed.word;
        word.excludes = token.leadingDash;
        QStringView rest = token.text;
        // The earliest separator whose part before it is a caption.
        std::array<qsizetype, 3> separators{token.firstColon, token.firstEquals, token.firstAngle};
        std::sort(separators.begin(), separators.end(),
                  [](qsizetype a, qsizetype b) { return a >= 0 && (b < 0 || a < b); });
        qsizetype valueStart = -1;
        for (const qsizetype separator : separators) {
            if (separator < 0)
                break;
            word.column = columnOfCaption(rest.first(separator), captions);
            if (word.column < 0)
                continue;
            valueStart = separator + 1;
            const QChar kind = rest[separator];
            if (kind == u'=') {
                word.match = token.trailingStar ? Match::StartsWith : Match::Equals;
                if (token.trailingStar)
                    rest.chop(1);
            } else if (isAngle(kind)) {
                const bool orEqual = token.angleThenEquals;
                if (kind == u'<')
                    word.match = orEqual ? Match::LessOrEqual : Match::Less;
                else
                    word.match = orEqual ? Match::GreaterOrEqual : Match::Greater;
                if (orEqual)
                    ++valueStart;
            }
            rest = rest.sliced(valueStart);
            break;
        }
        if (valueStart < 0 && separators[0] >= 0) {
            const QStringView part = QStringView(token.text).first(separators[0]);
            if (looksLikeCaption(part) && !parsed.unknownCaptions.contains(part, Qt::CaseInsensitive))
                parsed.unknownCaptions.append(part.toString());
        }
        // Quotes in the value make it text.
        const bool valueQuoted = valueStart >= 0 && token.lastQuote >= valueStart;
        // "Caption=""" finds the empty cells.
        if (rest.isEmpty() && !(word.match != Match::Contains && valueQuoted)) {
            // A lone "-" is text; a caption with nothing after it ("Caption:",
            // "Caption=", "Caption=*", "Caption>") is ignored until its
            // value is typed, and so is a quoted nothing.
            if (!word.excludes || word.column >= 0) {
                placed.ignored = true;
                parsed.words.push_back(std::move(placed));
                pendingOr = false;
                continue;
            }
            word.excludes = false;
            rest = u"-";
        }
        if (word.match == Match::Equals && !valueQuoted) {
            if (const std::optional<RowFilter::AddressPattern> pattern = addressPattern(rest)) {
                word.match = Match::Address;
                word.address = *pattern;
            }
        } else if (isComparison(word.match) && !valueQuoted) {
            word.kind = cellKind(rest);
            if (word.kind != ValueKind::Text) {
                word.key = sortKey(word.kind, rest);
                if (word.key.rank & SortKey::ByText) // a number too long to read
                    word.kind = ValueKind::Text;
            }
            if (word.kind == ValueKind::Text)
                word.key = {};
        }
        word.foldedText = foldedText(rest);
        if (pendingOr)
            parsed.words[size_t(previous)].word.orNext = true;
        pendingOr = false;
        previous = qsizetype(parsed.words.size());
        parsed.words.push_back(std::move(placed));
    }
    return parsed;
}

// Whether every cell `a` finds (read as a word that includes) is one `b`
// finds, given that the cell is in the column of `b`.
bool cellWithin(const RowFilter::Word &a, const RowFilter::Word &b)
{
    using Match = RowFilter::Match;
    if (a.match == b.match && a.foldedText == b.foldedText && a.address == b.address && a.kind == b.kind
        && a.key == b.key)
        return true;
    // A word for whole cells finds the cells that are its text, ignoring case.
    const bool wholeCellOfText = a.match == Match::Equals;
    switch (b.match) {
        case Match::Contains: // the cell holds a's text, so it holds b's
            return (a.match == Match::Contains || a.match == Match::StartsWith || wholeCellOfText)
                && a.foldedText.contains(b.foldedText);
        case Match::StartsWith:
            return (a.match == Match::StartsWith || wholeCellOfText) && a.foldedText.startsWith(b.foldedText);
        case Match::Equals:
            return wholeCellOfText && a.foldedText == b.foldedText;
        case Match::Address: {
            // a finds its text and the addresses of its pattern.
            if (wholeCellOfText)
                return RowFilter::cellMatches(a.foldedText, b);
            if (a.match != Match::Address || !RowFilter::cellMatches(a.foldedText, b))
                return false;
            const RowFilter::AddressPattern &narrow = a.address;
            const RowFilter::AddressPattern &wide = b.address;
            if (wide.port >= 0 && narrow.port != wide.port)
                return false;
            if (wide.prefixLength < 0)
                return true;
            return narrow.prefixLength >= wide.prefixLength && narrow.isV6 == wide.isV6
                && (narrow.high & wide.highMask) == wide.high && (narrow.low & wide.lowMask) == wide.low;
        }
        case Match::Less:
        case Match::LessOrEqual:
        case Match::Greater:
        case Match::GreaterOrEqual: {
            if (wholeCellOfText)
                return RowFilter::cellMatches(a.foldedText, b);
            if (!isComparison(a.match) || a.kind != b.kind)
                return false;
            const bool aAbove = a.match == Match::Greater || a.match == Match::GreaterOrEqual;
            const bool bAbove = b.match == Match::Greater || b.match == Match::GreaterOrEqual;
            if (aAbove != bAbove)
                return false;
            const int order
                = a.kind == ValueKind::Text ? compareFolded(a.foldedText, b.foldedText) : compareKeys(a.key, b.key);
            if (order == 0) // the same bound: a must not take the bound when b does not
                return a.match == Match::Less || a.match == Match::Greater || b.match == Match::LessOrEqual
                    || b.match == Match::GreaterOrEqual;
            return aAbove ? order > 0 : order < 0;
        }
    }
    return false;
}

// Whether every row in which `a` finds a cell is one in which `b` finds one,
// both read as words that include.
bool findsWithin(const RowFilter::Word &a, const RowFilter::Word &b)
{
    if (b.column >= 0 && b.column != a.column)
        return false;
    return cellWithin(a, b);
}

// Whether passing `narrow` implies passing `wide`, word for word.
bool implies(const RowFilter::Word &narrow, const RowFilter::Word &wide)
{
    if (narrow.excludes != wide.excludes)
        return false;
    // For exclusions: a row that has no cell for narrow has none for wide.
    return narrow.excludes ? findsWithin(wide, narrow) : findsWithin(narrow, wide);
}

// The groups of alternatives among `words`, as [begin, end) ranges.
template<typename Words, typename WordOf>
std::vector<std::pair<size_t, size_t>> groupsOf(const Words &words, WordOf wordOf)
{
    std::vector<std::pair<size_t, size_t>> groups;
    for (size_t begin = 0; begin < words.size();) {
        size_t end = begin;
        while (wordOf(words[end]).orNext && end + 1 < words.size())
            ++end;
        groups.emplace_back(begin, end + 1);
        begin = end + 1;
    }
    return groups;
}

} // namespace

RowFilter RowFilter::parse(QStringView text, const QStringList &captions)
{
    ParsedText parsed = parseText(text, captions);
    RowFilter filter;
    for (PlacedWord &placed : parsed.words) {
        if (!placed.ignored)
            filter.m_words.push_back(std::move(placed.word));
    }
    if (!filter.m_words.empty())
        filter.m_words.back().orNext = false;
    filter.m_unknownCaptions = std::move(parsed.unknownCaptions);
    return filter;
}

bool RowFilter::narrows(const RowFilter &wider) const
{
    // Each group of the wider filter must follow from a group of this one:
    // every alternative of that group implies one of the wider group's.
    const auto word = [](const Word &w) -> const Word & { return w; };
    const auto narrowGroups = groupsOf(m_words, word);
    for (const std::pair<size_t, size_t> &wide : groupsOf(wider.m_words, word)) {
        const auto follows = [&](const std::pair<size_t, size_t> &narrow) {
            for (size_t n = narrow.first; n < narrow.second; ++n) {
                bool implied = false;
                for (size_t w = wide.first; w < wide.second && !implied; ++w)
                    implied = implies(m_words[n], wider.m_words[w]);
                if (!implied)
                    return false;
            }
            return true;
        };
        if (!std::any_of(narrowGroups.begin(), narrowGroups.end(), follows))
            return false;
    }
    return true;
}

QString RowFilter::wordFor(const QString &caption, const QString &value)
{
    if (caption.isEmpty())
        return quotedIfNeeded(value);
    return captionPart(caption) + u':' + quotedIfNeeded(value);
}

QString RowFilter::exactWordFor(const QString &caption, const QString &value)
{
    if (caption.isEmpty())
        return quotedIfNeeded(value);
    return captionPart(caption) + u'=' + (exactValueNeedsQuotes(value) ? quoted(value) : value);
}

QString RowFilter::prefixWordFor(const QString &caption, const QString &prefix)
{
    if (caption.isEmpty())
        return quotedIfNeeded(prefix);
    // An empty prefix must stay quoted: "Caption=*" alone is ignored.
    return captionPart(caption) + u'=' + (exactValueNeedsQuotes(prefix) ? quoted(prefix) : prefix) + u'*';
}

QString RowFilter::addressWordFor(const QString &caption, const QString &address)
{
    // A network or a lone port would ask for more than the address.
    if (caption.isEmpty() || !parseAddress(address))
        return exactWordFor(caption, address);
    return captionPart(caption) + u'=' + address;
}

QString RowFilter::networkWordFor(const QString &caption, const QString &network)
{
    const std::optional<AddressPattern> pattern = addressPattern(network);
    if (caption.isEmpty() || !pattern || !network.contains(u'/'))
        return exactWordFor(caption, network);
    return captionPart(caption) + u'=' + network;
}

QString RowFilter::portWordFor(const QString &caption, quint16 port)
{
    return exactWordFor(caption, u':' + QString::number(port));
}

QList<int> RowFilter::wordColumns(QStringView text, const QStringList &captions)
{
    QList<int> columns;
    for (const Word &word : parse(text, captions).m_words) {
        if (word.column >= 0 && !columns.contains(word.column))
            columns.append(word.column);
    }
    return columns;
}

QString RowFilter::replacingColumnWords(QStringView text, const QStringList &captions, int column,
                                        const QString &newWords)
{
    const ParsedText parsed = parseText(text, captions);
    // A column below 0 names none: nothing is dropped.
    const auto onColumn = [column](const PlacedWord *placed) { return column >= 0 && placed->word.column == column; };
    // Groups of the words that test, and the ignored words on their own, in
    // the order of their first word.
    struct Part
    {
        qsizetype begin;
        QString text;
    };
    std::vector<Part> parts;
    std::vector<const PlacedWord *> testing;
    for (const PlacedWord &placed : parsed.words) {
        if (placed.ignored) {
            if (!onColumn(&placed))
                parts.push_back({placed.begin, text.sliced(placed.begin, placed.end - placed.begin).toString()});
        } else {
            testing.push_back(&placed);
        }
    }
    for (const auto &[begin, end] :
         groupsOf(testing, [](const PlacedWord *placed) -> const Word & { return placed->word; })) {
        if (std::all_of(testing.begin() + qsizetype(begin), testing.begin() + qsizetype(end), onColumn))
            continue;
        QStringList alternatives;
        for (size_t i = begin; i < end; ++i)
            alternatives.append(text.sliced(testing[i]->begin, testing[i]->end - testing[i]->begin).toString());
        parts.push_back({testing[begin]->begin, alternatives.join(u" OR "_s)});
    }
    std::sort(parts.begin(), parts.end(), [](const Part &a, const Part &b) { return a.begin < b.begin; });
    QStringList kept;
    for (const Part &part : parts)
        kept.append(part.text);
    if (!newWords.isEmpty())
        kept.append(newWords);
    return kept.join(u' ');
}

bool RowFilter::cellMatchesValue(CellText cell, const Word &word)
{
    if (word.match == Match::Address) {
        // The cell's text as "=" reads it, else its address.
        if (cell.size() == word.foldedText.size() && startsWithFolded(cell, word.foldedText))
            return true;
        const std::optional<ParsedAddress> address = parseAddress(cell);
        if (!address)
            return false;
        const AddressPattern &pattern = word.address;
        if (pattern.port >= 0 && (!address->port || *address->port != pattern.port))
            return false;
        if (pattern.prefixLength < 0)
            return true;
        return address->isV6 == pattern.isV6 && (address->high & pattern.highMask) == pattern.high
            && (address->low & pattern.lowMask) == pattern.low;
    }
    int order = 0;
    if (word.kind == ValueKind::Text) {
        order = compareFolded(cell, word.foldedText);
    } else {
        // An empty cell keys rank 0, a cell of another kind ByText.
        const SortKey key = sortKey(word.kind, cell);
        if (key.rank == 0 || (key.rank & SortKey::ByText))
            return false;
        order = compareKeys(key, word.key);
    }
    switch (word.match) {
        case Match::Less:
            return order < 0;
        case Match::LessOrEqual:
            return order <= 0;
        case Match::Greater:
            return order > 0;
        case Match::GreaterOrEqual:
            return order >= 0;
        default:
            break;
    }
    return false;
}

QString unknownCaptionNotice(const QStringList &unknown)
{
    if (unknown.isEmpty())
        return {};
    QStringList named;
    for (const QString &caption : unknown)
        named.append(u'"' + caption + u'"');
    return (unknown.size() == 1 ? u"No column is captioned %1."_s : u"No columns are captioned %1."_s)
        .arg(named.join(u", "_s));
}

namespace {

template<typename Char>
inline bool equalsFolded(const Char *at, const char16_t *needle, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        if (foldUnit(at[i]) != needle[i])
            return false;
    }
    return true;
}

// Where the case-folded needle first occurs in the units from `from` on,
// ignoring case; -1: nowhere. Latin-1 bytes are the units of their value.
template<typename Char>
qsizetype indexOfFoldedIn(const Char *begin, qsizetype size, QStringView foldedNeedle, qsizetype from)
{
    const qsizetype needleSize = foldedNeedle.size();
    if (from < 0 || from > size)
        return -1;
    if (needleSize == 0)
        return from;
    if (needleSize > size - from)
        return -1;
    const char16_t *needle = foldedNeedle.utf16();
    const qsizetype lastStart = size - needleSize;
    const char16_t first = needle[0];
    qsizetype at = from;
#ifdef LORNET_SSE2
    const char16_t last = needle[needleSize - 1];
    // Eight places at a time (sixteen in Latin-1): those whose first and last
    // units fit the needle's are checked in full. An ASCII unit with bit 0x20
    // set (lower-case letters, digits, most signs) is compared with that bit
    // set in the text, so a capital letter fits too; the text's other units
    // then never fit. So the two non-ASCII letters whose folding is ASCII
    // (Kelvin sign, long s, both beyond Latin-1) are not found where they
    // would stand for the needle's first or last unit.
    constexpr qsizetype Lanes = 16 / qsizetype(sizeof(Char));
    // Mask bits a place: two for UTF-16 units, one for bytes.
    constexpr int BitsAPlace = int(sizeof(Char));
    if (first < 128 && last < 128 && lastStart >= Lanes - 1) {
        const auto splat
            = [](char16_t unit) { return sizeof(Char) == 1 ? _mm_set1_epi8(char(unit)) : _mm_set1_epi16(short(unit)); };
        const __m128i firstUnit = splat(first);
        const __m128i lastUnit = splat(last);
        const __m128i firstCase = splat((first & 0x20) ? 0x20 : 0);
        const __m128i lastCase = splat((last & 0x20) ? 0x20 : 0);
        const auto equal
            = [](__m128i a, __m128i b) { return sizeof(Char) == 1 ? _mm_cmpeq_epi8(a, b) : _mm_cmpeq_epi16(a, b); };
        // The mask bits of the Lanes places from `place`.
        const auto fitsAt = [&](qsizetype place) {
            const __m128i atFirst
                = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(begin + place)), firstCase);
            const __m128i atLast = _mm_or_si128(
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(begin + place + needleSize - 1)), lastCase);
            return quint32(_mm_movemask_epi8(_mm_and_si128(equal(atFirst, firstUnit), equal(atLast, lastUnit))));
        };
        const auto firstFullMatch = [&](qsizetype place, quint32 fits) -> qsizetype {
            while (fits) {
                const qsizetype candidate = place + qCountTrailingZeroBits(fits) / BitsAPlace;
                if (equalsFolded(begin + candidate, needle, needleSize))
                    return candidate;
                for (int bit = 0; bit < BitsAPlace; ++bit)
                    fits &= fits - 1;
            }
            return -1;
        };
        if constexpr (sizeof(Char) == 2) {
            for (; at + 16 <= lastStart + 1; at += 16) {
                const quint32 low = fitsAt(at);
                const quint32 high = fitsAt(at + 8);
                if ((low | high) == 0)
                    continue;
                if (const qsizetype found = firstFullMatch(at, low | (high << 16)); found >= 0)
                    return found;
            }
        }
        for (; at + Lanes <= lastStart + 1; at += Lanes) {
            if (const quint32 fits = fitsAt(at)) {
                if (const qsizetype found = firstFullMatch(at, fits); found >= 0)
                    return found;
            }
        }
        if (at <= lastStart) {
            // The last Lanes places, less those already searched.
            const qsizetype place = lastStart - (Lanes - 1);
            const quint32 fits = fitsAt(place) & ~((quint32(1) << (BitsAPlace * (at - place))) - 1);
            return firstFullMatch(place, fits);
        }
        return -1;
    }
#endif
    if (first < 128) {
        // As above, one place at a time.
        const char16_t firstCase = (first & 0x20) ? 0x20 : 0;
        for (; at <= lastStart; ++at) {
            if ((char16_t(begin[at]) | firstCase) == first && equalsFolded(begin + at, needle, needleSize))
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

// The filter's test of a stored row, in the form of its characters.
template<typename Char>
bool rowMatches(const std::vector<RowFilter::Word> &words, const Char *text, const RowCells &row)
{
    using Match = RowFilter::Match;
    const int cells = row.count();
    return RowFilter::wordsHold(words, [&](const RowFilter::Word &word) {
        if (word.column >= 0)
            return word.column < cells && RowFilter::cellMatches(row.cell(word.column), word);
        bool found = false;
        if (word.match != Match::Contains) {
            for (int cell = 0; cell < cells && !found; ++cell)
                found = RowFilter::cellMatches(row.cell(cell), word);
            return found;
        }
        const qsizetype size = cells > 0 ? row.end(cells - 1) : 0;
        const qsizetype length = word.foldedText.size();
        int cell = 0;
        for (qsizetype at = indexOfFoldedIn(text, size, word.foldedText, 0); at >= 0 && !found;
             at = indexOfFoldedIn(text, size, word.foldedText, at + 1)) {
            while (row.end(cell) <= at)
                ++cell;
            found = at + length <= row.end(cell);
        }
        return found;
    });
}

} // namespace

bool RowFilter::startsWithFolded(CellText text, QStringView foldedNeedle)
{
    if (foldedNeedle.size() > text.size())
        return false;
    return text.visit(
        [&](auto units) { return equalsFolded(units.data(), foldedNeedle.utf16(), foldedNeedle.size()); });
}

bool RowFilter::matchesRow(const RowCells &row) const
{
    const CellText text = row.text();
    if (text.isLatin1())
        return rowMatches(m_words, text.latin1(), row);
    return rowMatches(m_words, text.utf16(), row);
}

qsizetype RowFilter::indexOfFolded(CellText text, QStringView foldedNeedle, qsizetype from)
{
    return text.visit([&](auto units) { return indexOfFoldedIn(units.data(), text.size(), foldedNeedle, from); });
}

} // namespace lornet
