#include "CharWidthCache.h"

#include "lornet/simd/Cpu.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace lornet {

namespace {

constexpr qreal Units = 64; // per pixel

#ifdef LORNET_AVX512
// The advances of the 128 ASCII characters as four 32-entry tables, which
// AVX-512 word permutes look up 32 characters at a time.
struct AsciiTables
{
    __m512i t0, t1, t2, t3;
};

LORNET_AVX512_TARGET inline AsciiTables loadAsciiTables(const quint16 *asciiAdvances)
{
    return {_mm512_loadu_si512(asciiAdvances), _mm512_loadu_si512(asciiAdvances + 32),
            _mm512_loadu_si512(asciiAdvances + 64), _mm512_loadu_si512(asciiAdvances + 96)};
}

// Up to 32 characters as words, those past `lanes` zero.
LORNET_AVX512_TARGET inline __m512i loadUnits(__mmask32 lanes, const char16_t *characters)
{
    return _mm512_maskz_loadu_epi16(lanes, characters);
}
LORNET_AVX512_TARGET inline __m512i loadUnits(__mmask32 lanes, const uchar *characters)
{
    // The four words of bytes each to the low half of a 128-bit lane, where
    // unpacking widens them in order.
    const __m512i bytes = _mm512_maskz_loadu_epi8(__mmask64(lanes), characters);
    const __m512i spread = _mm512_maskz_permutexvar_epi64(0xFF, _mm512_set_epi64(7, 3, 6, 2, 5, 1, 4, 0), bytes);
    return _mm512_unpacklo_epi8(spread, _mm512_setzero_si512());
}

// Adds up the advances of the text's characters 32 at a time. Stops before the
// first 32 that hold a character beyond ASCII or one whose advance is not
// known; returns where it stopped.
template<typename Char>
LORNET_AVX512_TARGET inline qsizetype addAsciiAdvances(const AsciiTables &tables, const Char *characters,
                                                       qsizetype size, qint64 &width)
{
    const __m512i beyondAscii = _mm512_set1_epi16(short(0xFF80));
    const __m512i upperHalf = _mm512_set1_epi16(64);
    const __m512i unknownBit = _mm512_set1_epi16(short(0x8000));
    const __m512i ones = _mm512_set1_epi16(1);
    __m512i sums = _mm512_setzero_si512();
    qsizetype at = 0;
    while (at < size) {
        const qsizetype left = size - at;
        const __mmask32 lanes = left >= 32 ? ~__mmask32(0) : __mmask32((quint64(1) << left) - 1);
        const __m512i units = loadUnits(lanes, characters + at);
        if (_mm512_test_epi16_mask(units, beyondAscii))
            break;
        const __m512i lower = _mm512_permutex2var_epi16(tables.t0, units, tables.t1);
        const __m512i upper = _mm512_permutex2var_epi16(tables.t2, units, tables.t3);
        __m512i advances = _mm512_mask_blend_epi16(_mm512_test_epi16_mask(units, upperHalf), lower, upper);
        advances = _mm512_maskz_mov_epi16(lanes, advances);
        if (_mm512_test_epi16_mask(advances, unknownBit))
            break;
        // Known advances are below 0x8000: pairs add up without overflow.
        sums = _mm512_add_epi32(sums, _mm512_madd_epi16(advances, ones));
        at += left >= 32 ? 32 : left;
    }
    // The sixteen sums folded into the lowest: halves, quarters, then within 128 bits.
    sums = _mm512_add_epi32(sums, _mm512_maskz_shuffle_i64x2(0xFF, sums, sums, 0x4E));
    sums = _mm512_add_epi32(sums, _mm512_maskz_shuffle_i64x2(0xFF, sums, sums, 0xB1));
    __m128i quarter = _mm512_maskz_extracti32x4_epi32(0xF, sums, 0);
    quarter = _mm_add_epi32(quarter, _mm_shuffle_epi32(quarter, 0x4E));
    quarter = _mm_add_epi32(quarter, _mm_shuffle_epi32(quarter, 0xB1));
    width += _mm_cvtsi128_si32(quarter);
    return at;
}

template<typename Char>
LORNET_AVX512_TARGET qsizetype addAsciiAdvancesWide(const quint16 *asciiAdvances, const Char *characters,
                                                    qsizetype size, qint64 &width)
{
    return addAsciiAdvances(loadAsciiTables(asciiAdvances), characters, size, width);
}

// The widths of the texts in 1/64 pixels, -1 for those that hold a character
// beyond ASCII or one whose advance is not known.
LORNET_AVX512_TARGET void asciiWidthsWide(const quint16 *asciiAdvances, const QStringView *texts, qsizetype count,
                                          qint64 *widths)
{
    const AsciiTables tables = loadAsciiTables(asciiAdvances);
    for (qsizetype i = 0; i < count; ++i) {
        qint64 width = 0;
        const qsizetype size = texts[i].size();
        widths[i] = addAsciiAdvances(tables, texts[i].utf16(), size, width) == size ? width : -1;
    }
}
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
#ifdef LORNET_AVX512
    return simd::hasAvx512();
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

void CharWidthCache::textWidths(const QStringView *texts, qsizetype count, int *widths)
{
#ifdef LORNET_AVX512
    constexpr qsizetype Batch = 16;
    if (m_wideSum) {
        for (qsizetype first = 0; first < count; first += Batch) {
            const qsizetype batch = std::min(Batch, count - first);
            qint64 units[Batch];
            asciiWidthsWide(m_advances.data(), texts + first, batch, units);
            for (qsizetype i = 0; i < batch; ++i) {
                widths[first + i]
                    = units[i] >= 0 ? int((units[i] + qint64(Units) - 1) / qint64(Units)) : textWidth(texts[first + i]);
            }
        }
        return;
    }
#endif
    for (qsizetype i = 0; i < count; ++i)
        widths[i] = textWidth(texts[i]);
}

int CharWidthCache::textWidth(CellText text)
{
    return text.visit([this](auto units) { return widthOf(units.data(), qsizetype(units.size())); });
}

template<typename Char>
int CharWidthCache::widthOf(const Char *characters, qsizetype size)
{
    const quint16 *advances = m_advances.data();
    qint64 width = 0;
    qsizetype i = 0;
#ifdef LORNET_AVX512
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
        if (advance < CachedLimit) [[likely]] {
            width += advance;
        } else if constexpr (sizeof(Char) == 1) {
            // No surrogates in Latin-1: the character alone.
            const char16_t unit = characters[i];
            qsizetype only = 0;
            width += measure(QStringView(&unit, 1), only);
        } else {
            width += measure(QStringView(characters, size), i);
        }
    }
    return int((width + qint64(Units) - 1) / qint64(Units));
}

} // namespace lornet
