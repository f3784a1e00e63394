#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class QIODevice;

namespace lornet {

enum class LogLineBreak { CrLf, Lf };

struct LogGeneratorOptions
{
    qint64 records = 100;
    LogLineBreak lineBreak = LogLineBreak::CrLf;
    quint64 seed = 1;
    // The "End of Logs" line after the last record, and a break after it.
    bool trailer = true;
    bool finalLineBreak = true;
    // Addresses drawn evenly instead of as traffic has them: sources from
    // 192.168.1.0/24, destinations anywhere, a quarter on high ports. The
    // logs of mail fixtures made before traffic was drawn were written so.
    bool uniformAddresses = false;
};

// The fields of one generated record, as the default layout cuts them.
struct LogRecordFields
{
    QByteArray number, date, time, source, destination, priority, category, note, message;

    QStringList cells() const;
};

// Writes firewall logs in the fixed-column mail format: three header lines,
// then records of three lines (the first padded to 70 characters, the second
// to 96, then a message line of varying length), then "End of Logs". ASCII
// only, so the bytes read the same in every encoding without a mark. The same
// options always give the same bytes, on every platform.
//
// The addresses are drawn as real traffic has them: a few hundred sources,
// some far more frequent than others (the k-th most frequent about 1/k as
// often as the first), each with a random high port; a few dozen
// destinations, likewise skewed, mostly on their service's well-known port.
// About one record in 64 is an IPv6 pair. Every address with its port fits
// its column of the default layout.
class LogGenerator
{
public:
    explicit LogGenerator(const LogGeneratorOptions &options);

    QByteArray header() const;
    // The trailer line, with or without its break as the options say; empty without a trailer.
    QByteArray trailer() const;

    bool atEnd() const { return m_next >= m_options.records; }
    // The next record's fields; advances.
    LogRecordFields nextRecord();
    // Appends a record's three lines, each with its break.
    void appendRecord(const LogRecordFields &fields, QByteArray &out) const;

private:
    // Addresses that records draw from, most frequent first, with the sums
    // of their weights up to each one.
    struct AddressPool
    {
        std::vector<QByteArray> v4;
        std::vector<QByteArray> v6;
        std::vector<quint64> cumulativeWeights;
    };

    quint64 random();
    quint64 random(quint64 bound) { return random() % bound; }
    // The index of an address of the pool, drawn by weight.
    size_t draw(const AddressPool &pool);
    void drawTrafficAddresses(LogRecordFields &fields);

    AddressPool m_sources;
    AddressPool m_destinations;

    LogGeneratorOptions m_options;
    QByteArray m_break;
    quint64 m_state;
    qint64 m_next = 0;
    qint64 m_secondsSinceEpoch;
};

// The whole log in memory (for small record counts).
QByteArray generateLog(const LogGeneratorOptions &options);

// The log of mail `mail` (from 0) when `records` are spread evenly over
// `mails` mails, the first mails taking one more each; each mail its own seed.
QString generatedMailLog(qint64 records, qint64 mails, qsizetype mail);

// Streams the log to a device in blocks of about 1 MiB; false when a write fails.
bool writeLog(QIODevice &device, const LogGeneratorOptions &options);

// Writes the log to a file; on failure returns false and sets `error`.
bool writeLogFile(const QString &path, const LogGeneratorOptions &options, QString *error = nullptr);

// The rows the default layout (3 header lines, 3 lines a record) cuts from the log.
std::vector<QStringList> expectedRows(const LogGeneratorOptions &options);

// The captions of the default layout, the header row of a cut.
QStringList defaultCaptions();

} // namespace lornet
