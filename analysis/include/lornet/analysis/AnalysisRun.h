#pragma once

#include "lornet/analysis/ColumnLayout.h"
#include "lornet/analysis/LineSource.h"
#include "lornet/analysis/LineWidths.h"
#include "lornet/analysis/ResultPresentation.h"
#include "lornet/analysis/RowSink.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace lornet {

// Cuts a log text into rows: skips the header lines, joins each group of
// "data lines" lines into one record and cuts it at the layout's start
// positions. The three counts survive from one run to the next, also after a
// run that failed part-way (they are set as the run reads them).
class AnalysisRun
{
public:
    struct Inputs
    {
        QString skipLinesText;
        QString dataLinesText;
        const TColumnLayout &layout;
        // Widths of a record's lines but the last (parseLineWidths); empty: no padding.
        QString lineWidthsText = {};
    };

    // Throws lornet::Error on the first failure; what was done before it stays
    // done, and drawing of the list is resumed on every path.
    void run(const Inputs &inputs, LineSource &lines, RowSink &rows, ResultPresentation &list);
    // The same for rows that nothing draws, such as a file being written.
    void run(const Inputs &inputs, LineSource &lines, RowSink &rows);

    qint32 SkipLines() const { return m_skipLines; }
    qint32 DataLines() const { return m_dataLines; }
    qint32 ArraySize() const { return m_arraySize; }
    // The line widths as the last run read them, kept like the counts.
    const LineWidths &lineWidths() const { return m_lineWidths; }

    // Appends one row for a joined record, or nothing when it is empty. Cuts it into
    // ArraySize() columns as the last run set them; ArraySize() itself is left alone.
    void RI_examineLine(QStringView aLine, const TColumnLayout &layout, RowSink &rows);
    // Fits one column of the list to its content.
    static void RI_AutoSizeListviewColumnWidth(ResultPresentation &list, int column);

private:
    class LineReader;
    // Joins the record that begins at line `first`, padding its first
    // `paddedLines` lines to their widths.
    void appendPaddedRecord(qint64 first, qsizetype paddedLines, LineReader &lines, QString &record) const;
    void computeStartPositions(const TColumnLayout &layout);
    void examineRecord(QStringView aLine, const TColumnLayout &layout, RowSink &rows);
    // Cuts a record into m_cells at the known start positions.
    void cutRecord(QStringView aLine);

    qint32 m_skipLines = 0;
    qint32 m_dataLines = 0;
    qint32 m_arraySize = 0;
    LineWidths m_lineWidths;

    // S(2)..S(n) of the current run, read at its first non-empty record; when a start
    // text is no integer, the starts before it and that text.
    std::vector<qint32> m_starts;
    std::optional<QString> m_badStartText;
    bool m_startsKnown = false;
    // The cells of the record cut last.
    std::vector<QStringView> m_cells;
};

// The text cutting rule: `length` characters from 1-based `start`, clamped to the text.
inline QStringView cutText(QStringView text, qint64 start, qint64 length)
{
    // Clamped against what is left of the text, so no length can overflow the end position.
    const qint64 begin = qBound<qint64>(1, start, text.size() + 1) - 1;
    return text.sliced(begin, qBound<qint64>(0, length, text.size() - begin));
}
// Removes every character with a code of 32 or less from both ends.
QStringView trimControls(QStringView text);

} // namespace lornet
