/*
 * Keeps the result rows in log order and shows them through index vectors: m_order holds a sort,
 * and m_shown, which takes precedence, holds the rows a filter lets through. Sorts and filters
 * build a new vector and put it in place through changeShownRows(), which moves the views'
 * persistent indexes along. A requested sort reads the rows on another thread, so methods that
 * add, change or clear rows call settleSorts() first. They then raise m_revision, which makes the
 * kept column kinds and filter results stale.
 */
#include "ResultTableModel.h"

#include "lornet/analysis/Error.h"
#include "lornet/analysis/Parallel.h"
#include "lornet/answers/SortKey.h"
#include "lornet/answers/ValueKind.h"

#include <QFutureWatcher>
#include <QThread>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

// Tables smaller than this sort at once: their order is there within a frame.
constexpr int RowsWorthASortWorker = 50'000;

// What a failure says, as the window shows a handler's failure.
QString messageOf(const std::exception_ptr &failure)
{
    // The type behind an exception_ptr can only be found by throwing it again, so the handlers
    // below pick the text by type.
    try {
        std::rethrow_exception(failure);
    } catch (const Error &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return u"The rows could not be sorted"_s;
    }
}

} // namespace

ResultTableModel::ResultTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

ResultTableModel::~ResultTableModel()
{
    // The work reads the rows this model owns.
    for (RunningSort &running : m_runningSorts) {
        // The flag only shortens the work where sortedOrder() looks at it; the wait is what makes
        // sure the reading has ended.
        running.job->cancelled = true;
        running.work.waitForFinished();
    }
}

int ResultTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_filtered ? int(m_shown.size()) : m_stored.size();
}

int ResultTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ResultTableModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    const int row = logRow(index.row());
    // A row may have fewer cells than the table has columns; the places after its last cell have
    // no value.
    if (index.column() >= cellCount(row))
        return {};
    return cell(row, index.column()).toString();
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return m_captions.at(section);
}

void ResultTableModel::beginBatch()
{
    if (m_batchDepth++ == 0)
        beginResetModel();
}

void ResultTableModel::endBatch()
{
    // A call without a matching beginBatch() is ignored. The filter has to run before
    // endResetModel(), because views read the rows again on the reset. It tests all stored rows,
    // since appending within the batch did not test any.
    if (m_batchDepth > 0 && --m_batchDepth == 0) {
        releaseUnusedStorage();
        if (!m_filter.isEmpty()) {
            m_shown = filteredRows(nullptr);
            m_filtered = true;
        }
        endResetModel();
    }
}

void ResultTableModel::releaseUnusedStorage()
{
    m_stored.releaseUnusedStorage();
    shrinkWhenMostlyUnused(m_order);
    shrinkWhenMostlyUnused(m_shown);
}

void ResultTableModel::clearRows()
{
    // Has to come before the rows go, as a running sort still reads them. Its order would be for
    // rows that no longer exist, so it is dropped.
    settleSorts(true);
    ++m_revision;
    if (m_batchDepth == 0)
        beginResetModel();
    m_stored.clear();
    m_order.clear();
    // Until the filter is applied again (at the end of a batch), all rows show.
    m_shown.clear();
    m_filtered = false;
    if (m_batchDepth == 0)
        endResetModel();
}

void ResultTableModel::takeRows(StoredRows &rows)
{
    beginBatch();
    clearRows();
    ++m_revision;
    m_stored.swap(rows);
    endBatch();
}

void ResultTableModel::appendRow()
{
    appendRowWithCells(nullptr, 0);
}

void ResultTableModel::setLastRowCaption(QStringView text)
{
    if (m_stored.empty())
        return;
    settleSorts(false);
    ++m_revision;
    m_stored.setLastRowCaption(text);
    notifyLastRowChanged();
}

void ResultTableModel::appendLastRowCell(QStringView text)
{
    if (m_stored.empty())
        return;
    settleSorts(false);
    ++m_revision;
    m_stored.appendLastRowCell(text);
    notifyLastRowChanged();
}

