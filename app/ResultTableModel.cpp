/*
 * Keeps the rows as one run of text plus two index lists, and presents them as a flat, read-only
 * table. Adding a row records where its cells start and gives it an empty caption; further text
 * goes to the end of the buffer, which is why changes are confined to the last row. Reading a cell
 * goes from the row to its first cell and from there to two neighbouring end offsets. Outside a
 * batch each change sends its own signal, while inside one the outermost reset covers them.
 */
#include "ResultTableModel.h"

using namespace Qt::StringLiterals;

namespace lornet {

ResultTableModel::ResultTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int ResultTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rowFirstCell.size());
}

int ResultTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ResultTableModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    // Rows may be shorter than the table is wide; the missing cells show as empty.
    if (index.column() >= cellCount(index.row()))
        return {};
    return cell(index.row(), index.column()).toString();
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return m_captions.at(section);
}

void ResultTableModel::beginBatch()
{
    // Only the outermost call opens the reset, because resets must not nest; a surplus endBatch is
    // ignored.
    if (m_batchDepth++ == 0)
        beginResetModel();
}

void ResultTableModel::endBatch()
{
    if (m_batchDepth > 0 && --m_batchDepth == 0)
        endResetModel();
}

void ResultTableModel::clearRows()
{
    if (m_batchDepth == 0)
        beginResetModel();
    // Keeps the buffers' capacity: the next run usually fills about as many rows.
    m_text.resize(0);
    m_cellEnds.clear();
    m_rowFirstCell.clear();
    if (m_batchDepth == 0)
        endResetModel();
}

void ResultTableModel::appendRow()
{
    const int row = rowCount();
    if (m_batchDepth == 0)
        beginInsertRows({}, row, row);
    // The caption's index is the cell count before its own end is added, so this comes first. A
    // row thus has at least one cell, which setLastRowCaption relies on.
    m_rowFirstCell.push_back(qsizetype(m_cellEnds.size()));
    m_cellEnds.push_back(m_text.size());
    if (m_batchDepth == 0)
        endInsertRows();
}

void ResultTableModel::setLastRowCaption(QStringView text)
{
    if (m_rowFirstCell.empty())
        return;
    const qsizetype first = m_rowFirstCell.back();
    const qsizetype rowBegin = cellBegin(first);
    if (qsizetype(m_cellEnds.size()) == first + 1) {
        m_text.truncate(rowBegin);
        m_text.append(text);
        m_cellEnds.back() = m_text.size();
    } else {
        // The row's further cells follow its caption in the buffer: write the row anew.
        const QString further = m_text.sliced(m_cellEnds[first]);
        // Must be computed before the loop alters the offsets. Replacing "ab" by "abcd" in a first
        // row "ab", "xyz" gives a shift of 2, and the ends 2, 5 become 4, 7.
        const qsizetype shift = text.size() - (m_cellEnds[first] - rowBegin);
        m_text.truncate(rowBegin);
        m_text.append(text);
        m_text.append(further);
        for (qsizetype i = first; i < qsizetype(m_cellEnds.size()); ++i)
            m_cellEnds[i] += shift;
    }
    notifyLastRowChanged();
}

void ResultTableModel::appendLastRowCell(QStringView text)
{
    if (m_rowFirstCell.empty())
        return;
    m_text.append(text);
    m_cellEnds.push_back(m_text.size());
    notifyLastRowChanged();
}

void ResultTableModel::notifyLastRowChanged()
{
    // The reset that closes the batch makes the views read everything again.
    if (m_batchDepth > 0)
        return;
    const int row = rowCount() - 1;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1), {Qt::DisplayRole});
}

int ResultTableModel::cellCount(int row) const
{
    // Also covers row -1, which callers get from rowCount() - 1 when there are no rows.
    if (row < 0 || row >= rowCount())
        return 0;
    return int(endCellOfRow(row) - firstCellOfRow(row));
}

// The view points into m_text, so it holds only until the rows next change. Rows "1", "ab" and "2"
// are stored as "1ab2" with ends 1, 3, 4 and first cells 0, 2; cell(1, 0) is cell 2, from 3 to 4.
QStringView ResultTableModel::cell(int row, int column) const
{
    if (column < 0 || column >= cellCount(row))
        return {};
    const qsizetype index = firstCellOfRow(row) + column;
    const qsizetype begin = cellBegin(index);
    return QStringView(m_text).sliced(begin, m_cellEnds[index] - begin);
}

void ResultTableModel::setColumnCaption(int column, const QString &caption)
{
    // Throws std::out_of_range for a column outside the table, before any signal is sent.
    m_captions.at(column) = caption;
    if (m_batchDepth == 0)
        emit headerDataChanged(Qt::Horizontal, column, column);
}

} // namespace lornet
