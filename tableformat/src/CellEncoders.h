#pragma once

// The cell encoders of the row writer: each writes one cell's text, UTF-16 or
// Latin-1 bytes, as UTF-8 in an output format, quoted or escaped as that
// format needs, into room the caller has made (MaxBytesPerUnit bytes a unit
// plus CellFrame). Plain ASCII runs are copied sixteen units at a time.

#include "lornet/simd/Vector.h"
#include "lornet/tableformat/OutputFormat.h"

#include <QLatin1StringView>
#include <QStringView>
#include <QtAlgorithms>

#include <cstring>

namespace lornet::cells {

// The most bytes one UTF-16 code unit can take in any format: "\u001f" in JSON.
constexpr qsizetype MaxBytesPerUnit = 6;
// Separator and quotes around one cell, and room for a block of eight bytes.
constexpr qsizetype CellFrame = 3 + 8;

// Writes the character at p (not ASCII) as UTF-8 and moves p past it. A
// surrogate without its partner becomes U+FFFD, so the output is always
// valid UTF-8.
inline char *putNonAscii(const char16_t *&p, const char16_t *end, char *out)
{
    const char32_t c = *p++;
    if (c < 0x800) {
        *out++ = char(0xC0 | (c >> 6));
        *out++ = char(0x80 | (c & 0x3F));
        return out;
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
        if (c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
            const char32_t code = 0x10000 + ((c - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
            *out++ = char(0xF0 | (code >> 18));
            *out++ = char(0x80 | ((code >> 12) & 0x3F));
            *out++ = char(0x80 | ((code >> 6) & 0x3F));
            *out++ = char(0x80 | (code & 0x3F));
            return out;
        }
        *out++ = char(0xEF);
        *out++ = char(0xBF);
        *out++ = char(0xBD);
        return out;
    }
    *out++ = char(0xE0 | (c >> 12));
    *out++ = char(0x80 | ((c >> 6) & 0x3F));
    *out++ = char(0x80 | (c & 0x3F));
    return out;
}

// Writes the Latin-1 character at p (not ASCII) as UTF-8 and moves p past it.
inline char *putNonAscii(const char *&p, const char *, char *out)
{
    const auto c = static_cast<unsigned char>(*p++);
    *out++ = char(0xC0 | (c >> 6));
    *out++ = char(0x80 | (c & 0x3F));
    return out;
}

// A unit's character code: Latin-1 bytes are unsigned.
inline char16_t codeOf(char16_t unit)
{
    return unit;
}
inline char16_t codeOf(char byte)
{
    return static_cast<unsigned char>(byte);
}

inline char *put(char *out, char a, char b)
{
    out[0] = a;
    out[1] = b;
    return out + 2;
}

#ifdef LORNET_SSE2
// Sixteen units packed into bytes: printable ASCII stays itself; every other
// unit becomes a byte below 0x20 (units of 0x8000 and up become 0) or of 0x80
// and up, so it is still told apart.
inline __m128i packUnits(const char16_t *p, const char16_t *q)
{
    return _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)),
                            _mm_loadu_si128(reinterpret_cast<const __m128i *>(q)));
}

// One bit for every packed byte that is not printable ASCII or is `a` or `b`.
template<char16_t a, char16_t b>
inline quint32 unplainBytes(__m128i bytes)
{
    // Compared as signed bytes, those of 0x80 and up lie below 0x20 too.
    const __m128i special = _mm_or_si128(
        _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(char(a))), _mm_cmpeq_epi8(bytes, _mm_set1_epi8(char(b)))));
    return quint32(_mm_movemask_epi8(special));
}
#endif

// Copies units that are printable ASCII and neither `a` nor `b` as bytes;
// returns where it stopped: at `end` or at the first unit that needs care.
// May write up to 16 bytes past what it copies when 16 or more units are
// left, up to 8 otherwise: within the room made for the cell.
template<char16_t a, char16_t b>
inline const char16_t *copyPlainAscii(const char16_t *p, const char16_t *const end, char *&out)
{
    static_assert(a < 0x80 && b < 0x80);
#ifdef LORNET_SSE2
    const qsizetype length = end - p;
    if (length >= 16) {
        for (; end - p >= 16; p += 16, out += 16) {
            const __m128i bytes = packUnits(p, p + 8);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), bytes);
            if (const quint32 unplain = unplainBytes<a, b>(bytes)) {
                const int plain = qCountTrailingZeroBits(unplain);
                out += plain;
                return p + plain;
            }
        }
        if (p < end) {
            // The last sixteen units again, overlapping those done: no unit-by-unit tail.
            const qsizetype done = 16 - (end - p);
            const __m128i bytes = packUnits(end - 16, end - 8);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out - done), bytes);
            if (const quint32 unplain = unplainBytes<a, b>(bytes) >> done) {
                const int plain = qCountTrailingZeroBits(unplain);
                out += plain;
                return p + plain;
            }
            out += end - p;
        }
        return end;
    }
    if (length >= 8) {
        // The first eight and the last eight units, overlapping when fewer than sixteen.
        const __m128i bytes = packUnits(p, end - 8);
        if (!unplainBytes<a, b>(bytes)) {
            _mm_storel_epi64(reinterpret_cast<__m128i *>(out), bytes);
            _mm_storel_epi64(reinterpret_cast<__m128i *>(out + length - 8), _mm_srli_si128(bytes, 8));
            out += length;
            return end;
        }
    } else if (length >= 4) {
        // The first four and the last four units, overlapping when fewer than eight.
        const __m128i units = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)),
                                                 _mm_loadl_epi64(reinterpret_cast<const __m128i *>(end - 4)));
        const __m128i bytes = _mm_packus_epi16(units, units);
        if (!(unplainBytes<a, b>(bytes) & 0xFF)) {
            const qint32 first = _mm_cvtsi128_si32(bytes);
            const qint32 last = _mm_cvtsi128_si32(_mm_srli_si128(bytes, 4));
            std::memcpy(out + length - 4, &last, 4);
            std::memcpy(out, &first, 4);
            out += length;
            return end;
        }
    }