void ResultTableModel::appendRowWithCells(const QStringView *cells, qsizetype count)
{
    // Comes before rowCount() is read and before the insert is announced: it may show a pending
    // order, which is a layout change of its own and must not fall between beginInsertRows() and
    // endInsertRows().
    settleSorts(false);
    ++m_revision;
    const int row = rowCount();
    if (m_batchDepth == 0)
        beginInsertRows({}, row, row);
    const int stored = m_stored.size();
    m_stored.appendRowWithCells(cells, count);
    // An empty m_order stands for log order, where the new row is last anyway; a filled one must
    // list every stored row. With three rows sorted as 2, 0, 1, the new row 3 makes it 2, 0, 1, 3.
    if (!m_order.empty())
        m_order.push_back(stored);
    // The row is shown without being tested against the filter; at the end of a batch m_shown is
    // built anew.
    if (m_filtered)
        m_shown.push_back(stored);
    if (m_batchDepth == 0)
        endInsertRows();
}

void ResultTableModel::appendRows(StoredRows &&rows)
{
    if (rows.empty())
        return;
    settleSorts(false);
    ++m_revision;
    const int row = rowCount();
    const int stored = m_stored.size();
    // Counted before the move below, which leaves `rows` empty.
    const int added = rows.size();
    if (m_batchDepth == 0)
        beginInsertRows({}, row, row + added - 1);
    m_stored.appendRows(std::move(rows));
    // As appendRowWithCells() places each row.
    for (int index = stored; index < stored + added; ++index) {
        if (!m_order.empty())
            m_order.push_back(index);
        if (m_filtered)
            m_shown.push_back(index);
    }
    if (m_batchDepth == 0)
        endInsertRows();
}

void ResultTableModel::releaseKeptStorage()
{
    // The room of the row vectors stays: the rows to come fill it again.
    if (m_stored.empty())
        m_stored.releaseKeptChunks();
}

void ResultTableModel::notifyLastRowChanged()
{
    if (m_batchDepth > 0)
        return;
    const int row = rowCount() - 1;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1), {Qt::DisplayRole});
}

void ResultTableModel::setColumnCaption(int column, const QString &caption)
{
    if (m_captions.at(column) == caption)
        return;
    m_captions.at(column) = caption;
    if (m_batchDepth > 0)
        return;
    emit headerDataChanged(Qt::Horizontal, column, column);
    // A word may name the column by its new caption, or no longer by its old one.
    if (!m_filterText.isEmpty()) {
        RowFilter reparsed = RowFilter::parse(m_filterText, QStringList(m_captions.begin(), m_captions.end()));
        if (!(reparsed == m_filter)) {
            m_filter = std::move(reparsed);
            // Not narrowing: under the new captions the same text may let through rows that are
            // hidden now.
            applyFilter(false);
        }
    }
}

ShownRows ResultTableModel::shownRows() const
{
    ShownRows rows;
    rows.stored = &m_stored;
    // A null order means log order. With a filter that lets nothing through, the pointer may be
    // null too, but then the count is 0. The pointers lead into this model's own members, so
    // nothing is copied.
    rows.order = m_filtered ? m_shown.data() : (m_order.empty() ? nullptr : m_order.data());
    rows.count = rowCount();
    rows.captions = QStringList(m_captions.begin(), m_captions.end());
    return rows;
}

int ResultTableModel::shownRow(int logRow) const
{
    if (logRow < 0 || logRow >= storedRowCount())
        return -1;
    if (m_filtered) {
        const auto at = std::find(m_shown.begin(), m_shown.end(), logRow);
        return at == m_shown.end() ? -1 : int(at - m_shown.begin());
    }
    if (m_order.empty())
        return logRow;
    // The search finds the row without a check for end(), because m_order lists every stored row
    // once. It is linear, as is the one in m_shown, so calling this for many rows is slow on big
    // tables.
    return int(std::find(m_order.begin(), m_order.end(), logRow) - m_order.begin());
}

bool ResultTableModel::passesFilter(int row) const
{
    // The row's cells straight from its text: no lookups, no copies.
    return m_filter.matchesRow(m_stored.cells(row));
}

std::vector<int> ResultTableModel::unfilteredOrder() const
{
    if (!m_order.empty())
        return m_order;
    std::vector<int> rows(static_cast<size_t>(storedRowCount()));
    for (size_t row = 0; row < rows.size(); ++row)
        rows[row] = int(row);
    return rows;
}

