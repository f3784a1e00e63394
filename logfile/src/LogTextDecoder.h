#pragma once

#include "lornet/logfile/LogText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace lornet {

// Decodes the bytes of a log text file piece by piece: the first bytes decide
// the encoding by their byte-order mark, every invalid or truncated sequence
// becomes U+FFFD, and every line break (CR LF, lone CR, lone LF) comes out as
// CR LF. Output never ends between the CR and the LF of a break.
class LogTextDecoder
{
public:
    void feed(QByteArrayView bytes, QString &out);
    void finish(QString &out);

    // SystemCodePage until a mark has been seen.
    TextEncoding encoding() const { return m_encoding; }
    // Whether enough bytes have come (or the input has ended) to decide the encoding.
    bool encodingKnown() const { return m_encodingKnown; }

private:
    void decideEncoding(QByteArrayView bytes, QString &out);
    void decode(QByteArrayView bytes, QString &out);
    // These write through `out` into space the caller made: at most two units a byte.
    void decodeUtf8(QByteArrayView bytes, char16_t *&out);
    void decodeUtf16(QByteArrayView bytes, char16_t *&out);
    void decodeWindows1252(QByteArrayView bytes, char16_t *&out);
    void put(char16_t unit, char16_t *&out);
    void putCodePoint(char32_t codePoint, char16_t *&out);
    void putUtf16Unit(char16_t unit, char16_t *&out);

    TextEncoding m_encoding = TextEncoding::SystemCodePage;
    bool m_encodingKnown = false;
    QByteArray m_head;           // first bytes, until the mark can be decided
    bool m_afterCr = false;      // the last character put was a CR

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

// The Unicode character of a Windows-1252 byte (the five unassigned bytes map
// to the C1 controls of the same value, as Windows maps them).
char16_t windows1252ToUnicode(unsigned char byte);

} // namespace lornet
