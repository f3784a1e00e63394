/*
 * Checks how the bytes of a log file become text and how text becomes bytes again. A `_data` slot
 * fills a table of rows and Qt Test runs the slot of the same name once per row, fetching the
 * columns by name. Decoding is checked twice, from bytes in memory and through an open file into
 * the compact form, and both must agree on text and encoding. Saving is checked from a QString and
 * from the compact form against the exact bytes on disk. The last test compares the decoder with a
 * simple byte-by-byte one written out here.
 */
#include "lornet/analysis/Error.h"
#include "lornet/logfile/LogText.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using lornet::TextEncoding;

// Lets a TextEncoding travel through the test tables, which hold their cells as QVariant data. It
// must stand at global scope and before the first addColumn<TextEncoding>.
Q_DECLARE_METATYPE(lornet::TextEncoding)

namespace {

// A file's bytes decoded into the compact form give the text and encoding
// the plain decoding gives, one byte a character exactly when every
// character fits.
void verifyCompactDecoding(const QByteArray &bytes, const QString &text, TextEncoding encoding)
{
    // A QVERIFY or QCOMPARE that fails in here returns from this helper only. The test is marked
    // as failed, but the calling slot runs on with its next line.
    QTemporaryDir dir;
    QFile file(dir.filePath(u"log.txt"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    // Closing writes out what QFile still buffers, so the decoder below reads the full content.
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    const lornet::DecodedCompactText decoded = lornet::decodeLogFileCompact(file);
    QCOMPARE(decoded.text.toString(), text);
    QCOMPARE(decoded.encoding, encoding);
    // Compares two answers, so it fails both ways: for a narrow text kept in the wide form and for
    // a wide text said to be Latin-1.
    QCOMPARE(decoded.text.isLatin1(), lornet::fitsLatin1(text));
}

} // namespace

class TestLogText : public QObject
{
    Q_OBJECT

private slots:
    void decodesByMark_data();
    void decodesByMark();
    void decidesTextWithoutMark_data();
    void decidesTextWithoutMark();
    void lineBreaksBecomeCrLf_data();
    void lineBreaksBecomeCrLf();
    void invalidBytesBecomeReplacementCharacters_data();
    void invalidBytesBecomeReplacementCharacters();
    void encodes_data();
    void encodes();
    void roundTripsThroughFiles_data();
    void roundTripsThroughFiles();
    void savesWithoutLoss_data();
    void savesWithoutLoss();
    void readFailuresNameTheFile();
    void windows1252AgreesWithAPlainDecoder();
};

void TestLogText::decodesByMark_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextEncoding>("encoding");

    QTest::newRow("utf-8 mark") << QByteArray("\xEF\xBB\xBFgr\xC3\xBC\xC3\x9F") << u"grüß"_s << TextEncoding::Utf8;
    // The size is given because the bytes hold a NUL; without it QByteArray would stop at the
    // first one, after three bytes. Little-endian AC 20 is 0x20AC, the euro sign.
    QTest::newRow("utf-16le mark") << QByteArray("\xFF\xFE\x41\x00\xAC\x20", 6) << u"A€"_s
                                   << TextEncoding::Utf16LittleEndian;
    QTest::newRow("utf-16be mark") << QByteArray("\xFE\xFF\x00\x41\x20\xAC", 6) << u"A€"_s
                                   << TextEncoding::Utf16BigEndian;
    // 0x80 and 0x9F are € and Ÿ in Windows-1252, and 0xE4 is ä as in Latin-1. 0x81 has no
    // character there and keeps its value as U+0081 instead of becoming a replacement character.
    QTest::newRow("no mark is windows-1252")
        << QByteArray("\x80\x9F\xE4\x81") << u"€Ÿä\u0081"_s << TextEncoding::SystemCodePage;
    QTest::newRow("empty file") << QByteArray() << QString() << TextEncoding::SystemCodePage;
    QTest::newRow("mark only") << QByteArray("\xEF\xBB\xBF") << QString() << TextEncoding::Utf8;
    // Two of the three mark bytes are not a mark, nor a complete UTF-8 sequence, so they are text:
    // 0xEF is ï and 0xBB is ».
    QTest::newRow("two bytes, no mark") << QByteArray("\xEF\xBB") << u"ï»"_s << TextEncoding::SystemCodePage;
    // The bytes after the UTF-8 mark look like a UTF-16 mark, but only the start of the file
    // counts. FF and FE can't occur in UTF-8, so each gives one U+FFFD.
    QTest::newRow("utf-8 mark wins over utf-16")
        << QByteArray("\xEF\xBB\xBF\xFF\xFE") << u"\uFFFD\uFFFD"_s << TextEncoding::Utf8;
    QTest::newRow("NUL bytes stay") << QByteArray("a\0b", 3) << QString(u"a\0b"_s) << TextEncoding::SystemCodePage;
}

void TestLogText::decodesByMark()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(TextEncoding, encoding);
    const lornet::DecodedText decoded = lornet::decodeLogText(bytes);
    QCOMPARE(decoded.text, text);
    QCOMPARE(decoded.encoding, encoding);
    verifyCompactDecoding(bytes, text, encoding);
    // Room is made by the size of the input: a short file costs little memory.
    QVERIFY2(decoded.text.capacity() <= 4 * bytes.size() + 64, qPrintable(QString::number(decoded.text.capacity())));
}