#endif
    for (; p < end; ++p) {
        const char16_t c = *p;
        if (c < 0x20 || c >= 0x80 || c == a || c == b)
            return p;
        *out++ = char(c);
    }
    return p;
}

// The same for Latin-1 bytes, which need no packing. Unless `checked`, the
// caller knows every byte to be plain and none is looked at.
template<char16_t a, char16_t b, bool checked = true>
Q_ALWAYS_INLINE const char *copyPlainAscii(const char *p, const char *const end, char *&out)
{
    static_assert(a < 0x80 && b < 0x80);
#ifdef LORNET_SSE2
    const auto unplainBytes = [](__m128i bytes) -> quint32 {
        if constexpr (checked)
            return cells::unplainBytes<a, b>(bytes);
        return 0;
    };
    const qsizetype length = end - p;
    if (length >= 16) {
        for (; end - p >= 16; p += 16, out += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), bytes);
            if (const quint32 unplain = unplainBytes(bytes)) {
                const int plain = qCountTrailingZeroBits(unplain);
                out += plain;
                return p + plain;
            }
        }
        if (p < end) {
            // The last sixteen bytes again, overlapping those done.
            const qsizetype done = 16 - (end - p);
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(end - 16));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out - done), bytes);
            if (const quint32 unplain = unplainBytes(bytes) >> done) {
                const int plain = qCountTrailingZeroBits(unplain);
                out += plain;
                return p + plain;
            }
            out += end - p;
        }
        return end;
    }
    if (length >= 8) {
        // The first eight and the last eight bytes, overlapping when fewer than sixteen.
        const __m128i bytes = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)),
                                                 _mm_loadl_epi64(reinterpret_cast<const __m128i *>(end - 8)));
        if (!unplainBytes(bytes)) {
            _mm_storel_epi64(reinterpret_cast<__m128i *>(out), bytes);
            _mm_storel_epi64(reinterpret_cast<__m128i *>(out + length - 8), _mm_srli_si128(bytes, 8));
            out += length;
            return end;
        }
    } else if (length >= 4) {
        // The first four and the last four bytes, overlapping when fewer than eight.
        qint32 first;
        qint32 last;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, end - 4, 4);
        const __m128i bytes = _mm_unpacklo_epi32(_mm_cvtsi32_si128(first), _mm_cvtsi32_si128(last));
        if (!(unplainBytes(bytes) & 0xFF)) {
            std::memcpy(out + length - 4, &last, 4);
            std::memcpy(out, &first, 4);
            out += length;
            return end;
        }
    }
#endif
    for (; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (checked && (c < 0x20 || c >= 0x80 || c == a || c == b))
            return p;
        *out++ = char(c);
    }
    return p;
}

// The encoders below take the units of a cell, UTF-16 (char16_t) or Latin-1 (char).
template<typename Unit>
inline char *encodeCsvCellQuoting(const Unit *p, const Unit *const end, char *out)
{
    bool quoted = false;
    for (const Unit *q = p; q < end; ++q) {
        if (*q == ',' || *q == '"' || *q == '\r' || *q == '\n') {
            quoted = true;
            break;
        }
    }
    if (quoted)
        *out++ = '"';
    while (p < end) {
        const char16_t c = codeOf(*p);
        if (c < 0x80) {
            if (c == u'"')
                *out++ = '"';
            *out++ = char(c);
            ++p;
        } else {
            out = putNonAscii(p, end, out);
        }
    }
    if (quoted)
        *out++ = '"';
    return out;
}

