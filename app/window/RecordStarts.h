#pragma once

#include "lornet/analysis/LineSource.h"
#include "lornet/analysis/RowSink.h"

#include <vector>

namespace lornet {

class AnalysisRun;

// Stands between an analysis run and its lines and rows, passing both
// through, and notes for every row the line its record begins at: the
// record of the last line read when the row is added, by the run's counts.
// A record that begins before the text (a negative skip count) gives a
// negative line.
class RecordStarts final : public LineSource, public RowSink
{
public:
    RecordStarts(const AnalysisRun &run, LineSource &lines, RowSink &rows);

    qint64 lineCount() const override;
    QStringView line(qint64 index) override;
    bool hasLineAfter(qint64 index) override;
    bool holdsAllLines() const override { return m_lines.holdsAllLines(); }
    bool readsInParallel() const override { return m_lines.readsInParallel(); }
    QStringView readLine(qint64 index, QString &buffer) override { return m_lines.readLine(index, buffer); }
    bool keepsLatin1() const override { return m_lines.keepsLatin1(); }
    QLatin1StringView latin1Line(qint64 index) override { return m_lines.latin1Line(index); }

    void clear() override;
    void addRow() override;
    void setRowCaption(QStringView text) override;
    void addSubItem(QStringView text) override;
    void addRowWithCells(const QStringView *cells, qsizetype count) override;
    // Parts of rows note the first lines of their records as the run tells them.
    std::unique_ptr<RowSink> makePart() override;
    void appendPart(RowSink &part) override;

    // Whether the run cleared the rows, so that the lines noted stand for all of them.
    bool rowsCleared() const { return m_cleared; }
    // The first line of each row's record, in the order the rows came.
    std::vector<qint64> takeFirstLines() { return std::move(m_firstLines); }

private:
    // Notes the first line of the record of the row being added.
    void noteRecordStart();

    const AnalysisRun &m_run;
    LineSource &m_lines;
    RowSink &m_rows;
    qint64 m_lastLineRead = 0;
    bool m_cleared = false;
    std::vector<qint64> m_firstLines;
};

} // namespace lornet
