#pragma once

#include "lornet/answers/CellText.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <span>

namespace lornet {

// What the values of a column are, read from its cells alone.
enum class ValueKind : quint8 {
    Text,
    Address, // IPv4 or IPv6, with or without a port
    Number,  // integer or decimal
    Date,    // yyyy-MM-dd
    Time,    // HH:mm:ss
};

// "text", "address", "number", "date", "time".
QString kindName(ValueKind kind);

// An address as parsed: IPv4 in the low 32 bits of `low`, IPv6 in high:low.
struct ParsedAddress
{
    quint64 high = 0;
    quint64 low = 0;
    bool isV6 = false;
    std::optional<quint16> port;
};

// "10.0.0.1", "192.168.1.45:50033", "2001:db8::5", "[2001:db8::5]:443",
// "[::1]", "::ffff:10.0.0.1". Each IPv4 part has one to three digits and is at
// most 255; a port has one to five digits and is at most 65535. A bare IPv6
// address has no port (its last group would be ambiguous).
std::optional<ParsedAddress> parseAddress(CellText text);
// Digits with an optional sign and an optional decimal point between digits:
// "42", "-7", "+3", "0.25".
bool isNumber(CellText text);
// yyyy-MM-dd of a day that exists; 0 when it is not, else yyyyMMdd as a number.
quint32 dateValue(CellText text);
// HH:mm:ss within a day; -1 when it is not, else the seconds since midnight.
qint32 timeValue(CellText text);

inline bool isAddress(CellText text)
{
    return parseAddress(text).has_value();
}
inline bool isDate(CellText text)
{
    return dateValue(text) != 0;
}
inline bool isTime(CellText text)
{
    return timeValue(text) >= 0;
}

// The kind of one cell; Text for an empty one.
ValueKind cellKind(CellText text);
// Whether the cell is of the kind; every cell is Text.
bool isOfKind(ValueKind kind, CellText text);

// Reads a column cell by cell: the column is of a kind when all its non-empty
// cells are; without any non-empty cell, or with a mix, it is Text. After the
// first non-empty cell only its kind is checked, and after the first cell that
// does not fit it none at all: callers may stop when isText().
class KindDetector
{
public:
    void add(CellText cell)
    {
        if (cell.isEmpty() || m_state == Mixed)
            return;
        if (m_state == Undecided)
            m_state = State(cellKind(cell));
        else if (!isOfKind(ValueKind(m_state), cell))
            m_state = Mixed;
        if (m_state == State(ValueKind::Text))
            m_state = Mixed;
    }
    // Nothing further can change the answer: it is Text.
    bool isText() const { return m_state == Mixed; }
    ValueKind kind() const { return m_state == Undecided || m_state == Mixed ? ValueKind::Text : ValueKind(m_state); }

private:
    enum State : quint8 { Undecided = 0xFE, Mixed = 0xFF };
    State m_state = Undecided;
};

ValueKind columnKind(std::span<const CellText> cells);

} // namespace lornet
