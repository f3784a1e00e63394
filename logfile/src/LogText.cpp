#include "lornet/logfile/LogText.h"

#include "LogTextDecoder.h"
#include "lornet/analysis/Error.h"
#include "lornet/analysis/Messages.h"
#include "lornet/analysis/Parallel.h"
#include "lornet/logfile/InputFile.h"
#include "lornet/logfile/LoadProgress.h"
#include "lornet/logfile/OutputFile.h"
#include "lornet/simd/Latin1.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#include <unistd.h>

namespace lornet {

ByteOrderMark detectByteOrderMark(QByteArrayView bytes)
{
    // The three marks begin with different bytes, so at most one can match.
    if (bytes.startsWith(QByteArrayView("\xEF\xBB\xBF")))
        return {TextEncoding::Utf8, 3};
    if (bytes.startsWith(QByteArrayView("\xFF\xFE")))
        return {TextEncoding::Utf16LittleEndian, 2};
    if (bytes.startsWith(QByteArrayView("\xFE\xFF")))
        return {TextEncoding::Utf16BigEndian, 2};
    return {TextEncoding::SystemCodePage, 0};
}

QByteArray byteOrderMark(TextEncoding encoding)
{
    switch (encoding) {
        case TextEncoding::Utf8:
            return QByteArray("\xEF\xBB\xBF");
        case TextEncoding::Utf16LittleEndian:
            return QByteArray("\xFF\xFE");
        case TextEncoding::Utf16BigEndian:
            return QByteArray("\xFE\xFF");
        case TextEncoding::None:
        case TextEncoding::SystemCodePage:
        case TextEncoding::Utf8WithoutMark:
            break;
    }
    return QByteArray();
}

DecodedText decodeLogText(QByteArrayView bytes, LoadProgress *progress)
{
    constexpr qsizetype Piece = 1 << 20;
    LogTextDecoder decoder;
    QString text;
    // Most logs grow only by the CR of each LF. Decoding a piece first makes room
    // for two units a byte, so the reserve covers that too: no piece reallocates.
    // (Sized by the input, not the piece: a short text gets no 4 MB buffer.)
    text.reserve(bytes.size() + bytes.size() / 16 + 2 * qMin(Piece, bytes.size()) + 16);
    qsizetype fed = 0;
    // Without a mark, the bytes from the first non-ASCII one to the end decide.
    decoder.setRestCheck([bytes, &fed](QByteArrayView fedFromFirstNonAscii) {
        Utf8Validator validator;
        return validator.feed(fedFromFirstNonAscii) && validator.feed(bytes.sliced(fed)) && validator.finish();
    });
    while (fed < bytes.size()) {
        if (progress)
            progress->throwIfCancelled();
        const QByteArrayView piece = bytes.sliced(fed, qMin(Piece, bytes.size() - fed));
        // Moved on before feed(), because the rest check reads `fed` through its reference:
        // bytes.sliced(fed) has to begin just after the piece being fed, or that piece would be
        // validated twice.
        fed += piece.size();
        decoder.feed(piece, text);
        if (progress)
            progress->advance(piece.size());
    }
    // Pure ASCII is decided only at the end of the input, so the encoding is asked for after
    // finish().
    decoder.finish(text);
    return {std::move(text), decoder.encoding()};
}

namespace {

// Failed reads and seeks are reported in the same words as a failed open.
[[noreturn]] void throwReadFailed(const QFile &file)
{
    throw Error(messages::cannotOpenFile(QFileInfo(file.fileName()).absoluteFilePath(), file.errorString()));
}

// Reads up to `buffer`'s size; returns the bytes read, empty at the end.
QByteArrayView readPiece(QFile &file, QByteArray &buffer)
{
    const qint64 got = file.read(buffer.data(), buffer.size());
    if (got < 0 || file.error() != QFileDevice::NoError)
        throwReadFailed(file);
    // The view points into `buffer` and holds only until the next read into it.
    return QByteArrayView(buffer).first(got);
}

constexpr qsizetype FilePiece = 1 << 20;

// Feeds an open file's bytes from its position to the end to `decoder`, with
// the rest check decodeLogFile describes; `decoded(piece)` takes each piece
// of the bytes once the decoder has been fed it.
template<typename Decoded>
void feedLogFile(QFile &file, LogTextDecoder &decoder, LoadProgress *progress, Decoded decoded)
{
    QByteArray buffer(FilePiece, Qt::Uninitialized);
    // Without a mark, the bytes from the first non-ASCII one to the end decide:
    // those still unread are read once here, then the file goes back to where it was.
    decoder.setRestCheck([&file](QByteArrayView fedFromFirstNonAscii) {
        Utf8Validator validator;
        if (!validator.feed(fedFromFirstNonAscii))
            return false;
        const qint64 resumeAt = file.pos();
        QByteArray rest(FilePiece, Qt::Uninitialized);
        bool valid = true;
        for (QByteArrayView piece = readPiece(file, rest); valid && !piece.isEmpty(); piece = readPiece(file, rest))
            valid = validator.feed(piece);
        if (!file.seek(resumeAt))
            throwReadFailed(file);
        return valid && validator.finish();
    });
    for (;;) {
        if (progress)
            progress->throwIfCancelled();
        const QByteArrayView piece = readPiece(file, buffer);
        if (piece.isEmpty())
            break;
        decoded(piece);
        if (progress)
            progress->advance(2 * piece.size());
    }
}

} // namespace

DecodedText decodeLogFile(QFile &file, LoadProgress *progress)
{
    const qint64 size = qMax<qint64>(file.size() - file.pos(), 0);
    LogTextDecoder decoder;
    QString text;
    // As decodeLogText reserves: no piece reallocates.
    text.reserve(size + size / 16 + 2 * qMin(FilePiece, size) + 16);
    feedLogFile(file, decoder, progress, [&](QByteArrayView piece) { decoder.feed(piece, text); });
    decoder.finish(text);
    return {std::move(text), decoder.encoding()};
}

namespace {

// Whether [begin, end) of a text holds only ASCII and every line break in it
// is a CR LF; a CR at its end and an LF at its start are the caller's to
// pair with the bytes around.
bool isPlainAscii(const char *text, qsizetype begin, qsizetype end)
{
    quint64 seen = 0;
    qsizetype i = begin;
    for (; i + 8 <= end; i += 8) {
        quint64 word;
        std::memcpy(&word, text + i, sizeof word);
        seen |= word;
    }
    for (; i < end; ++i)
        seen |= quint64(static_cast<unsigned char>(text[i]));
    if (seen & 0x8080808080808080ULL)
        return false;
    for (const void *found = std::memchr(text + begin, '\r', size_t(end - begin)); found;) {
        const qsizetype at = static_cast<const char *>(found) - text;
        if (at + 1 >= end)
            break;
        if (text[at + 1] != '\n')
            return false;
        found = std::memchr(text + at + 1, '\r', size_t(end - at - 1));
    }
    for (const void *found = std::memchr(text + begin, '\n', size_t(end - begin)); found;) {
        const qsizetype at = static_cast<const char *>(found) - text;
        if (at > begin && text[at - 1] != '\r')
            return false;
        found = at + 1 < end ? std::memchr(text + at + 1, '\n', size_t(end - at - 1)) : nullptr;
    }
    return true;
}

// Reads `size` bytes of a regular file from `offset` into `text`, in parts on
// all cores, and tells whether they are all ASCII with CR LF breaks and the
// file ends there: then they decode to themselves, as Windows-1252 without a
// mark, and no decoding is needed. Each byte read counts once on `progress`;
// `counted` tells how many were.
bool readPlainAscii(QFile &file, qint64 offset, qsizetype size, char *text, LoadProgress *progress,
                    std::atomic<qint64> &counted)
{
    constexpr qsizetype Part = 8 << 20;
    const int handle = file.handle();
    if (handle < 0)
        return false;
    const qsizetype parts = (size + Part - 1) / Part;
    std::atomic<bool> plain = true;
    const auto readPart = [&](qsizetype part) {
        if (!plain)
            return; // the decoding reads it all anyway
        if (progress)
            progress->throwIfCancelled();
        const qsizetype begin = part * Part;
        const qsizetype end = qMin(size, begin + Part);
        for (qsizetype done = begin; done < end;) {
            const ssize_t got = ::pread(handle, text + done, size_t(end - done), offset + done);
            if (got <= 0) {
                plain = false; // a read that fails or ends early: the decoding reads again and tells
                return;
            }
            done += got;
        }
        if (progress)
            progress->advance(end - begin);
        counted += end - begin;
        if (!isPlainAscii(text, begin, end))
            plain = false;
    };
    runInParts(parts, readPart);
    if (!plain)
        return false;
    // The breaks where parts meet, and at both ends of the text.
    if (text[size - 1] == '\r' || text[0] == '\n')
        return false;
    for (qsizetype part = 1; part < parts; ++part) {
        const qsizetype at = part * Part;
        if ((text[at - 1] == '\r') != (text[at] == '\n'))
            return false;
    }
    char after;
    return ::pread(handle, &after, 1, offset + size) == 0;
}

} // namespace

DecodedCompactText decodeLogFileCompact(QFile &file, LoadProgress *progress)
{
    const qint64 start = file.pos();
    const qint64 size = qMax<qint64>(file.size() - start, 0);
    const qsizetype room = size + size / 16 + 16;
    // Each piece is decoded into a small buffer that stays in the cache, and
    // packed one byte a character while the text fits; at the first
    // character that does not, the text so far is widened once.
    QString piece;
    piece.reserve(2 * qMin(FilePiece, size) + 16);
    QByteArray narrow(room, Qt::Uninitialized);
    // Most logs are ASCII with CR LF breaks, which decode to themselves.
    std::atomic<qint64> counted = 0;
    if (size > 0 && readPlainAscii(file, start, size, narrow.data(), progress, counted)) {
        if (progress)
            progress->advance(size);
        narrow.resize(size);
        if (!file.seek(start + size))
            throwReadFailed(file);
        return {CompactText::fromLatin1(std::move(narrow)), TextEncoding::SystemCodePage};
    }
    // Decoded from the start: what was counted is counted again there.
    if (progress)
        progress->advance(-counted.load());
    if (!file.seek(start))
        throwReadFailed(file);
    LogTextDecoder decoder;
    // Fresh memory costs a page fault at its first write, which the decoding
    // would pay page by page: the pages are made on all cores first.
    constexpr qsizetype FaultPart = 8 << 20;
    runInParts((room + FaultPart - 1) / FaultPart, [&narrow, room](qsizetype part) {
        const qsizetype end = qMin(room, (part + 1) * FaultPart);
        for (qsizetype at = part * FaultPart; at < end; at += 4096)
            narrow.data()[at] = 0;
    });
    qsizetype narrowSize = 0;
    QString wide;
    bool isWide = false;
    const auto take = [&] {
        if (!isWide && fitsLatin1(piece)) {
            if (narrowSize + piece.size() > narrow.size())
                narrow.resize(qMax(narrowSize + piece.size(), 2 * narrow.size()));
            simd::narrowToLatin1(QStringView(piece).utf16(), piece.size(), narrow.data() + narrowSize);
            narrowSize += piece.size();
        } else {
            if (!isWide) {
                wide.reserve(room + 2 * qMin(FilePiece, size));
                wide.append(QLatin1StringView(narrow.constData(), narrowSize));
                narrow = QByteArray();
                isWide = true;
            }
            wide.append(piece);
        }
        piece.resize(0);
    };
    feedLogFile(file, decoder, progress, [&](QByteArrayView bytes) {
        decoder.feed(bytes, piece);
        take();
    });
    decoder.finish(piece);
    take();
    if (isWide)
        return {CompactText(std::move(wide)), decoder.encoding()};
    narrow.resize(narrowSize);
    return {CompactText::fromLatin1(std::move(narrow)), decoder.encoding()};
}

namespace {

// Unicode to Windows-1252: the inverse of the decoder's table for 0x80-0x9F.
std::array<unsigned char, 0x2200> makeWindows1252EncodeTable()
{
    // Indexed by UTF-16 unit; 0 means that no byte in 0x80-0x9F stands for it. The euro sign,
    // U+20AC, is byte 0x80, so table[0x20AC] is 0x80.
    std::array<unsigned char, 0x2200> table{};
    for (int byte = 0x80; byte < 0xA0; ++byte) {
        const char16_t unit = windows1252ToUnicode(static_cast<unsigned char>(byte));
        if (unit < table.size())
            table[unit] = static_cast<unsigned char>(byte);
    }
    return table;
}

bool windows1252Holds(char16_t unit)
{
    static const auto table = makeWindows1252EncodeTable();
    // Units below 0x80 and from 0xA0 to 0xFF equal their byte and bypass the table, so NUL is held
    // although its entry is 0.
    return unit < 0x80 || (unit >= 0xA0 && unit < 0x100) || (unit < table.size() && table[unit] != 0);
}

// Returns false when a character had to be written as "?".
bool encodeWindows1252(QStringView text, QByteArray &out)
{
    static const auto table = makeWindows1252EncodeTable();
    out.reserve(out.size() + text.size());
    bool complete = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80 || (unit >= 0xA0 && unit < 0x100)) {
            out.append(char(unit));
            continue;
        }
        // 0 can serve as "not held" because the table's real entries all lie in 0x80-0x9F.
        const unsigned char byte = unit < table.size() ? table[unit] : 0;
        if (byte != 0) {
            out.append(char(byte));
            continue;
        }
        // One "?" per character: a surrogate pair is a single character.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        out.append('?');
        complete = false;
    }
    return complete;
}