void TestLogText::decidesTextWithoutMark_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextEncoding>("encoding");

    const TextEncoding utf8 = TextEncoding::Utf8WithoutMark;
    const TextEncoding cp1252 = TextEncoding::SystemCodePage;
    // C3 A8 carries the bits 0x03 and 0x28: 0x03 * 64 + 0x28 = 0xE8, which is è. One valid
    // sequence and no invalid byte are enough to take the file as UTF-8.
    QTest::newRow("utf-8") << QByteArray("acc\xC3\xA8s") << u"accès"_s << utf8;
    // ASCII bytes read the same in both encodings, so the text can't decide. The answer matters
    // for a later save, which goes by this encoding.
    QTest::newRow("pure ascii is windows-1252") << QByteArray("plain\ttext\n") << u"plain\ttext\r\n"_s << cp1252;
    QTest::newRow("windows-1252") << QByteArray("acc\xE8s") << u"accès"_s << cp1252;
    QTest::newRow("utf-8 with breaks") << QByteArray("a\r\nb\xC3\xA8\rc\n") << u"a\r\nbè\r\nc\r\n"_s << utf8;
    QTest::newRow("four-byte sequence") << QByteArray("\xF0\x9F\x98\x80") << u"\U0001F600"_s << utf8;
    // F4 8F BF BF is the last sequence UTF-8 allows. The row "above U+10FFFF" takes the next one,
    // F4 90 80 80, which would be 0x110000, and must be refused.
    QTest::newRow("largest code point") << QByteArray("\xF4\x8F\xBF\xBF") << u"\U0010FFFF"_s << utf8;
    // Valid UTF-8 for U+0080, so it stays that control character. Read as Windows-1252 the same
    // two bytes would be "Â€".
    QTest::newRow("C1 control in utf-8") << QByteArray("\xC2\x80") << u"\u0080"_s << utf8;
    // One bad byte turns the whole file into Windows-1252, also the part before it: the valid pair
    // C3 A8 is then read as the two characters "Ã¨", not as è.
    QTest::newRow("invalid after a valid sequence") << QByteArray("\xC3\xA8 ok \xE8") << u"Ã¨ ok è"_s << cp1252;
    QTest::newRow("stray continuation after a valid sequence") << QByteArray("\xC3\xA8\x80") << u"Ã¨€"_s << cp1252;
    // C0 AF spells "/" (0x2F) in two bytes where one is enough. UTF-8 forbids such overlong forms,
    // and the next two rows spell the same 0x2F in three and four bytes.
    QTest::newRow("overlong two bytes") << QByteArray("a\xC0\xAF") << u"aÀ¯"_s << cp1252;
    QTest::newRow("overlong three bytes") << QByteArray("\xE0\x80\xAF") << u"à€¯"_s << cp1252;
    QTest::newRow("overlong four bytes") << QByteArray("\xF0\x80\x80\xAF") << u"ð€€¯"_s << cp1252;
    // ED A0 80 works out to 0xD800, the first surrogate, and ED BF BF in the next row to 0xDFFF,
    // the last. Surrogates are not valid in UTF-8, though the bytes have the right pattern.
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << u"í\u00A0€"_s << cp1252;
    QTest::newRow("encoded surrogate after a valid sequence")
        << QByteArray("\xC3\xA8\xED\xBF\xBF") << u"Ã¨í¿¿"_s << cp1252;
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << u"ô\u0090€€"_s << cp1252;
    // An unfinished sequence counts as invalid when there is no mark. After a UTF-8 mark the
    // encoding is already settled, and the cut-off bytes become U+FFFD instead.
    QTest::newRow("sequence cut off at the end") << QByteArray("ok\xC3") << u"okÃ"_s << cp1252;
    QTest::newRow("valid, then one cut off at the end") << QByteArray("\xC3\xA8\xE2\x82") << u"Ã¨â\u201A"_s << cp1252;

    // The whole file decides, not the piece it is decoded in (a megabyte).
    const QByteArray ascii((1 << 20) + 100, 'x');
    const QString asciiText = QString::fromLatin1(ascii);
    QTest::newRow("first non-ascii beyond the first piece") << ascii + "\xC3\xA8" << asciiText + u"è"_s << utf8;
    // The ASCII run is cut to 1,048,575 bytes, so C3 is the last byte of the first megabyte and A8
    // the first of the next. A decoder that forgot the open sequence between pieces would see two
    // invalid halves.
    QTest::newRow("sequence split between pieces")
        << ascii.left((1 << 20) - 1) + "\xC3\xA8" << asciiText.left((1 << 20) - 1) + u"è"_s << utf8;
    // A character that needs two bytes after a megabyte that fits in one.
    QTest::newRow("wide character beyond the first piece")
        << ascii + "\xC3\xA8\xE2\x82\xAC" << asciiText + u"è€"_s << utf8;
    // The valid pair at the very start suggests UTF-8 for more than a megabyte, until E8 followed
    // by "x" rules it out. The expected text starts with "Ã¨", so nothing decoded as UTF-8 before
    // that point may remain.
    QTest::newRow("invalid in a later piece")
        << "\xC3\xA8" + ascii + "\xE8x" << u"Ã¨"_s + asciiText + u"èx"_s << cp1252;
}

