/*
 * Decides from a cell's characters alone whether it holds a number, a time, a date, an IP address
 * or plain text, and turns dates, times and addresses into integers. The parsers build on small
 * digit readers and must account for the whole text, so a trailing blank or stray character makes
 * them fail. Failure comes back as a value no successful result takes: an empty optional, false, 0
 * or -1. cellKind tries the kinds on one cell, while columnKind feeds cells to a KindDetector
 * until it settles on text.
 */
#include "lornet/answers/ValueKind.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

// Only ASCII digits count. The -1 for anything else serves callers both as the end of a run of
// digits and as an error.
int digitValue(char16_t c)
{
    return c >= u'0' && c <= u'9' ? int(c - u'0') : -1;
}

int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return int(c - u'0');
    if (c >= u'a' && c <= u'f')
        return int(c - u'a') + 10;
    if (c >= u'A' && c <= u'F')
        return int(c - u'A') + 10;
    return -1;
}

// Reads "a.b.c.d" from the whole of `text`.
std::optional<quint32> parseIpv4(CellText text)
{
    quint32 address = 0;
    qsizetype i = 0;
    const qsizetype size = text.size();
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (i >= size || text[i] != u'.')
                return std::nullopt;
            ++i;
        }
        int value = 0;
        int digits = 0;
        // Reads up to four digits although three is the limit, so that "1234" is caught by the
        // count below; the stop also keeps `value` from overflowing on long runs.
        while (i < size && digits < 4) {
            const int digit = digitValue(text[i]);
            if (digit < 0)
                break;
            value = value * 10 + digit;
            ++digits;
            ++i;
        }
        if (digits == 0 || digits > 3 || value > 255)
            return std::nullopt;
        address = (address << 8) | quint32(value);
    }
    if (i != size)
        return std::nullopt;
    return address;
}

// One to five digits, at most 65535: the whole of `text`.
std::optional<quint16> parsePort(CellText text)
{
    // The length limit keeps the sum at 99999 or less, far from overflow. Leading zeros pass:
    // "00080" is 80.
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    quint32 value = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int digit = digitValue(text[i]);
        if (digit < 0)
            return std::nullopt;
        value = value * 10 + quint32(digit);
    }
    if (value > 65535)
        return std::nullopt;
    return quint16(value);
}

// Groups of one to four hexadecimal digits separated by ":", at most one "::"
// standing for the zero groups left out, and optionally an IPv4 address as
// the last two groups: the whole of `text`.
bool parseIpv6(CellText text, quint64 &high, quint64 &low)
{
    // Groups in the order written, without those "::" stands for. `high` and `low` are written
    // only on success.
    quint16 groups[8] = {};
    int count = 0;
    int gap = -1; // where "::" stands, as a group index
    const qsizetype size = text.size();
    if (size < 2)
        return false;
    qsizetype i = 0;
    // A leading ":" is valid only as part of "::". The bare "::" is answered here, because the
    // loop below demands a group at `i`.
    if (text[0] == u':') {
        if (text[1] != u':')
            return false;
        gap = 0;
        i = 2;
        if (i == size) {
            high = low = 0;
            return true;
        }
    }
    while (true) {
        // A group, or an IPv4 address as the last two.
        qsizetype end = i;
        int value = 0;
        // A fifth digit is read only to be refused below.
        while (end < size && end - i < 5) {
            const int digit = hexValue(text[end]);
            if (digit < 0)
                break;
            value = value * 16 + digit;
            ++end;
        }
        if (end < size && text[end] == u'.') {
            // The IPv4 address fills two groups, so at most six may come before it.
            if (count > 6)
                return false;
            // Starts again at `i`, since the digits just read as hexadecimal are the address's
            // first decimal part. It takes all the remaining text, so nothing can follow the
            // address.
            const std::optional<quint32> v4 = parseIpv4(text.sliced(i));
            if (!v4)
                return false;
            groups[count++] = quint16(*v4 >> 16);
            groups[count++] = quint16(*v4 & 0xFFFF);
            break;
        }
        // An empty group, as in ":::", fails here, and the check on `count` keeps the write below
        // inside the array.
        if (end == i || end - i > 4 || count == 8)
            return false;
        groups[count++] = quint16(value);
        if (end == size)
            break;
        if (text[end] != u':')
            return false;
        ++end;
        if (end < size && text[end] == u':') {
            if (gap >= 0)
                return false;
            gap = count;
            ++end;
            if (end == size)
                break;
        } else if (end == size) {
            return false; // a single ":" at the end
        }
        i = end;
    }
    // Without "::" all eight groups must be written out; with it at most seven, so it stands for
    // at least one zero group.
    if (gap < 0 ? count != 8 : count > 7)
        return false;
    quint16 full[8] = {};
    if (gap < 0) {
        std::copy(groups, groups + 8, full);
    } else {
        std::copy(groups, groups + gap, full);
        // For "1::2:3", `gap` is 1 and `count` 3, so two groups go to the end: 1 lands at index 0,
        // 2 and 3 at 6 and 7, with zeros between.
        const int after = count - gap;
        std::copy(groups + gap, groups + count, full + 8 - after);
    }
    high = low = 0;
    for (int g = 0; g < 4; ++g) {
        high = (high << 16) | full[g];
        low = (low << 16) | full[g + 4];
    }
    return true;
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Two digits at `at`, or -1.
int twoDigits(CellText text, qsizetype at)
{
    const int tens = digitValue(text[at]);
    const int ones = digitValue(text[at + 1]);
    return tens < 0 || ones < 0 ? -1 : tens * 10 + ones;
}

} // namespace

