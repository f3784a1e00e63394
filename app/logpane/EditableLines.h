#pragma once

#include "lornet/analysis/LineSource.h"

#include <QString>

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

    // The text with CR LF between lines.
    const QString &text() const { return m_text; }
    // The length of the text in document characters (a break counts one).
    qsizetype documentLength() const { return m_text.size() - (qsizetype(m_starts.size()) - 1); }

    // LineSource: the last line is not counted when it is empty.
    qint64 lineCount() const override;
    QStringView line(qint64 index) override;
    bool readsConcurrently() const override { return true; }
    bool holdsAllLines() const override { return true; }

    // The lines a caret can stand on: an empty last line counts here.
    qsizetype paragraphCount() const { return qsizetype(m_starts.size()); }
    // A paragraph's whole text, however long, without its break.
    QStringView paragraph(qsizetype index) const;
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
    template<bool FromDocument>
    void replaceRange(qsizetype position, qsizetype removed, QStringView inserted);

    QString m_text;
    // Where each line begins in m_text; the first at 0, so never empty.
    std::vector<qsizetype> m_starts{0};
};

} // namespace lornet
