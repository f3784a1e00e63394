#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringView>

#include <array>
#include <vector>

namespace lornet {

// The rows of an analysis run. All cell texts sit one after the other in one
// buffer; each cell is an end offset and each row the index of its first
// cell, so a row of nine cells costs little more than its characters. Only the
// row added last can change. Between beginBatch and endBatch no row signals
// are sent and the views see all changes in one reset.
class ResultTableModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int ColumnCount = 9;

    explicit ResultTableModel(QObject *parent = nullptr);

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

    // Cells in a row: the caption and the further cells.
    int cellCount(int row) const;
    // Empty past the row's last cell.
    QStringView cell(int row, int column) const;

    // Calls f(QStringView) with the text of every row's cell in that column.
    template<typename F>
    void forEachCellInColumn(int column, F &&f) const;

    QString columnCaption(int column) const { return m_captions.at(column); }
    void setColumnCaption(int column, const QString &caption);

private:
    qsizetype cellBegin(qsizetype cellIndex) const { return cellIndex == 0 ? 0 : m_cellEnds[cellIndex - 1]; }
    qsizetype firstCellOfRow(int row) const { return m_rowFirstCell[row]; }
    qsizetype endCellOfRow(int row) const;
    void notifyLastRowChanged();

    QString m_text;
    std::vector<qsizetype> m_cellEnds;
    std::vector<qsizetype> m_rowFirstCell;
    std::array<QString, ColumnCount> m_captions;
    int m_batchDepth = 0;
};

inline qsizetype ResultTableModel::endCellOfRow(int row) const
{
    return row + 1 < int(m_rowFirstCell.size()) ? m_rowFirstCell[row + 1] : qsizetype(m_cellEnds.size());
}

template<typename F>
void ResultTableModel::forEachCellInColumn(int column, F &&f) const
{
    const QStringView text(m_text);
    const int rows = int(m_rowFirstCell.size());
    for (int row = 0; row < rows; ++row) {
        const qsizetype index = firstCellOfRow(row) + column;
        if (index < endCellOfRow(row)) {
            const qsizetype begin = cellBegin(index);
            f(text.sliced(begin, m_cellEnds[index] - begin));
        }
    }
}

} // namespace lornet
