#pragma once

#include <QStringView>

#include <algorithm>

namespace lornet::simd {

// Finds the CRs and LFs of a text from its front to its back: the one scan
// for line breaks that every reader of lines calls. A line break is CR LF, a
// lone CR or a lone LF; telling them apart is left to the caller, which
// looks at the unit after a CR.
//
// QStringView::indexOf looks for one character with Qt's own vector code. A
// scan of eight units at a time for both, written here with SSE2, filled a
// window with a log of 1,000,000 records only 2% sooner, so the library does
// it: the next CR and the next LF are each kept until the scan passes them,
// and every unit is read at most twice.
class LineBreakScanner
{
public:
    explicit LineBreakScanner(QStringView text)
        : m_text(text)
    {
    }

    // The place of the first CR or LF at or after `from`; the text's size when
    // none follows. `from` never goes back from one call to the next.
    qsizetype next(qsizetype from)
    {
        if (m_nextCr < from)
            m_nextCr = find(u'\r', from);
        if (m_nextLf < from)
            m_nextLf = find(u'\n', from);
        return std::min(m_nextCr, m_nextLf);
    }

private:
    qsizetype find(char16_t unit, qsizetype from) const
    {
        const qsizetype at = m_text.indexOf(QChar(unit), from);
        return at < 0 ? m_text.size() : at;
    }

    QStringView m_text;
    qsizetype m_nextCr = -1;
    qsizetype m_nextLf = -1;
};

} // namespace lornet::simd
