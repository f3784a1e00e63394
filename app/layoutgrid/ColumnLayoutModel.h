#pragma once

#include "lornet/analysis/ColumnLayout.h"

#include <QAbstractTableModel>

namespace lornet {

// Shows a TColumnLayout as a two-column table: caption and start position,
// one table row per layout row (an empty layout shows one blank row). Model
// row i is layout row i + 1. Every change goes through the layout's own
// operations and is announced as the rows or cells it touched; a failing
// operation throws lornet::Error and leaves the layout as it was.
class ColumnLayoutModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ColumnLayoutModel(QObject *parent = nullptr);

    const TColumnLayout &layout() const { return m_layout; }
    void setLayout(const TColumnLayout &layout);

    // The layout's current row (1-based), which InsertRow reads.
    void setCurrentRow(int row);

    QString cell(int column, int row) const { return m_layout.Cells(column, row); }
    // Both cells of the row read as empty text (the blank row of an empty layout too).
    bool isEmptyRow(int row) const;
    bool hasEntries() const { return !m_layout.isEmpty(); }

    // A cell editor's text for a cell, under the caption rules: a caption
    // with "=" is refused at once; a caption another row has is silently not
    // written the first time that text arrives and refused from the second
    // time on; the row keeps its last accepted caption. An unchanged cell is
    // not written again, so the blank row of an empty layout stays no entry.
    void writeEditText(int column, int row, const QString &text);
    // Called when an editor starts on a cell: a duplicate seen before counts as new.
    void forgetRefusedCaption() { m_refusedCaption.clear(); }

    // InsertRow with empty caption and start text at the current row; returns its result.
    int insertEmptyRow(InsertPlacement placement);
    void deleteRow(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    // Puts a changed copy of the layout in place, announcing the row that was
    // added, removed or changed (`row`, 1-based).
    void replaceLayout(TColumnLayout changed, int row);
    bool captionTakenByAnotherRow(const QString &caption, int row) const;

    TColumnLayout m_layout;
    // A duplicate caption that arrived once without being written.
    QString m_refusedCaption;
};

} // namespace lornet
