// Mail input: detection and reading never fail on any bytes and give
// well-formed texts; and a message built from a known log reads back to it.
//
// The whole input is read as a message and as an mbox, with and without the
// shape of a layout. Then the input after its first two bytes, made valid
// Unicode, is the log of a message built with GMime: the first byte chooses
// the transfer encoding, the charset and where the log goes (body,
// alternative, attachment); the second whether the log is written as flowed
// text (with or without DelSp, and the width it is wrapped at) and how many
// times the message is forwarded as an attachment. The message, and mboxes of
// it and of a log with a "From " line, must give the log back.

#include "FuzzSupport.h"
#include "MailBuilder.h"

#include "lornet/analysis/LogFit.h"
#include "lornet/analysis/LogShape.h"
#include "lornet/mail/MailFormat.h"
#include "lornet/mail/MailLogs.h"

#include <QByteArray>
#include <QString>

#include <array>

using namespace Qt::StringLiterals;
using lornet::MailBuilder;
using lornet::MailFormat;
using lornet::MailLogPlacement;
using lornet::MailTransferEncoding;
using lornet::MboxFromLines;
using lornet::fuzz::shown;
using lornet::fuzz::withCrLfBreaks;

namespace {

// The default layout: three header lines, records of three lines.
const lornet::LogShape Shape{3, 3, {70, 96}};

void checkWellFormed(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        FUZZ_REQUIRE(!c.isSurrogate(), u"a lone surrogate at %1 of %2"_s.arg(i).arg(shown(text)));
        if (c == u'\r') {
            FUZZ_REQUIRE(i + 1 < text.size() && text[i + 1] == u'\n', u"a CR without LF in %1"_s.arg(shown(text)));
            ++i;
        } else {
            FUZZ_REQUIRE(c != u'\n', u"an LF without CR in %1"_s.arg(shown(text)));
        }
    }
}

void checkCounts(const lornet::MailLogs &logs, MailFormat format)
{
    FUZZ_REQUIRE(logs.messageCount == logs.texts.size() + logs.messagesWithoutLog,
                 u"%1 messages, %2 logs, %3 without a log"_s.arg(logs.messageCount)
                     .arg(logs.texts.size())
                     .arg(logs.messagesWithoutLog));
    FUZZ_REQUIRE(logs.messagesNotReadingAsLog >= 0 && logs.messagesNotReadingAsLog <= logs.texts.size(),
                 u"%1 logs not reading as one of %2"_s.arg(logs.messagesNotReadingAsLog).arg(logs.texts.size()));
    FUZZ_REQUIRE(format == MailFormat::Mbox || logs.messageCount <= 1, u"a message file gave more than one"_s);
    for (const QString &text : logs.texts)
        checkWellFormed(text);
}

void checkAnyInput(QByteArrayView input)
{
    const std::optional<MailFormat> detected = lornet::detectMailFormat(input);
    FUZZ_REQUIRE(detected != MailFormat::Mbox || input.startsWith("From "), u"an mbox without a From line"_s);
    for (const MailFormat format : {MailFormat::Message, MailFormat::Mbox}) {
        const lornet::MailLogs logs = lornet::readMailLogs(input, format);
        checkCounts(logs, format);
        FUZZ_REQUIRE(logs.messagesNotReadingAsLog == 0, u"without a layout, a log not reading as one"_s);

        // The layout picks the part and the reading, not the messages, and a
        // message with a part to take the log from gives one either way.
        const lornet::MailLogs shaped = lornet::readMailLogs(input, format, Shape);
        checkCounts(shaped, format);
        FUZZ_REQUIRE(shaped.messageCount == logs.messageCount,
                     u"%1 messages with a layout, %2 without"_s.arg(shaped.messageCount).arg(logs.messageCount));
        FUZZ_REQUIRE(shaped.texts.size() >= logs.texts.size(),
                     u"%1 logs with a layout, %2 without"_s.arg(shaped.texts.size()).arg(logs.texts.size()));
    }
}

constexpr std::array<MailTransferEncoding, 3> Encodings
    = {MailTransferEncoding::QuotedPrintable, MailTransferEncoding::Base64, MailTransferEncoding::EightBit};
