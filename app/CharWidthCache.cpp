#include "CharWidthCache.h"

#include <QString>

#include <cmath>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define LORNET_WIDE_ASCII_SUM 1
#endif

namespace lornet {

namespace {

constexpr qreal Units = 64; // per pixel

#ifdef LORNET_WIDE_ASCII_SUM
// Adds up the advances of the text's characters 32 at a time with AVX-512
// word permutes, which look up four 32-entry tables at once: the advances of
// the 128 ASCII characters. Stops before the first 32 that hold a character
// beyond ASCII or one whose advance is not known; returns where it stopped.
__attribute__((target("avx512f,avx512bw"))) qsizetype addAsciiAdvancesWide(const quint16 *asciiAdvances,
                                                                              const char16_t *characters,
                                                                              qsizetype size, qint64 &width)
{
    const __m512i table0 = _mm512_loadu_si512(asciiAdvances);
    const __m512i table1 = _mm512_loadu_si512(asciiAdvances + 32);
    const __m512i table2 = _mm512_loadu_si512(asciiAdvances + 64);
    const __m512i table3 = _mm512_loadu_si512(asciiAdvances + 96);
    const __m512i beyondAscii = _mm512_set1_epi16(short(0xFF80));
    const __m512i upperHalf = _mm512_set1_epi16(64);
    const __m512i unknownBit = _mm512_set1_epi16(short(0x8000));
    const __m512i ones = _mm512_set1_epi16(1);
    __m512i sums = _mm512_setzero_si512();
    qsizetype at = 0;
    while (at < size) {
        const qsizetype left = size - at;
        const __mmask32 lanes = left >= 32 ? ~__mmask32(0) : __mmask32((quint64(1) << left) - 1);
        const __m512i units = _mm512_maskz_loadu_epi16(lanes, characters + at);
        if (_mm512_test_epi16_mask(units, beyondAscii))
            break;
        const __m512i lower = _mm512_permutex2var_epi16(table0, units, table1);
        const __m512i upper = _mm512_permutex2var_epi16(table2, units, table3);
        __m512i advances = _mm512_mask_blend_epi16(_mm512_test_epi16_mask(units, upperHalf), lower, upper);
        advances = _mm512_maskz_mov_epi16(lanes, advances);
        if (_mm512_test_epi16_mask(advances, unknownBit))
            break;
        // Known advances are below 0x8000: pairs add up without overflow.
        sums = _mm512_add_epi32(sums, _mm512_madd_epi16(advances, ones));
        at += left >= 32 ? 32 : left;
    }
    qint32 lanes[16];
    _mm512_storeu_si512(lanes, sums);
    for (const qint32 lane : lanes)
        width += lane;
    return at;
}

const bool wideAsciiSum = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}();
#endif

} // namespace

CharWidthCache::CharWidthCache(const QFont &font)
    : m_metrics(font)
    , m_advances(0x10000, Unknown)
{
    // ASCII at once: the quick sum looks its advances up in one table.
    for (char16_t c = 0; c < 128; ++c) {
        qsizetype index = 0;
        (void)measure(QStringView(&c, 1), index);
    }
}

bool CharWidthCache::usesWideSum()
{
#ifdef LORNET_WIDE_ASCII_SUM
    return wideAsciiSum;
#else
    return false;
#endif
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
#ifdef LORNET_WIDE_ASCII_SUM
    if (m_wideSum && size >= 8)
        i = addAsciiAdvancesWide(advances, characters, size, width);
#endif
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
