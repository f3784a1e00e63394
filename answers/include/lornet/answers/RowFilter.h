#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace lornet {

// The words of a filter text and the test of a row against them.
//
// Words are separated by blanks; a word is [-][Caption:]text or
// [-]Caption=text. A leading "-" keeps only the rows that do not match it.
// "Caption:" restricts the word to the column of that caption (compared
// ignoring case); when the part before the first ":" is no caption, the whole
// word is text, so "14:47" searches as text. "Caption=text" matches a cell
// whose whole text is text, and "Caption=text*" (an unquoted "*" last) one
// that begins with it; when the part before the first "=" is no caption, the
// word is text, so "a=b" searches as text. Double quotes group blanks into a
// word, and "" inside them stands for one quote; a quoted "*" is text. A row
// passes when every word holds; a word matches a cell that contains its text,
// ignoring case.
class RowFilter
{
public:
    enum class Match { Contains, Equals, StartsWith };

    struct Word
    {
        QString foldedText; // case-folded; empty only when match is not Contains
        int column = -1;    // -1: any cell
        bool excludes = false;
        Match match = Match::Contains;

        friend bool operator==(const Word &, const Word &) = default;
    };

    RowFilter() = default;
    // Captions of the columns, left to right, as the table shows them.
    static RowFilter parse(QStringView text, const QStringList &captions);

    bool isEmpty() const { return m_words.empty(); }
    const std::vector<Word> &words() const { return m_words; }

    // `cellAt(column)` gives a row's cells as QStringView, for columns 0 .. cells - 1.
    template<typename CellAt>
    bool matches(int cells, CellAt cellAt) const
    {
        for (const Word &word : m_words) {
            bool found = false;
            if (word.column >= 0) {
                found = word.column < cells && cellMatches(cellAt(word.column), word);
            } else {
                for (int column = 0; column < cells && !found; ++column)
                    found = cellMatches(cellAt(column), word);
            }
            if (found == word.excludes)
                return false;
        }
        return true;
    }

    // The same for a row whose cells lie one after the other in `row`, cell k
    // ending at cellEnds[k]: a word for any cell is searched in the whole
    // row at once, and a match must not reach across a cell's end.
    bool matchesRow(QStringView row, const quint32 *cellEnds, int cells) const;

    // Whether every row this filter passes also passes `wider`, so that
    // filtering only the rows `wider` passed gives the same result.
    bool narrows(const RowFilter &wider) const;

    // A word that matches the cells containing `value` in the column of
    // `caption`, quoted as needed.
    static QString wordFor(const QString &caption, const QString &value);
    // A word that matches the cells that are `value`, ignoring case, in the
    // column of `caption`; without a caption, those that contain it.
    static QString exactWordFor(const QString &caption, const QString &value);
    // A word that matches the cells beginning with `prefix` in the column of
    // `caption`; without a caption, those that contain it.
    static QString prefixWordFor(const QString &caption, const QString &prefix);

    // Whether `cell` matches `word`'s text the way the word asks; allocates nothing.
    static bool cellMatches(QStringView cell, const Word &word)
    {
        switch (word.match) {
        case Match::Equals:
            return cell.size() == word.foldedText.size() && startsWithFolded(cell, word.foldedText);
        case Match::StartsWith:
            return startsWithFolded(cell, word.foldedText);
        case Match::Contains:
            break;
        }
        return containsFolded(cell, word.foldedText);
    }
    // Whether `text` begins with `foldedNeedle` (case-folded), ignoring case.
    static bool startsWithFolded(QStringView text, QStringView foldedNeedle);

    // Whether `text` contains `foldedNeedle` (case-folded) ignoring case;
    // allocates nothing.
    static bool containsFolded(QStringView text, QStringView foldedNeedle)
    {
        return indexOfFolded(text, foldedNeedle, 0) >= 0;
    }
    // Where `foldedNeedle` first occurs in `text` from `from` on, ignoring case; -1: nowhere.
    static qsizetype indexOfFolded(QStringView text, QStringView foldedNeedle, qsizetype from);

    friend bool operator==(const RowFilter &, const RowFilter &) = default;

private:
    std::vector<Word> m_words;
};

} // namespace lornet