// Empty: no charset parameter, UTF-8 bytes.
const std::array<QByteArray, 5> Charsets = {"utf-8", "", "iso-8859-1", "windows-1252", "koi8-r"};
constexpr std::array<MailLogPlacement, 3> Placements
    = {MailLogPlacement::Body, MailLogPlacement::Alternative, MailLogPlacement::AttachmentBesideHtml};

QString describe(const MailBuilder &mail)
{
    const QString encoding = mail.encoding == MailTransferEncoding::QuotedPrintable ? u"quoted-printable"_s
        : mail.encoding == MailTransferEncoding::Base64                             ? u"base64"_s
                                                                                    : u"8bit"_s;
    const QString placement = mail.placement == MailLogPlacement::Body ? u"body"_s
        : mail.placement == MailLogPlacement::Alternative              ? u"alternative"_s
                                                                       : u"attachment"_s;
    QString description = u"%1, charset \"%2\", %3"_s.arg(encoding, QString::fromLatin1(mail.charset), placement);
    if (mail.flowedWidth > 0)
        description += u", flowed at %1%2"_s.arg(mail.flowedWidth).arg(mail.flowedDelSp ? u" with DelSp"_s : QString());
    if (mail.forwardDepth > 0)
        description += u", forwarded %1 times"_s.arg(mail.forwardDepth);
    return description;
}

// The text without blanks and line breaks: what no reading of the text may change.
QString withoutBlanks(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            out += c;
    }
    return out;
}

// Each line without the blanks at its end, as flowed text must drop them.
QString withoutTrailingBlanks(const QString &text)
{
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) {
        while (line.endsWith(u' '))
            line.chop(1);
    }
    return lines.join(u'\n');
}

bool endsWithEmptyLine(const QString &text)
{
    return text == u"\r\n" || text.endsWith(u"\r\n\r\n");
}

// A log and the text a message built from it must give back.
struct KnownLog
{
    QString log;
    QString expected;
    // GMime's writer ends a message in a line break. Where the text has none,
    // unencoded text gains it, and so does quoted-printable text whose last
    // character is written encoded (no "=" soft break is written after it).
    bool mayGainBreak = false;

    bool readBack(const QStringList &texts) const
    {
        return texts == QStringList{expected} || (mayGainBreak && texts == QStringList{expected + u"\r\n"_s});
    }
};

KnownLog knownLog(const MailBuilder &mail, QString log)
{
    QString kept = log;
    if (mail.flowedWidth > 0) {
        // A byte-order mark first would be dropped, and the line after it
        // read as not stuffed. Flowed text cannot keep blanks ending a line.
        while (log.startsWith(QChar(0xFEFF)))
            log.remove(0, 1);
        kept = withoutTrailingBlanks(withCrLfBreaks(log).replace(u"\r\n"_s, u"\n"_s));
    }
    const QString written = withCrLfBreaks(MailBuilder::representable(kept, mail.charset));
    const bool mayGainBreak = mail.placement == MailLogPlacement::Body && mail.encoding != MailTransferEncoding::Base64
        && !written.isEmpty() && !written.endsWith(u'\n');
    // A byte-order mark opening the text is taken for one, not for text.
    QString expected = written.startsWith(QChar(0xFEFF)) ? written.sliced(1) : written;
    return {std::move(log), std::move(expected), mayGainBreak};
}

// The message built from `known` reads back to it without a layout; with one
// the reading may take another one of the readings mail programs may have
// left (the lines of flowed text apart, tabs expanded, wrapped lines joined),
// but only one whose records line up better, and with the same text but for
// blanks and line breaks.
void checkMessage(const MailBuilder &mail, const KnownLog &known)
{
    const QByteArray message = mail.message(known.log);
    FUZZ_REQUIRE(lornet::detectMailFormat(message) == MailFormat::Message,
                 u"a built message not detected, %1"_s.arg(describe(mail)));
    const lornet::MailLogs read = lornet::readMailLogs(message, MailFormat::Message);
    FUZZ_REQUIRE(known.readBack(read.texts),
                 u"%1: read %2, expected %3"_s.arg(describe(mail), shown(read.texts), shown(known.expected)));

    const QString &text = read.texts.front();
    const lornet::MailLogs shaped = lornet::readMailLogs(message, MailFormat::Message, Shape);
    FUZZ_REQUIRE(shaped.texts.size() == 1, u"%1: %2 logs with a layout"_s.arg(describe(mail)).arg(shaped.texts.size()));
    const QString &reading = shaped.texts.front();
    FUZZ_REQUIRE(withoutBlanks(reading) == withoutBlanks(text),
                 u"%1: with a layout read %2, without %3"_s.arg(describe(mail), shown(reading), shown(text)));
    // Empty lines at the end may be taken off as an mbox's.
    if (!endsWithEmptyLine(text)) {
        const lornet::LogFit fit = lornet::measureLogFit(reading, Shape);
        const lornet::LogFit asWritten = lornet::measureLogFit(text, Shape);
        FUZZ_REQUIRE(reading == text || fit.isBetterThan(asWritten),
                     u"%1: with a layout read %2 (%3 of %4 records whole), not %5 (%6 of %7)"_s
                         .arg(describe(mail), shown(reading))
                         .arg(fit.wholeRecords)
                         .arg(fit.records)
                         .arg(shown(text))
                         .arg(asWritten.wholeRecords)
                         .arg(asWritten.records));
    }
}

