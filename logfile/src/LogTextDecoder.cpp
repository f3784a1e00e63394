#include "LogTextDecoder.h"

#include <QtAlgorithms>

#include "lornet/simd/Vector.h"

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

namespace {

// What a UTF-8 lead byte asks of the bytes after it.
struct Utf8Lead
{
    int needed;          // continuation bytes
    unsigned char lower; // range of the first of them: narrower after E0, ED, F0 and F4
    unsigned char upper;
};

inline bool utf8Lead(unsigned char byte, Utf8Lead &lead)
{
    lead = {0, 0x80, 0xBF};
    if (byte >= 0xC2 && byte <= 0xDF) {
        lead.needed = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        lead.needed = 2;
        if (byte == 0xE0)
            lead.lower = 0xA0; // no overlong forms
        if (byte == 0xED)
            lead.upper = 0x9F; // no surrogates
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        lead.needed = 3;
        if (byte == 0xF0)
            lead.lower = 0x90; // no overlong forms
        if (byte == 0xF4)
            lead.upper = 0x8F; // nothing above U+10FFFF
    }
    return lead.needed > 0;
}

#ifdef LORNET_SSE2
// Puts out sixteen bytes at a time up to the first byte that does not stand
// for the character of the same code: a byte above 0x7F (with
// Windows1252Plain, only one of 0x80-0x9F), or a CR or LF that is not part of
// a CR LF pair (CR LF is put out as it stands). Room for two units a byte was
// made up front, so all sixteen units may be stored.
template<bool Windows1252Plain>
inline void putPlainBytes(const unsigned char *&p, const unsigned char *end, char16_t *&o, bool &afterCr)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i firstPlainHighByte = _mm_set1_epi8(char(0xA0)); // signed: 0x80-0x9F lie below it
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const quint32 crs = quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)));
        const quint32 lfs = quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)));
        const quint32 high = Windows1252Plain ? quint32(_mm_movemask_epi8(_mm_cmplt_epi8(v, firstPlainHighByte)))
                                              : quint32(_mm_movemask_epi8(v));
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
            return;
    }
}
#endif

} // namespace

bool Utf8Validator::feed(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = p + bytes.size();
    while (m_valid && p < end) {
        if (m_needed > 0) {
            const unsigned char byte = *p++;
            if (byte < m_lower || byte > m_upper) {
                m_valid = false;
                break;
            }
            m_lower = 0x80;
            m_upper = 0xBF;
            --m_needed;
            continue;
        }
#ifdef LORNET_SSE2
        // Runs of ASCII sixteen bytes at a time.
        while (end - p >= 16) {
            const quint32 high = quint32(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p))));
            if (high != 0) {
                p += qCountTrailingZeroBits(high);
                break;
            }
            p += 16;
        }
        if (p == end)
            break;
#endif
        const unsigned char byte = *p++;
        if (byte < 0x80)
            continue;
        Utf8Lead lead;
        if (!utf8Lead(byte, lead)) {
            m_valid = false;
            break;
        }
        m_needed = lead.needed;
        m_lower = lead.lower;
        m_upper = lead.upper;
    }
    return m_valid;
}

int utf8SequenceLength(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return -1;
    Utf8Lead lead;
    if (!utf8Lead(static_cast<unsigned char>(bytes[0]), lead))
        return 0;
    for (int i = 1; i <= lead.needed; ++i) {
        if (i >= bytes.size())
            return -1;
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < (i == 1 ? lead.lower : 0x80) || byte > (i == 1 ? lead.upper : 0xBF))
            return 0;
    }
    return lead.needed + 1;
}

void LogTextDecoder::feed(QByteArrayView bytes, QString &out)
{
    if (m_head.isEmpty() && m_markKnown) {
        decode(bytes, out);
        return;
    }
    m_head.append(bytes.data(), bytes.size());
    if (!m_markKnown && m_head.size() < 3)
        return;
    decodeHead(out);
}

