#pragma once

#include "lornet/logfile/CompactText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

class QFile;

namespace lornet {

class LoadProgress;

// The character encoding of a log text file. None: no file has been loaded
// (saved like SystemCodePage). The system code page is Windows-1252.
// Utf8WithoutMark: a file without a byte-order mark whose bytes are UTF-8
// (see decodeLogText); it is saved as UTF-8 without a mark.
enum class TextEncoding { None, SystemCodePage, Utf8, Utf16LittleEndian, Utf16BigEndian, Utf8WithoutMark };

struct DecodedText
{
    QString text;          // every line break turned into CR LF
    TextEncoding encoding; // by the rules of decodeLogText
};

// The encoding a byte-order mark names (EF BB BF, FF FE, FE FF, tested in that
// order), else SystemCodePage; length is 0 then.
struct ByteOrderMark
{
    TextEncoding encoding;
    qsizetype length;
};
ByteOrderMark detectByteOrderMark(QByteArrayView bytes);
// The mark a file in `encoding` begins with; empty for the encodings without one.
QByteArray byteOrderMark(TextEncoding encoding);

// Decodes a whole file's bytes. A byte-order mark decides the encoding. A file
// without one is Utf8WithoutMark when all its bytes are well-formed UTF-8 (no
// overlong forms, no encoded surrogates, nothing above U+10FFFF, no sequence
// cut off at the end) and at least one is not ASCII; else SystemCodePage, so
// pure ASCII stays Windows-1252. The bytes after the mark are decoded (invalid
// sequences, a truncated last sequence included, become U+FFFD) and every line
// break (CR LF, lone CR, lone LF) becomes CR LF. With `progress`, counts each
// byte decoded and throws LoadCancelled between pieces once it is cancelled.
DecodedText decodeLogText(QByteArrayView bytes, LoadProgress *progress = nullptr);

// Reads an open file that can seek (a regular file) from its position to the
// end and decodes it exactly as decodeLogText decodes the same bytes, holding
// one piece of the bytes at a time, not all of them: a text without a mark is
// decided at its first non-ASCII byte by reading the rest once and seeking
// back. With `progress`, each byte counts twice (read and decoded) and a
// cancel throws LoadCancelled between pieces. Throws lornet::Error
// "Cannot open file "PATH". REASON" when a read fails.
DecodedText decodeLogFile(QFile &file, LoadProgress *progress = nullptr);

// The same, the text kept one byte a character when every character fits.
struct DecodedCompactText
{
    CompactText text;
    TextEncoding encoding;
};
DecodedCompactText decodeLogFileCompact(QFile &file, LoadProgress *progress = nullptr);

// Whether `encoding` holds every character of `text`. Only Windows-1252
// (SystemCodePage, None) can lack characters; in UTF-8 and UTF-16 a lone
// surrogate is not counted as lost (it is written as encodeLogText says).
bool canEncodeWithoutLoss(QStringView text, TextEncoding encoding);

// The bytes of a file: the encoding's mark, then the text as it stands (no
// line break added). A character Windows-1252 cannot hold is written as "?";
// a lone surrogate in UTF-8 as U+FFFD.
QByteArray encodeLogText(QStringView text, TextEncoding encoding);

// Reads a whole log text file. Throws lornet::Error
// "Cannot open file "PATH". REASON" with the absolute path.
DecodedText readLogTextFile(const QString &path);

// Writes a log text file in exactly `encoding` (losing what Windows-1252
// cannot hold) by the save rule of writeFileSafely.
void writeLogTextFile(const QString &path, QStringView text, TextEncoding encoding);

// Writes a log text file by the save rule of writeFileSafely without losing a
// character: in `encoding` when it holds the whole text, else as UTF-8 with a
// byte-order mark. Returns the encoding written: `encoding`, or Utf8.
[[nodiscard]] TextEncoding writeLogTextFileWithoutLoss(const QString &path, QStringView text, TextEncoding encoding);
// The same for a text in either form, the same bytes: a Latin-1 text is
// encoded without being widened whole.
[[nodiscard]] TextEncoding writeLogTextFileWithoutLoss(const QString &path, const CompactText &text,
                                                       TextEncoding encoding);

} // namespace lornet