void encodeUtf8(QStringView text, QByteArray &out)
{
    out.reserve(out.size() + text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t codePoint = text[i].unicode();
        if (codePoint < 0x80) {
            out.append(char(codePoint));
            continue;
        }
        if (QChar::isSurrogate(codePoint)) {
            // A valid pair becomes one code point and uses up both units: D83D DE00 gives U+1F600,
            // written as F0 9F 98 80.
            if (QChar::isHighSurrogate(codePoint) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                codePoint = QChar::surrogateToUcs4(char16_t(codePoint), text[i + 1].unicode());
                ++i;
            } else {
                codePoint = 0xFFFD;
            }
        }
        // Each branch writes the lead byte and all continuation bytes but the last, which the
        // shared line after them adds. U+20AC takes the middle branch: E2 82, then AC.
        if (codePoint < 0x800) {
            out.append(char(0xC0 | (codePoint >> 6)));
        } else if (codePoint < 0x10000) {
            out.append(char(0xE0 | (codePoint >> 12)));
            out.append(char(0x80 | ((codePoint >> 6) & 0x3F)));
        } else {
            out.append(char(0xF0 | (codePoint >> 18)));
            out.append(char(0x80 | ((codePoint >> 12) & 0x3F)));
            out.append(char(0x80 | ((codePoint >> 6) & 0x3F)));
        }
        out.append(char(0x80 | (codePoint & 0x3F)));
    }
}

