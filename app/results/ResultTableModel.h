#pragma once

#include "lornet/answers/RowFilter.h"
#include "lornet/answers/ShownRows.h"
#include "lornet/answers/StoredRows.h"

#include "lornet/answers/ValueKind.h"

#include <QAbstractTableModel>
#include <QFuture>
#include <QString>
#include <QStringView>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace lornet {

// The rows of an analysis run, stored compactly (StoredRows). Only the row
// added last can change. Between beginBatch and endBatch no row signals are
// sent and views see all changes in one reset.
//
// Rows are stored in log order; a sort only changes the order in which the
// model shows them (data() and the views), never cell(). Clearing the rows
// returns to log order.
//
// A filter shows only the stored rows that pass it, in the order shown; the
// rows are numbered as shown (rowCount(), data(), logRow()). The filter text
// stays through a clear and is applied to the rows of each batch as it ends.
// Rows appended after a clear outside a batch show until the filter is set
// again.
class ResultTableModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int ColumnCount = 9;

    explicit ResultTableModel(QObject *parent = nullptr);
    ~ResultTableModel() override;

    // The rows shown.
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Nestable; the outermost endBatch resets the views.
    void beginBatch();
    void endBatch();

    void clearRows();
    // Appends a row whose caption is empty and which has no further cells.
    void appendRow();
    // These two change the row added last.
    void setLastRowCaption(QStringView text);
    void appendLastRowCell(QStringView text);
    // Appends a row with these cells, the caption first, as one change.
    void appendRowWithCells(const QStringView *cells, qsizetype count);
    // Appends the rows of `rows`, taking over their storage; `rows` is left empty.
    void appendRows(StoredRows &&rows);
    // Lets go of the text storage a table without rows keeps for its next
    // fill, when the rows to come bring their own (appendRows).
    void releaseKeptStorage();
    // Clears the rows and takes those of `rows` in their place, as a clear and
    // appending them in a batch would; `rows` gets the rows that were stored.
    void takeRows(StoredRows &rows);

    // Cells in a row: the caption and the further cells.
    int cellCount(int row) const { return m_stored.cellCount(row); }
    // Empty past the row's last cell.
    CellText cell(int row, int column) const { return m_stored.cell(row, column); }
    // A stored row's cells as they lie; the row must exist.
    RowCells rowCells(int row) const { return m_stored.cells(row); }

    // Counts every change of the rows.
    quint64 revision() const { return m_revision; }

    QString columnCaption(int column) const { return m_captions.at(column); }
    void setColumnCaption(int column, const QString &caption);

    // Shows the rows ordered by one column's values, as its kind (ValueKind,
    // read from its cells) orders them: addresses, numbers, dates and times by
    // value, text ignoring letter case first. A date or time column with a
    // column of the other kind (the one captioned "Time" or "Date" first)
    // orders by both, the date first. In column 0, cells that are whole
    // numbers come first, by value, then the others as text. Rows that compare
    // equal keep their log order, in either direction. Both drop a requested
    // order still under way.
    void sortRows(int column, Qt::SortOrder order);
    void showLogOrder();
    // The same order, worked out away from the window's thread for big tables:
    // the rows stay as shown until the order arrives, and then change in one
    // layout change. A later request (column < 0: log order, at once)
    // supersedes one still under way, and only the last is shown. Filtering
    // meanwhile is fine: the order covers all stored rows. A change of the
    // stored rows first waits for the work and shows its order, so rows
    // appended afterwards come last, as after sortRows; clearing drops it.
    void requestSort(int column, Qt::SortOrder order);
    // Whether a requested order is still being worked out.
    bool isSortPending() const { return m_sortJob != nullptr; }
    // Starts a request's work on another thread. Without a starter,
    // runAlongside does, and tables below 50,000 rows sort at once; with one,
    // every request goes through it, whatever the table's size. Tests hold
    // the work with it.
    using SortWorkStarter = std::function<QFuture<void>(std::function<void()> work)>;
    void setSortWorkStarter(SortWorkStarter starter);

    bool isSorted() const { return !m_order.empty(); }
    // The stored (log order) row shown at a row of the model.
    int logRow(int shownRow) const
    {
        if (m_filtered)
            return m_shown[size_t(shownRow)];
        return m_order.empty() ? shownRow : m_order[size_t(shownRow)];
    }
    // The rows shown, in their order, for the summaries; good until the rows,
    // the order or the filter change.
    ShownRows shownRows() const;
    // Where a stored row is shown; -1 when the filter hides it.
    int shownRow(int logRow) const;

    // Parses the text against the current column captions and shows the rows
    // that pass. A text that only narrows the last one searches only the rows
    // shown.
    void setFilterText(const QString &text);
    QString filterText() const { return m_filterText; }
    const RowFilter &filter() const { return m_filter; }
    bool isFiltered() const { return m_filtered; }
    int storedRowCount() const { return m_stored.size(); }

    // The kind of a column's cells (all rows stored, filtered or not); kept
    // until the rows change.
    ValueKind columnKind(int column) const;