// An mbox of the two messages, written with "From " lines escaped reversibly
// or given a Content-Length, gives both logs back.
void checkMbox(MailBuilder mail, const KnownLog &first, const KnownLog &second)
{
    for (const MboxFromLines style : {MboxFromLines::EscapedReversibly, MboxFromLines::ContentLength}) {
        mail.mboxFromLines = style;
        const QByteArray mbox = mail.mbox({first.log, second.log});
        const QString name = style == MboxFromLines::ContentLength ? u"Content-Length"_s : u"escaped"_s;
        FUZZ_REQUIRE(lornet::detectMailFormat(mbox) == MailFormat::Mbox, u"a built mbox (%1) not detected"_s.arg(name));
        const lornet::MailLogs read = lornet::readMailLogs(mbox, MailFormat::Mbox);
        const bool asBuilt
            = read.texts.size() == 2 && first.readBack({read.texts[0]}) && second.readBack({read.texts[1]});
        FUZZ_REQUIRE(asBuilt,
                     u"mbox (%1), %2: read %3, expected %4"_s.arg(name, describe(mail), shown(read.texts),
                                                                  shown({first.expected, second.expected})));
    }
}

void checkRoundTrip(uint8_t choice, uint8_t form, QByteArrayView rest)
{
    MailBuilder mail;
    mail.encoding = Encodings[choice % Encodings.size()];
    mail.charset = Charsets[(choice / Encodings.size()) % Charsets.size()];
    mail.placement = Placements[(choice / (Encodings.size() * Charsets.size())) % Placements.size()];
    if (form % 3 != 0) {
        mail.flowedWidth = 1 + (form / 9) * 3;
        mail.flowedDelSp = form % 3 == 2;
    }
    mail.forwardDepth = (form / 3) % 3;

    const QString text = QString::fromUtf8(rest);
    // Unencoded text could hold a multipart boundary.
    if (mail.encoding == MailTransferEncoding::EightBit && text.contains(u"=_lornet")) {
        mail.placement = MailLogPlacement::Body;
        mail.forwardDepth = 0;
    }
    const KnownLog known = knownLog(mail, text);
    checkMessage(mail, known);

    // In base64 no body line can begin with "From ", so an mbox needs no escapes.
    MailBuilder base64 = mail;
    base64.encoding = MailTransferEncoding::Base64;
    const QByteArray mbox = base64.mbox({known.log, known.log});
    FUZZ_REQUIRE(lornet::detectMailFormat(mbox) == MailFormat::Mbox, u"a built mbox not detected"_s);
    const lornet::MailLogs fromMbox = lornet::readMailLogs(mbox, MailFormat::Mbox);
    FUZZ_REQUIRE(
        fromMbox.texts == (QStringList{known.expected, known.expected}),
        u"mbox, %1: read %2, expected twice %3"_s.arg(describe(base64), shown(fromMbox.texts), shown(known.expected)));

    // A body line beginning with "From ", after an empty line and before one
    // that reads as a header field, as a separator would stand.
    const KnownLog withFromLine = knownLog(mail, u"\nFrom firewall@example.net\nSubject: "_s + text);
    checkMbox(mail, known, withFromLine);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    checkAnyInput(input);
    lornet::fuzz::ByteReader reader(data, size);
    const uint8_t choice = reader.take();
    const uint8_t form = reader.take();
    checkRoundTrip(choice, form, reader.rest());
    return 0;
}
