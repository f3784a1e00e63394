#include "CharWidthCache.h"

#include <QString>

#include <cmath>

namespace lornet {

CharWidthCache::CharWidthCache(const QFont &font)
    : m_metrics(font)
    , m_advances(0x10000, -1.0f)
{
}

qreal CharWidthCache::advance(char16_t character)
{
    float &cached = m_advances[character];
    if (cached < 0)
        cached = float(m_metrics.horizontalAdvance(QChar(character)));
    return cached;
}

int CharWidthCache::textWidth(QStringView text)
{
    qreal width = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate()) {
            width += m_metrics.horizontalAdvance(text.sliced(i, 2).toString());
            ++i;
        } else {
            width += advance(c.unicode());
        }
    }
    return int(std::ceil(width));
}

} // namespace lornet