void ResultTableModel::testRows(std::vector<char> &passes, bool onlyMarked) const
{
    // The parts write neighbouring elements at the same time. That works with char elements, but
    // would be a data race with the packed bits of std::vector<bool>.
    const auto testRange = [this, &passes, onlyMarked](size_t begin, size_t end) {
        for (size_t row = begin; row < end; ++row) {
            if (!onlyMarked || passes[row])
                passes[row] = passesFilter(int(row)) ? 1 : 0;
        }
    };
    // Big tables in parts, one a thread, each part's rows front to back.
    constexpr size_t RowsWorthAThread = 50000;
    // With 120,000 rows and at least two threads this gives 2 parts, rows 0 to 59,999 and 60,000
    // to 119,999. Small tables get 1 part, and the inner max keeps the upper bound from falling
    // below the lower one.
    const size_t rows = passes.size();
    const size_t parts
        = std::clamp<size_t>(rows / RowsWorthAThread, 1, size_t(std::max(1, QThread::idealThreadCount())));
    runInParts(qsizetype(parts),
               [&](qsizetype part) { testRange(rows * size_t(part) / parts, rows * size_t(part + 1) / parts); });
}

std::vector<int> ResultTableModel::filteredRows(const std::vector<int> *candidates)
{
    // The rows that pass, in log order: from the results kept for this
    // filter, else by reading the candidates' text front to back.
    std::vector<char> passes(size_t(storedRowCount()), 0);
    const auto kept = std::find_if(m_filterResults.begin(), m_filterResults.end(),
                                   [this](const FilterResult &result) { return result.filter == m_filter; });
    // A kept result lists passing rows in log order, whatever the order shown when it was found.
    // Sorting does not raise m_revision, so the result still serves after another sort; the order
    // is put back further down.
    if (m_filterResultsRevision == m_revision && kept != m_filterResults.end()) {
        for (const int row : kept->passingRows)
            passes[size_t(row)] = 1;
    } else {
        if (m_filterResultsRevision != m_revision) {
            m_filterResults.clear();
            m_filterResultsRevision = m_revision;
        }
        if (candidates) {
            for (const int row : *candidates)
                passes[size_t(row)] = 1;
        }
        // With candidates, the other rows stay at 0 unread. The result is still kept as complete,
        // which relies on the caller passing candidates only when no row outside them can pass.
        testRows(passes, candidates != nullptr);
        FilterResult result{m_filter, {}};
        for (size_t row = 0; row < passes.size(); ++row) {
            if (passes[row])
                result.passingRows.push_back(int(row));
        }
        result.passingRows.shrink_to_fit();
        // The one added first goes, even if it was used again since.
        if (m_filterResults.size() == MaxFilterResults)
            m_filterResults.erase(m_filterResults.begin());
        m_filterResults.push_back(std::move(result));
    }
    std::vector<int> shown;
    const auto keepPassing = [&](int row) {
        if (passes[size_t(row)])
            shown.push_back(row);
    };
    if (candidates) {
        for (const int row : *candidates)
            keepPassing(row);
    } else if (m_order.empty()) {
        for (int row = 0; row < m_stored.size(); ++row)
            keepPassing(row);
    } else {
        for (const int row : m_order)
            keepPassing(row);
    }
    return shown;
}

void ResultTableModel::setFilterText(const QString &text)
{
    RowFilter parsed = RowFilter::parse(text, QStringList(m_captions.begin(), m_captions.end()));
    m_filterText = text;
    // The same filter still has to be applied if it is not in force, as after clearRows() outside
    // a batch. The text is kept before this return, so filterText() gives what was typed even when
    // it parses to the same filter.
    if (parsed == m_filter && (m_filtered || parsed.isEmpty()))
        return;
    // m_shown only holds the last filter's rows while m_filtered is set, so without it there is
    // nothing to narrow.
    const bool narrowing = m_filtered && parsed.narrows(m_filter);
    m_filter = std::move(parsed);
    if (m_batchDepth == 0)
        applyFilter(narrowing);
}

void ResultTableModel::applyFilter(bool narrowing)
{
    changeShownRows([this, narrowing] {
        if (m_filter.isEmpty()) {
            m_filtered = false;
            m_shown = {};
            return;
        }
        // filteredRows() reads m_shown through the pointer and builds a separate vector, so
        // m_shown is replaced only after it has been read.
        m_shown = filteredRows(narrowing ? &m_shown : nullptr);
        m_filtered = true;
    });
}

