#pragma once

#include "lornet/logfile/LogText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace lornet {

// Decodes the bytes of a log text file piece by piece: the first bytes decide
// the encoding by their byte-order mark, every invalid or truncated sequence
// becomes U+FFFD, and every line break (CR LF, lone CR, lone LF) comes out as
// CR LF. Output never ends between the CR and the LF of a break.
//
// Without a mark, ASCII is decoded as it comes (it reads the same in
// Windows-1252 and UTF-8) and the encoding is decided at the first byte that
// is not ASCII. With a rest check, the check decides (see setRestCheck). Without
// one, only the bytes the decoder has seen can decide: the input is UTF-8 when
// that byte begins a well-formed multi-byte sequence, else Windows-1252. A
// later invalid sequence then becomes U+FFFD like any in a marked file.
class LogTextDecoder
{
public:
    // Given the bytes fed so far from the first non-ASCII byte on, tells
    // whether these and all the input still to come are well-formed UTF-8.
    // Called at most once, only when the first sequence is not already invalid.
    using RestCheck = std::function<bool(QByteArrayView fedFromFirstNonAscii)>;
    void setRestCheck(RestCheck check) { m_restCheck = std::move(check); }

    void feed(QByteArrayView bytes, QString &out);
    void finish(QString &out);

    // SystemCodePage until the encoding has been decided.
    TextEncoding encoding() const { return m_encoding; }
    // Whether the encoding has been decided: by a mark, at the first non-ASCII
    // byte, or at the end of the input.
    bool encodingKnown() const { return m_encodingKnown; }

private:
    // Decodes the bytes held back, deciding the mark first when it is not known yet.
    void decodeHead(QString &out);
    bool decideWithoutMark(QByteArrayView fromFirstNonAscii);
    void decode(QByteArrayView bytes, QString &out);
    // These write through `out` into space the caller made: at most two units a byte.
    void decodeUtf8(QByteArrayView bytes, char16_t *&out);
    void decodeUtf16(QByteArrayView bytes, char16_t *&out);
    // Decodes Windows-1252; with StopAtNonAscii, only up to the first byte above
    // 0x7F. Returns the number of bytes decoded.
    template<bool StopAtNonAscii>
    qsizetype decodeSingleBytes(QByteArrayView bytes, char16_t *&out);
    void put(char16_t unit, char16_t *&out);
    void putCodePoint(char32_t codePoint, char16_t *&out);
    void putUtf16Unit(char16_t unit, char16_t *&out);

    TextEncoding m_encoding = TextEncoding::SystemCodePage;
    bool m_markKnown = false;
    bool m_encodingKnown = false;
    bool m_inputEnded = false;
    RestCheck m_restCheck;
    // Bytes held back: the first ones until the mark can be decided, or a
    // first non-ASCII sequence not yet complete.
    QByteArray m_head;
    bool m_afterCr = false; // the last character put was a CR

    // UTF-8 state of a sequence begun in an earlier piece.
    int m_utf8Needed = 0;
    int m_utf8Seen = 0;
    char32_t m_utf8CodePoint = 0;
    unsigned char m_utf8Lower = 0x80;
    unsigned char m_utf8Upper = 0xBF;

    // UTF-16 state: a byte waiting for its partner, a high surrogate waiting for its low one.
    int m_oddByte = -1;
    char16_t m_highSurrogate = 0;
};

// Tells piece by piece whether bytes are well-formed UTF-8, by the decoder's
// rules: no overlong forms, no encoded surrogates, nothing above U+10FFFF.
class Utf8Validator
{
public:
    // False from the first invalid byte on.
    bool feed(QByteArrayView bytes);
    // The verdict on all bytes fed; a sequence cut off by the end is invalid.
    bool finish() const { return m_valid && m_needed == 0; }

private:
    bool m_valid = true;
    int m_needed = 0;
    unsigned char m_lower = 0x80;
    unsigned char m_upper = 0xBF;
};

// The length (2 to 4) of the well-formed multi-byte UTF-8 sequence that
// `bytes` begin with; 0 when they begin with no such sequence; -1 when they
// end before that can be told.
int utf8SequenceLength(QByteArrayView bytes);

// The Unicode character of a Windows-1252 byte (the five unassigned bytes map
// to the C1 controls of the same value, as Windows maps them).
char16_t windows1252ToUnicode(unsigned char byte);

} // namespace lornet
