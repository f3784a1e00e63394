#include "MailBuilder.h"

#include <gmime/gmime.h>

#include <QFile>
#include <QIODevice>

#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

// Drops one reference rather than deleting, so an object that GMime still refers to outlives its
// Owned.
struct Unref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
template<typename T>
using Owned = std::unique_ptr<T, Unref>;

// Cannot occur in quoted-printable or base64 content, which write "=" as "=3D"
// or only at their end.
constexpr char Boundary[] = "=_lornet-log";

void initialiseGMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

bool isUtf8(const QByteArray &charset)
{
    return charset.isEmpty() || charset.compare("utf-8", Qt::CaseInsensitive) == 0
        || charset.compare("utf8", Qt::CaseInsensitive) == 0;
}

QByteArray convert(QByteArrayView bytes, const char *to, const char *from, const char *fallback)
{
    // An empty text has no data pointer, which GLib refuses: it converts to nothing.
    if (bytes.isEmpty())
        return QByteArray();
    GError *error = nullptr;
    gsize written = 0;
    gchar *converted = fallback
        ? g_convert_with_fallback(bytes.data(), gssize(bytes.size()), to, from, fallback, nullptr, &written, &error)
        : g_convert(bytes.data(), gssize(bytes.size()), to, from, nullptr, &written, &error);
    if (converted == nullptr) {
        const QByteArray reason = error ? QByteArray(error->message) : QByteArray("unknown");
        g_clear_error(&error);
        qFatal("Cannot convert from %s to %s: %s", from, to, reason.constData());
    }
    QByteArray out(converted, qsizetype(written));
    g_free(converted);
    return out;
}

QByteArray encodedText(const QString &text, const QByteArray &charset)
{
    const QByteArray utf8 = text.toUtf8();
    return isUtf8(charset) ? utf8 : convert(utf8, charset.constData(), "UTF-8", "?");
}

// CRLF has to go first: replacing lone CRs first would turn "a\r\nb" into "a\n\nb", with an extra
// empty line.
QString withLfBreaks(QString text)
{
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    return text;
}

GMimeContentEncoding gmimeEncoding(MailTransferEncoding encoding)
{
    switch (encoding) {
        case MailTransferEncoding::EightBit:
            return GMIME_CONTENT_ENCODING_8BIT;
        case MailTransferEncoding::QuotedPrintable:
            return GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE;
        case MailTransferEncoding::Base64:
            return GMIME_CONTENT_ENCODING_BASE64;
    }
    return GMIME_CONTENT_ENCODING_DEFAULT;
}

GMimeObject *newTextPart(const char *subtype, const QByteArray &bytes, const QByteArray &charset,
                         MailTransferEncoding encoding)
{
    GMimeTextPart *part = g_mime_text_part_new_with_subtype(subtype);
    Owned<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size())));
    Owned<GMimeDataWrapper> content(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(GMIME_PART(part), content.get());
    if (!charset.isEmpty())
        g_mime_text_part_set_charset(part, charset.constData());
    g_mime_part_set_content_encoding(GMIME_PART(part), gmimeEncoding(encoding));
    return GMIME_OBJECT(part);
}

GMimeObject *newHtmlPart()
{
    return newTextPart("html", "<html><body><p>The firewall log is attached.</p></body></html>\n", "utf-8",
                       MailTransferEncoding::QuotedPrintable);
}

GMimeObject *newMultipart(const char *subtype, GMimeObject *first, GMimeObject *second, const char *boundary = Boundary)
{
    GMimeMultipart *multipart = g_mime_multipart_new_with_subtype(subtype);
    g_mime_multipart_set_boundary(multipart, boundary);
    g_mime_multipart_add(multipart, first);
    g_mime_multipart_add(multipart, second);
    g_object_unref(first);
    g_object_unref(second);
    return GMIME_OBJECT(multipart);
}

// Where a flowed line of more than `width` characters is broken: the length
// of the part before the soft break, or 0 for nowhere. A part that would read
// as "-- ", the signature separator, which is never a soft break, is avoided.
qsizetype flowedBreak(QStringView line, qsizetype width, bool delSp)
{
    // The caller passes only lines longer than the width, which first(width) relies on. At width
    // 2, "--abc" is cut after 3 characters, because "--" plus the added blank would read as the
    // signature separator. A cut between two surrogates moves one further, so a character outside
    // the BMP stays whole.
    if (delSp) {
        qsizetype cut = line.first(width) == u"--" ? 3 : width;
        if (cut < line.size() && line[cut].isLowSurrogate() && line[cut - 1].isHighSurrogate())
            ++cut;
        return cut < line.size() ? cut : 0;
    }
    // After the last blank that leaves the part within the width, else after
    // the first blank there is.
    qsizetype cut = 0;
    // With width 4, "aa bb cccc" is cut after 3 characters, as the next blank would make the part
    // 6 long. With width 2 no blank fits, so the first one is used and the part is again 3 long.
    // The last character is not examined, so a cut leaves a remainder.
    for (qsizetype at = 0; at + 1 < line.size(); ++at) {
        if (line[at] != u' ' || line.first(at + 1) == u"-- ")
            continue;
        if (at + 1 <= width) {
            cut = at + 1;
            continue;
        }
        if (cut == 0)
            cut = at + 1;
        break;
    }
    return cut;
}

