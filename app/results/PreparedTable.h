#pragma once

#include "CharWidthCache.h"
#include "ResultTableModel.h"
#include "RowsPart.h"

#include "lornet/analysis/ResultPresentation.h"
#include "lornet/analysis/RowSink.h"
#include "lornet/answers/StoredRows.h"

#include <QFont>
#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace lornet {

class ResultListView;

// The rows and column changes of an analysis run made away from the window's
// thread, for a ResultListView to take over in one step. It stores the rows
// and measures their cells as the list would, and notes every change of the
// columns; the columns it checks as the list does, throwing the list's error
// for one the list does not have. applyTo() then does to the list what the
// run would have done to it, in the same order, with the rows handed over in
// one model reset and no cell measured again.
class AnalysisRun;

class PreparedTable final : public RowSink, public ResultPresentation
{
public:
    // Takes what it needs of the list on the list's thread; may then be used on another.
    explicit PreparedTable(const ResultListView &list);
    ~PreparedTable() override;
    PreparedTable(const PreparedTable &) = delete;
    PreparedTable &operator=(const PreparedTable &) = delete;

    // ResultPresentation
    void suspendDrawing() override;
    void resumeDrawing() override;
    int columnMinWidth(int column) const override;
    void setColumnWidth(int column, int width) override;
    void setColumnCaption(int column, const QString &caption) override;
    // RowSink
    void clear() override;
    void addRow() override;
    void setRowCaption(QStringView text) override;
    void addSubItem(QStringView text) override;
    void addRowWithCells(const QStringView *cells, qsizetype count) override;
    // Parts are stored and measured on the threads that cut them.
    std::unique_ptr<RowSink> makePart() override;
    void appendPart(RowSink &part) override;

    // The run that fills the table and the lines of its text: a big fill,
    // once its first rows tell how many characters a row takes, has the
    // memory for the rows to come made ahead and written on several threads,
    // as a fresh page costs far more on the thread that first writes it.
    void expectRunOver(const AnalysisRun &run, qint64 lineCount);

    // Whether the run cleared the rows: only then does the list take them.
    bool rowsCleared() const { return m_cleared; }
    int rowCount() const { return m_measured.rows.size(); }

    // Does the noted changes to the list, on the list's thread; once.
    void applyTo(ResultListView &list);

private:
    enum class Step { Suspend, Resume, Width, Caption, Clear };
    struct Change
    {
        Step step;
        int column = 0;
        int width = 0;
        QString caption = {};
    };
    void checkColumn(int column) const;
    CharWidthCache &widths();
    // Makes ahead the memory for the rows to come, as the rows so far measure them.
    void reserveForExpectedRows();

    std::array<int, ResultTableModel::ColumnCount> m_minWidths{};
    int m_columns = 0;
    QFont m_font;
    std::unique_ptr<CharWidthCache> m_widths;
    std::vector<Change> m_changes;
    MeasuredRows m_measured;
    bool m_cleared = false;
    const AnalysisRun *m_run = nullptr;
    qint64 m_lineCount = 0;
    // The rows a whole run is expected to give; 0 when unknown or few.
    qint64 m_expectedRows = 0;
    // The bytes the text of the rows appended whole since the clear takes.
    qint64 m_rowBytes = 0;
};

} // namespace lornet