signals:
    // A requested order began to be worked out (true), or arrived or was
    // dropped (false).
    void sortPendingChanged(bool pending);
    // The requested order could not be worked out (memory ran out, say): the
    // rows are shown in log order again. `message` says why.
    void sortFailed(const QString &message);

private:
    // What a sort needs besides the rows, taken on the window's thread: the
    // captions, and the column kinds known so far (-1: not yet read), which
    // the sort fills in as it reads them.
    struct SortRequest
    {
        int column = 0;
        Qt::SortOrder order = Qt::AscendingOrder;
        std::array<QString, ColumnCount> captions;
        std::array<int, ColumnCount> kinds{};
        quint64 revision = 0;
    };
    // How the rows are ordered, as a request's kinds and captions decide.
    struct SortPlan
    {
        int column = 0;
        ValueKind kind = ValueKind::Text;
        int dateColumn = -1; // with timeColumn, for dates and times together
        int timeColumn = -1;
        bool descending = false;
    };
    struct SortJob
    {
        SortRequest request;
        std::atomic<bool> cancelled = false;
        std::vector<int> order;
        bool failed = false;
        QString error;
    };
    struct RunningSort
    {
        std::shared_ptr<SortJob> job;
        QFuture<void> work;
    };
    SortRequest sortRequest(int column, Qt::SortOrder order) const;
    // These three read only the stored rows, which do not change while a sort
    // runs, and may run on any thread.
    SortPlan sortPlan(SortRequest &request) const;
    ValueKind readColumnKind(int column) const;
    // Returns early (an empty order) once `cancelled` is set.
    std::vector<int> sortedOrder(const SortPlan &plan, const std::atomic<bool> &cancelled) const;
    // Keeps the kinds a sort read, while they are those of the rows.
    void keepColumnKinds(const SortRequest &request);
    void finishSortJob(const std::shared_ptr<SortJob> &job);
    // Before the stored rows change: waits for every sort still reading them,
    // showing the last one's order unless `dropLast`.
    void settleSorts(bool dropLast);
    void cancelRequestedSort();
    // The column of dates (or times) that goes with a column of times (or
    // dates) when sorting; -1 when there is none.
    int dateTimePartner(int column, ValueKind kind, SortRequest &request) const;
    void notifyLastRowChanged();
    // After a batch: lets go of the chunks after the last row's and of vector
    // room far beyond the rows, so that a small table after a big one is small.
    void releaseUnusedStorage();
    // Shows the rows in `order` (empty: log order); selections follow their rows.
    void showRowsInOrder(std::vector<int> order);
    bool passesFilter(int row) const;
    // The stored rows in the order shown, without the filter.
    std::vector<int> unfilteredOrder() const;
    // Sets passes[row] to whether the row passes the filter, for every row or
    // (onlyMarked) for those marked.
    void testRows(std::vector<char> &passes, bool onlyMarked) const;
    // The rows that pass the filter, in the order shown: those of
    // `candidates` (in their order) or, without them, of all rows.
    std::vector<int> filteredRows(const std::vector<int> *candidates);
    // Applies m_filter to all rows (or to those shown when `narrowing`) with views told.
    void applyFilter(bool narrowing);
    // Runs a change of the rows shown as one layout change; the views'
    // persistent indexes follow their stored rows, or go when they are hidden.
    void changeShownRows(const std::function<void()> &change);

    StoredRows m_stored;
    // The stored row shown at each row; empty while in log order.
    std::vector<int> m_order;
    // The stored rows shown while a filter is set, in the order shown.
    std::vector<int> m_shown;
    bool m_filtered = false;
    QString m_filterText;
    RowFilter m_filter;
    // The rows that recent filters passed, for going back to one (Backspace);
    // only good while the rows are those of m_filterResultsRevision.
    struct FilterResult
    {
        RowFilter filter;
        std::vector<int> passingRows; // in log order
    };
    static constexpr size_t MaxFilterResults = 8;
    std::vector<FilterResult> m_filterResults;
    quint64 m_filterResultsRevision = 0;
    std::array<QString, ColumnCount> m_captions;
    int m_batchDepth = 0;
    quint64 m_revision = 0;
    // Column kinds found for the rows of m_kindsRevision; -1 where not yet read.
    mutable std::array<int, ColumnCount> m_kinds{};
    mutable quint64 m_kindsRevision = ~quint64(0);
    // The request whose order is awaited, and every sort still running.
    std::shared_ptr<SortJob> m_sortJob;
    std::vector<RunningSort> m_runningSorts;
    SortWorkStarter m_sortWorkStarter;
};

} // namespace lornet
