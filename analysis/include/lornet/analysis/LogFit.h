#pragma once

#include "lornet/analysis/LogShape.h"

#include <QHash>
#include <QStringView>

namespace lornet {

// The widths at which mail programs wrap text lie in between.
inline constexpr qsizetype MinMailWrapWidth = 40;
inline constexpr qsizetype MaxMailWrapWidth = 80;

// How well a text reads as a log of a layout: of the records the run would
// read, how many line up with one another.
struct LogFit
{
    // Records the run reads that are not wholly empty (an empty one makes no row).
    qint64 records = 0;
    // Records of the most common shape: each line starting as its fellows at
    // that place in a record do (with text, with a blank, or empty), a line
    // with a width no longer than it, a line without one as long as its
    // fellows (when lengths are compared), and no tab character in a line
    // before the last (where it moves every later position). The last line
    // of a record may be of any length.
    qint64 wholeRecords = 0;

    bool isWhole() const { return records > 0 && wholeRecords == records; }
    // Whether this reading is a better log than `other`: more whole records,
    // or as many with fewer broken ones.
    bool isBetterThan(const LogFit &other) const
    {
        if (wholeRecords != other.wholeRecords)
            return wholeRecords > other.wholeRecords;
        return records - wholeRecords < other.records - other.wholeRecords;
    }
};

// Measures the fit of a text fed line by line (lines without their breaks).
// Memory grows with the number of different record shapes, up to a bound.
class LogFitMeter
{
public:
    enum class Lengths { Compared, Ignored };
    explicit LogFitMeter(const LogShape &shape, Lengths lengths = Lengths::Compared);

    void addLine(QStringView line);
    LogFit fit() const;
    // The lines to come hold no tab character: they need not be searched for one.
    void assumeNoTabs() { m_checkTabs = false; }

private:
    void endRecord();

    LogShape m_shape;
    bool m_compareLengths;
    bool m_checkTabs = true;
    qint64 m_dataLines;
    qint64 m_headerLeft;
    qint64 m_lineInRecord = 0;
    quint64 m_signature = 0;
    bool m_recordBroken = false;
    bool m_recordEmpty = true;
    // A record of one line counts once a line follows it (the last line never begins one).
    bool m_pendingOneLine = false;
    qint64 m_records = 0;
    qint64 m_brokenRecords = 0;
    QHash<quint64, qint64> m_shapes; // records of each shape
};

// The fit of a whole text; lines end at CR LF, a lone CR or a lone LF.
LogFit measureLogFit(QStringView text, const LogShape &shape);

} // namespace lornet
