/*
 * Shows a TColumnLayout as an editable table of two columns and passes edits back to it. The model
 * holds its own copy of the layout, whose row 0 holds the titles, so model row r is layout row r +
 * 1 throughout. The layout judges each edit: a refusal arrives as an Error and leaves as the
 * editRefused signal.
 */
#include "ColumnLayoutModel.h"

#include "lornet/analysis/Error.h"

namespace lornet {

ColumnLayoutModel::ColumnLayoutModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_layout(TColumnLayout::withDefaultRows())
{
}

// The reset makes attached views drop their indexes and read everything again, as the row count
// may differ.
void ColumnLayoutModel::setLayout(const TColumnLayout &layout)
{
    beginResetModel();
    m_layout = layout;
    endResetModel();
}

int ColumnLayoutModel::rowCount(const QModelIndex &parent) const
{
    // The layout's row 0 is the title row, which the header shows.
    return parent.isValid() ? 0 : m_layout.RowCount() - 1;
}

int ColumnLayoutModel::columnCount(const QModelIndex &parent) const
{
    // Cells have no children, so a valid parent gives 0, as a flat table must.
    return parent.isValid() ? 0 : 2;
}

QVariant ColumnLayoutModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // Display and edit roles get the same text, so an editor opens with what the cell shows.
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
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool ColumnLayoutModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // Compared after the edit, because setCells may change the number of rows, and dataChanged
    // can't tell views about that.
    const int rowsBefore = rowCount();
    try {
        m_layout.setCells(index.column(), index.row() + 1, value.toString());
    } catch (const Error &error) {
        emit editRefused(error.message());
        return false;
    }
    if (rowCount() != rowsBefore) {
        beginResetModel();
        endResetModel();
    } else {
        emit dataChanged(index, index);
    }
    return true;
}

} // namespace lornet
