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
class EditableLines final : public LineSource
{
public:
    EditableLines() = default;

    // Takes a plain text. CR LF, a lone CR or LF, and the characters a text
    // document also breaks paragraphs at (U+2029, U+FDD0, U+FDD1) are line
    // breaks; a text that has only CR LF breaks is kept as it is, not copied.
    void setText(const QString &text);
    // Replaces `removed` document characters at document position `position`
    // by `inserted`, whose line breaks are U+2029.
    void replace(qsizetype position, qsizetype removed, QStringView inserted);

    // The text with CR LF between lines.
    const QString &text() const { return m_text; }
    // The length of the text in document characters (a break counts one).
    qsizetype documentLength() const { return m_text.size() - (qsizetype(m_starts.size()) - 1); }

    // LineSource: the last line is not counted when it is empty.
    qint64 lineCount() const override;
    QStringView line(qint64 index) override;

private:
    // The line that holds document position `position`.
    qsizetype lineAtDocumentPosition(qsizetype position) const;

    QString m_text;
    // Where each line begins in m_text; the first at 0, so never empty.
    std::vector<qsizetype> m_starts{0};
};

} // namespace lornet