void TestLogText::decidesTextWithoutMark()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(TextEncoding, encoding);
    const lornet::DecodedText decoded = lornet::decodeLogText(bytes);
    QCOMPARE(decoded.text, text);
    QCOMPARE(decoded.encoding, encoding);
    verifyCompactDecoding(bytes, text, encoding);
}

void TestLogText::lineBreaksBecomeCrLf_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("lf") << QByteArray("a\nb\n") << u"a\r\nb\r\n"_s;
    QTest::newRow("cr") << QByteArray("a\rb") << u"a\r\nb"_s;
    QTest::newRow("cr lf stays one break") << QByteArray("a\r\nb") << u"a\r\nb"_s;
    // Only CR followed by LF is a pair. In LF CR both are breaks of their own, so the text gets an
    // empty line between a and b.
    QTest::newRow("lf cr is two breaks") << QByteArray("a\n\rb") << u"a\r\n\r\nb"_s;
    // The first CR stands alone and the second pairs with the LF: two breaks, not three and not
    // one.
    QTest::newRow("cr cr lf") << QByteArray("a\r\r\nb") << u"a\r\n\r\nb"_s;
    QTest::newRow("utf-16le lf") << QByteArray("\xFF\xFEx\0\n\0", 6) << u"x\r\n"_s;

    // Long enough to be read sixteen bytes at a time, with pairs and lone
    // breaks on both sides of the sixteen-byte edges.
    const QByteArray mixed = QByteArray(15, 'a') + "\r\n" + QByteArray(14, 'b') + "\n\rc\r\r\nd\n\ne"
        + QByteArray(7, 'f') + "\r" + QByteArray(15, 'g') + "\n\x80\r\n" + QByteArray(20, 'h');
    // Offsets in the mixed bytes: the first CR LF sits at 15 and 16, across an edge, and the LF CR
    // at 31 and 32, across the next. The lone CR at 48 and the LF at 64 each start a block of
    // sixteen. The pairs must be reduced to LF before the single CRs are replaced; the other way
    // round, each CR LF would count as two breaks. The last step is needed because fromLatin1
    // gives U+0080 for the byte that Windows-1252 reads as €.
    QString expected = QString::fromLatin1(mixed);
    expected.replace(u"\r\n"_s, u"\n"_s)
        .replace(u'\r', u'\n')
        .replace(u"\n"_s, u"\r\n"_s)
        .replace(QChar(0x80), QChar(0x20AC));
    QTest::newRow("breaks at sixteen-byte edges") << mixed << expected;

    // A file of plain ASCII is read in parts of 8 MiB: breaks where they meet.
    const qsizetype part = 8 << 20;
    // One byte short of a part, so the first byte appended is the last of that part, at offset
    // 8,388,607, and the second one opens the next part.
    const QByteArray upToEdge(part - 1, 'a');
    // The expected text, made by whole-string replacements that know no parts. Pairs are again
    // reduced first, so that CR LF stays one break.
    const auto crLfText = [](const QByteArray &bytes) {
        QString text = QString::fromLatin1(bytes);
        return text.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n').replace(u"\n"_s, u"\r\n"_s);
    };
    // In order: a pair split by the edge, a lone CR just before it, an LF just after it, a pair
    // just after it with another whole part of text behind, and a file that ends in a lone CR. A
    // CR at the edge can't be judged until the next part's first byte is known. The row names take
    // the last eight bytes percent-encoded, which makes the breaks readable, as in
    // "aaa%0D%0Ab%0D%0A".
    for (const QByteArray &bytes : {upToEdge + "\r\nb\r\n", upToEdge + "\rb\r\n", upToEdge + "a\nb\r\n",
                                    upToEdge + "a\r\n" + QByteArray(part, 'c') + "\r\n", upToEdge + "a\r\nend\r"})
        QTest::newRow(qPrintable(u"at a part's edge: "_s + QString::fromLatin1(bytes.right(8).toPercentEncoding())))
            << bytes << crLfText(bytes);
}

