/*
 * Converts between Latin-1 bytes and UTF-16 units, and tells whether a text can be narrowed. With
 * SSE2 the functions take sixteen units a step and leave the remainder to a plain loop, which does
 * the whole text where SSE2 is left out. narrowToLatin1 checks nothing itself, so fitsLatin1 has
 * to hold for its input.
 */
#pragma once

#include "lornet/simd/Vector.h"

#include <QtGlobal>

namespace lornet::simd {

// Widens `length` Latin-1 characters to UTF-16 at `to`.
inline void widenLatin1(const char *from, qsizetype length, char16_t *to)
{
    qsizetype i = 0;
#ifdef LORNET_SSE2
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= length; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i + 8), _mm_unpackhi_epi8(bytes, zero));
    }
#endif
    for (; i < length; ++i)
        to[i] = static_cast<unsigned char>(from[i]);
}

// Whether all `length` units at `from` are below U+0100.
inline bool fitsLatin1(const char16_t *from, qsizetype length)
{
    qsizetype i = 0;
#ifdef LORNET_SSE2
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF00));
    for (; i + 16 <= length; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i + 8));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(a, b), high), _mm_setzero_si128())) != 0xFFFF)
            return false;
    }
#endif
    // The bits are gathered with OR, so one unit above 0xFF leaves a high bit set: 0x41 | 0x100 is
    // 0x141. An empty text passes.
    char16_t any = 0;
    for (; i < length; ++i)
        any |= from[i];
    return any <= 0xFF;
}

// Narrows `length` units, all below U+0100, to Latin-1 at `to`.
inline void narrowToLatin1(const char16_t *from, qsizetype length, char *to)
{
    qsizetype i = 0;
#ifdef LORNET_SSE2
    for (; i + 16 <= length; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i + 8));
        // Saturates instead of truncating: a unit of 0x100 would give 0xFF here but 0x00 in the
        // loop below, so the two agree only below 0x100.
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i), _mm_packus_epi16(a, b));
    }
#endif
    for (; i < length; ++i)
        to[i] = static_cast<char>(from[i]);
}

} // namespace lornet::simd
