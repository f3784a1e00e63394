/*
 * Turns a typed filter into words to find or exclude, optionally tied to a column, and supplies
 * the case-insensitive search for them. Parsing splits the text at blanks outside quotes, resolves
 * a column caption before the first unquoted colon and stores the remaining text case-folded. The
 * search expects a needle folded in that same way and folds the searched text as it goes. Filters
 * can also be compared, to tell whether one lets through nothing that the other drops, and wordFor
 * quotes a value so that parsing reads it back as plain text.
 */
#include "RowFilter.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

// One unit gives exactly one unit, so folded text keeps its length and can be compared position by
// position. ASCII takes the short way without a Unicode lookup.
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
    qsizetype firstColon = -1; // the first ':' outside quotes
    bool leadingDash = false;  // a '-' outside quotes first
};

// For -Note:"a b" the token has the text Note:a b, firstColon 4 and leadingDash set. A quote left
// open runs to the end of the input.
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
                // Inside quotes a doubled quote stands for one quote character; any other quote
                // opens or closes.
                if (quoted && i + 1 < size && text[i + 1] == u'"') {
                    token.text.append(u'"');
                    ++i;
                } else {
                    quoted = !quoted;
                }
            } else if (!quoted && first && c == u'-') {
                token.leadingDash = true;
            } else {
                if (!quoted && c == u':' && token.firstColon < 0)
                    token.firstColon = token.text.size();
                token.text.append(c);
            }
            // Cleared by an opening quote too, so "-x" in quotes searches for the dash instead of
            // excluding.
            first = false;
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

int columnOfCaption(QStringView caption, const QStringList &captions)
{
    // Otherwise a word such as :x would match a column whose caption is empty.
    if (caption.isEmpty())
        return -1;
    for (int column = 0; column < captions.size(); ++column) {
        if (captions.at(column).compare(caption, Qt::CaseInsensitive) == 0)
            return column;
    }
    return -1;
}

// True for whatever tokenize or parse would take as syntax or lose: blanks, quotes, colons, a
// leading dash and empty text.
bool needsQuotes(QStringView text)
{
    return text.isEmpty() || text.startsWith(u'-')
           || std::any_of(text.begin(), text.end(), [](QChar c) { return isBlank(c) || c == u'"' || c == u':'; });
}

QString quotedIfNeeded(const QString &text)
{
    if (!needsQuotes(text))
        return text;
    QString quoted = text;
    quoted.replace(u"\""_s, u"\"\""_s);
    return u'"' + quoted + u'"';
}

// Whether passing `narrow` implies passing `wide`, word for word.
bool implies(const RowFilter::Word &narrow, const RowFilter::Word &wide)
{
    // A finding word and an excluding one never imply each other. Between excluding words
    // containment turns round: -err implies -error, whereas error implies err.
    if (narrow.excludes != wide.excludes)
        return false;
    if (!narrow.excludes) // a cell holds the longer text, so it holds the shorter
        return (wide.column < 0 || wide.column == narrow.column) && narrow.foldedText.contains(wide.foldedText);
    // No cell holds the shorter text, so none holds the longer.
    return (narrow.column < 0 || narrow.column == wide.column) && wide.foldedText.contains(narrow.foldedText);
}

} // namespace

RowFilter RowFilter::parse(QStringView text, const QStringList &captions)
{
    RowFilter filter;
    for (Token &token : tokenize(text)) {
        Word word;
        word.excludes = token.leadingDash;
        QStringView rest = token.text;
        if (token.firstColon >= 0) {
            // An unknown caption leaves the colon in the text, so 12:30 is searched for whole
            // unless a column is called 12.
            word.column = columnOfCaption(rest.first(token.firstColon), captions);
            if (word.column >= 0)
                rest = rest.sliced(token.firstColon + 1);
        }
        if (rest.isEmpty()) {
            // A lone "-" is text; a caption with nothing after it finds everything.
            if (!word.excludes || word.column >= 0)
                continue;
            word.excludes = false;
            rest = u"-";
        }
        // The text is not empty here; an empty one would count as contained in every other word.
        word.foldedText = foldedText(rest);
        filter.m_words.push_back(std::move(word));
    }
    return filter;
}

// True when each word of the wider filter is implied by some word here: "error disk" narrows
// "err", and any filter narrows an empty one. False only means that no such proof was found word
// by word.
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
    return quotedIfNeeded(caption) + u':' + quotedIfNeeded(value);
}

// The needle must already be folded; the text is folded unit by unit, which saves a folded copy of
// it.
bool RowFilter::containsFolded(QStringView text, QStringView foldedNeedle)
{
    const qsizetype needleSize = foldedNeedle.size();
    if (needleSize == 0)
        return true;
    if (needleSize > text.size())
        return false;
    const char16_t *needle = foldedNeedle.utf16();
    const char16_t *begin = text.utf16();
    // The last position where the needle still fits: 5 units of text and a needle of 2 give begin
    // + 3. The size check above keeps it from falling before begin.
    const char16_t *last = begin + (text.size() - needleSize);
    const char16_t first = needle[0];
    // An ASCII letter also matches its capital; other ASCII only itself.
    const bool firstIsLetter = first >= u'a' && first <= u'z';
    const char16_t firstUpper = firstIsLetter ? char16_t(first - (u'a' - u'A')) : first;
    for (const char16_t *at = begin; at <= last; ++at) {
        const char16_t unit = *at;
        // Rejects most positions without folding. Units from 128 up are folded, since some match
        // ASCII: the Kelvin sign U+212A folds to k.
        if (unit != first && unit != firstUpper && (unit < 128 || foldUnit(unit) != first))
            continue;
        qsizetype i = 1;
        while (i < needleSize && foldUnit(at[i]) == needle[i])
            ++i;
        if (i == needleSize)
            return true;
    }
    return false;
}

} // namespace lornet
