#pragma once

#include "lornet/simd/Vector.h"

#include <QStringView>
#include <QtAlgorithms>

#include <algorithm>

namespace lornet::simd {

// Finds the CRs and LFs of a text from its front to its back: the one scan
// for line breaks that every reader of lines calls. A line break is CR LF, a
// lone CR or a lone LF; telling them apart is left to the caller, which
// looks at the unit after a CR.
class LineBreakScanner
{
public:
    explicit LineBreakScanner(QStringView text)
        : m_text(text.utf16())
        , m_size(text.size())
    {
    }

    // The place of the first CR or LF at or after `from`; the text's size when
    // none follows. `from` never goes back from one call to the next.
    qsizetype next(qsizetype from)
    {
#ifdef LORNET_SSE2
        // Eight units at a time: lines are long, breaks are few.
        const __m128i lf = _mm_set1_epi16(u'\n');
        const __m128i cr = _mm_set1_epi16(u'\r');
        qsizetype at = from;
        for (; m_size - at >= 8; at += 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(m_text + at));
            const int breaks = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(units, lf), _mm_cmpeq_epi16(units, cr)));
            if (breaks != 0)
                return at + qCountTrailingZeroBits(quint32(breaks)) / 2;
        }
        for (; at < m_size; ++at) {
            if (m_text[at] == u'\n' || m_text[at] == u'\r')
                return at;
        }
        return m_size;
#else
        // QStringView::indexOf looks for one character, with Qt's own vector
        // code: the next CR and the next LF are each kept until `from` passes
        // them, so every unit is read at most twice.
        if (m_nextCr < from)
            m_nextCr = find(u'\r', from);
        if (m_nextLf < from)
            m_nextLf = find(u'\n', from);
        return std::min(m_nextCr, m_nextLf);
#endif
    }

private:
#ifndef LORNET_SSE2
    qsizetype find(char16_t unit, qsizetype from) const
    {
        const qsizetype at = QStringView(m_text, m_size).indexOf(QChar(unit), from);
        return at < 0 ? m_size : at;
    }

    qsizetype m_nextCr = -1;
    qsizetype m_nextLf = -1;
#endif
    const char16_t *m_text;
    qsizetype m_size;
};

} // namespace lornet::simd