void LogTextDecoder::decodeHead(QString &out)
{
    const QByteArray head = std::exchange(m_head, QByteArray());
    qsizetype markLength = 0;
    if (!m_markKnown) {
        const ByteOrderMark mark = detectByteOrderMark(head);
        m_markKnown = true;
        m_encoding = mark.encoding;
        m_encodingKnown = mark.length > 0;
        markLength = mark.length;
    }
    decode(QByteArrayView(head).sliced(markLength), out);
}

bool LogTextDecoder::decideWithoutMark(QByteArrayView fromFirstNonAscii)
{
    const int length = utf8SequenceLength(fromFirstNonAscii);
    bool utf8;
    if (length == 0)
        utf8 = false;
    else if (m_restCheck)
        utf8 = m_restCheck(fromFirstNonAscii);
    else if (length > 0)
        utf8 = true;
    else if (m_inputEnded)
        utf8 = false; // cut off by the end of the input
    else
        return false; // the sequence goes on in the next piece
    m_encoding = utf8 ? TextEncoding::Utf8WithoutMark : TextEncoding::SystemCodePage;
    m_encodingKnown = true;
    m_restCheck = nullptr;
    return true;
}

void LogTextDecoder::finish(QString &out)
{
    m_inputEnded = true;
    if (!m_head.isEmpty() || !m_markKnown)
        decodeHead(out);
    // Without a mark and with nothing but ASCII: Windows-1252.
    m_encodingKnown = true;
    m_restCheck = nullptr;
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
    if (!m_encodingKnown) {
        // No mark: ASCII reads the same either way, the first other byte decides.
        bytes = bytes.sliced(decodeSingleBytes<true>(bytes, end));
        if (!bytes.isEmpty() && !decideWithoutMark(bytes)) {
            m_head = bytes.toByteArray();
            bytes = {};
        }
    }
    if (!bytes.isEmpty()) {
        switch (m_encoding) {
            case TextEncoding::Utf8:
            case TextEncoding::Utf8WithoutMark:
                decodeUtf8(bytes, end);
                break;
            case TextEncoding::Utf16LittleEndian:
            case TextEncoding::Utf16BigEndian:
                decodeUtf16(bytes, end);
                break;
            case TextEncoding::None:
            case TextEncoding::SystemCodePage:
                decodeSingleBytes<false>(bytes, end);
                break;
        }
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

template<bool StopAtNonAscii>
qsizetype LogTextDecoder::decodeSingleBytes(QByteArrayView bytes, char16_t *&out)
{
    // The hot loop of every log without a mark: state kept in locals.
    const auto *const begin = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = begin + bytes.size();
    const auto *p = begin;
    char16_t *o = out;
    bool afterCr = m_afterCr;
    while (p < end) {
#ifdef LORNET_SSE2
        putPlainBytes<!StopAtNonAscii>(p, end, o, afterCr);
        if (p == end)
            break;
#endif
        const unsigned char byte = *p;
        if (StopAtNonAscii && byte >= 0x80)
            break;
        ++p;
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
    return p - begin;
}

// Follows the WHATWG UTF-8 decoder: each maximal invalid subpart becomes one U+FFFD.
void LogTextDecoder::decodeUtf8(QByteArrayView bytes, char16_t *&out)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        if (m_utf8Needed == 0) {
#ifdef LORNET_SSE2
            // Runs of plain ASCII, the bulk of any log, skip the state machine.
            const unsigned char *p = data + i;
            putPlainBytes<false>(p, data + size, out, m_afterCr);
            i = p - data;
            if (i == size)
                break;
#endif
            const unsigned char byte = data[i];
            if (byte > u'\r' && byte < 0x80) {
                char16_t *o = out;
                qsizetype j = i;
                while (j < size && data[j] > u'\r' && data[j] < 0x80)
                    *o++ = data[j++];
                out = o;
                m_afterCr = false;
                i = j;
                continue;
            }
            ++i;
            Utf8Lead lead;
            if (byte < 0x80) {
                put(byte, out);
            } else if (utf8Lead(byte, lead)) {
                m_utf8Needed = lead.needed;
                m_utf8Lower = lead.lower;
                m_utf8Upper = lead.upper;
                m_utf8CodePoint = byte & (0x3F >> lead.needed);
            } else {
                put(ReplacementCharacter, out);
            }
            continue;
        }
        const unsigned char byte = data[i];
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
