// Log text files: decoding against plain reference decoders, and load -> save
// -> load keeping text and encoding, for each byte-order mark and for none;
// which texts each encoding holds without loss.
//
// The input's bytes are the file after its mark. They are also read as UTF-16
// code units (little-endian) to make a text that is saved in each encoding and
// loaded back.

#include "FuzzSupport.h"

#include "lornet/logfile/LogText.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <array>

using namespace Qt::StringLiterals;
using lornet::TextEncoding;
using lornet::fuzz::shown;
using lornet::fuzz::withCrLfBreaks;

namespace {

constexpr char16_t Replacement = 0xFFFD;

// Windows-1252 bytes 0x80 to 0x9F; the five it leaves unassigned stand for the
// control characters of the same value.
constexpr std::array<char16_t, 32> Windows1252Upper = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178',
};

// Surrogates that are not part of a pair become U+FFFD.
QString withPairedSurrogates(QStringView text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else {
            out += c.isSurrogate() ? QChar(Replacement) : c;
        }
    }
    return out;
}

QString referenceWindows1252(QByteArrayView bytes)
{
    QString out;
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        out += QChar(b >= 0x80 && b < 0xA0 ? Windows1252Upper[b - 0x80] : char16_t(b));
    }
    return withCrLfBreaks(out);
}

// Units in the given byte order; a byte left over is one invalid character.
QString referenceUtf16(QByteArrayView bytes, bool littleEndian)
{
    QString units;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        units += QChar(littleEndian ? char16_t(first | (second << 8)) : char16_t((first << 8) | second));
    }
    if (bytes.size() % 2 == 1)
        units += QChar(Replacement);
    return withCrLfBreaks(withPairedSurrogates(units));
}

bool windows1252Holds(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return true;
    for (const char16_t mapped : Windows1252Upper) {
        if (mapped == c)
            return true;
    }
    return false;
}

// A text saved in Windows-1252 reads back with "?" for each character that
// the code page cannot hold (a surrogate pair is one character).
QString asWindows1252(QStringView text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += u'?';
            ++i;
        } else {
            out += windows1252Holds(c.unicode()) ? c : QChar(u'?');
        }
    }
    return out;
}

// Windows-1252 holds every character of the text (a surrogate is none it holds).
bool windows1252HoldsAll(QStringView text)
{
    for (const QChar c : text) {
        if (!windows1252Holds(c.unicode()))
            return false;
    }
    return true;
}

// Well-formed UTF-8 by Qt's strict decoder; `text` gets what it decodes.
bool isWellFormedUtf8(QByteArrayView bytes, QString *text = nullptr)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString decoded = decoder.decode(bytes);
    if (text)
        *text = decoded;
    return !decoder.hasError();
}

bool hasNonAscii(QByteArrayView bytes)
{
    for (const char byte : bytes) {
        if (static_cast<unsigned char>(byte) >= 0x80)
            return true;
    }
    return false;
}

QString encodingName(TextEncoding encoding)
{
    switch (encoding) {
        case TextEncoding::None:
            return u"none"_s;
        case TextEncoding::SystemCodePage:
            return u"Windows-1252"_s;
        case TextEncoding::Utf8:
            return u"UTF-8"_s;
        case TextEncoding::Utf8WithoutMark:
            return u"UTF-8 without mark"_s;
        case TextEncoding::Utf16LittleEndian:
            return u"UTF-16LE"_s;
        case TextEncoding::Utf16BigEndian:
            return u"UTF-16BE"_s;
    }
    return u"?"_s;
}

void checkWellFormed(const QString &text, TextEncoding encoding)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        FUZZ_REQUIRE(!c.isSurrogate(),
                     u"%1: a lone surrogate at %2 of %3"_s.arg(encodingName(encoding)).arg(i).arg(shown(text)));
        if (c == u'\r') {
            FUZZ_REQUIRE(i + 1 < text.size() && text[i + 1] == u'\n',
                         u"%1: a CR without LF in %2"_s.arg(encodingName(encoding), shown(text)));
            ++i;
        } else {
            FUZZ_REQUIRE(c != u'\n', u"%1: an LF without CR in %2"_s.arg(encodingName(encoding), shown(text)));
        }
    }
}

