#include "MessageLogText.h"

#include "GMimeSupport.h"
#include "lornet/logfile/LogText.h"

#include <QByteArray>
#include <QByteArrayView>

namespace lornet {

namespace {

bool isAttachment(GMimePart *part)
{
    return g_mime_part_is_attachment(part) || g_mime_part_get_filename(part) != nullptr;
}

// The first inline text/plain part and the first text attachment, in the
// order the parts stand in the message (attached messages are not entered).
struct TextParts
{
    GMimePart *body = nullptr;
    GMimePart *attachment = nullptr;
};

void collectTextPart(GMimeObject *, GMimeObject *object, gpointer data)
{
    if (!GMIME_IS_PART(object))
        return;
    GMimeContentType *type = g_mime_object_get_content_type(object);
    if (type == nullptr || !g_mime_content_type_is_type(type, "text", "*"))
        return;
    auto &parts = *static_cast<TextParts *>(data);
    GMimePart *part = GMIME_PART(object);
    if (isAttachment(part)) {
        if (parts.attachment == nullptr)
            parts.attachment = part;
    } else if (parts.body == nullptr && g_mime_content_type_is_type(type, "text", "plain")) {
        parts.body = part;
    }
}

bool namesCharset(const char *canonicalName, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        if (g_ascii_strcasecmp(canonicalName, name) == 0)
            return true;
    }
    return false;
}

// A byte-order mark at the start is dropped, and only one.
QString decodeUtf8(QByteArrayView bytes)
{
    if (detectByteOrderMark(bytes).encoding == TextEncoding::Utf8)
        return decodeLogText(bytes).text;
    QByteArray marked = byteOrderMark(TextEncoding::Utf8);
    marked += bytes;
    return decodeLogText(marked).text;
}

// Text of no (usable) charset: by its byte-order mark, else UTF-8 when valid,
// else Windows-1252.
QString decodeUndeclared(QByteArrayView bytes)
{
    if (detectByteOrderMark(bytes).length == 0 && bytes.isValidUtf8())
        return decodeUtf8(bytes);
    return decodeLogText(bytes).text;
}

QString partText(GMimePart *part)
{
    GMimeDataWrapper *content = g_mime_part_get_content(part);
    if (content == nullptr)
        return QString();

    // UTF-8 is decoded here rather than by iconv, which would drop invalid bytes
    // instead of marking them. US-ASCII text with 8-bit bytes in it is common
    // enough to be guessed like text without a charset.
    const char *charset = g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "charset");
    bool declaredUtf8 = false;
    GObjectPtr<GMimeFilter> converter;
    if (charset != nullptr && *charset != '\0') {
        const char *canonical = g_mime_charset_canon_name(charset);
        if (namesCharset(canonical, {"UTF-8"}))
            declaredUtf8 = true;
        else if (!namesCharset(canonical, {"us-ascii", "ascii", "ANSI_X3.4-1968"}))
            converter.reset(g_mime_filter_charset_new(charset, "UTF-8"));
    }

    // Writing the content out undoes its transfer encoding.
    GObjectPtr<GMimeStream> memory(g_mime_stream_mem_new());
    if (converter) {
        GObjectPtr<GMimeStream> filtered(g_mime_stream_filter_new(memory.get()));
        g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered.get()), converter.get());
        g_mime_data_wrapper_write_to_stream(content, filtered.get());
        g_mime_stream_flush(filtered.get());
    } else {
        g_mime_data_wrapper_write_to_stream(content, memory.get());
    }
    const GByteArray *array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory.get()));
    const QByteArrayView bytes(reinterpret_cast<const char *>(array->data), qsizetype(array->len));

    return converter || declaredUtf8 ? decodeUtf8(bytes) : decodeUndeclared(bytes);
}

} // namespace

std::optional<QString> messageLogText(GMimeMessage *message)
{
    TextParts parts;
    g_mime_message_foreach(message, collectTextPart, &parts);
    GMimePart *part = parts.body != nullptr ? parts.body : parts.attachment;
    if (part == nullptr)
        return std::nullopt;
    return partText(part);
}

} // namespace lornet