void ResultTableModel::changeShownRows(const std::function<void()> &change)
{
    // Within a batch the views are told by its reset.
    if (m_batchDepth > 0) {
        change();
        return;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Taken after the signal, since views may create persistent indexes in answer to it. Their
    // stored rows must be noted before change() runs, because logRow() gives the new order
    // afterwards.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> storedBefore;
    storedBefore.reserve(size_t(before.size()));
    for (const QModelIndex &index : before)
        storedBefore.push_back(logRow(index.row()));
    change();
    QModelIndexList after;
    if (!before.isEmpty()) {
        // Turns the shown order round, so that each index is found without a search. If an index
        // was on stored row 7 and that row is now shown at 3, shownAt[7] is 3 and the index moves
        // there. A hidden row keeps -1 and its index becomes invalid.
        std::vector<int> shownAt(size_t(storedRowCount()), -1);
        const int shownRows = rowCount();
        for (int shown = 0; shown < shownRows; ++shown)
            shownAt[size_t(logRow(shown))] = shown;
        after.reserve(before.size());
        for (qsizetype i = 0; i < before.size(); ++i) {
            const int shown = shownAt[size_t(storedBefore[size_t(i)])];
            after.append(shown < 0 ? QModelIndex() : index(shown, before.at(i).column()));
        }
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

ValueKind ResultTableModel::readColumnKind(int column) const
{
    KindDetector detector;
    const int rows = storedRowCount();
    for (int row = 0; row < rows && !detector.isText(); ++row)
        detector.add(cell(row, column));
    return detector.kind();
}

ValueKind ResultTableModel::columnKind(int column) const
{
    // m_kindsRevision starts at the largest quint64, so the first call finds a mismatch and marks
    // all kinds as unread.
    if (m_kindsRevision != m_revision) {
        m_kinds.fill(-1);
        m_kindsRevision = m_revision;
    }
    int &kept = m_kinds.at(size_t(column));
    if (kept < 0)
        kept = int(readColumnKind(column));
    return ValueKind(kept);
}

void ResultTableModel::keepColumnKinds(const SortRequest &request)
{
    // Kinds read from earlier rows may not fit the present ones. A superseded sort's kinds are
    // still good while the revision matches, which saves reading those columns again.
    if (request.revision != m_revision)
        return;
    if (m_kindsRevision != m_revision) {
        m_kinds.fill(-1);
        m_kindsRevision = m_revision;
    }
    for (size_t column = 0; column < m_kinds.size(); ++column) {
        if (m_kinds[column] < 0)
            m_kinds[column] = request.kinds[column];
    }
}

int ResultTableModel::dateTimePartner(int column, ValueKind kind, SortRequest &request) const
{
    const ValueKind wanted = kind == ValueKind::Date ? ValueKind::Time : ValueKind::Date;
    const QString caption = kind == ValueKind::Date ? u"Time"_s : u"Date"_s;
    // The column of that caption first; without it, the first of that kind.
    int ofKind = -1;
    // When sorting a date column with time columns "Start" at 2 and "Time" at 5, column 2 is only
    // remembered and 5 is returned. Without a "Time" caption, the loop runs to the end and 2 is
    // returned. Kinds read on the way stay in the request.
    for (int other = 0; other < ColumnCount; ++other) {
        if (other == column)
            continue;
        int &known = request.kinds.at(size_t(other));
        if (known < 0)
            known = int(readColumnKind(other));
        if (ValueKind(known) != wanted)
            continue;
        if (request.captions.at(size_t(other)).compare(caption, Qt::CaseInsensitive) == 0)
            return other;
        if (ofKind < 0)
            ofKind = other;
    }
    return ofKind;
}

ResultTableModel::SortRequest ResultTableModel::sortRequest(int column, Qt::SortOrder order) const
{
    SortRequest request;
    request.column = column;
    request.order = order;
    // Copied, so that the sort does not read m_captions while setColumnCaption() may change it on
    // the model's thread.
    request.captions = m_captions;
    request.revision = m_revision;
    if (m_kindsRevision == m_revision)
        request.kinds = m_kinds;
    else
        request.kinds.fill(-1);
    return request;
}

ResultTableModel::SortPlan ResultTableModel::sortPlan(SortRequest &request) const
{
    SortPlan plan;
    const int column = request.column;
    plan.column = column;
    plan.descending = request.order == Qt::DescendingOrder;
    // Column 0 keeps the kind Text without being read; sortedOrder() gives it keys of its own.
    if (column != 0) {
        int &known = request.kinds.at(size_t(column));
        if (known < 0)
            known = int(readColumnKind(column));
        plan.kind = ValueKind(known);
    }
    if (plan.kind == ValueKind::Date || plan.kind == ValueKind::Time) {
        if (const int partner = dateTimePartner(column, plan.kind, request); partner >= 0) {
            plan.dateColumn = plan.kind == ValueKind::Date ? column : partner;
            plan.timeColumn = plan.kind == ValueKind::Date ? partner : column;
        }
    }
    return plan;
}

std::vector<int> ResultTableModel::sortedOrder(const SortPlan &plan, const std::atomic<bool> &cancelled) const
{
    // One key per row, read once, in parts over the pool's threads; the sort
    // then compares keys, and the cells' texts only where keys of text tie.
    const int rows = storedRowCount();
    const auto forEachRow = [rows, &cancelled](const auto &perRow) {
        constexpr int RowsAPart = 1 << 16;
        // Rounds up: 150,000 rows make 3 parts of up to 65,536 rows, and the min below ends the
        // last one at 150,000. No rows make 0 parts.
        runInParts((rows + RowsAPart - 1) / RowsAPart, [&](qsizetype part) {
            if (cancelled)
                return;
            const int end = int(std::min<qsizetype>(rows, (part + 1) * RowsAPart));
            for (int row = int(part * RowsAPart); row < end; ++row)
                perRow(size_t(row));
        });
    };
    if (plan.kind == ValueKind::Text && plan.column != 0) {
        // Each distinct text ranked once: the rows then go by rank.
        std::vector<CellText> cells(static_cast<size_t>(rows));
        forEachRow([&](size_t row) { cells[row] = cell(int(row), plan.column); });
        if (cancelled)
            return {};
        const std::vector<quint32> ranks = textRanks(cells, runInParts);
        if (cancelled)
            return {};
        return rowsByRank(ranks, plan.descending);
    }
    std::vector<SortKey> keys(static_cast<size_t>(rows));
    std::vector<CellText> texts;
    if (plan.dateColumn >= 0) {
        forEachRow([&](size_t row) {
            keys[row] = dateTimeKey(cell(int(row), plan.dateColumn), cell(int(row), plan.timeColumn));
        });
    } else if (plan.column == 0) {
        // Column 0 can mix numbers and other text, so the texts are kept for sortedRows() to
        // compare where keys tie.
        texts.resize(keys.size());
        forEachRow([&](size_t row) {
            texts[row] = cell(int(row), 0);
            keys[row] = recordNumberKey(texts[row]);
        });
    } else {
        // Every cell is of the kind: the keys decide alone.
        forEachRow([&](size_t row) { keys[row] = sortKey(plan.kind, cell(int(row), plan.column)); });
    }
    // The last look at the flag. A sort cancelled later still returns a full order, which
    // finishSortJob() drops because the job is no longer m_sortJob. That also keeps the empty
    // order of a cancelled sort from being shown as log order.
    if (cancelled)
        return {};
    return sortedRows(keys, texts, plan.descending, runInParts);
}

void ResultTableModel::sortRows(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    cancelRequestedSort();
    SortRequest request = sortRequest(column, order);
    const SortPlan plan = sortPlan(request);
    keepColumnKinds(request);
    const std::atomic<bool> neverCancelled = false;
    showRowsInOrder(sortedOrder(plan, neverCancelled));
}

void ResultTableModel::requestSort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount) {
        showLogOrder();
        return;
    }
    if (!m_sortWorkStarter && storedRowCount() < RowsWorthASortWorker) {
        sortRows(column, order);
        return;
    }
    const bool wasPending = isSortPending();
    if (m_sortJob)
        m_sortJob->cancelled = true;
    auto job = std::make_shared<SortJob>();
    job->request = sortRequest(column, order);
    m_sortJob = job;
    // The destructor waits for the work, so `this` outlives it.
    auto work = [this, job] {
        try {
            const SortPlan plan = sortPlan(job->request);
            job->order = sortedOrder(plan, job->cancelled);
        } catch (...) {
            job->failed = true;
            job->error = messageOf(std::current_exception());
        }
    };
    QFuture<void> running = m_sortWorkStarter ? m_sortWorkStarter(std::move(work)) : runAlongside(std::move(work));
    m_runningSorts.push_back({job, running});
    auto *watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, job] {
        watcher->deleteLater();
        // Work that ended by a throw of its own, outside the job's catch.
        try {
            // Waiting on a finished future does not block; it throws again what the work threw.
            watcher->future().waitForFinished();
        } catch (const QUnhandledException &thrown) {
            job->failed = true;
            job->error = messageOf(thrown.exception());
        } catch (...) {
            job->failed = true;
            job->error = messageOf(std::current_exception());
        }
        finishSortJob(job);
    });
    // Set after the connection is made, so that work already finished is not missed.
    watcher->setFuture(running);
    if (!wasPending)
        emit sortPendingChanged(true);
}