void TestLogText::lineBreaksBecomeCrLf()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(lornet::decodeLogText(bytes).text, text);
    // The table has no encoding column, so the compact decoding is held to the encoding the plain
    // one reports.
    verifyCompactDecoding(bytes, text, lornet::decodeLogText(bytes).encoding);
}

void TestLogText::invalidBytesBecomeReplacementCharacters_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    const QByteArray utf8 = "\xEF\xBB\xBF";
    QTest::newRow("utf-8 stray continuation byte") << utf8 + "a\x80z" << u"a\uFFFDz"_s;
    // E2 82 is a correct start of a three-byte sequence, so the two bytes together give a single
    // U+FFFD. The z that breaks it off is not swallowed.
    QTest::newRow("utf-8 truncated sequence then ascii") << utf8 + "\xE2\x82z" << u"\uFFFDz"_s;
    QTest::newRow("utf-8 truncated at the end") << utf8 + "ab\xE2\x82" << u"ab\uFFFD"_s;
    // Here the count differs from a truncated sequence: C0 can never start one and AF is a stray
    // continuation, so each byte gives its own U+FFFD. In the next row A0 may not follow ED, which
    // makes three.
    QTest::newRow("utf-8 overlong") << utf8 + "\xC0\xAF" << u"\uFFFD\uFFFD"_s;
    QTest::newRow("utf-8 encoded surrogate") << utf8 + "\xED\xA0\x80" << u"\uFFFD\uFFFD\uFFFD"_s;
    QTest::newRow("utf-8 four bytes") << utf8 + "\xF0\x9F\x98\x80" << u"\U0001F600"_s;
    // The CR that interrupts the sequence must still be seen as a line break and become CR LF.
    QTest::newRow("utf-8 broken sequence before cr") << utf8 + "\xE2\rx" << u"\uFFFD\r\nx"_s;
    // The fifth byte is half a UTF-16 unit and becomes one U+FFFD. The literal is split because a
    // hex escape takes in the hex digits after it: "\xFEa" would be one escape.
    QTest::newRow("utf-16 odd byte count") << QByteArray("\xFF\xFE"
                                                         "a\0b",
                                                         5)
                                           << u"a\uFFFD"_s;
    // Bytes 00 DC are the little-endian unit 0xDC00, a low surrogate with no high one before it.
    // Only that unit is replaced; the letter after it stays.
    QTest::newRow("utf-16 lone low surrogate") << QByteArray("\xFF\xFE\x00\xDC"
                                                             "a\0",
                                                             6)
                                               << u"\uFFFDa"_s;
    QTest::newRow("utf-16 lone high surrogate at the end") << QByteArray("\xFF\xFE"
                                                                         "a\0\x3D\xD8",
                                                                         6)
                                                           << u"a\uFFFD"_s;
    // 0xD83D needs a low surrogate next but meets 0x0061. The letter has to be looked at again as
    // a character of its own, else it would be lost with the broken pair.
    QTest::newRow("utf-16 high surrogate before a letter") << QByteArray("\xFE\xFF\xD8\x3D\x00"
                                                                         "a",
                                                                         6)
                                                           << u"\uFFFDa"_s;
    // The valid counterpart: D83D and DE00 give 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
    QTest::newRow("utf-16 pair") << QByteArray("\xFE\xFF\xD8\x3D\xDE\x00", 6) << u"\U0001F600"_s;
}

