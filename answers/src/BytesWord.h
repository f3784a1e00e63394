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

} // namespace lornet
