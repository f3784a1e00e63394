/*
 * Keeps one column layout and serves it to Qt views, translating between two ways of counting
 * rows: the editing methods take layout rows from 1, the Qt overrides take model rows from 0.
 * Edits to cells and rows work on a copy of the layout, which replaceLayout() then puts in place
 * between the Qt notifications that fit the change in row count. The current row is set directly
 * on the layout, without a notification.
 */
#include "ColumnLayoutModel.h"

#include "lornet/analysis/Error.h"
#include "lornet/analysis/Messages.h"

namespace lornet {

ColumnLayoutModel::ColumnLayoutModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_layout(TColumnLayout::withDefaultRows())
{
}

void ColumnLayoutModel::setLayout(const TColumnLayout &layout)
{
    beginResetModel();
    m_layout = layout;
    m_refusedCaption.clear();
    endResetModel();
}

void ColumnLayoutModel::setCurrentRow(int row)
{
    m_layout.setCurrentRow(row);
}

bool ColumnLayoutModel::isEmptyRow(int row) const
{
    return cell(0, row).isEmpty() && cell(1, row).isEmpty();
}

bool ColumnLayoutModel::captionTakenByAnotherRow(const QString &caption, int row) const
{
    // Row 0 holds the titles, so the search starts at 1. The edited row is skipped, or its own
    // caption would count as taken.
    for (int other = 1; other < m_layout.RowCount(); ++other) {
        if (other != row && m_layout.Keys(other).compare(caption, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void ColumnLayoutModel::writeEditText(int column, int row, const QString &text)
{
    if (column == 0) {
        if (text.contains(u'='))
            throw Error(messages::keyMayNotContainEqualsSign());
        if (!text.isEmpty() && hasEntries() && captionTakenByAnotherRow(text, row)) {
            // With "Time" in row 1, typing "Time2" into row 2 passes through "Time": that first
            // arrival is only remembered. If "Time" arrives again, as from a commit, it throws.
            // This comparison heeds case, so "time" after "TIME" counts as new text.
            if (text != m_refusedCaption) {
                m_refusedCaption = text;
                return;
            }
            throw Error(messages::keyAlreadyExists(text));
        }
    }
    m_refusedCaption.clear();
    if (cell(column, row) == text)
        return;
    // setCells() runs on the copy, so a throw from it leaves m_layout untouched.
    TColumnLayout changed = m_layout;
    changed.setCells(column, row, text);
    replaceLayout(std::move(changed), row);
}

int ColumnLayoutModel::insertEmptyRow(InsertPlacement placement)
{
    TColumnLayout changed = m_layout;
    const int row = changed.InsertRow(QString(), QString(), placement);
    replaceLayout(std::move(changed), row);
    return row;
}

void ColumnLayoutModel::deleteRow(int row)
{
    TColumnLayout changed = m_layout;
    changed.DeleteRow(row);
    replaceLayout(std::move(changed), row);
}

void ColumnLayoutModel::replaceLayout(TColumnLayout changed, int row)
{
    const int before = rowCount();
    const int after = changed.RowCount() - 1;
    // An empty layout still shows one row, so inserting its first entry or deleting a layout's
    // only entry leaves the count at 1 and takes the dataChanged branch.
    if (after > before) {
        beginInsertRows({}, row - 1, row - 1);
        m_layout = std::move(changed);
        endInsertRows();
    } else if (after < before) {
        beginRemoveRows({}, row - 1, row - 1);
        m_layout = std::move(changed);
        endRemoveRows();
    } else {
        m_layout = std::move(changed);
        emit dataChanged(index(row - 1, 0), index(row - 1, 1));
    }
}

int ColumnLayoutModel::rowCount(const QModelIndex &parent) const
{
    // The layout's row 0 is the title row, which the header shows.
    return parent.isValid() ? 0 : m_layout.RowCount() - 1;
}

int ColumnLayoutModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant ColumnLayoutModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_layout.Cells(index.column(), index.row() + 1);
}

QVariant ColumnLayoutModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 1)
        return {};
    return TColumnLayout::titleCaption(section);
}

Qt::ItemFlags ColumnLayoutModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Without ItemIsEditable the view opens no editor of its own; text comes in through
    // writeEditText().
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace lornet