void encodeUtf16(QStringView text, bool littleEndian, QByteArray &out)
{
    const qsizetype oldSize = out.size();
    // Two bytes a unit is the exact size, added behind the mark already in `out`. Surrogates, lone
    // ones included, are written as they stand: "A" is 41 00 in little-endian order and 00 41 in
    // big-endian.
    out.resize(oldSize + 2 * text.size());
    char *p = out.data() + oldSize;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        const char low = char(unit & 0xFF);
        const char high = char(unit >> 8);
        *p++ = littleEndian ? low : high;
        *p++ = littleEndian ? high : low;
    }
}

} // namespace

bool canEncodeWithoutLoss(QStringView text, TextEncoding encoding)
{
    if (encoding != TextEncoding::None && encoding != TextEncoding::SystemCodePage)
        return true;
    // Testing single units is enough: surrogates lie beyond the table, so a character outside the
    // basic plane is refused at its first unit.
    for (const QChar c : text) {
        if (!windows1252Holds(c.unicode()))
            return false;
    }
    return true;
}

namespace {

// Appends the text in `encoding`, without a mark; false when Windows-1252 lacked a character.
bool appendEncoded(QStringView text, TextEncoding encoding, QByteArray &out)
{
    switch (encoding) {
        case TextEncoding::Utf8:
        case TextEncoding::Utf8WithoutMark:
            encodeUtf8(text, out);
            break;
        case TextEncoding::Utf16LittleEndian:
            encodeUtf16(text, true, out);
            break;
        case TextEncoding::Utf16BigEndian:
            encodeUtf16(text, false, out);
            break;
        case TextEncoding::None:
        case TextEncoding::SystemCodePage:
            return encodeWindows1252(text, out);
    }
    return true;
}

// The same for a Latin-1 text, widened a piece at a time so that it is never
// held in UTF-16 whole. Every encoder appends, and a Latin-1 text has no
// surrogate pair to split, so the bytes are those of the whole text encoded.
bool appendEncodedLatin1(const QByteArray &latin1, TextEncoding encoding, QByteArray &out)
{
    constexpr qsizetype Piece = 1 << 16;
    // At most two bytes a character in every encoding, reserved once.
    out.reserve(out.size() + 2 * latin1.size());
    QString buffer(qMin(Piece, latin1.size()), Qt::Uninitialized);
    bool complete = true;
    for (qsizetype at = 0; at < latin1.size(); at += Piece) {
        const qsizetype length = qMin(Piece, latin1.size() - at);
        char16_t *wide = reinterpret_cast<char16_t *>(buffer.data());
        simd::widenLatin1(latin1.constData() + at, length, wide);
        complete = appendEncoded(QStringView(wide, length), encoding, out) && complete;
    }
    return complete;
}

} // namespace

