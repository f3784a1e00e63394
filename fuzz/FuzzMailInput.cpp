// Mail input: detection and reading never fail on any bytes and give
// well-formed texts; and a message built from a known log reads back to it.
//
// The whole input is read as a message and as an mbox. Then the input after
// its first byte, made valid Unicode, is the log of a message built with GMime:
// the first byte chooses the transfer encoding, the charset and where the log
// goes (body, alternative, attachment).

#include "FuzzSupport.h"
#include "MailBuilder.h"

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
using lornet::fuzz::shown;
using lornet::fuzz::withCrLfBreaks;

namespace {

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

void checkAnyInput(QByteArrayView input)
{
    const std::optional<MailFormat> detected = lornet::detectMailFormat(input);
    FUZZ_REQUIRE(detected != MailFormat::Mbox || input.startsWith("From "), u"an mbox without a From line"_s);
    for (const MailFormat format : {MailFormat::Message, MailFormat::Mbox}) {
        const lornet::MailLogs logs = lornet::readMailLogs(input, format);
        FUZZ_REQUIRE(logs.messageCount == logs.texts.size() + logs.messagesWithoutLog,
                     u"%1 messages, %2 logs, %3 without a log"_s.arg(logs.messageCount)
                         .arg(logs.texts.size())
                         .arg(logs.messagesWithoutLog));
        FUZZ_REQUIRE(format == MailFormat::Mbox || logs.messageCount <= 1, u"a message file gave more than one"_s);
        for (const QString &text : logs.texts)
            checkWellFormed(text);
    }
}

constexpr std::array<MailTransferEncoding, 3> Encodings = {
    MailTransferEncoding::QuotedPrintable, MailTransferEncoding::Base64, MailTransferEncoding::EightBit};
// Empty: no charset parameter, UTF-8 bytes.
const std::array<QByteArray, 5> Charsets = {"utf-8", "", "iso-8859-1", "windows-1252", "koi8-r"};
constexpr std::array<MailLogPlacement, 3> Placements = {
    MailLogPlacement::Body, MailLogPlacement::Alternative, MailLogPlacement::AttachmentBesideHtml};

QString describe(const MailBuilder &mail)
{
    const QString encoding = mail.encoding == MailTransferEncoding::QuotedPrintable ? u"quoted-printable"_s
                             : mail.encoding == MailTransferEncoding::Base64        ? u"base64"_s
                                                                                    : u"8bit"_s;
    const QString placement = mail.placement == MailLogPlacement::Body          ? u"body"_s
                              : mail.placement == MailLogPlacement::Alternative ? u"alternative"_s
                                                                                : u"attachment"_s;
    return u"%1, charset \"%2\", %3"_s.arg(encoding, QString::fromLatin1(mail.charset), placement);
}

void checkRoundTrip(uint8_t choice, QByteArrayView rest)
{
    MailBuilder mail;
    mail.encoding = Encodings[choice % Encodings.size()];
    mail.charset = Charsets[(choice / Encodings.size()) % Charsets.size()];
    mail.placement = Placements[(choice / (Encodings.size() * Charsets.size())) % Placements.size()];
    // Unencoded text could hold the multipart boundary.
    if (mail.encoding == MailTransferEncoding::EightBit)
        mail.placement = MailLogPlacement::Body;

    const QString log = QString::fromUtf8(rest);
    const QString written = withCrLfBreaks(MailBuilder::representable(log, mail.charset));
    // A byte-order mark opening the text is taken for one, not for text.
    const QString expected = written.startsWith(QChar(0xFEFF)) ? written.sliced(1) : written;

    const QByteArray message = mail.message(log);
    FUZZ_REQUIRE(lornet::detectMailFormat(message) == MailFormat::Message,
                 u"a built message not detected, %1"_s.arg(describe(mail)));
    const lornet::MailLogs read = lornet::readMailLogs(message, MailFormat::Message);
    // GMime's writer ends a message in a line break. Where the text has none,
    // unencoded text gains it, and so does quoted-printable text whose last
    // character is written encoded (no "=" soft break is written after it).
    const bool mayGainBreak = mail.placement == MailLogPlacement::Body
                              && mail.encoding != MailTransferEncoding::Base64 && !written.isEmpty()
                              && !written.endsWith(u'\n');
    const bool asBuilt = read.texts == QStringList{expected}
                         || (mayGainBreak && read.texts == QStringList{expected + u"\r\n"_s});
    FUZZ_REQUIRE(asBuilt,
                 u"%1: read %2, expected %3"_s.arg(describe(mail), shown(read.texts), shown(expected)));

    // In base64 no body line can begin with "From ", so an mbox needs no escapes.
    mail.encoding = MailTransferEncoding::Base64;
    const QByteArray mbox = mail.mbox({log, log});
    FUZZ_REQUIRE(lornet::detectMailFormat(mbox) == MailFormat::Mbox, u"a built mbox not detected"_s);
    const lornet::MailLogs fromMbox = lornet::readMailLogs(mbox, MailFormat::Mbox);
    FUZZ_REQUIRE(fromMbox.texts == (QStringList{expected, expected}),
                 u"mbox, %1: read %2, expected twice %3"_s.arg(describe(mail), shown(fromMbox.texts),
                                                               shown(expected)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    checkAnyInput(input);
    lornet::fuzz::ByteReader reader(data, size);
    const uint8_t choice = reader.take();
    checkRoundTrip(choice, reader.rest());
    return 0;
}
