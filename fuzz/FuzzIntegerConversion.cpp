// The integer conversion against a plain reference: the input's bytes, read as
// UTF-8, are the text typed into a count box or a start cell.

#include "FuzzSupport.h"

#include "lornet/analysis/Error.h"
#include "lornet/analysis/IntegerConversion.h"

#include <QString>

#include <cstring>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using lornet::fuzz::shown;

namespace {

int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int value = -1;
    if (u >= u'0' && u <= u'9')
        value = u - u'0';
    else if (u >= u'a' && u <= u'f')
        value = 10 + (u - u'a');
    else if (u >= u'A' && u <= u'F')
        value = 10 + (u - u'A');
    return value < base ? value : -1;
}

// The rule in the order a reader states it: blanks, sign, prefix, digits only,
// then the size of the number without its leading zeros, then the range.
std::optional<qint32> referenceInteger(QStringView text)
{
    QStringView rest = text;
    while (rest.startsWith(u' '))
        rest = rest.sliced(1);

    bool negative = false;
    if (rest.startsWith(u'+') || rest.startsWith(u'-')) {
        negative = rest.startsWith(u'-');
        rest = rest.sliced(1);
    }

    int base = 10;
    for (const QStringView prefix : {u"0x", u"0X", u"$", u"x", u"X"}) {
        if (rest.startsWith(prefix)) {
            base = 16;
            rest = rest.sliced(prefix.size());
            break;
        }
    }

    if (rest.isEmpty())
        return std::nullopt;
    for (const QChar c : rest) {
        if (digitValue(c, base) < 0)
            return std::nullopt;
    }

    while (rest.size() > 1 && rest.startsWith(u'0'))
        rest = rest.sliced(1);
    if (rest.size() > (base == 16 ? 8 : 10))
        return std::nullopt;
    quint64 magnitude = 0;
    for (const QChar c : rest)
        magnitude = magnitude * quint64(base) + quint64(digitValue(c, base));

    if (base == 16) {
        // A 32-bit pattern; a minus sign negates it modulo 2^32.
        quint32 pattern = quint32(magnitude);
        if (negative)
            pattern = ~pattern + 1u;
        qint32 value;
        std::memcpy(&value, &pattern, sizeof value);
        return value;
    }
    if (magnitude > (negative ? 2147483648ull : 2147483647ull))
        return std::nullopt;
    return qint32(negative ? -qint64(magnitude) : qint64(magnitude));
}

QString shownValue(std::optional<qint32> value)
{
    return value ? QString::number(*value) : u"(rejected)"_s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    // The parser reads a view over a buffer of exactly the text's length.
    const auto exact = std::make_unique<char16_t[]>(size_t(text.size()) + 1);
    std::memcpy(exact.get(), text.utf16(), size_t(text.size()) * sizeof(char16_t));
    const QStringView view(exact.get(), text.size());

    const std::optional<qint32> expected = referenceInteger(view);
    const std::optional<qint32> parsed = lornet::parseInteger(view);
    FUZZ_REQUIRE(parsed == expected,
                 u"text %1: parsed %2, expected %3"_s.arg(shown(text), shownValue(parsed), shownValue(expected)));

    std::optional<qint32> converted;
    QString message;
    try {
        converted = lornet::toInteger(text);
    } catch (const lornet::Error &error) {
        message = error.message();
        // what() is a C string: it ends at the first NUL.
        FUZZ_REQUIRE(QString::fromUtf8(error.what()) == message.left(message.indexOf(QChar(0))),
                     u"what() differs from the message %1"_s.arg(shown(message)));
    }
    FUZZ_REQUIRE(
        converted == expected,
        u"text %1: toInteger gave %2, expected %3"_s.arg(shown(text), shownValue(converted), shownValue(expected)));
    if (!expected) {
        const QString wanted = u"'"_s + text + u"' is not a valid integer value"_s;
        FUZZ_REQUIRE(message == wanted, u"message %1, expected %2"_s.arg(shown(message), shown(wanted)));
        return 0;
    }

    // An accepted value reads back from its plain decimal and hexadecimal forms.
    const qint32 value = *expected;
    const QString hex = QString::number(quint32(value), 16);
    for (const QString &form : {QString::number(value), u"$"_s + hex, u"  0X"_s + hex.toUpper(), u"+x"_s + hex}) {
        FUZZ_REQUIRE(lornet::parseInteger(form) == value,
                     u"value %1 does not read back from %2"_s.arg(value).arg(shown(form)));
    }
    return 0;
}
