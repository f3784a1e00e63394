#pragma once

#include "lornet/analysis/LineSource.h"
#include "lornet/logfile/CompactText.h"

#include <QString>

#include <limits>
#include <vector>

namespace lornet {

// A copy of a text editor's text with CR LF between lines, kept in step by
// replaying each edit of the editor's document, with an index of the line
// starts that an edit updates in place. Reading a line costs no copy and no
// search, whatever the size of the text. Edits come in document positions,
// where a line break is one character (U+2029).
//
// Only CR LF, a lone CR and a lone LF break the lines of a plain text. A text
// document also breaks at U+2029, U+FDD0 and U+FDD1, and shows U+2028 as a
// break: in the document these four stand as the noncharacters U+FDD2 to
// U+FDD5 (documentText), which read back as what they stand for.
class EditableLines final : public LineSource
{
public:
    EditableLines() = default;

    // Takes a plain text; a text that has only CR LF breaks is kept as it is,
    // not copied.
    void setPlainText(const QString &text);
    // Takes a plain text in either form; a Latin-1 text stays one byte a
    // character, and one that has only CR LF breaks is kept as it is.
    void setCompactText(const CompactText &text);
    // Takes a document's raw text: U+2029, U+FDD0 and U+FDD1 are line breaks
    // as well, and stand-ins read back.
    void setText(const QString &text);
    // Replaces `removed` document characters at document position `position`
    // by `inserted`, whose line breaks are U+2029.
    void replace(qsizetype position, qsizetype removed, QStringView inserted);
    // The same for an editor that keeps no document: only LF breaks the
    // inserted text, every other character is taken as it is.
    void replaceLines(qsizetype position, qsizetype removed, QStringView inserted);

    // A plain text as a document is to hold it, one paragraph per line; the
    // same string when it holds none of the four characters.
    static QString documentText(const QString &plainText);
    // The text between two document positions, lines separated by LF.
    QString plainTextBetween(qsizetype from, qsizetype to) const;
    // A plain text with its CR LF, lone CR and lone LF breaks as LF: one
    // character per break, as document positions count them.
    static QString withLfBreaks(QStringView plainText);

    // The text with CR LF between lines: a copy when the text is kept one
    // byte a character.
    QString text() const { return m_isLatin1 ? QString::fromLatin1(m_latin1) : m_text; }
    // The same text as the store keeps it, shared, not copied.
    CompactText compactText() const { return m_isLatin1 ? CompactText::fromLatin1(m_latin1) : CompactText(m_text); }
    bool isLatin1() const { return m_isLatin1; }
    // The length of the text, CR LF counting two.
    qsizetype size() const { return m_isLatin1 ? m_latin1.size() : m_text.size(); }
    // The length of the text in document characters (a break counts one).
    qsizetype documentLength() const { return size() - (qsizetype(m_starts.size()) - 1); }

    // LineSource: the last line is not counted when it is empty.
    qint64 lineCount() const override;
    QStringView line(qint64 index) override;
    bool readsConcurrently() const override { return !m_isLatin1; }
    bool readsInParallel() const override { return true; }
    QStringView readLine(qint64 index, QString &buffer) override;
    bool keepsLatin1() const override { return m_isLatin1; }
    QLatin1StringView latin1Line(qint64 index) override;
    bool holdsAllLines() const override { return true; }

    // The lines a caret can stand on: an empty last line counts here.
    qsizetype paragraphCount() const { return qsizetype(m_starts.size()); }
    // A paragraph's text without its break, however long or at most `limit`
    // characters.
    QStringView paragraph(qsizetype index, qsizetype limit = std::numeric_limits<qsizetype>::max()) const;
    qsizetype paragraphLength(qsizetype index) const { return paragraphEnd(index) - m_starts[size_t(index)]; }
    // The document position where a paragraph begins.
    qsizetype paragraphStart(qsizetype index) const { return m_starts[index] - index; }
    // The paragraph that holds document position `position`.
    qsizetype lineAtDocumentPosition(qsizetype position) const;
    // The paragraph with the most characters (the first of equals).
    qsizetype longestParagraph() const;

private:
    template<bool FromDocument>
    void assign(const QString &text);
    // Takes a text that breaks only with CR LF, its line starts found in
    // parts on several threads; false, with nothing changed, for any other.
    bool assignCrLfInParts(const QString &text);
    // The same for a Latin-1 text, of any length.
    bool assignLatin1CrLf(const QByteArray &text);
    // Finds the line starts of a text of `size` characters a part at a time
    // with findStarts(begin, end, starts), which is false at a break that is
    // no CR LF, on several threads when `parted`; sets them and returns true
    // when every break is CR LF, else changes nothing.
    template<typename FindStarts>
    bool takeCrLfStarts(qsizetype size, bool parted, const FindStarts &findStarts);
    // Keeps a big text that fits one byte a character so.
    void narrowWhenBig();
    // Turns a text kept one byte a character into UTF-16.
    void widen();
    // Where a paragraph's text ends (before its break).
    qsizetype paragraphEnd(qsizetype index) const
    {
        return index + 1 < qsizetype(m_starts.size()) ? m_starts[size_t(index) + 1] - 2 : size();
    }
    // Paragraph `index`, at most `limit` characters, widened into `buffer` when the text is Latin-1.
    QStringView widenedParagraph(qsizetype index, qsizetype limit, QString &buffer) const;
    template<bool FromDocument>
    void replaceRange(qsizetype position, qsizetype removed, QStringView inserted);

    // The text: m_latin1 when m_isLatin1, else m_text.
    QString m_text;
    QByteArray m_latin1;
    bool m_isLatin1 = false;
    // Where lines and paragraphs of a Latin-1 text are widened to be read.
    QString m_lineBuffer;
    mutable QString m_paragraphBuffer;
    // Where each line begins in the text; the first at 0, so never empty.
    std::vector<qsizetype> m_starts{0};
};

} // namespace lornet