void TestLogText::invalidBytesBecomeReplacementCharacters()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(lornet::decodeLogText(bytes).text, text);
    verifyCompactDecoding(bytes, text, lornet::decodeLogText(bytes).encoding);
}

void TestLogText::encodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("none is windows-1252 without mark")
        << u"ä€\r\n"_s << TextEncoding::None << QByteArray("\xE4\x80\r\n");
    // The two surrogates of U+1F600 give one "?", not two. U+0080 is lost as well, because byte
    // 0x80 belongs to the euro sign.
    QTest::newRow("unrepresentable becomes ?")
        << u"a\u0100b\U0001F600c\u0080"_s << TextEncoding::SystemCodePage << QByteArray("a?b?c?");
    // Windows-1252 has no character for bytes 0x81 and 0x8D, so these two controls can use them.
    // This undoes what decoding does with such bytes.
    QTest::newRow("C1 controls of windows-1252 map back")
        << u"\u0081\u008D"_s << TextEncoding::SystemCodePage << QByteArray("\x81\x8D");
    QTest::newRow("utf-8 with mark, no break added")
        << u"ü"_s << TextEncoding::Utf8 << QByteArray("\xEF\xBB\xBF\xC3\xBC");
    // A lone surrogate has no UTF-8 form; EF BF BD is U+FFFD written in its place.
    QTest::newRow("utf-8 lone surrogate") << u"a"_s + QChar(0xD800) << TextEncoding::Utf8
                                          << QByteArray("\xEF\xBB\xBF"
                                                        "a\xEF\xBF\xBD");
    QTest::newRow("utf-8 without mark") << u"ü\r\n"_s << TextEncoding::Utf8WithoutMark << QByteArray("\xC3\xBC\r\n");
    QTest::newRow("utf-16le") << u"A€"_s << TextEncoding::Utf16LittleEndian
                              << QByteArray("\xFF\xFE\x41\x00\xAC\x20", 6);
    QTest::newRow("utf-16be") << u"A€"_s << TextEncoding::Utf16BigEndian << QByteArray("\xFE\xFF\x00\x41\x20\xAC", 6);
}

void TestLogText::encodes()
{
    QFETCH(QString, text);
    QFETCH(TextEncoding, encoding);
    QFETCH(QByteArray, bytes);
    // Encodes exactly what is asked for, with "?" where a character has no byte. The choice of
    // another encoding is tested in savesWithoutLoss.
    QCOMPARE(lornet::encodeLogText(text, encoding), bytes);
}

// The breaks in these files are CR LF already. Loading turns a lone LF or CR into CR LF and saving
// doesn't turn it back, so other files would not return to the same bytes.
void TestLogText::roundTripsThroughFiles_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<TextEncoding>("encoding");

    QTest::newRow("utf-8") << QByteArray("\xEF\xBB\xBFline \xE2\x82\xAC\r\nsecond\r\n") << TextEncoding::Utf8;
    QTest::newRow("utf-16le") << QByteArray("\xFF\xFEx\0\r\0\n\0", 8) << TextEncoding::Utf16LittleEndian;
    QTest::newRow("utf-16be") << QByteArray("\xFE\xFF\0x\0\r\0\n", 8) << TextEncoding::Utf16BigEndian;
    QTest::newRow("windows-1252") << QByteArray("caf\xE9\r\n\x80") << TextEncoding::SystemCodePage;
    // The è and € are needed: without a character beyond ASCII the file would load as
    // SystemCodePage.
    QTest::newRow("utf-8 without mark, saved without")
        << QByteArray("acc\xC3\xA8s \xE2\x82\xAC\r\n") << TextEncoding::Utf8WithoutMark;
}

