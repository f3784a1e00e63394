/*
 * Turns text into a 32-bit integer, decimal or hexadecimal. parseInteger walks once over leading
 * blanks, sign, base prefix and digits and returns nothing when the text does not fit; toInteger
 * throws in place of that empty result.
 */
#include "lornet/analysis/IntegerConversion.h"

#include "lornet/analysis/Error.h"
#include "lornet/analysis/Messages.h"

namespace lornet {

namespace {

int hexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace

std::optional<qint32> parseInteger(QStringView text)
{
    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < size && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // A sign or blanks alone are no number; trailing blanks fail later as non-digits.
    if (i == size)
        return std::nullopt;

    bool hexadecimal = false;
    if (text[i] == u'$' || text[i] == u'x' || text[i] == u'X') {
        hexadecimal = true;
        ++i;
    } else if (text[i] == u'0' && i + 1 < size && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hexadecimal = true;
        i += 2;
    }
    if (i == size)
        return std::nullopt;

    quint64 value = 0;
    if (hexadecimal) {
        for (; i < size; ++i) {
            const int digit = hexDigitValue(text[i].unicode());
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + quint64(digit);
            // Checked at each digit, so value cannot outgrow 64 bits however long the text is.
            if (value > 0xFFFFFFFFull)
                return std::nullopt;
        }
        // All 32 bits are taken as two's complement: "$FFFFFFFF" gives -1, and "-$FFFFFFFF" gives
        // 1.
        const auto pattern = qint32(quint32(value));
        return negative ? qint32(0u - quint32(pattern)) : pattern;
    }

    // The negative range reaches one further: "-2147483648" passes, "2147483648" does not.
    const quint64 limit = negative ? 2147483648ull : 2147483647ull;
    for (; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + quint64(c - u'0');
        if (value > limit)
            return std::nullopt;
    }
    return negative ? qint32(-qint64(value)) : qint32(value);
}

qint32 toInteger(const QString &text)
{
    if (const auto value = parseInteger(text))
        return *value;
    throw Error(messages::notAValidInteger(text));
}

} // namespace lornet
