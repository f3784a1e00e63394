#pragma once

#include "CharWidthCache.h"

#include "lornet/analysis/ResultPresentation.h"
#include "lornet/analysis/RowSink.h"

#include <QTableView>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;

namespace lornet {

class ResultTableModel;
class TextFileDialog;

// The result list: a report-style table of nine columns over a
// ResultTableModel, filled by the analysis run. Rows added while drawing is
// suspended reach the view in one model reset. Fitting a column measures
// every cell's text with a per-character width cache instead of asking the
// view for the size hint of every row.
//
// For getting the rows out it has a context menu, "Copy Rows" and "Export
// Table...", and a click on a column header sorts the rows by that column:
// ascending, then descending, then back in log order. Clearing the rows, as
// every run does, returns to log order.
class ResultListView final : public QTableView, public ResultPresentation, public RowSink
{
    Q_OBJECT

public:
    explicit ResultListView(QWidget *parent = nullptr);
    ~ResultListView() override;

    ResultTableModel &resultModel() { return *m_model; }
    const ResultTableModel &resultModel() const { return *m_model; }

    // ResultPresentation and RowSink. Columns outside 0..8 throw "Argument out of range".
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

    // How many columns from the left the last run filled; Copy Rows and
    // Export Table write those. Unset, or 0 before any run: all nine.
    void setUsedColumnCount(std::function<int()> count) { m_usedColumnCount = std::move(count); }
    int usedColumnCount() const;

    // The rows shown selected, top to bottom; all rows when none is selected.
    std::vector<int> rowsToCopy() const;
    // Puts rowsToCopy() on the clipboard as tab-separated text with a header row.
    void copyRows();
    // Asks for a file and writes every row to it as CSV; failures go to commandFailed.
    void exportTable();

    // The sorted column (-1: log order) and its direction.
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // What a click on a column header does.
    void sortByHeaderClick(int column);

    QMenu *contextMenu() const { return m_contextMenu; }
    TextFileDialog *exportDialog() const { return m_exportDialog; }

signals:
    // A command of the context menu failed; the text is the failure's message.
    void commandFailed(const QString &message);

protected:
    void changeEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void checkColumn(int column) const;
    CharWidthCache &widths();
    void noteCellWidth(int column, QStringView text);
    void createContextMenu();
    void showSortOrder();
    void runCommand(const std::function<void()> &work);

    ResultTableModel *m_model;
    std::unique_ptr<CharWidthCache> m_widths;
    int m_suspensions = 0;

    QMenu *m_contextMenu = nullptr;
    QAction *m_copyRows = nullptr;
    QAction *m_exportTable = nullptr;
    TextFileDialog *m_exportDialog = nullptr;
    std::function<int()> m_usedColumnCount;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;

    // The widest cell text of each column (-1: no cell), measured as the
    // cells come in while the text is at hand; valid while the model's
    // revision is the one noted here.
    std::array<int, 9> m_widestCell{};
    quint64 m_measuredRevision = ~quint64(0);
};

} // namespace lornet
