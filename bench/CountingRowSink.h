#pragma once

#include "lornet/analysis/RowSink.h"

namespace lornet {

// Takes the run's rows, counts them and their characters, and keeps nothing:
// what remains is the cost of the run itself.
class CountingRowSink final : public RowSink
{
public:
    void clear() override { }
    void addRow() override { ++rows; }
    void setRowCaption(QStringView text) override { characters += text.size(); }
    void addSubItem(QStringView text) override { characters += text.size(); }

    qint64 rows = 0;
    qint64 characters = 0;
};

} // namespace lornet
