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
    quint64 random();
    quint64 random(quint64 bound) { return random() % bound; }

    LogGeneratorOptions m_options;
    QByteArray m_break;
    quint64 m_state;
    qint64 m_next = 0;
    qint64 m_secondsSinceEpoch;
};

// The whole log in memory (for small record counts).
QByteArray generateLog(const LogGeneratorOptions &options);

// Streams the log to a device in blocks of about 1 MiB; false when a write fails.
bool writeLog(QIODevice &device, const LogGeneratorOptions &options);

// Writes the log to a file; on failure returns false and sets `error`.
bool writeLogFile(const QString &path, const LogGeneratorOptions &options, QString *error = nullptr);

// The rows the default layout (3 header lines, 3 lines a record) cuts from the log.
std::vector<QStringList> expectedRows(const LogGeneratorOptions &options);

// The captions of the default layout, the header row of a cut.
QStringList defaultCaptions();

} // namespace lornet
