#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace lornet {

// The character encoding of a log text file. None: no file has been loaded
// (saved like SystemCodePage). The system code page is Windows-1252.
enum class TextEncoding { None, SystemCodePage, Utf8, Utf16LittleEndian, Utf16BigEndian };

struct DecodedText
{
    QString text;          // every line break turned into CR LF
    TextEncoding encoding; // from the byte-order mark, else SystemCodePage
};

// The encoding a byte-order mark names (EF BB BF, FF FE, FE FF, tested in that
// order), else SystemCodePage; markLength is 0 then.
struct ByteOrderMark
{
    TextEncoding encoding;
    qsizetype length;
};
ByteOrderMark detectByteOrderMark(QByteArrayView bytes);
QByteArray byteOrderMark(TextEncoding encoding);

// Decodes a whole file's bytes: the mark decides the encoding, the bytes after
// it are decoded (invalid sequences, a truncated last sequence included, become
// U+FFFD) and every line break (CR LF, lone CR, lone LF) becomes CR LF.
DecodedText decodeLogText(QByteArrayView bytes);

// The bytes of a file: the encoding's mark, then the text as it stands (no
// line break added). A character Windows-1252 cannot hold is written as "?";
// a lone surrogate in UTF-8 as U+FFFD.
QByteArray encodeLogText(QStringView text, TextEncoding encoding);

// Reads a whole log text file. Throws lornet::Error
// "Cannot open file "PATH". REASON" with the absolute path.
DecodedText readLogTextFile(const QString &path);

// Writes a log text file by the save rule of writeFileSafely.
void writeLogTextFile(const QString &path, QStringView text, TextEncoding encoding);

} // namespace lornet
