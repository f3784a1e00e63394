#pragma once

#include "lornet/analysis/LineSource.h"
#include "lornet/analysis/LineWidths.h"
#include "lornet/layoutdesign/LayoutProposal.h"
#include "lornet/layoutdesign/RecordRuler.h"
#include "lornet/settings/SettingsFile.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace lornet {

class ResultPresentation;
class RowSink;

// A column as the layout designer edits it: its caption and the position
// (1-based, in the joined record as the run counts it) at which it starts.
struct DesignColumn
{
    QString caption;
    qint64 start = 1;
    friend bool operator==(const DesignColumn &, const DesignColumn &) = default;
};

// What the layout designer edits, without any widget: a copy of the first
// lines of the log, the two counts, the line widths, the column starts with
// their captions and a cursor on the ruler. Every position it takes or gives
// counts as the run counts it (RecordRuler), across the record's lines.
//
// The line widths always follow the text: for each line of a record but the
// last, the longest such line among the records read. When the counts change,
// the widths are found anew and each start keeps its line and its character
// in that line.
class LayoutDesignModel
{
public:
    // The result table has room for this many columns.
    static constexpr int MaxColumns = 9;
    // Records shown and cut into the preview.
    static constexpr int ShownRecords = 20;
    // The ranges of the Settings page's count buttons; a record has at least one line.
    static constexpr int MaxSkipLines = 100;
    static constexpr int MaxDataLines = 100;
    // Lines copied from the log: enough for the shown records with the largest
    // counts, and more records than that to find the line widths on.
    static constexpr qint64 SampleLines = 5000;

    // Copies the first lines of `lines`; the model keeps no reference to it.
    explicit LayoutDesignModel(LineSource &lines);

    const QStringList &lines() const { return m_lines; }
    qint64 lineCount() const { return m_lines.size(); }

    // Starts over from a proposal: its counts and columns (the first column
    // always starts at 1, past MaxColumns columns are left out).
    void setProposal(const LayoutProposal &proposal);
    // Starts over from the Settings page's values. Rows whose start is no
    // number and count texts that are no number are left out; widths that
    // cannot be read count as none. Starts keep their place in their line.
    void setSettings(const SettingsValues &values);

    int skipLines() const { return m_skipLines; }
    int dataLines() const { return m_dataLines; }
    void setSkipLines(int lines);
    void setDataLines(int lines);
    const LineWidths &lineWidths() const { return m_widths; }
    // The record's shape: the widths and the longest line of each record-line index.
    const RecordRuler &ruler() const { return m_ruler; }
    // The last position of a record (at least 1).
    qint64 recordEnd() const;

    // The records shown: as the run reads them, from line skipLines(), at most ShownRecords.
    int shownRecordCount() const;
    qint64 recordFirstLine(int record) const { return m_skipLines + qint64(record) * m_dataLines; }
    // The lines shown: the header lines and the shown records' lines.
    qint64 shownLineCount() const;
    // Which record line (0-based) a shown text line is, or -1 for a header line.
    int recordLineOf(qint64 line) const;

    const std::vector<DesignColumn> &columns() const { return m_columns; }
    // The column starting at `position`, or -1.
    int columnAt(qint64 position) const;
    // The column whose span holds `position`.
    int columnHolding(qint64 position) const;

    enum class Edit { Done, Unchanged, Refused };
    // Sets a start at `position` with a caption from the header words above
    // it (or "Column N"). Refused past the record's end and for a tenth column;
    // Unchanged where a column already starts.
    Edit addStart(qint64 position);
    // Moves a column's start, kept between its neighbours' starts; the first
    // column stays at 1.
    Edit moveStart(int column, qint64 position);
    // Removes a column; the first one stays.
    Edit removeStart(int column);
    void setCaption(int column, const QString &caption);

    // The cursor on the ruler, a position from 1 to recordEnd().
    qint64 cursor() const { return m_cursor; }
    void setCursor(qint64 position);
    enum class Step { Left, Right, Up, Down, LineStart, LineEnd, PreviousStart, NextStart };
    void moveCursor(Step step);

    // The layout as the grid would hold it, built through the layout's own
    // operations, with the counts and widths as the Settings page's boxes
    // hold them. Throws lornet::Error where the grid would refuse a caption
    // (an equals sign, a caption another column has ignoring letter case) and
    // for a column without a caption, which the run could not tell apart, and
    // for a single column, which the run cannot cut.
    SettingsValues settings() const;
    // The column whose caption settings() refuses, or -1.
    int refusedColumn() const;

    // The run cuts the first column up to and including the second column's
    // start: that start's position when a shown record has text there (the
    // first column then ends with it), else 0.
    qint64 firstColumnOverlap() const;

    // Cuts the shown records with the layout as it stands through the
    // analysis run, as the window's run cuts them. Throws as settings() does.
    void cutPreview(RowSink &rows, ResultPresentation &list) const;

private:
    // Finds the widths and the ruler for the counts, keeping each start's
    // place in its line; starts on lines the record no longer has go.
    void reshape(int skipLines, int dataLines, const LineWidths *givenWidths);
    RecordRuler rulerFor(const LineWidths &widths) const;
    LineWidths longestLines() const;
    QString headerCaption(qint64 position) const;
    QString uniqueCaption(const QString &wanted) const;
    void clampCursor();

    QStringList m_lines;
    int m_skipLines = 0;
    int m_dataLines = 1;
    LineWidths m_widths;
    RecordRuler m_ruler;
    std::vector<DesignColumn> m_columns{DesignColumn{QStringLiteral("Column1"), 1}};
    qint64 m_cursor = 1;
};

} // namespace lornet