template<typename Unit>
Q_ALWAYS_INLINE char *encodeCsvCell(const Unit *const begin, const Unit *const end, char *out)
{
    // Most cells are plain ASCII without a comma or quote: copy them straight.
    char *const cellStart = out;
    const Unit *p = copyPlainAscii<u',', u'"'>(begin, end, out);
    if (p == end)
        return out;
    // Quoted when a comma, quote, CR or LF follows; most often the unit copying stopped at.
    bool quoted = false;
    for (const Unit *q = p; q < end && !quoted; ++q)
        quoted = *q == ',' || *q == '"' || *q == '\r' || *q == '\n';
    if (!quoted)
        return encodeCsvCellQuoting(begin, end, cellStart);
    // Quoted: plain runs copied in blocks between the quotes that are doubled.
    out = cellStart;
    *out++ = '"';
    p = begin;
    while ((p = copyPlainAscii<u'"', u'"'>(p, end, out)) < end) {
        const char16_t c = codeOf(*p);
        if (c == u'"') {
            out = put(out, '"', '"');
            ++p;
        } else if (c < 0x80) {
            *out++ = char(c);
            ++p;
        } else {
            out = putNonAscii(p, end, out);
        }
    }
    *out++ = '"';
    return out;
}

template<typename Unit>
Q_ALWAYS_INLINE char *encodeTsvCell(const Unit *p, const Unit *const end, char *out)
{
    while ((p = copyPlainAscii<u'\\', u'\\'>(p, end, out)) < end) {
        switch (const char16_t c = codeOf(*p)) {
            case u'\\':
                out = put(out, '\\', '\\');
                ++p;
                break;
            case u'\t':
                out = put(out, '\\', 't');
                ++p;
                break;
            case u'\r':
                out = put(out, '\\', 'r');
                ++p;
                break;
            case u'\n':
                out = put(out, '\\', 'n');
                ++p;
                break;
            default:
                if (c < 0x80) {
                    *out++ = char(c);
                    ++p;
                } else {
                    out = putNonAscii(p, end, out);
                }
                break;
        }
    }
    return out;
}

template<typename Unit>
inline char *encodeJsonCell(const Unit *p, const Unit *const end, char *out)
{
    static constexpr char hex[] = "0123456789abcdef";
    *out++ = '"';
    while ((p = copyPlainAscii<u'"', u'\\'>(p, end, out)) < end) {
        const char16_t c = codeOf(*p);
        if (c >= 0x80) {
            out = putNonAscii(p, end, out);
            continue;
        }
        ++p;
        switch (c) {
            case u'"':
                out = put(out, '\\', '"');
                break;
            case u'\\':
                out = put(out, '\\', '\\');
                break;
            case u'\b':
                out = put(out, '\\', 'b');
                break;
            case u'\f':
                out = put(out, '\\', 'f');
                break;
            case u'\n':
                out = put(out, '\\', 'n');
                break;
            case u'\r':
                out = put(out, '\\', 'r');
                break;
            case u'\t':
                out = put(out, '\\', 't');
                break;
            default:
                if (c >= 0x20) {
                    *out++ = char(c);
                } else {
                    std::memcpy(out, "\\u00", 4);
                    out[4] = hex[c >> 4];
                    out[5] = hex[c & 0xF];
                    out += 6;
                }
                break;
        }
    }
    *out++ = '"';
    return out;
}

inline char *encodeCsvCell(QStringView text, char *out)
{
    return encodeCsvCell(text.utf16(), text.utf16() + text.size(), out);
}
inline char *encodeTsvCell(QStringView text, char *out)
{
    return encodeTsvCell(text.utf16(), text.utf16() + text.size(), out);
}
inline char *encodeJsonCell(QStringView text, char *out)
{
    return encodeJsonCell(text.utf16(), text.utf16() + text.size(), out);
}
Q_ALWAYS_INLINE char *encodeCsvCell(QLatin1StringView text, char *out)
{
    return encodeCsvCell(text.data(), text.data() + text.size(), out);
}
Q_ALWAYS_INLINE char *encodeTsvCell(QLatin1StringView text, char *out)
{
    return encodeTsvCell(text.data(), text.data() + text.size(), out);
}
inline char *encodeJsonCell(QLatin1StringView text, char *out)
{
    return encodeJsonCell(text.data(), text.data() + text.size(), out);
}

// A cell of bytes known to be plain ASCII that neither TSV nor JSON escapes
// (no control, backslash or double quote): as TSV, and quoted as JSON.
Q_ALWAYS_INLINE char *encodePlainCell(QLatin1StringView text, char *out)
{
    copyPlainAscii<u'\\', u'"', false>(text.data(), text.data() + text.size(), out);
    return out;
}
Q_ALWAYS_INLINE char *encodePlainJsonCell(QLatin1StringView text, char *out)
{
    *out++ = '"';
    out = encodePlainCell(text, out);
    *out++ = '"';
    return out;
}

inline char separatorOf(OutputFormat format)
{
    return format == OutputFormat::Tsv ? '\t' : ',';
}

inline const char *rowEndOf(OutputFormat format)
{
    switch (format) {
        case OutputFormat::Csv:
            return "\r\n";
        case OutputFormat::Tsv:
            return "\n";
        case OutputFormat::Json:
            return "]\n";
    }
    return "\n";
}

inline char *encodeCell(OutputFormat format, QStringView text, char *out)
{
    switch (format) {
        case OutputFormat::Csv:
            return encodeCsvCell(text, out);
        case OutputFormat::Tsv:
            return encodeTsvCell(text, out);
        case OutputFormat::Json:
            return encodeJsonCell(text, out);
    }
    return out;
}

} // namespace lornet::cells
