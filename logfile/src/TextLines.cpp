#include "lornet/logfile/TextLines.h"

#include "lornet/simd/LineBreaks.h"

namespace lornet {

TextLines::TextLines(QString text)
{
    setText(std::move(text));
}

void TextLines::setText(QString text)
{
    m_text = std::move(text);
    m_starts.clear();
    const char16_t *const data = reinterpret_cast<const char16_t *>(m_text.constData());
    const qsizetype size = m_text.size();
    m_starts.reserve(size_t(size / 40 + 2));
    m_starts.push_back(0);
    simd::LineBreakScanner scanner(m_text);
    for (qsizetype i = scanner.next(0); i < size; i = scanner.next(i)) {
        // The break at i: CR LF, lone CR or lone LF.
        if (data[i] == u'\r' && i + 1 < size && data[i + 1] == u'\n')
            ++i;
        m_starts.push_back(++i);
    }
    // Line i runs from m_starts[i] to the break before m_starts[i + 1]; the
    // text after the last break is a line only when it is not empty.
    const qsizetype breaks = qsizetype(m_starts.size()) - 1;
    const bool lastLineEmpty = m_starts.back() == size;
    m_count = lastLineEmpty ? breaks : breaks + 1;
    if (!lastLineEmpty)
        m_starts.push_back(size);
}

qint64 TextLines::lineCount() const
{
    return m_count;
}

QStringView TextLines::fullLine(qint64 index) const
{
    if (index < 0 || index >= m_count)
        return {};
    const qsizetype start = m_starts[size_t(index)];
    qsizetype end = m_starts[size_t(index) + 1];
    // Strip the break: CR LF, lone LF or lone CR (the last line of a text may have none).
    if (end > start && m_text[end - 1] == u'\n') {
        --end;
        if (end > start && m_text[end - 1] == u'\r')
            --end;
    } else if (end > start && m_text[end - 1] == u'\r') {
        --end;
    }
    return QStringView(m_text).sliced(start, end - start);
}

QStringView TextLines::line(qint64 index)
{
    return fullLine(index).left(MaxLineLength);
}

} // namespace lornet
