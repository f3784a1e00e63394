#pragma once

#include "lornet/answers/CellText.h"
#include "lornet/answers/SortKey.h"
#include "lornet/answers/ValueKind.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace lornet {

class RowCells;

// The words of a filter text and the test of a row against them.
//
// Words are separated by blanks; a word is [-][Caption:]text,
// [-]Caption=text or [-]Caption<op>value. A leading "-" keeps only the rows
// that do not match it. Double quotes group blanks into a word, and "" inside
// them stands for one quote.
//
// A word names a column when the part before its first ":", "=", "<" or ">"
// outside quotes is a caption (compared ignoring case); when it is not, the
// next of these separators is tried, and without any the whole word is text,
// so "14:47" and "a=b" search as text. A text word matches a cell that
// contains its text, ignoring case.
//
// - "Caption:text" looks for the text in that column only.
// - "Caption=text" matches a cell whose whole text is text, ignoring case, and
//   "Caption=text*" (an unquoted "*" last) one that begins with it; a quoted
//   "*" is text.
// - "Caption=address" with an unquoted value that reads as an address
//   matches by address: "10.0.0.0/8" or "2001:db8::/64" the cells whose
//   address lies in that network, any port; "10.0.0.5", "2001:db8::5" or
//   "[2001:db8::5]" that address with any port or none; "10.0.0.5:443" or
//   "[2001:db8::5]:443" that address and port; ":443" that port, any address.
//   A cell whose whole text is the value, ignoring case, matches as well, so
//   such a word finds every cell the text would.
// - "Caption>value", ">=", "<" and "<=" compare the cell with the value. The
//   value's own kind (cellKind) decides how: numbers, dates, times and
//   addresses by value (addresses as SortKey orders them, address then port),
//   and a cell not of that kind does not match; a text value, or any quoted
//   value, compares as text ignoring case. The kind comes from the value
//   alone, so that rows read one by one get the same answer as a table.
//
// A bare, unquoted OR between two words matches rows that hold either; "a OR
// b OR c" holds when one of them does. Words next to each other must all hold,
// and bind looser than OR: "x a OR b" is x and (a or b). An OR with no word on
// one side is ignored there. A caption with nothing after it ("Caption:",
// "Caption=", "Caption=*", "Caption>") is ignored while the value is being
// typed, and a lone "-" is text.
//
// A word whose part before a separator looks like a caption (a letter, then
// letters, digits and ". _ - # /") but names no column still searches as text;
// unknownCaptions() lists such parts, so that the window can say so.
class RowFilter
{
public:
    enum class Match { Contains, Equals, StartsWith, Address, Less, LessOrEqual, Greater, GreaterOrEqual };

    // The cells an address word asks for, as parsed from its value.
    struct AddressPattern
    {
        // The network with its host bits cleared, IPv4 in the low 32 bits of
        // low, and the bits that must agree.
        quint64 high = 0;
        quint64 low = 0;
        quint64 highMask = 0;
        quint64 lowMask = 0;
        int prefixLength = -1; // -1: any address, of either family
        int port = -1;         // -1: any port, or none
        bool isV6 = false;

        friend bool operator==(const AddressPattern &, const AddressPattern &) = default;
    };

    struct Word
    {
        QString foldedText; // case-folded; empty only when match is not Contains
        int column = -1;    // -1: any cell
        bool excludes = false;
        Match match = Match::Contains;
        bool orNext = false;              // this word and the next are alternatives
        ValueKind kind = ValueKind::Text; // of a comparison's value
        SortKey key;                      // a comparison's value when its kind is not Text
        AddressPattern address;           // for Match::Address

        friend bool operator==(const Word &, const Word &) = default;
    };

    RowFilter() = default;
    // Captions of the columns, left to right, as the table shows them.
    static RowFilter parse(QStringView text, const QStringList &captions);

    bool isEmpty() const { return m_words.empty(); }
    // The words in the order typed; a word whose orNext is set forms one
    // group of alternatives with the words after it, up to one without.
    const std::vector<Word> &words() const { return m_words; }
    // The parts before a separator that look like captions but name no
    // column, each once (ignoring case), as first typed.
    QStringList unknownCaptions() const { return m_unknownCaptions; }

    // `cellAt(column)` gives a row's cells as CellText (or QStringView), for
    // columns 0 .. cells - 1.
    template<typename CellAt>
    bool matches(int cells, CellAt cellAt) const
    {
        return wordsHold(m_words, [&](const Word &word) {
            if (word.column >= 0)
                return word.column < cells && cellMatches(cellAt(word.column), word);
            bool found = false;
            for (int column = 0; column < cells && !found; ++column)
                found = cellMatches(cellAt(column), word);
            return found;
        });
    }

