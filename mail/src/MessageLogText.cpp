#include "MessageLogText.h"

#include "GMimeSupport.h"
#include "MailedText.h"
#include "lornet/logfile/LogText.h"

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace lornet {

namespace {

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

// Whether bytes of an unknown type are text: no NUL and few control characters.
bool looksLikeText(QByteArrayView bytes)
{
    qsizetype controls = 0;
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (c == 0)
            return false;
        controls += c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f';
    }
    return controls * 100 <= bytes.size();
}

// The part's bytes with the transfer encoding undone and the declared charset
// converted, as text; nothing when `sniff` asks for text and the bytes are not.
std::optional<QString> partText(GMimePart *part, bool sniff)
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
    if (sniff && !looksLikeText(bytes))
        return std::nullopt;

    return converter || declaredUtf8 ? decodeUtf8(bytes) : decodeUndeclared(bytes);
}

bool isAttachment(GMimePart *part)
{
    return g_mime_part_is_attachment(part) || g_mime_part_get_filename(part) != nullptr;
}

bool hasLogFileName(GMimePart *part)
{
    const char *name = g_mime_part_get_filename(part);
    if (name == nullptr)
        return false;
    const QString fileName = QString::fromUtf8(name);
    return fileName.endsWith(u".txt", Qt::CaseInsensitive) || fileName.endsWith(u".log", Qt::CaseInsensitive);
}

bool parameterIs(GMimeObject *object, const char *name, const char *value)
{
    const char *parameter = g_mime_object_get_content_type_parameter(object, name);
    return parameter != nullptr && g_ascii_strcasecmp(parameter, value) == 0;
}

// A part that may hold the log, in the order the parts stand in the message.
struct CandidatePart
{
    GMimePart *part = nullptr;
    enum Kind { Body, TextAttachment, OtherAttachment } kind = Body;
};

// Attached messages are entered up to this depth: a forward of a forward, and
// a little more, but no message built to make the reader recurse without end.
constexpr int MaxMessageDepth = 8;

void collectCandidates(GMimeObject *object, int depth, std::vector<CandidatePart> &candidates)
{
    if (object == nullptr)
        return;
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart *multipart = GMIME_MULTIPART(object);
        const int count = g_mime_multipart_get_count(multipart);
        for (int i = 0; i < count; ++i)
            collectCandidates(g_mime_multipart_get_part(multipart, i), depth, candidates);
        return;
    }
    if (GMIME_IS_MESSAGE_PART(object)) {
        GMimeMessage *inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        if (inner != nullptr && depth < MaxMessageDepth)
            collectCandidates(g_mime_message_get_mime_part(inner), depth + 1, candidates);
        return;
    }
    if (!GMIME_IS_PART(object))
        return;
    GMimePart *part = GMIME_PART(object);
    GMimeContentType *type = g_mime_object_get_content_type(object);
    if (type != nullptr && g_mime_content_type_is_type(type, "text", "*")) {
        if (isAttachment(part))
            candidates.push_back({part, CandidatePart::TextAttachment});
        else if (g_mime_content_type_is_type(type, "text", "plain"))
            candidates.push_back({part, CandidatePart::Body});
        return;
    }
    // Some programs send any file they do not know as application/octet-stream.
    if (type != nullptr && g_mime_content_type_is_type(type, "application", "octet-stream"))
        candidates.push_back({part, CandidatePart::OtherAttachment});
}

// The part the log is taken from when none reads as a log: the first inline
// text/plain part, else the first text attachment, else the first other
// attachment that is text by its name.
std::optional<size_t> firstChoice(const std::vector<CandidatePart> &candidates)
{
    for (const CandidatePart::Kind kind : {CandidatePart::Body, CandidatePart::TextAttachment}) {
        for (size_t i = 0; i < candidates.size(); ++i) {
            if (candidates[i].kind == kind)
                return i;
        }
    }
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (hasLogFileName(candidates[i].part))
            return i;
    }
    return std::nullopt;
}

MailedTextForm formOf(GMimePart *part)
{
    GMimeObject *object = GMIME_OBJECT(part);
    MailedTextForm form;
    form.flowed = parameterIs(object, "format", "flowed");
    form.delSp = parameterIs(object, "delsp", "yes");
    return form;
}

std::optional<FittedText> candidateText(const CandidatePart &candidate, const MessageReading &reading)
{
    // A part of another type counts only when its bytes are text, or its name says so.
    const bool sniff = candidate.kind == CandidatePart::OtherAttachment && !hasLogFileName(candidate.part);
    std::optional<QString> text = partText(candidate.part, sniff);
    if (!text)
        return std::nullopt;
    return fittedMailedText(std::move(*text), formOf(candidate.part), reading.shape);
}

} // namespace

std::optional<MessageLog> messageLogText(GMimeMessage *message, const MessageReading &reading)
{
    std::vector<CandidatePart> candidates;
    collectCandidates(g_mime_message_get_mime_part(message), 0, candidates);

    if (reading.shape && candidates.size() > 1) {
        // The part whose text reads best as a log of the layout; on a tie, the
        // one the layout-blind rule takes, then the earlier one.
        const std::optional<size_t> first = firstChoice(candidates);
        std::optional<FittedText> best;
        std::optional<size_t> bestIndex;
        auto consider = [&](size_t index) {
            std::optional<FittedText> text = candidateText(candidates[index], reading);
            if (text && (!best || text->fit.isBetterThan(best->fit))) {
                best = std::move(text);
                bestIndex = index;
            }
        };
        if (first)
            consider(*first);
        for (size_t i = 0; i < candidates.size(); ++i) {
            if (!first || i != *first)
                consider(i);
        }
        if (best && best->fit.wholeRecords > 0)
            return MessageLog{std::move(best->text), true};
        if (!first)
            return std::nullopt;
        if (bestIndex == first)
            return MessageLog{std::move(best->text), false};
        std::optional<FittedText> text = candidateText(candidates[*first], reading);
        return MessageLog{text ? std::move(text->text) : QString(), false};
    }

    const std::optional<size_t> first = firstChoice(candidates);
    if (!first) {
        // A lone attachment of another type still gives its text when it is text.
        if (candidates.size() == 1) {
            if (std::optional<FittedText> text = candidateText(candidates.front(), reading))
                return MessageLog{std::move(text->text), !reading.shape || text->fit.wholeRecords > 0};
        }
        return std::nullopt;
    }
    std::optional<FittedText> text = candidateText(candidates[*first], reading);
    if (!text)
        return std::nullopt;
    return MessageLog{std::move(text->text), !reading.shape || text->fit.wholeRecords > 0};
}

} // namespace lornet
