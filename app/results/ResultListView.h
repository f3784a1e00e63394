#pragma once

#include "ColumnWidthTracker.h"

#include "lornet/analysis/ResultPresentation.h"
#include "lornet/analysis/RowSink.h"

#include <QTableView>

#include <vector>

class QAction;
class QMenu;
class QTimer;

namespace lornet {

class ResultTableModel;
class StoredRows;

// The result list: a report-style table over a ResultTableModel, filled by
// the analysis run. Rows added while drawing is suspended reach the view in
// one model reset. Fitting a column asks a ColumnWidthTracker, which measures
// the cells as they come in, instead of asking the view for the size hint of
// every row.
//
// Its context menu offers "Copy Rows" (Ctrl+Shift+C, while the table has the
// focus) and "Export Table..."; the window carries out their actions. Enter
// or a double click on a row activates it (QAbstractItemView::activated). A
// click on a column header sorts the rows by that column: ascending, then
// descending, then back in log order; the header shows the order asked for at
// once, while a big table's order is worked out away from the window's thread
// (a busy cursor after a moment) and the last click wins. Clearing the rows,
// as every run does, returns to log order. The header's context menu offers "Summarize Column"
// for the column under the mouse.
class ResultListView final : public QTableView, public ResultPresentation, public RowSink
{
    Q_OBJECT

public:
    explicit ResultListView(QWidget *parent = nullptr);
    ~ResultListView() override;

    ResultTableModel &resultModel() { return *m_model; }
    const ResultTableModel &resultModel() const { return *m_model; }

    // ResultPresentation and RowSink. Columns the model does not have throw "Argument out of range".
    void suspendDrawing() override;
    void resumeDrawing() override;
    int columnMinWidth(int column) const override;
    void setColumnWidth(int column, int width) override;
    void setColumnCaption(int column, const QString &caption) override;
    void clear() override;
    void addRow() override;
    void setRowCaption(QStringView text) override;
    void addSubItem(QStringView text) override;
    void addRowWithCells(const QStringView *cells, qsizetype count) override;
    // Parts are rows of their own, stored and measured on the threads that
    // cut them and appended whole.
    std::unique_ptr<RowSink> makePart() override;
    void appendPart(RowSink &part) override;

    // Clears the rows and takes those of `rows` in their place, in one model
    // change; `widestCells` are their widest cells per column as measured in
    // measuringFont(), null when not known. `rows` gets the rows that were shown.
    void takeRows(StoredRows &rows, const std::vector<int> *widestCells);
    // The font that the cells' widths are measured in.
    const QFont &measuringFont() const { return m_columnWidths.font(); }

    bool isDrawingSuspended() const { return m_suspensions > 0; }
    ColumnWidthTracker &columnWidths() { return m_columnWidths; }

    // The rows shown selected, top to bottom; all rows when none is selected.
    std::vector<int> rowsToCopy() const;

    // The sorted column (-1: log order) and its direction.
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // What a click on a column header does.
    void sortByHeaderClick(int column);

    // The context menu and its two actions, CopyRows1 and ExportTable1.
    QMenu *contextMenu() const { return m_contextMenu; }
    QAction *copyRowsAction() const { return m_copyRows; }
    QAction *exportTableAction() const { return m_exportTable; }
    // The header's context menu and its action, SummarizeColumn1.
    QMenu *headerContextMenu() const { return m_headerMenu; }
    QAction *summarizeColumnAction() const { return m_summarizeColumn; }

signals:
    void summarizeColumnRequested(int column);
    // A sort asked for by a header click failed; the rows are in log order.
    void sortFailed(const QString &message);

protected:
    void changeEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void checkColumn(int column) const;
    // The width that fitting gives the column.
    int fittedWidth(int column);
    void createContextMenu();
    void createHeaderContextMenu();
    // Opens the header's menu for the column at a point of the header.
    void showHeaderContextMenu(const QPoint &position);
    void showSortOrder();
    // The busy cursor while an order takes longer than a moment.
    void noteSortPending(bool pending);

    ResultTableModel *m_model;
    ColumnWidthTracker m_columnWidths;
    int m_suspensions = 0;

    QMenu *m_contextMenu = nullptr;
    QAction *m_copyRows = nullptr;
    QAction *m_exportTable = nullptr;
    QMenu *m_headerMenu = nullptr;
    QAction *m_summarizeColumn = nullptr;
    int m_headerMenuColumn = -1;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QTimer *m_busyDelay = nullptr;
    bool m_busyCursorShown = false;
};

} // namespace lornet
