#pragma once

#include "CharWidthCache.h"

#include "lornet/analysis/ResultPresentation.h"

#include <QTableView>

#include <array>
#include <memory>

namespace lornet {

class ResultTableModel;

// The result list: a report-style table of nine columns over a
// ResultTableModel, filled by the analysis run. Rows added while drawing is
// suspended reach the view in one model reset. Fitting a column measures
// every cell's text with a per-character width cache instead of asking the
// view for the size hint of every row.
class ResultListView final : public QTableView, public ResultPresentation
{
    Q_OBJECT

public:
    explicit ResultListView(QWidget *parent = nullptr);
    ~ResultListView() override;

    ResultTableModel &resultModel() { return *m_model; }
    const ResultTableModel &resultModel() const { return *m_model; }

    // ResultPresentation. Columns outside 0..8 throw "Argument out of range".
    void suspendDrawing() override;
    void resumeDrawing() override;
    int columnMinWidth(int column) const override;
    void setColumnWidth(int column, int width) override;
    void setColumnCaption(int column, const QString &caption) override;
    void clear() override;
    void addRow() override;
    void setRowCaption(QStringView text) override;
    void addSubItem(QStringView text) override;

    bool isDrawingSuspended() const { return m_suspensions > 0; }
    // The width that fitting gives: the widest cell text plus the cell's
    // margins, at least the minimum width.
    int fittedWidth(int column);
    // Measures every cell anew. Fitting does so by itself when the rows were
    // changed other than through this view.
    void measureAllCells();

protected:
    void changeEvent(QEvent *event) override;

private:
    void checkColumn(int column) const;
    CharWidthCache &widths();
    void noteCellWidth(int column, QStringView text);

    ResultTableModel *m_model;
    std::unique_ptr<CharWidthCache> m_widths;
    int m_suspensions = 0;

    // The widest cell text of each column (-1: no cell), measured as the
    // cells come in while the text is at hand; valid while the model's
    // revision is the one noted here.
    std::array<int, 9> m_widestCell{};
    quint64 m_measuredRevision = ~quint64(0);
};

} // namespace lornet