QByteArray encodeLogText(QStringView text, TextEncoding encoding)
{
    QByteArray out = byteOrderMark(encoding);
    appendEncoded(text, encoding, out);
    return out;
}

DecodedText readLogTextFile(const QString &path)
{
    // The file's bytes and the decoded text are in memory together; decodeLogFile avoids that.
    return decodeLogText(readWholeFile(path));
}

void writeLogTextFile(const QString &path, QStringView text, TextEncoding encoding)
{
    writeFileSafely(path, encodeLogText(text, encoding));
}

TextEncoding writeLogTextFileWithoutLoss(const QString &path, QStringView text, TextEncoding encoding)
{
    if (encoding == TextEncoding::None || encoding == TextEncoding::SystemCodePage) {
        // Encoded once; only a text the code page cannot hold is encoded again.
        QByteArray bytes;
        // On false, `bytes` holds the text with "?" in it and is dropped unwritten. The code page
        // has no mark, so on true these are the bytes encodeLogText would give.
        if (encodeWindows1252(text, bytes)) {
            writeFileSafely(path, bytes);
            return encoding;
        }
        // Utf8 rather than Utf8WithoutMark, so that the mark names the encoding at the next load.
        // A text with U+2192, an arrow the code page lacks, ends up here.
        encoding = TextEncoding::Utf8;
    }
    writeFileSafely(path, encodeLogText(text, encoding));
    return encoding;
}

TextEncoding writeLogTextFileWithoutLoss(const QString &path, const CompactText &text, TextEncoding encoding)
{
    if (!text.isLatin1())
        return writeLogTextFileWithoutLoss(path, text.wide(), encoding);
    QByteArray bytes;
    if (encoding == TextEncoding::None || encoding == TextEncoding::SystemCodePage) {
        if (appendEncodedLatin1(text.latin1(), encoding, bytes)) {
            writeFileSafely(path, bytes);
            return encoding;
        }
        encoding = TextEncoding::Utf8;
    }
    bytes = byteOrderMark(encoding);
    appendEncodedLatin1(text.latin1(), encoding, bytes);
    writeFileSafely(path, bytes);
    return encoding;
}

} // namespace lornet