// Load, save, load again: the same text, the same encoding, the same bytes.
void TestLogText::roundTripsThroughFiles()
{
    QFETCH(QByteArray, original);
    QFETCH(TextEncoding, encoding);
    QTemporaryDir dir;
    const QString first = dir.filePath(u"first.txt"_s);
    const QString second = dir.filePath(u"second.txt"_s);
    QFile file(first);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(original);
    file.close();

    const lornet::DecodedText loaded = lornet::readLogTextFile(first);
    QCOMPARE(loaded.encoding, encoding);
    lornet::writeLogTextFile(second, loaded.text, loaded.encoding);
    const lornet::DecodedText reloaded = lornet::readLogTextFile(second);
    QCOMPARE(reloaded.text, loaded.text);
    QCOMPARE(reloaded.encoding, encoding);
    QFile saved(second);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Equal text alone would not show a mark that was dropped or written twice; the bytes do.
    QCOMPARE(saved.readAll(), original);
}

void TestLogText::savesWithoutLoss_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QByteArray>("bytes");
    // The encoding the save reports back, which differs from the one asked for when the text did
    // not fit.
    QTest::addColumn<TextEncoding>("written");

    const QByteArray mark("\xEF\xBB\xBF");
    // Ω is U+03A9, which Windows-1252 lacks, and CE A9 in UTF-8. The fallback writes the mark, so
    // the next load knows the encoding without judging the content.
    QTest::newRow("Ω in windows-1252 becomes utf-8 with mark")
        << u"Ω\r\n"_s << TextEncoding::SystemCodePage << mark + "\xCE\xA9\r\n"
        << TextEncoding::Utf8;
    QTest::newRow("no file loaded yet, text beyond the code page")
        << u"a中"_s << TextEncoding::None << mark + "a\xE4\xB8\xAD" << TextEncoding::Utf8;
    QTest::newRow("one character beyond the plane")
        << u"é\U0001F600"_s << TextEncoding::SystemCodePage << mark + "\xC3\xA9\xF0\x9F\x98\x80" << TextEncoding::Utf8;
    QTest::newRow("a text that fits is unchanged") << u"é€\r\n\u0081"_s << TextEncoding::SystemCodePage
                                                   << QByteArray("\xE9\x80\r\n\x81") << TextEncoding::SystemCodePage;
    // The answer is None, not SystemCodePage, though the bytes are those of Windows-1252: a text
    // that fits leaves the caller's encoding as it was.
    QTest::newRow("no file loaded yet, text that fits")
        << u"abc"_s << TextEncoding::None << QByteArray("abc") << TextEncoding::None;
    QTest::newRow("utf-8 without mark holds everything")
        << u"Ω"_s << TextEncoding::Utf8WithoutMark << QByteArray("\xCE\xA9") << TextEncoding::Utf8WithoutMark;
    QTest::newRow("utf-16 holds everything") << u"Ω"_s << TextEncoding::Utf16LittleEndian
                                             << QByteArray("\xFF\xFE\xA9\x03") << TextEncoding::Utf16LittleEndian;
    // UTF-8 counts as able to hold this text although the lone surrogate is written as U+FFFD.
    // Another encoding would not help, so no fallback takes place.
    QTest::newRow("lone surrogate in utf-8 is written as before")
        << u"a"_s + QChar(0xDC00) << TextEncoding::Utf8 << mark + "a\xEF\xBF\xBD" << TextEncoding::Utf8;
    // Texts that fit one byte a character are also saved from that form, a piece at a time.
    QTest::newRow("a C1 control windows-1252 lacks")
        << u"\u00E9\u0080"_s << TextEncoding::SystemCodePage << mark + "\xC3\xA9\xC2\x80" << TextEncoding::Utf8;
    // 140,001 characters, none above U+00FF, so the text fits the one-byte form. The ÿ in the
    // middle takes one byte in Windows-1252 and two in UTF-8, which shows which encoding was
    // written.
    const QString longLatin1 = QString(70000, u'a') + u"\u00FF"_s + QString(70000, u'b');
    QTest::newRow("long Latin-1 text in windows-1252")
        << longLatin1 << TextEncoding::SystemCodePage << QByteArray(70000, 'a') + "\xFF" + QByteArray(70000, 'b')
        << TextEncoding::SystemCodePage;
    // U+0085 is within Latin-1, but byte 0x85 means "…" in Windows-1252. It is the last character,
    // yet the whole file must be UTF-8, so the decision has to come before the first piece is
    // written.
    QTest::newRow("long Latin-1 text, a lacking character in its second piece")
        << longLatin1 + u"\u0085"_s << TextEncoding::SystemCodePage
        << mark + QByteArray(70000, 'a') + "\xC3\xBF" + QByteArray(70000, 'b') + "\xC2\x85" << TextEncoding::Utf8;
    QByteArray longUtf16;
    // Big-endian units of characters up to U+00FF are a zero byte followed by the character's own
    // byte: U+00FF becomes 00 FF.
    for (const QChar c : longLatin1)
        longUtf16 += char(0) + QByteArray(1, char(c.unicode()));
    QTest::newRow("long Latin-1 text in utf-16be")
        << longLatin1 << TextEncoding::Utf16BigEndian << "\xFE\xFF" + longUtf16 << TextEncoding::Utf16BigEndian;
}

