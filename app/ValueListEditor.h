#pragma once

#include "lornet/analysis/ColumnLayout.h"

#include <QTableView>

namespace lornet {

class ColumnLayoutModel;

// The Settings page's layout grid: a title row over two columns, the
// captions ("Column Header") and the start positions ("Startposition of
// Item"), which fills the grid's remaining width. It holds the column layout
// that the analysis run reads.
class ValueListEditor final : public QTableView
{
    Q_OBJECT

public:
    explicit ValueListEditor(QWidget *parent = nullptr);

    const TColumnLayout &layout() const;
    void setLayout(const TColumnLayout &layout);

signals:
    // A cell edit the layout refused, with the message to show.
    void editRefused(const QString &message);

private:
    ColumnLayoutModel *m_model;
};

} // namespace lornet
