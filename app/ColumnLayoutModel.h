#pragma once

#include "lornet/analysis/ColumnLayout.h"

#include <QAbstractTableModel>

namespace lornet {

// Shows a TColumnLayout as a two-column table: caption and start position,
// one table row per layout row (an empty layout shows one blank row). An edit
// goes through the layout's own cell rules; a refused one is reported by
// editRefused() and leaves the layout as it was.
class ColumnLayoutModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ColumnLayoutModel(QObject *parent = nullptr);

    const TColumnLayout &layout() const { return m_layout; }
    void setLayout(const TColumnLayout &layout);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    void editRefused(const QString &message);

private:
    TColumnLayout m_layout;
};

} // namespace lornet