// A line as a flowed text stores it: stuffed with a blank where its start
// would read as stuffing, a quote or an mbox separator.
QString stuffedLine(QStringView line)
{
    const bool stuffed = line.startsWith(u' ') || line.startsWith(u'>') || line.startsWith(u"From ");
    return stuffed ? QChar(u' ') + line.toString() : line.toString();
}

// A text with LF breaks as flowed text (RFC 3676).
QString flowedText(QStringView text, qsizetype width, bool delSp)
{
    QStringList out;
    for (QStringView line : text.split(u'\n')) {
        while (line.endsWith(u' '))
            line.chop(1);
        // With DelSp and width 4, "abcdefghij" becomes "abcd ", "efgh " and "ij". The last piece
        // keeps the line's own end, which is not a blank after the trimming above, so it reads as
        // a hard break. A nonzero cut is shorter than the line, so each round makes progress.
        while (line.size() > width) {
            const qsizetype cut = flowedBreak(line, width, delSp);
            if (cut == 0)
                break;
            // The blank that ends a soft-broken line: the text's own, or with
            // DelSp one added that the reader drops.
            out << stuffedLine(line.first(cut)) + (delSp ? u" "_s : QString());
            line = line.sliced(cut);
        }
        out << stuffedLine(line);
    }
    return out.join(u'\n');
}

Owned<GMimeMessage> newMessage(const char *subject, const QByteArray &id)
{
    // Has to come before the first GMime object is made; repeated calls do nothing.
    initialiseGMime();
    Owned<GMimeMessage> message(g_mime_message_new(TRUE));
    g_mime_message_add_mailbox(message.get(), GMIME_ADDRESS_TYPE_FROM, "Firewall", "firewall@example.net");
    g_mime_message_add_mailbox(message.get(), GMIME_ADDRESS_TYPE_TO, "Administrator", "admin@example.net");
    g_mime_message_set_subject(message.get(), subject, nullptr);
    GDateTime *date = g_date_time_new_utc(2013, 6, 11, 14, 47, 48);
    g_mime_message_set_date(message.get(), date);
    g_date_time_unref(date);
    g_mime_message_set_message_id(message.get(), id.constData());
    return message;
}

// `inner` attached to a new message after a short note, as a mail program
// forwards a message as an attachment. Each level has a boundary of its own.
Owned<GMimeMessage> forwarded(Owned<GMimeMessage> inner, int level, qsizetype index)
{
    // Level and index together keep the ids of nested forwards and of different mbox messages
    // apart.
    const QByteArray id = "forward-" + QByteArray::number(level) + "-" + QByteArray::number(index) + "@example.net";
    Owned<GMimeMessage> message = newMessage("Fwd: Firewall log", id);
    GMimeMessagePart *attached = g_mime_message_part_new_with_message("rfc822", inner.get());
    g_mime_object_set_disposition(GMIME_OBJECT(attached), "attachment");
    const QByteArray boundary = "=_lornet-forward-" + QByteArray::number(level);
    GMimeObject *body = newMultipart("mixed", newHtmlPart(), GMIME_OBJECT(attached), boundary.constData());
    g_mime_message_set_mime_part(message.get(), body);
    g_object_unref(body);
    return message;
}

Owned<GMimeMessage> buildMessage(const MailBuilder &builder, const QString &log, qsizetype index)
{
    Owned<GMimeMessage> message = newMessage("Firewall log", "log-" + QByteArray::number(index) + "@example.net");

    QString text = withLfBreaks(log);
    if (builder.flowedWidth > 0)
        text = flowedText(text, builder.flowedWidth, builder.flowedDelSp);
    GMimeObject *logPart = newTextPart("plain", encodedText(text, builder.charset), builder.charset, builder.encoding);
    if (builder.flowedWidth > 0) {
        g_mime_object_set_content_type_parameter(logPart, "format", "flowed");
        if (builder.flowedDelSp)
            g_mime_object_set_content_type_parameter(logPart, "DelSp", "yes");
    }
    GMimeObject *body = logPart;
    switch (builder.placement) {
        case MailLogPlacement::Body:
            break;
        case MailLogPlacement::Alternative:
            body = newMultipart("alternative", logPart, newHtmlPart());
            break;
        case MailLogPlacement::AttachmentBesideHtml:
            g_mime_object_set_disposition(logPart, "attachment");
            g_mime_part_set_filename(GMIME_PART(logPart), "log.txt");
            body = newMultipart("mixed", newHtmlPart(), logPart);
            break;
    }
    g_mime_message_set_mime_part(message.get(), body);
    g_object_unref(body);
    for (int level = 1; level <= builder.forwardDepth; ++level)
        message = forwarded(std::move(message), level, index);
    return message;
}