    // Whether a row passes `words`, `found(word)` telling whether the row
    // holds a word: every group of alternatives needs one that holds (found,
    // or not found for a word that excludes), and the others of a group that
    // holds are not tested.
    template<typename Found>
    static bool wordsHold(const std::vector<Word> &words, Found found)
    {
        for (auto word = words.begin(); word != words.end(); ++word) {
            if (found(*word) == word->excludes) {
                if (!word->orNext) // nor did any alternative before it
                    return false;
            } else {
                while (word->orNext) // the group holds: its other alternatives need no test
                    ++word;
            }
        }
        return true;
    }

    // The same for a stored row, whose cells lie one after the other: a word
    // for any cell is searched in the whole row at once, and a match must not
    // reach across a cell's end.
    bool matchesRow(const RowCells &row) const;

    // Whether every row this filter passes also passes `wider`, so that
    // filtering only the rows `wider` passed gives the same result. False
    // when that cannot be told from the words.
    bool narrows(const RowFilter &wider) const;

    // A word that matches the cells containing `value` in the column of
    // `caption`, quoted as needed.
    static QString wordFor(const QString &caption, const QString &value);
    // A word that matches the cells that are `value`, ignoring case, in the
    // column of `caption`; without a caption, those that contain it. A value
    // that reads as an address makes an address word: it matches the cells
    // holding that address (and port, if it has one).
    static QString exactWordFor(const QString &caption, const QString &value);
    // A word that matches the cells beginning with `prefix` in the column of
    // `caption`; without a caption, those that contain it.
    static QString prefixWordFor(const QString &caption, const QString &prefix);
    // A word that matches the cells of the column of `caption` holding
    // `address` ("10.0.0.5", "[2001:db8::5]:443"): with any port when it
    // has none, else with that port. A value that is no address gives
    // exactWordFor's word.
    static QString addressWordFor(const QString &caption, const QString &address);
    // A word that matches the cells of the column of `caption` whose address
    // lies in `network` ("10.0.0.0/24", "2001:db8::/64"); a value that is no
    // network gives exactWordFor's word.
    static QString networkWordFor(const QString &caption, const QString &network);
    // A word that matches the cells of the column of `caption` holding an
    // address with `port`.
    static QString portWordFor(const QString &caption, quint16 port);

    // The columns the words of `text` name, each once, in the order first named.
    static QList<int> wordColumns(QStringView text, const QStringList &captions);
    // `text` without its words on `column` and without its OR groups made
    // only of such words, then `newWords`. The other words stay as typed, in
    // their order; groups are written "a OR b", words apart by one blank.
    static QString replacingColumnWords(QStringView text, const QStringList &captions, int column,
                                        const QString &newWords);

    // Whether `cell` matches `word`'s text the way the word asks; allocates nothing.
    static bool cellMatches(CellText cell, const Word &word)
    {
        // The words of text first and inline: a table has many rows.
        switch (word.match) {
            case Match::Contains:
                return containsFolded(cell, word.foldedText);
            case Match::Equals:
                return cell.size() == word.foldedText.size() && startsWithFolded(cell, word.foldedText);
            case Match::StartsWith:
                return startsWithFolded(cell, word.foldedText);
            default:
                break;
        }
        return cellMatchesValue(cell, word);
    }
    // Whether `text` begins with `foldedNeedle` (case-folded), ignoring case.
    static bool startsWithFolded(CellText text, QStringView foldedNeedle);

    // Whether `text` contains `foldedNeedle` (case-folded) ignoring case;
    // allocates nothing.
    static bool containsFolded(CellText text, QStringView foldedNeedle)
    {
        return indexOfFolded(text, foldedNeedle, 0) >= 0;
    }
    // Where `foldedNeedle` first occurs in `text` from `from` on, ignoring case; -1: nowhere.
    static qsizetype indexOfFolded(CellText text, QStringView foldedNeedle, qsizetype from);

    friend bool operator==(const RowFilter &, const RowFilter &) = default;

private:
    // For address words and comparisons.
    static bool cellMatchesValue(CellText cell, const Word &word);

    std::vector<Word> m_words;
    QStringList m_unknownCaptions;
};

// The notice for captions that name no column: `No column is captioned
// "Sorce".`, or for several `No columns are captioned "Sorce", "Dst".`;
// empty for none.
QString unknownCaptionNotice(const QStringList &unknown);

} // namespace lornet
