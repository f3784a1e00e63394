#include "CharWidthCache.h"

#include <QString>

#include <cmath>

namespace lornet {

namespace {

constexpr qreal Units = 64; // per pixel

} // namespace

CharWidthCache::CharWidthCache(const QFont &font)
    : m_metrics(font)
    , m_advances(0x10000, Unknown)
{
}

qint64 CharWidthCache::measure(QStringView text, qsizetype &index)
{
    const QChar c = text[index];
    if (c.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
        const qreal pair = m_metrics.horizontalAdvance(text.sliced(index, 2).toString());
        ++index;
        return qint64(std::ceil(pair * Units));
    }
    const qint64 advance = qint64(std::ceil(m_metrics.horizontalAdvance(c) * Units));
    // Surrogates are measured with their partner each time; the rest once.
    if (!c.isSurrogate() && advance < CachedLimit)
        m_advances[c.unicode()] = quint16(advance);
    return advance;
}

int CharWidthCache::textWidth(QStringView text)
{
    const char16_t *characters = text.utf16();
    const quint16 *advances = m_advances.data();
    const qsizetype size = text.size();
    qint64 width = 0;
    qsizetype i = 0;
    // Four at a time while all four are known: a known advance never has the
    // top bit set, Unknown has.
    for (; i + 4 <= size; i += 4) {
        const quint32 a0 = advances[characters[i]];
        const quint32 a1 = advances[characters[i + 1]];
        const quint32 a2 = advances[characters[i + 2]];
        const quint32 a3 = advances[characters[i + 3]];
        if ((a0 | a1 | a2 | a3) & CachedLimit)
            break;
        width += a0 + a1 + a2 + a3;
    }
    for (; i < size; ++i) {
        const quint16 advance = advances[characters[i]];
        if (advance < CachedLimit) [[likely]]
            width += advance;
        else
            width += measure(text, i);
    }
    return int((width + qint64(Units) - 1) / qint64(Units));
}

} // namespace lornet
