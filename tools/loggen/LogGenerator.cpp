/*
 * Produces fixed-column firewall logs whose contents follow from the options and a seed. A
 * generator hands out one record at a time as separate fields, and a second step lays those fields
 * out as text, so the same record can serve as log bytes or as a table row. All draws advance one
 * shared state, which makes the order of draws part of the output: two generators with equal
 * options repeat the same records. Callers write the header, alternate drawing and appending until
 * the end is reached, then add the trailer.
 */
#include "LogGenerator.h"

#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

// This list and those below are indexed by a draw bounded by their size, so adding, removing or
// moving an entry changes what existing seeds produce.
constexpr std::array<std::string_view, 8> priorities{"notice",   "warning", "info",      "alert",
                                                     "critical", "error",   "emergency", "debug"};
constexpr std::array<std::string_view, 8> categories{"firewall", "access control", "attack",      "IPSec",
                                                     "IKE",      "content filter", "traffic log", "DHCP"};
constexpr std::array<std::string_view, 8> notes{"ACCESS BLOCK",    "ACCESS FORWARD", "ACCESS ALLOW",
                                                "ACCESS DENY",     "TCP SYN flood",  "Port scan detected",
                                                "ICMP echo reply", "Router sent RST"};
constexpr std::array<std::string_view, 6> zones{"WAN", "LAN", "LAN1", "DMZ", "ZyWALL", "ANY"};
constexpr std::array<std::string_view, 3> protocols{"TCP", "UDP", "ICMP"};
constexpr std::array<std::string_view, 7> services{"others", "http", "https", "dns", "smtp", "netbios", "ntp"};
constexpr std::array<std::string_view, 3> actions{"BLOCK", "ACCEPT", "FORWARD"};
// The order matters: a destination's rank modulo 9 picks its usual port, so ranks 0, 9 and 18 all
// serve on 80.
constexpr std::array<int, 9> wellKnownPorts{80, 443, 53, 22, 25, 123, 3389, 137, 8080};
// The ports of uniformAddresses, in the order it draws them.
constexpr std::array<int, 8> uniformPorts{80, 443, 53, 137, 25, 123, 8080, 3389};
constexpr int SourceCount = 300;
constexpr int DestinationCount = 40;
// One record in this many is an IPv6 pair.
constexpr quint64 Ipv6Share = 64;

// splitmix64's mixing step: a fixed scramble of a number.
quint64 mixed(quint64 z)
{
    // Unsigned arithmetic wraps modulo 2^64, which the mixing relies on.
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A public-looking IPv4 address from a number: first octets of large
// providers, never a private or reserved range.
QByteArray publicAddress(quint64 from)
{
    constexpr std::array<int, 10> firstOctets{23, 45, 52, 77, 89, 104, 141, 185, 203, 212};
    const quint64 bits = mixed(from);
    // Separate bytes of the scrambled number feed the middle octets. The last octet is 1 to 254,
    // so it is never 0 or 255.
    return QByteArray::number(firstOctets[bits % firstOctets.size()]) + '.' + QByteArray::number((bits >> 8) & 0xFF)
        + '.' + QByteArray::number((bits >> 16) & 0xFF) + '.' + QByteArray::number(((bits >> 24) % 254) + 1);
}

// Weights of ranks 0..count-1 falling as 1/(rank + 1), summed up to each
// rank; integers, so that every platform draws the same.
std::vector<quint64> zipfCumulativeWeights(int count)
{
    std::vector<quint64> sums;
    quint64 sum = 0;
    for (int rank = 0; rank < count; ++rank) {
        // 720720 divides evenly by 1 to 16; later ranks are rounded down. The sums begin 720720,
        // 1081080, 1321320.
        sum += 720720 / quint64(rank + 1);
        sums.push_back(sum);
    }
    return sums;
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last.
    y -= m <= 2;
    // Division truncates towards zero, so negative years are shifted first to round down to their
    // 400-year era.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Day of the March-based year, from 0. For June 11 the month index is 3, (153 * 3 + 2) / 5
    // gives the 92 days of March to May, and adding 10 gives 102.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. 2013-06-11
    // gives 5 * 146097 + 4850 - 719468 = 15867.
    return era * 146097 + qint64(doe) - 719468;
}

struct CivilDate
{
    qint64 year;
    unsigned month, day;
};

// The inverse of daysFromCivil, by the same March-based eras: 15867 becomes day 4850 of era 5,
// then year 13 and day 102 of it, which is 2013-06-11.
CivilDate civilFromDays(qint64 z)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Takes out the leap days passed so far, so that dividing by 365 cannot run into the next year
    // early.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February move back to the calendar year they were taken from.
    return {qint64(yoe) + era * 400 + (m <= 2), m, d};
}