void ResultTableModel::setSortWorkStarter(SortWorkStarter starter)
{
    m_sortWorkStarter = std::move(starter);
}

void ResultTableModel::finishSortJob(const std::shared_ptr<SortJob> &job)
{
    // May run twice for a job: from settleSorts(), then from its watcher's signal. The second time
    // there is nothing to erase, and the comparison with m_sortJob ends it.
    std::erase_if(m_runningSorts, [&job](const RunningSort &running) { return running.job == job; });
    if (!job->failed)
        keepColumnKinds(job->request);
    // Superseded, dropped, or already shown by settleSorts.
    if (job != m_sortJob)
        return;
    // Reset before the rows change, so isSortPending() is already false when views react to the
    // new layout.
    m_sortJob.reset();
    if (job->failed) {
        if (!m_order.empty())
            showRowsInOrder({});
        emit sortPendingChanged(false);
        emit sortFailed(job->error);
        return;
    }
    showRowsInOrder(std::move(job->order));
    emit sortPendingChanged(false);
}

void ResultTableModel::cancelRequestedSort()
{
    if (!m_sortJob)
        return;
    // Does not wait. The job stays in m_runningSorts, because it may still be reading rows and a
    // later change of them has to wait for it.
    m_sortJob->cancelled = true;
    m_sortJob.reset();
    emit sortPendingChanged(false);
}

