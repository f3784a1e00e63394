/*
 * Keeps a text with CR LF breaks beside an index of its line starts, and translates between two
 * ways of counting: a break is two characters in the stored text but one in a document position.
 * setText() builds both from scratch; replace() changes both together, finding the lines it
 * touches with lineAtDocumentPosition(). The reading methods rely on every start after the first
 * standing right behind a CR LF.
 */
#include "EditableLines.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

constexpr char16_t Separator = QChar::ParagraphSeparator;
// A text document breaks paragraphs at these too (its frame marks).
constexpr char16_t FrameStart = 0xFDD0;
constexpr char16_t FrameEnd = 0xFDD1;

bool isDocumentBreak(char16_t c)
{
    return c == Separator || c == FrameStart || c == FrameEnd;
}

} // namespace

void EditableLines::setText(const QString &text)
{
    const char16_t *in = QStringView(text).utf16();
    const qsizetype size = text.size();
    m_starts.assign(1, 0);
    // Looks for a break other than CR LF, noting line starts on the way. If the loop ends early, i
    // marks the first such break and the starts before it stay valid.
    qsizetype i = 0;
    for (; i < size; ++i) {
        const char16_t c = in[i];
        if (c == u'\r' && i + 1 < size && in[i + 1] == u'\n') {
            ++i;
            m_starts.push_back(i + 1);
        } else if (c == u'\r' || c == u'\n' || isDocumentBreak(c)) {
            break;
        }
    }
    if (i == size) {
        m_text = text;
        return;
    }

    // Other breaks: write the text anew with CR LF, with room for typing.
    QString converted;
    // At worst each character from i on is a break and doubles, which makes i + 2 * (size - i).
    converted.reserve(2 * size - i + 1024);
    converted.append(QStringView(text).left(i));
    for (; i < size; ++i) {
        const char16_t c = in[i];
        if (c == u'\r' && i + 1 < size && in[i + 1] == u'\n')
            ++i;
        if (c == u'\r' || c == u'\n' || isDocumentBreak(c)) {
            converted.append(u"\r\n");
            m_starts.push_back(converted.size());
        } else {
            converted.append(QChar(c));
        }
    }
    m_text = std::move(converted);
}

qsizetype EditableLines::lineAtDocumentPosition(qsizetype position) const
{
    // Line i begins at document position m_starts[i] - i, as each break before it is one character shorter there.
    qsizetype low = 0;
    qsizetype high = qsizetype(m_starts.size()) - 1;
    while (low < high) {
        // Rounded up, so that low = middle always moves on when two lines are left.
        const qsizetype middle = (low + high + 1) / 2;
        if (m_starts[middle] - middle <= position)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

void EditableLines::replace(qsizetype position, qsizetype removed, QStringView inserted)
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
        if (isDocumentBreak(c.unicode()) || c == u'\r' || c == u'\n') {
            replacement.append(u"\r\n");
            addedStarts.push_back(begin + replacement.size());
        } else {
            replacement.append(c);
        }
    }
    m_text.replace(begin, end - begin, replacement);

    const qsizetype shift = replacement.size() - (end - begin);
    // Starts behind the edit are shifted before any are erased, while lastLine still indexes them
    // correctly. Those of lines first + 1 to last lost their break and go; the new ones take their
    // place, which keeps the index ascending.
    for (auto it = m_starts.begin() + lastLine + 1; it != m_starts.end(); ++it)
        *it += shift;
    const auto gone = m_starts.erase(m_starts.begin() + firstLine + 1, m_starts.begin() + lastLine + 1);
    m_starts.insert(gone, addedStarts.begin(), addedStarts.end());
}

qint64 EditableLines::lineCount() const
{
    const qint64 count = qint64(m_starts.size());
    // A last start at the very end of the text means an empty last line, so an empty text has 0
    // lines.
    return m_starts.back() == m_text.size() ? count - 1 : count;
}

QStringView EditableLines::line(qint64 index)
{
    if (index < 0 || index >= lineCount())
        return {};
    const qsizetype begin = m_starts[index];
    // The two characters before the next start are this line's CR LF; the last line has none. The
    // view is cut at MaxLineLength and holds only until the text next changes.
    const qsizetype end = index + 1 < qint64(m_starts.size()) ? m_starts[index + 1] - 2 : m_text.size();
    return QStringView(m_text).sliced(begin, qMin(end - begin, MaxLineLength));
}

} // namespace lornet