QString kindName(ValueKind kind)
{
    switch (kind) {
        case ValueKind::Address:
            return u"address"_s;
        case ValueKind::Number:
            return u"number"_s;
        case ValueKind::Date:
            return u"date"_s;
        case ValueKind::Time:
            return u"time"_s;
        case ValueKind::Text:
            break;
    }
    return u"text"_s;
}

std::optional<ParsedAddress> parseAddress(CellText text)
{
    if (text.size() < 2 || text.size() > 64)
        return std::nullopt;
    ParsedAddress address;
    if (text[0] == u'[') {
        // "[IPv6]" or "[IPv6]:port"
        const qsizetype close = text.indexOf(u']');
        if (close < 0)
            return std::nullopt;
        if (close + 1 < text.size()) {
            if (text[close + 1] != u':')
                return std::nullopt;
            // "[::1]:" leaves an empty port, which parsePort refuses.
            address.port = parsePort(text.sliced(close + 2));
            if (!address.port)
                return std::nullopt;
        }
        if (!parseIpv6(text.sliced(1, close - 1), address.high, address.low))
            return std::nullopt;
        address.isV6 = true;
        return address;
    }
    // IPv4 has no ":" but before a port; more than one means IPv6.
    qsizetype colon = -1;
    int colons = 0;
    // Two colons already settle the case, so the scan stops there; `colon` is used only when it is
    // the single one.
    for (qsizetype i = 0; i < text.size() && colons < 2; ++i) {
        if (text[i] == u':') {
            colon = i;
            ++colons;
        }
    }
    if (colons < 2) {
        CellText host = text;
        if (colon >= 0) {
            address.port = parsePort(text.sliced(colon + 1));
            if (!address.port)
                return std::nullopt;
            host = text.first(colon);
        }
        const std::optional<quint32> v4 = parseIpv4(host);
        if (!v4)
            return std::nullopt;
        address.low = *v4;
        return address;
    }
    // Without brackets the whole text is the address: in "::1:80" the 80 is a group, not a port.
    if (!parseIpv6(text, address.high, address.low))
        return std::nullopt;
    address.isV6 = true;
    return address;
}

// Accepts an optional sign, digits, and optionally a point with digits on both sides: "-1.50"
// passes; ".5", "5." and "1e3" don't.
bool isNumber(CellText text)
{
    qsizetype i = 0;
    const qsizetype size = text.size();
    if (i < size && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    const qsizetype integerStart = i;
    while (i < size && digitValue(text[i]) >= 0)
        ++i;
    if (i == integerStart)
        return false;
    if (i == size)
        return true;
    if (text[i] != u'.')
        return false;
    const qsizetype fractionStart = ++i;
    while (i < size && digitValue(text[i]) >= 0)
        ++i;
    return i == size && i > fractionStart;
}

// Gives yyyymmdd, so "2024-02-29" becomes 20240229 and values compare in date order; 0 means no
// valid date.
quint32 dateValue(CellText text)
{
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return 0;
    const int century = twoDigits(text, 0);
    const int yearInCentury = twoDigits(text, 2);
    const int month = twoDigits(text, 5);
    const int day = twoDigits(text, 8);
    // The month must be in range before it indexes the table below. The lower bounds on month and
    // day also catch the -1 of twoDigits.
    if (century < 0 || yearInCentury < 0 || month < 1 || month > 12 || day < 1)
        return 0;
    const int year = century * 100 + yearInCentury;
    static constexpr int DaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int days = DaysInMonth[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
    if (day > days)
        return 0;
    // Year 0000 still gives a value above 0: its month and day are at least 1.
    return quint32(year * 10000 + month * 100 + day);
}

// Seconds since midnight, from 0 to 86399 for "23:59:59". Failure is -1 because 0 is midnight.
qint32 timeValue(CellText text)
{
    if (text.size() != 8 || text[2] != u':' || text[5] != u':')
        return -1;
    const int hours = twoDigits(text, 0);
    const int minutes = twoDigits(text, 3);
    const int seconds = twoDigits(text, 6);
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59)
        return -1;
    return hours * 3600 + minutes * 60 + seconds;
}

ValueKind cellKind(CellText text)
{
    if (text.isEmpty())
        return ValueKind::Text;
    // The cheap checks first; the kinds exclude each other.
    if (isNumber(text))
        return ValueKind::Number;
    if (isTime(text))
        return ValueKind::Time;
    if (isDate(text))
        return ValueKind::Date;
    if (isAddress(text))
        return ValueKind::Address;
    return ValueKind::Text;
}

// Every text is of kind Text, even "12", which cellKind would call a number.
bool isOfKind(ValueKind kind, CellText text)
{
    switch (kind) {
        case ValueKind::Address:
            return isAddress(text);
        case ValueKind::Number:
            return isNumber(text);
        case ValueKind::Date:
            return isDate(text);
        case ValueKind::Time:
            return isTime(text);
        case ValueKind::Text:
            break;
    }
    return true;
}

ValueKind columnKind(std::span<const CellText> cells)
{
    KindDetector detector;
    for (const CellText cell : cells) {
        detector.add(cell);
        // Once the detector says text, the remaining cells are not looked at, which spares long
        // columns of prose.
        if (detector.isText())
            break;
    }
    return detector.kind();
}

} // namespace lornet
