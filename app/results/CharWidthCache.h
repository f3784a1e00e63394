#pragma once

#include "lornet/answers/CellText.h"

#include <QFontMetricsF>
#include <QStringView>

#include <vector>

namespace lornet {

// Measures text widths for one font by adding up the advances of its
// characters, each measured once and kept in 1/64 pixels. Fast enough to
// measure every cell of a big table; ignores kerning, which only ever makes
// the result a little wider.
class CharWidthCache
{
public:
    explicit CharWidthCache(const QFont &font);

    // Whether this processor adds up ASCII advances 32 at a time.
    static bool usesWideSum();
    // Sums one character at a time only, as on a processor without the wide sum.
    void setWideSumEnabled(bool enabled) { m_wideSum = enabled && usesWideSum(); }

    // The width of a one-line text in pixels, rounded up.
    int textWidth(CellText text);
    // The widths of several texts, as textWidth gives them.
    void textWidths(const QStringView *texts, qsizetype count, int *widths);

private:
    // Measures the character at `index` (a surrogate pair as one; `index` then
    // moves to its second half) and caches it where it can.
    qint64 measure(QStringView text, qsizetype &index);
    template<typename Char>
    int widthOf(const Char *characters, qsizetype size);

    static constexpr quint16 Unknown = 0xFFFF;
    // Advances from this on (512 pixels) are not kept: a kept one never has the top bit set.
    static constexpr quint16 CachedLimit = 0x8000;

    QFontMetricsF m_metrics;
    std::vector<quint16> m_advances;
    bool m_wideSum = usesWideSum();
};

} // namespace lornet