// A save never turns a character into "?": the file's encoding when it holds
// the text, else UTF-8 with a mark.
void TestLogText::savesWithoutLoss()
{
    QFETCH(QString, text);
    QFETCH(TextEncoding, encoding);
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, written);
    // The question asked ahead and the save must agree: the encoding is kept exactly when the text
    // can be encoded without loss.
    QCOMPARE(lornet::canEncodeWithoutLoss(text, encoding), written == encoding);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"saved.txt"_s);
    QCOMPARE(lornet::writeLogTextFileWithoutLoss(path, text, encoding), written);
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), bytes);
    // The same QFile is opened again after the second save, and open() fails on a file that is
    // still open.
    saved.close();

    // The same bytes from the text in its compact form, Latin-1 where it fits.
    const lornet::CompactText compact = lornet::CompactText::narrowed(text);
    // Makes sure the save below starts from the one-byte form where the text allows it, so that
    // both forms are covered by the rows.
    QCOMPARE(compact.isLatin1(), lornet::fitsLatin1(text));
    QCOMPARE(lornet::writeLogTextFileWithoutLoss(path, compact, encoding), written);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), bytes);
}

void TestLogText::readFailuresNameTheFile()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(u"missing.txt"_s);
    try {
        lornet::readLogTextFile(missing);
        // Reached only when no error was thrown; QFAIL then ends the slot.
        QFAIL("a missing file was read");
    } catch (const lornet::Error &error) {
        QCOMPARE(error.message(), u"Cannot open file \"%1\". No such file or directory"_s.arg(missing));
    }
    try {
        // The reason in the message must be that of a folder, not a failed read later or an empty
        // text.
        lornet::readLogTextFile(dir.path());
        QFAIL("a folder was read as a file");
    } catch (const lornet::Error &error) {
        QCOMPARE(error.message(), u"Cannot open file \"%1\". Is a directory"_s.arg(dir.path()));
    }
}

// Every byte value and break at every position of the block-wise fast path.
void TestLogText::windows1252AgreesWithAPlainDecoder()
{
    // The characters of bytes 0x80 to 0x9F, at index byte - 0x80: byte 0x85 is high[5], 0x2026.
    // The five bytes without a character, 0x81, 0x8D, 0x8F, 0x90 and 0x9D, stand for themselves.
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    QByteArray bytes;
    // A fixed start value gives the same bytes on each run, so a failure can be repeated. The
    // unsigned product wraps at 32 bits, which is well defined.
    quint32 seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Taken from the upper bits, as the lowest bits of such a generator repeat after a few
        // steps. Of the 40 values, 0 is a CR, 1 an LF, 2 to 5 a byte from 0x80 to 0xFF, and 6 to
        // 39 the characters "&" to "G". High bytes mostly stand before plain text, which is not
        // valid UTF-8, so the content is read as Windows-1252.
        const int pick = int((seed >> 16) % 40);
        // Mostly plain text, with breaks and high bytes scattered through it.
        bytes.append(pick == 0       ? '\r'
                         : pick == 1 ? '\n'
                         : pick < 6  ? char(0x80 + (seed >> 8) % 0x80)
                                     : char(0x20 + pick));
    }
    QString expected;
    bool afterCr = false;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // This LF belongs to the CR before it, which has already added the break. Clearing the
        // flag matters for CR LF LF, where the second LF is a break of its own.
        if (byte == '\n' && afterCr) {
            afterCr = false;
            continue;
        }
        afterCr = byte == '\r';
        if (byte == '\r' || byte == '\n')
            expected += u"\r\n"_s;
        else
            expected += QChar(byte >= 0x80 && byte < 0xA0 ? high[byte - 0x80] : char16_t(byte));
    }
    QCOMPARE(lornet::decodeLogText(bytes).text, expected);
}

// Runs with a QCoreApplication, so no display is needed. The .moc file is included below because a
// class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestLogText)
#include "TestLogText.moc"