QByteArray messageBytes(GMimeMessage *message, bool escapeFromLines)
{
    Owned<GMimeStream> memory(g_mime_stream_mem_new());
    if (escapeFromLines) {
        Owned<GMimeStream> filtered(g_mime_stream_filter_new(memory.get()));
        Owned<GMimeFilter> escape(g_mime_filter_from_new(GMIME_FILTER_FROM_MODE_ESCAPE));
        g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered.get()), escape.get());
        g_mime_object_write_to_stream(GMIME_OBJECT(message), nullptr, filtered.get());
        // The filter can hold back the end of its input, so it is flushed before the bytes are
        // read.
        g_mime_stream_flush(filtered.get());
    } else {
        g_mime_object_write_to_stream(GMIME_OBJECT(message), nullptr, memory.get());
    }
    // The array belongs to the memory stream, so its bytes are copied out before the stream is
    // released.
    const GByteArray *array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory.get()));
    return QByteArray(reinterpret_cast<const char *>(array->data), qsizetype(array->len));
}

// Every line that begins with "From " after any number of ">" gains a ">".
QByteArray escapedReversibly(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 64);
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        end = end < 0 ? bytes.size() : end + 1;
        const QByteArrayView line(bytes.constData() + start, end - start);
        qsizetype marks = 0;
        // For ">From x" one mark is counted and the line becomes ">>From x". ">Hello" is copied
        // unchanged.
        while (marks < line.size() && line[marks] == '>')
            ++marks;
        if (line.sliced(marks).startsWith("From "))
            out += '>';
        out += line;
        start = end;
    }
    return out;
}

// The message with a Content-Length field that gives the length of its body.
QByteArray withContentLength(const QByteArray &bytes)
{
    const qsizetype headerEnd = bytes.indexOf("\n\n");
    if (headerEnd < 0)
        return bytes + "Content-Length: 0\n\n";
    const qsizetype body = headerEnd + 2;
    return bytes.first(headerEnd + 1) + "Content-Length: " + QByteArray::number(bytes.size() - body) + "\n"
        + bytes.sliced(headerEnd + 1);
}

// Gives the same sender and time as the headers set in newMessage.
constexpr char FromLine[] = "From firewall@example.net Tue Jun 11 14:47:48 2013\n";

// One message of an mbox.
QByteArray mboxEntry(const MailBuilder &builder, const QString &log, qsizetype index)
{
    const Owned<GMimeMessage> message = buildMessage(builder, log, index);
    if (builder.mboxFromLines == MboxFromLines::Escaped) {
        // GMime's parser takes the LF before a "From " line as the separator,
        // so one LF between messages keeps every body as it was.
        QByteArray entry = index > 0 ? "\n" : "";
        entry += FromLine;
        entry += messageBytes(message.get(), true);
        return entry;
    }
    // As mail programs write it: the message ends in a line break, and an
    // empty line follows it.
    QByteArray bytes = messageBytes(message.get(), false);
    if (!bytes.endsWith('\n'))
        bytes += '\n';
    bytes = builder.mboxFromLines == MboxFromLines::ContentLength ? withContentLength(bytes) : escapedReversibly(bytes);
    return FromLine + bytes + '\n';
}

} // namespace

// Uses index 0, so the ids match those of the first mbox message. The choice of `mboxFromLines`
// has no effect here.
QByteArray MailBuilder::message(const QString &log) const
{
    return messageBytes(buildMessage(*this, log, 0).get(), false);
}

QByteArray MailBuilder::mbox(const QStringList &logs) const
{
    QByteArray out;
    for (qsizetype i = 0; i < logs.size(); ++i)
        out += mboxEntry(*this, logs[i], i);
    return out;
}

bool MailBuilder::writeMbox(QIODevice &device, qsizetype count, const std::function<QString(qsizetype)> &logOf) const
{
    for (qsizetype i = 0; i < count; ++i) {
        const QByteArray entry = mboxEntry(*this, logOf(i), i);
        if (device.write(entry) != entry.size())
            return false;
    }
    return true;
}

bool MailBuilder::writeMboxFile(const QString &path, qsizetype count, const std::function<QString(qsizetype)> &logOf,
                                QString *error) const
{
    QFile file(path);
    const bool written
        = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && writeMbox(file, count, logOf) && file.flush();
    if (!written && error)
        *error = u"Cannot write \"%1\": %2"_s.arg(path, file.errorString());
    return written;
}

QString MailBuilder::representable(const QString &text, const QByteArray &charset)
{
    if (isUtf8(charset))
        return text;
    // A round trip through the charset: "a€" in ISO-8859-1 comes back as "a?". Decoding needs no
    // fallback, as the bytes were just produced in that charset. Line breaks are left alone,
    // unlike in a built message.
    const QByteArray encoded = encodedText(text, charset);
    return QString::fromUtf8(convert(encoded, "UTF-8", charset.constData(), nullptr));
}

} // namespace lornet
