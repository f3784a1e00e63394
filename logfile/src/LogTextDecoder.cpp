#include "LogTextDecoder.h"

#include <QtAlgorithms>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace lornet {

namespace {

constexpr char16_t ReplacementCharacter = 0xFFFD;

constexpr char16_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

char16_t windows1252ToUnicode(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? Windows1252High[byte - 0x80] : char16_t(byte);
}

void LogTextDecoder::feed(QByteArrayView bytes, QString &out)
{
    if (!m_encodingKnown) {
        m_head.append(bytes.data(), bytes.size());
        if (m_head.size() < 3)
            return;
        const QByteArray head = std::exchange(m_head, QByteArray());
        decideEncoding(head, out);
        return;
    }
    decode(bytes, out);
}

void LogTextDecoder::decideEncoding(QByteArrayView bytes, QString &out)
{
    const ByteOrderMark mark = detectByteOrderMark(bytes);
    m_encoding = mark.encoding;
    m_encodingKnown = true;
    decode(bytes.sliced(mark.length), out);
}

void LogTextDecoder::finish(QString &out)
{
    if (!m_encodingKnown)
        decideEncoding(std::exchange(m_head, QByteArray()), out);
    // A sequence cut off by the end of the input is one invalid character each.
    int replacements = 0;
    if (m_utf8Needed > 0)
        ++replacements;
    if (m_highSurrogate)
        ++replacements;
    if (m_oddByte >= 0)
        ++replacements;
    m_utf8Needed = m_utf8Seen = 0;
    m_highSurrogate = 0;
    m_oddByte = -1;
    if (replacements > 0) {
        m_afterCr = false;
        out.append(QString(replacements, QChar(ReplacementCharacter)));
    }
}

void LogTextDecoder::decode(QByteArrayView bytes, QString &out)
{
    if (bytes.isEmpty())
        return;
    // No byte gives more than two UTF-16 units (a CR becomes CR LF), so the
    // output is written through a pointer into space made up front.
    const qsizetype oldSize = out.size();
    out.resize(oldSize + 2 * bytes.size() + 4);
    char16_t *const begin = reinterpret_cast<char16_t *>(out.data());
    char16_t *end = begin + oldSize;
    switch (m_encoding) {
    case TextEncoding::Utf8:
        decodeUtf8(bytes, end);
        break;
    case TextEncoding::Utf16LittleEndian:
    case TextEncoding::Utf16BigEndian:
        decodeUtf16(bytes, end);
        break;
    case TextEncoding::None:
    case TextEncoding::SystemCodePage:
        decodeWindows1252(bytes, end);
        break;
    }
    out.resize(end - begin);
}

inline void LogTextDecoder::put(char16_t unit, char16_t *&out)
{
    if (unit == u'\n') {
        if (!m_afterCr) {
            *out++ = u'\r';
            *out++ = u'\n';
        }
        m_afterCr = false;
        return;
    }
    if (unit == u'\r') {
        *out++ = u'\r';
        *out++ = u'\n';
        m_afterCr = true;
        return;
    }
    m_afterCr = false;
    *out++ = unit;
}

void LogTextDecoder::putCodePoint(char32_t codePoint, char16_t *&out)
{
    if (codePoint < 0x10000) {
        put(char16_t(codePoint), out);
        return;
    }
    m_afterCr = false;
    const char32_t offset = codePoint - 0x10000;
    *out++ = char16_t(0xD800 + (offset >> 10));
    *out++ = char16_t(0xDC00 + (offset & 0x3FF));
}

void LogTextDecoder::decodeWindows1252(QByteArrayView bytes, char16_t *&out)
{
    // The hot loop of every log without a mark: state kept in locals.
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = p + bytes.size();
    char16_t *o = out;
    bool afterCr = m_afterCr;
    while (p < end) {
#ifdef __SSE2__
        // Sixteen bytes at a time up to the first byte that does not map to
        // the character of the same code: one of 0x80-0x9F, or a CR or LF
        // that is not part of a CR LF pair (CR LF is put out as it stands).
        // Room for two units a byte was made up front, so all sixteen units
        // may be stored.
        const __m128i zero = _mm_setzero_si128();
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i firstPlainHighByte = _mm_set1_epi8(char(0xA0)); // signed: 0x80-0x9F lie below it
        while (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const quint32 crs = quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)));
            const quint32 lfs = quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)));
            const quint32 high = quint32(_mm_movemask_epi8(_mm_cmplt_epi8(v, firstPlainHighByte)));
            // A CR whose LF is the next byte of these sixteen, an LF whose CR is the
            // byte before among them; a CR last or an LF first is left to the
            // byte-by-byte path, which knows about the neighbouring bytes.
            const quint32 pairedCrs = crs & (lfs >> 1);
            const quint32 pairedLfs = lfs & (crs << 1);
            const quint32 mask = high | (crs ^ pairedCrs) | (lfs ^ pairedLfs);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(o), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(o + 8), _mm_unpackhi_epi8(v, zero));
            const int plain = mask ? qCountTrailingZeroBits(mask) : 16;
            if (plain > 0)
                afterCr = false;
            o += plain;
            p += plain;
            if (mask)
                break;
        }
        if (p == end)
            break;