// The arguments go to snprintf unchanged, so their types must match the pattern's specifiers.
template<typename... Args>
QByteArray format(const char *pattern, Args... args)
{
    char text[128];
    const int length = std::snprintf(text, sizeof text, pattern, args...);
    // snprintf returns the length the full text would have had; the cap keeps the copy within the
    // 127 characters that fit.
    return QByteArray(text, qMin<int>(length, int(sizeof text) - 1));
}

QByteArray bytes(std::string_view text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

// Pads the line that starts at `lineStart` with blanks so that the next
// character lands at 1-based `column`.
void padTo(QByteArray &out, qsizetype lineStart, qsizetype column)
{
    // With "12" written and column 6 wanted, 3 blanks are missing. A text already past the column
    // is neither cut nor separated, so fields must fit their columns.
    const qsizetype missing = lineStart + column - 1 - out.size();
    if (missing > 0)
        out.append(missing, ' ');
}

} // namespace

// The order must match defaultCaptions.
QStringList LogRecordFields::cells() const
{
    return {QString::fromLatin1(number),   QString::fromLatin1(date),        QString::fromLatin1(time),
            QString::fromLatin1(source),   QString::fromLatin1(destination), QString::fromLatin1(priority),
            QString::fromLatin1(category), QString::fromLatin1(note),        QString::fromLatin1(message)};
}

// The pools are built from ranks alone and take nothing from m_state, so every seed shares the
// same addresses and only the draws differ.
LogGenerator::LogGenerator(const LogGeneratorOptions &options)
    : m_options(options)
    , m_break(options.lineBreak == LogLineBreak::CrLf ? "\r\n" : "\n")
    , m_state(options.seed)
    , m_secondsSinceEpoch(daysFromCivil(2013, 6, 11) * 86400 + 14 * 3600 + 47 * 60 + 48)
{
    // Sources: hosts of the office network, some of a second one, and public
    // addresses, mixed across the ranks. At most 22 characters with a port,
    // so that the destination's column stays clear.
    for (int rank = 0; rank < SourceCount; ++rank) {
        // Of every four ranks, two are office hosts, one is on the second network and one is
        // public, so each kind has both frequent and rare members.
        if (rank % 2 == 0)
            m_sources.v4.push_back("192.168.1." + QByteArray::number(rank / 2 + 2));
        else if (rank % 4 == 1)
            m_sources.v4.push_back("10.0.0." + QByteArray::number(rank / 4 + 2));
        else
            m_sources.v4.push_back(publicAddress(quint64(rank)));
        // The modulo keeps the last group to two hex digits, which holds the 22-character limit:
        // "[2001:db8::a:ff]:65535". Ranks from 256 on reuse the addresses of ranks 0 to 43.
        m_sources.v6.push_back("2001:db8::a:" + QByteArray::number(rank % 256, 16));
    }
    m_sources.cumulativeWeights = zipfCumulativeWeights(SourceCount);
    // Destinations: servers, a few on the office network.
    for (int rank = 0; rank < DestinationCount; ++rank) {
        // Adding 1000 keeps these inputs apart from the source ranks, which stay below 300.
        m_destinations.v4.push_back(rank % 5 == 3 ? "192.168.1." + QByteArray::number(200 + rank)
                                                  : publicAddress(quint64(rank) + 1000));
        m_destinations.v6.push_back("2001:db8::b:" + QByteArray::number(rank, 16));
    }
    m_destinations.cumulativeWeights = zipfCumulativeWeights(DestinationCount);
}