// Load -> save -> load of a file that begins with `mark` (or has none).
void checkFileRoundTrip(QByteArrayView mark, QByteArrayView body)
{
    QByteArray file = mark.toByteArray();
    file += body;
    const lornet::DecodedText loaded = lornet::decodeLogText(file);
    const lornet::ByteOrderMark detected = lornet::detectByteOrderMark(file);
    const QByteArrayView content = QByteArrayView(file).sliced(detected.length);
    // Without a mark: UTF-8 when the bytes are well-formed UTF-8 and not all ASCII.
    TextEncoding expectedEncoding = detected.encoding;
    if (detected.length == 0 && hasNonAscii(content) && isWellFormedUtf8(content))
        expectedEncoding = TextEncoding::Utf8WithoutMark;
    FUZZ_REQUIRE(loaded.encoding == expectedEncoding,
                 u"decoded as %1, expected %2"_s.arg(encodingName(loaded.encoding), encodingName(expectedEncoding)));
    const QString name = encodingName(loaded.encoding);
    checkWellFormed(loaded.text, loaded.encoding);

    // The decoders against the plain ones written here; UTF-8 only where the
    // bytes are valid, as ways to count invalid sequences differ.
    QString expected;
    bool known = true;
    switch (loaded.encoding) {
        case TextEncoding::None:
        case TextEncoding::SystemCodePage:
            expected = referenceWindows1252(content);
            break;
        case TextEncoding::Utf8WithoutMark:
            isWellFormedUtf8(content, &expected);
            expected = withCrLfBreaks(expected);
            break;
        case TextEncoding::Utf16LittleEndian:
        case TextEncoding::Utf16BigEndian:
            expected = referenceUtf16(content, loaded.encoding == TextEncoding::Utf16LittleEndian);
            break;
        case TextEncoding::Utf8: {
            QStringDecoder decoder(QStringDecoder::Utf8,
                                   QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
            const QString strict = decoder.decode(content);
            known = !decoder.hasError() && !strict.contains(QChar(Replacement));
            expected = withCrLfBreaks(strict);
            break;
        }
    }
    if (known) {
        FUZZ_REQUIRE(loaded.text == expected,
                     u"%1: decoded %2, expected %3"_s.arg(name, shown(loaded.text), shown(expected)));
    }

    const QByteArray saved = lornet::encodeLogText(loaded.text, loaded.encoding);
    FUZZ_REQUIRE(saved.startsWith(lornet::byteOrderMark(loaded.encoding)), u"%1: saved without its mark"_s.arg(name));
    const lornet::DecodedText reloaded = lornet::decodeLogText(saved);
    FUZZ_REQUIRE(reloaded.encoding == loaded.encoding,
                 u"%1: reloaded as %2"_s.arg(name, encodingName(reloaded.encoding)));
    FUZZ_REQUIRE(reloaded.text == loaded.text,
                 u"%1: reloaded %2, loaded %3"_s.arg(name, shown(reloaded.text), shown(loaded.text)));
    if (loaded.encoding == TextEncoding::SystemCodePage) {
        FUZZ_REQUIRE(lornet::encodeLogText(loaded.text, TextEncoding::None) == saved,
                     u"no encoding saves other than the code page"_s);
    }
}

// Save -> load of any text: what comes back is the text with CR LF breaks,
// unpaired surrogates replaced and, in Windows-1252, "?" for what it cannot hold.
void checkTextRoundTrip(QStringView text, TextEncoding encoding)
{
    const QByteArray saved = lornet::encodeLogText(text, encoding);
    const lornet::DecodedText loaded = lornet::decodeLogText(saved);
    const QString name = encodingName(encoding);
    const bool holdsAll = encoding != TextEncoding::SystemCodePage || windows1252HoldsAll(text);
    FUZZ_REQUIRE(lornet::canEncodeWithoutLoss(text, encoding) == holdsAll,
                 u"%1: text %2 said to be held: %3"_s.arg(name, shown(text)).arg(!holdsAll));
    // A text whose bytes begin like a mark reads back as marked: no file
    // without a mark can hold it.
    if ((encoding == TextEncoding::SystemCodePage || encoding == TextEncoding::Utf8WithoutMark)
        && lornet::detectByteOrderMark(saved).length > 0)
        return;
    if (encoding == TextEncoding::SystemCodePage) {
        // Nor can one hold a Windows-1252 text whose bytes are well-formed UTF-8.
        if (hasNonAscii(saved) && isWellFormedUtf8(saved)) {
            FUZZ_REQUIRE(
                loaded.encoding == TextEncoding::Utf8WithoutMark,
                u"%1: text %2 read back as %3, not as UTF-8"_s.arg(name, shown(text), encodingName(loaded.encoding)));
            return;
        }
        const QString expected = withCrLfBreaks(asWindows1252(text));
        FUZZ_REQUIRE(
            loaded.encoding == encoding && loaded.text == expected,
            u"%1: text %2 read back as %3, expected %4"_s.arg(name, shown(text), shown(loaded.text), shown(expected)));
        return;
    }
    const QString expected = withCrLfBreaks(withPairedSurrogates(text));
    // UTF-8 without a mark of a text that is all ASCII reads back as Windows-1252.
    if (encoding == TextEncoding::Utf8WithoutMark && !hasNonAscii(saved))
        encoding = TextEncoding::SystemCodePage;
    FUZZ_REQUIRE(loaded.encoding == encoding && loaded.text == expected,
                 u"%1: text %2 read back as %3 in %4, expected %5"_s.arg(
                     name, shown(text), shown(loaded.text), encodingName(loaded.encoding), shown(expected)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView body(reinterpret_cast<const char *>(data), qsizetype(size));
    checkFileRoundTrip({}, body);
    for (const TextEncoding encoding :
         {TextEncoding::Utf8, TextEncoding::Utf16LittleEndian, TextEncoding::Utf16BigEndian})
        checkFileRoundTrip(lornet::byteOrderMark(encoding), body);

    QString text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text += QChar(char16_t(data[i] | (data[i + 1] << 8)));
    for (const TextEncoding encoding : {TextEncoding::SystemCodePage, TextEncoding::Utf8, TextEncoding::Utf8WithoutMark,
                                        TextEncoding::Utf16LittleEndian, TextEncoding::Utf16BigEndian})
        checkTextRoundTrip(text, encoding);
    return 0;
}
