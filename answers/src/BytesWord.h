#pragma once

#include "lornet/simd/Vector.h"

#include <QtGlobal>

#include <cstring>

namespace lornet {

// Eight characters below U+0100, as Latin-1 bytes or as UTF-16 units, in the
// bytes of one word, the first lowest: the same word for the same characters
// in either form, for hashes that must not tell the forms apart.
inline quint64 bytesWord(const uchar *bytes)
{
    quint64 word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}
inline quint64 bytesWord(const char16_t *units)
{
#ifdef LORNET_SSE2
    const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units));
    return quint64(_mm_cvtsi128_si64(_mm_packus_epi16(eight, eight)));
#else
    quint64 word = 0;
    for (int i = 0; i < 8; ++i)
        word |= quint64(units[i]) << (8 * i);
    return word;
#endif
}
// The first `count` (below eight) of them, the rest of the word zero.
inline quint64 bytesWord(const uchar *bytes, qsizetype count)
{
    quint64 word = 0;
    if (count > 0)
        std::memcpy(&word, bytes, size_t(count));
    return word;
}
inline quint64 bytesWord(const char16_t *units, qsizetype count)
{
    quint64 word = 0;
    for (qsizetype i = 0; i < count; ++i)
        word |= quint64(units[i]) << (8 * i);
    return word;
}

// Four of them in the low half of a word.
inline quint64 bytesHalfWord(const uchar *bytes)
{
    quint32 half;
    std::memcpy(&half, bytes, sizeof half);
    return half;
}
inline quint64 bytesHalfWord(const char16_t *units)
{
    return quint64(units[0]) | quint64(units[1]) << 8 | quint64(units[2]) << 16 | quint64(units[3]) << 24;
}

// The end of a text of `size` characters that a hash going eight at a time
// has not taken, as one word: the last eight, overlapping what went before,
// in a text of eight or more; else the whole text, without reading past it.
template<typename Char>
inline quint64 lastBytesWord(const Char *text, qsizetype size)
{
    if (size >= 8)
        return bytesWord(text + size - 8);
    if (size >= 4)
        return bytesHalfWord(text) | bytesHalfWord(text + size - 4) << 32;
    return bytesWord(text, size);
}

} // namespace lornet