size_t LogGenerator::draw(const AddressPool &pool)
{
    const quint64 at = random(pool.cumulativeWeights.back());
    // Finds the first sum greater than the drawn number: 720719 gives rank 0 and 720720 gives rank
    // 1. The draw is below the last sum, so the index is always valid.
    return size_t(std::upper_bound(pool.cumulativeWeights.cbegin(), pool.cumulativeWeights.cend(), at)
                  - pool.cumulativeWeights.cbegin());
}

quint64 LogGenerator::random()
{
    // splitmix64: the same sequence on every platform and standard library.
    quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

QByteArray LogGenerator::header() const
{
    // The captions stand at the columns that appendRecord pads to.
    return "No.  Date/Time           Source                 Destination" + m_break
        + "     Priority            Category               Note" + m_break + "     Message" + m_break;
}

QByteArray LogGenerator::trailer() const
{
    if (!m_options.trailer)
        return {};
    return m_options.finalLineBreak ? "End of Logs" + m_break : QByteArray("End of Logs");
}

// Does not check for the end itself; callers ask atEnd first. Inserting or reordering a draw here
// changes the rest of the log for a given seed.
LogRecordFields LogGenerator::nextRecord()
{
    LogRecordFields fields;
    // Record numbers cycle through 1..9999 so they never reach the date's column.
    fields.number = QByteArray::number(m_next % 9999 + 1);
    ++m_next;

    // Each record comes 0 to 3 seconds after the one before, so times never run backwards.
    m_secondsSinceEpoch += qint64(random(4));
    const qint64 days = m_secondsSinceEpoch / 86400;
    const qint64 seconds = m_secondsSinceEpoch % 86400;
    const CivilDate date = civilFromDays(days);
    fields.date = format("%04lld-%02u-%02u", static_cast<long long>(date.year), date.month, date.day);
    fields.time = format("%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                         static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));

    if (m_options.uniformAddresses) {
        fields.source = format("192.168.1.%d:%d", int(random(254)) + 1, int(random(64512)) + 1024);
        // The high ports run from 1024 to 65535, as 64512 is 65536 - 1024.
        const int port = random(4) == 0 ? int(random(64512)) + 1024 : uniformPorts[random(uniformPorts.size())];
        fields.destination = format("%d.%d.%d.%d:%d", int(random(223)) + 1, int(random(256)), int(random(256)),
                                    int(random(254)) + 1, port);
    } else {
        drawTrafficAddresses(fields);
    }

    fields.priority = bytes(priorities[random(priorities.size())]);
    fields.category = bytes(categories[random(categories.size())]);
    fields.note = bytes(notes[random(notes.size())]);

    // Both zones are kept because the longer message names them again.
    const std::string_view from = zones[random(zones.size())];
    const std::string_view to = zones[random(zones.size())];
    const std::string_view protocol = protocols[random(protocols.size())];
    fields.message = "priority:" + QByteArray::number(random(16)) + ", from " + bytes(from) + " to " + bytes(to) + ", "
        + bytes(protocol) + ", service " + bytes(services[random(services.size())]) + ", "
        + bytes(actions[random(actions.size())]);
    // Now and then a longer message, so line 3 varies more in length.
    if (random(5) == 0)
        fields.message
            += ", rule " + QByteArray::number(random(100) + 1) + " of " + bytes(from) + " to " + bytes(to) + " matched";
    return fields;
}

void LogGenerator::drawTrafficAddresses(LogRecordFields &fields)
{
    // Decided once for the record, so source and destination are of the same address family.
    const bool v6 = random(Ipv6Share) == 0;
    const size_t source = draw(m_sources);
    const QByteArray sourcePort = QByteArray::number(random(64512) + 1024);
    fields.source = v6 ? '[' + m_sources.v6[source] + "]:" + sourcePort : m_sources.v4[source] + ':' + sourcePort;
    // Each destination serves on one well-known port; now and then another
    // service, or a high port.
    const size_t destination = draw(m_destinations);
    const quint64 portDraw = random(16);
    // Of 16 draws, one gives a high port, one a random well-known port, and 14 the destination's
    // own: rank 12 takes entry 3, port 22.
    const int port = portDraw == 0 ? int(random(64512)) + 1024
        : portDraw == 1            ? wellKnownPorts[random(wellKnownPorts.size())]
                                   : wellKnownPorts[destination % wellKnownPorts.size()];
    const QByteArray portText = QByteArray::number(port);
    fields.destination
        = v6 ? '[' + m_destinations.v6[destination] + "]:" + portText : m_destinations.v4[destination] + ':' + portText;
}

void LogGenerator::appendRecord(const LogRecordFields &fields, QByteArray &out) const
{
    // Columns count from here, as `out` may already hold earlier records.
    qsizetype lineStart = out.size();
    out += fields.number;
    padTo(out, lineStart, 6);
    out += fields.date;
    out += ' ';
    out += fields.time;
    out += ' ';
    out += fields.source;
    // The source starts at column 26, so its 22 characters end at 47 and leave a blank before the
    // destination.
    padTo(out, lineStart, 49);
    out += fields.destination;
    padTo(out, lineStart, 71);
    out += m_break;

    // The second line needs a new origin, or its padding would count from the first.
    lineStart = out.size();
    padTo(out, lineStart, 6);
    out += fields.priority;
    padTo(out, lineStart, 26);
    out += fields.category;
    padTo(out, lineStart, 49);
    out += fields.note;
    padTo(out, lineStart, 97);
    out += m_break;

    out += "     ";
    out += fields.message;
    out += m_break;
}

QByteArray generateLog(const LogGeneratorOptions &options)
{
    LogGenerator generator(options);
    QByteArray out = generator.header();
    // Only an estimate: the two padded lines take 170 bytes with CRLF breaks, and the message
    // varies. Longer records just make the array grow.
    out.reserve(out.size() + options.records * 250 + 16);
    while (!generator.atEnd())
        generator.appendRecord(generator.nextRecord(), out);
    out += generator.trailer();
    return out;
}

bool writeLog(QIODevice &device, const LogGeneratorOptions &options)
{
    constexpr qsizetype blockSize = 1 << 20;
    LogGenerator generator(options);
    QByteArray block = generator.header();
    // A block is checked after each whole record, so it runs past its size by less than one
    // record; the extra room takes that and the trailer.
    block.reserve(blockSize + 1024);
    const auto flush = [&device, &block]() {
        // A partial write counts as a failure.
        const bool written = device.write(block) == block.size();
        // Unlike clear(), this keeps the reserved memory for the next block.
        block.resize(0);
        return written;
    };
    while (!generator.atEnd()) {
        generator.appendRecord(generator.nextRecord(), block);
        if (block.size() >= blockSize && !flush())
            return false;
    }
    block += generator.trailer();
    // Writes what is left; with no records that is the header and trailer.
    return flush();
}

bool writeLogFile(const QString &path, const LogGeneratorOptions &options, QString *error)
{
    // A plain write, not a replacing one: the path may be a FIFO or a device.
    QFile file(path);
    // The steps stop at the first failure. The flush belongs to the check because QFile buffers,
    // so a write error may only show then.
    const bool written
        = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && writeLog(file, options) && file.flush();
    if (!written && error)
        *error = u"Cannot write \"%1\": %2"_s.arg(path, file.errorString());
    return written;
}

std::vector<QStringList> expectedRows(const LogGeneratorOptions &options)
{
    std::vector<QStringList> rows;
    rows.reserve(size_t(options.records));
    // A generator of its own, started from the same options, repeats the records that generateLog
    // writes.
    LogGenerator generator(options);
    while (!generator.atEnd())
        rows.push_back(generator.nextRecord().cells());
    return rows;
}

QStringList defaultCaptions()
{
    return {u"No."_s,      u"Date"_s,     u"Time"_s, u"Source"_s, u"Destination"_s,
            u"Priority"_s, u"Category"_s, u"Note"_s, u"Message"_s};
}

QString generatedMailLog(qint64 records, qint64 mails, qsizetype mail)
{
    LogGeneratorOptions options;
    options.seed = quint64(mail) + 1;
    // 10 records over 3 mails give 4, 3 and 3. `mails` must not be 0.
    options.records = records / mails + (mail < records % mails ? 1 : 0);
    return QString::fromLatin1(generateLog(options));
}

} // namespace lornet
