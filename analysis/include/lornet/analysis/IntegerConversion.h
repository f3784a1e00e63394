#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace lornet {

// Reads a count or start position typed by the user: optional leading blanks
// (code 32 only), an optional sign, then decimal digits or hexadecimal digits
// after "$", "x", "X", "0x" or "0X"; nothing may follow. Decimal values must fit
// a signed 32-bit integer; hexadecimal values may use 32 bits and are taken as a
// bit pattern ("$FFFFFFFF" is -1).
std::optional<qint32> parseInteger(QStringView text);

// As parseInteger, but a text that is no integer throws lornet::Error
// "'TEXT' is not a valid integer value" quoting the text unchanged.
qint32 toInteger(const QString &text);

} // namespace lornet
