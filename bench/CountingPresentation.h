#pragma once

#include "lornet/analysis/ResultPresentation.h"

namespace lornet {

// Takes the run's rows, counts them and their characters, and keeps nothing:
// what remains is the cost of the run itself.
class CountingPresentation final : public ResultPresentation
{
public:
    void suspendDrawing() override {}
    void resumeDrawing() override {}
    int columnMinWidth(int) const override { return 0; }
    void setColumnWidth(int, int) override {}
    void setColumnCaption(int, const QString &) override {}
    void clear() override {}
    void addRow() override { ++rows; }
    void setRowCaption(QStringView text) override { characters += text.size(); }
    void addSubItem(QStringView text) override { characters += text.size(); }

    qint64 rows = 0;
    qint64 characters = 0;
};

} // namespace lornet
