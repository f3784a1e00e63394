#pragma once

#include "lornet/analysis/ColumnLayout.h"
#include "lornet/analysis/LineSource.h"
#include "lornet/analysis/LineWidths.h"
#include "lornet/analysis/ResultPresentation.h"
#include "lornet/analysis/RowSink.h"

#include <QLatin1StringView>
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
    friend class Latin1RecordCut;
    // S(2)..S(n) of a layout of `columns` columns, up to the first start text
    // that is no integer, which `badStartText` then holds.
    static std::vector<qint32> startPositions(const TColumnLayout &layout, int columns,
                                              std::optional<QString> &badStartText);
    void examineRecord(QStringView aLine, const TColumnLayout &layout, RowSink &rows);
    // Cuts the records on several threads into parts of `rows`, appended in
    // order, when the lines can be read so and the rows taken so; false,
    // with nothing done, when they cannot.
    bool cutRecordsInParts(LineSource &lines, const TColumnLayout &layout, RowSink &rows, qsizetype paddedLines) const;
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
QLatin1StringView trimControls(QLatin1StringView text);

// The run's cut of one record, straight from its lines as Latin-1 bytes (such
// as ASCII lines of a file), without widening them: the cells the run gives
// for the record these lines join into, padding and all. A cell that lies
// within one line, once trimmed, is a view of that line; only one that spans
// a join is put together, in room of its own.
class Latin1RecordCut
{
public:
    // Nothing when the run fails on the layout's start texts (one is no
    // integer, or a start is missing), after the row of the cells before the
    // failure: only the run says so.
    static std::optional<Latin1RecordCut> forLayout(const TColumnLayout &layout, qint32 dataLines,
                                                    const LineWidths &lineWidths);

    // Cuts the record of lines[0] to lines[count - 1], the lines of it that
    // exist (1 to dataLines), each at most MaxLineLength long. False when the
    // record is empty and makes no row. The cells stay valid until the next
    // cut and while the lines do.
    bool cut(const QLatin1StringView *lines, qsizetype count);
    const QLatin1StringView *cells() const { return m_cells.data(); }
    qsizetype cellCount() const { return qsizetype(m_cells.size()); }

private:
    Latin1RecordCut() = default;
    struct Piece;
    // Sets cell `cell` to the text of these pieces of lines, trimmed; one
    // that spans a join is put together later, from m_joined.
    void cutPieces(size_t cell, const Piece *begin, const Piece *end);
    // The text of a piece in the record being cut; null when it has none.
    QLatin1StringView pieceText(const Piece &piece) const;
    // The segment (line) that record position `at` falls in.
    qsizetype segmentOf(qsizetype at) const;
    // Finds where each cell lies in records of `count` lines whose lines but
    // the last are as long as those of the record at m_lines.
    void plan(qsizetype count);

    std::vector<qint32> m_starts;
    int m_columns = 0;
    std::vector<qint32> m_widths; // of the padded lines
    // The record being cut: its lines, and where each begins in it (padding
    // included), one more for its end.
    const QLatin1StringView *m_lines = nullptr;
    qsizetype m_lineCount = 0;
    std::vector<qsizetype> m_offsets;
    // The cells as planned, for records of m_planCount lines whose lines but
    // the last are m_planLengths long (and hold text when m_planHasText).
    struct Planned
    {
        qsizetype begin; // record positions, before the record's length clamps them
        qsizetype end;
        enum Kind { Empty, InLine, Pieces } kind;
        qsizetype segment; // InLine: the line; Pieces: the first in m_pieces
        qsizetype offset;  // InLine: where that line begins in the record; Pieces: past the last
    };
    // The text of one line that a cell across padding or a join covers:
    // [from, to) of the line; of the record's last line, up to where it ends.
    struct Piece
    {
        qsizetype segment;
        qsizetype from;
        qsizetype to;
        bool lastLine;
    };
    std::vector<Planned> m_plan;
    std::vector<Piece> m_pieces;
    qsizetype m_planCount = 0;
    std::vector<qsizetype> m_planLengths;
    bool m_planHasText = false;
    // Cells that span a join: their index and record positions, then their text.
    struct Joined
    {
        size_t cell;
        qsizetype begin;
        qsizetype end;
    };
    std::vector<Joined> m_joined;
    std::vector<char> m_room;
    std::vector<QLatin1StringView> m_cells;
};

} // namespace lornet