#endif
        const unsigned char byte = *p++;
        if (byte == u'\n') {
            if (!afterCr) {
                *o++ = u'\r';
                *o++ = u'\n';
            }
            afterCr = false;
        } else if (byte == u'\r') {
            *o++ = u'\r';
            *o++ = u'\n';
            afterCr = true;
        } else {
            *o++ = windows1252ToUnicode(byte);
            afterCr = false;
        }
    }
    out = o;
    m_afterCr = afterCr;
}

// Follows the WHATWG UTF-8 decoder: each maximal invalid subpart becomes one U+FFFD.
void LogTextDecoder::decodeUtf8(QByteArrayView bytes, char16_t *&out)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const unsigned char byte = data[i];
        if (m_utf8Needed == 0 && byte > u'\r' && byte < 0x80) {
            // Runs of plain ASCII, the bulk of any log, skip the state machine.
            char16_t *p = out;
            qsizetype j = i;
            while (j < size && data[j] > u'\r' && data[j] < 0x80)
                *p++ = data[j++];
            out = p;
            m_afterCr = false;
            i = j;
            continue;
        }
        if (m_utf8Needed == 0) {
            ++i;
            if (byte < 0x80) {
                put(byte, out);
            } else if (byte >= 0xC2 && byte <= 0xDF) {
                m_utf8Needed = 1;
                m_utf8CodePoint = byte & 0x1F;
            } else if (byte >= 0xE0 && byte <= 0xEF) {
                if (byte == 0xE0)
                    m_utf8Lower = 0xA0;
                if (byte == 0xED)
                    m_utf8Upper = 0x9F;
                m_utf8Needed = 2;
                m_utf8CodePoint = byte & 0x0F;
            } else if (byte >= 0xF0 && byte <= 0xF4) {
                if (byte == 0xF0)
                    m_utf8Lower = 0x90;
                if (byte == 0xF4)
                    m_utf8Upper = 0x8F;
                m_utf8Needed = 3;
                m_utf8CodePoint = byte & 0x07;
            } else {
                put(ReplacementCharacter, out);
            }
            continue;
        }
        if (byte < m_utf8Lower || byte > m_utf8Upper) {
            // The byte is not consumed: it may begin the next sequence.
            m_utf8Needed = m_utf8Seen = 0;
            m_utf8CodePoint = 0;
            m_utf8Lower = 0x80;
            m_utf8Upper = 0xBF;
            put(ReplacementCharacter, out);
            continue;
        }
        ++i;
        m_utf8Lower = 0x80;
        m_utf8Upper = 0xBF;
        m_utf8CodePoint = (m_utf8CodePoint << 6) | (byte & 0x3F);
        if (++m_utf8Seen < m_utf8Needed)
            continue;
        const char32_t codePoint = m_utf8CodePoint;
        m_utf8Needed = m_utf8Seen = 0;
        m_utf8CodePoint = 0;
        putCodePoint(codePoint, out);
    }
}

void LogTextDecoder::putUtf16Unit(char16_t unit, char16_t *&out)
{
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (m_highSurrogate) {
        const char16_t pending = std::exchange(m_highSurrogate, char16_t(0));
        if (low) {
            m_afterCr = false;
            *out++ = pending;
            *out++ = unit;
            return;
        }
        put(ReplacementCharacter, out);
    }
    if (high) {
        m_highSurrogate = unit;
        return;
    }
    put(low ? ReplacementCharacter : unit, out);
}

void LogTextDecoder::decodeUtf16(QByteArrayView bytes, char16_t *&out)
{
    const bool littleEndian = m_encoding == TextEncoding::Utf16LittleEndian;
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    const auto unitOf = [littleEndian](unsigned char first, unsigned char second) {
        return littleEndian ? char16_t(first | (second << 8)) : char16_t((first << 8) | second);
    };
    if (m_oddByte >= 0 && size > 0) {
        putUtf16Unit(unitOf(static_cast<unsigned char>(m_oddByte), data[0]), out);
        m_oddByte = -1;
        i = 1;
    }
    for (; i + 1 < size; i += 2)
        putUtf16Unit(unitOf(data[i], data[i + 1]), out);
    if (i < size)
        m_oddByte = data[i];
}

} // namespace lornet
