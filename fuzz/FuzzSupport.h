#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Helpers shared by the fuzz targets. A target checks properties of what the
// code under test returns; a violated property aborts with a message, so the
// fuzzing engine keeps the input and the replay test fails.
namespace lornet::fuzz {

// A text as it can be read in a failure message: quoted, with every code
// outside printable ASCII written as \uXXXX, cut after `limit` characters.
inline QString shown(QStringView text, qsizetype limit = 300)
{
    QString out = QStringLiteral("\"");
    for (qsizetype i = 0; i < text.size() && i < limit; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c < 0x7F && c != u'\\' && c != u'"')
            out += QChar(c);
        else
            out += QStringLiteral("\\u%1").arg(int(c), 4, 16, QChar(u'0'));
    }
    if (text.size() > limit)
        out += QStringLiteral("...(%1 characters)").arg(text.size());
    return out + QChar(u'"');
}

inline QString shown(const QStringList &texts)
{
    QStringList parts;
    for (const QString &text : texts)
        parts << shown(text, 80);
    return QChar(u'[') + parts.join(QStringLiteral(", ")) + QChar(u']');
}

[[noreturn]] inline void propertyViolated(const char *condition, const QString &details)
{
    std::fprintf(stderr, "\n*** Property violated: %s\n%s\n", condition, qUtf8Printable(details));
    std::fflush(stderr);
    std::abort();
}

// Takes the leading bytes of a fuzz input as parameters; 0 once they run out.
class ByteReader
{
public:
    ByteReader(const uint8_t *data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    uint8_t take() { return m_at < m_size ? m_data[m_at++] : 0; }
    // Little-endian.
    int16_t takeInt16()
    {
        const uint16_t low = take();
        const uint16_t high = take();
        return int16_t(uint16_t(low | (high << 8)));
    }
    QByteArrayView rest() const
    {
        return QByteArrayView(reinterpret_cast<const char *>(m_data) + m_at, qsizetype(m_size - m_at));
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

// The text with every line break (CR LF, lone CR, lone LF) made CR LF, one
// character at a time: the reference for the program's faster ways.
inline QString withCrLfBreaks(QStringView text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += QStringLiteral("\r\n");
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace lornet::fuzz

#define FUZZ_REQUIRE(condition, details)                                                                               \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            ::lornet::fuzz::propertyViolated(#condition, (details));                                                   \
    } while (false)