void ResultTableModel::settleSorts(bool dropLast)
{
    if (dropLast)
        cancelRequestedSort();
    if (m_runningSorts.empty())
        return;
    for (RunningSort &running : m_runningSorts) {
        // The awaited job runs to its end, the others are cut short. With dropLast, m_sortJob is
        // already null here, so all of them are cancelled and no order is shown.
        if (running.job != m_sortJob)
            running.job->cancelled = true;
        running.work.waitForFinished();
    }
    m_runningSorts.clear();
    // Passes a copy, because finishSortJob() takes a reference and resets m_sortJob. Given
    // m_sortJob itself, its `job` would turn null before the order is read from it.
    if (m_sortJob)
        finishSortJob(std::shared_ptr<SortJob>(m_sortJob));
}

void ResultTableModel::showLogOrder()
{
    cancelRequestedSort();
    if (!m_order.empty())
        showRowsInOrder({});
}

void ResultTableModel::showRowsInOrder(std::vector<int> order)
{
    changeShownRows([this, &order] {
        // The filter is not run again. With rows 1 and 3 shown and the new order 4, 3, 2, 1, 0,
        // the walk over that order keeps 3, then 1. An empty order is walked as 0, 1, 2 and so on,
        // which brings the shown rows back to log order.
        if (m_filtered) {
            // The same rows pass: keep those shown, in the new order.
            std::vector<char> passes(size_t(storedRowCount()), 0);
            for (const int row : m_shown)
                passes[size_t(row)] = 1;
            m_order = std::move(order);
            std::vector<int> shown;
            shown.reserve(m_shown.size());
            for (const int row : unfilteredOrder()) {
                if (passes[size_t(row)])
                    shown.push_back(row);
            }
            m_shown = std::move(shown);
        } else {
            m_order = std::move(order);
        }
    });
}

} // namespace lornet
