#pragma once

#include "lornet/answers/StoredRows.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace lornet {

// The column of this caption, letter case ignored; -1 when none has it.
inline int columnCaptioned(const QStringList &captions, QStringView caption)
{
    for (int column = 0; column < captions.size(); ++column) {
        if (QStringView(captions.at(column)).compare(caption, Qt::CaseInsensitive) == 0)
            return column;
    }
    return -1;
}

// The rows a table shows, in the order shown: stored rows, possibly sorted
// or filtered, with the captions of their columns. A view: it refers to the
// stored rows and the order and must not outlive them.
struct ShownRows
{
    const StoredRows *stored = nullptr;
    // The stored row shown at each place; nullptr: all stored rows in their order.
    const int *order = nullptr;
    int count = 0;
    QStringList captions;

    int storedRow(int shown) const { return order ? order[shown] : shown; }
    CellText cell(int shown, int column) const { return stored->cell(storedRow(shown), column); }
    int columnCount() const { return int(captions.size()); }
    QString caption(int column) const { return captions.value(column); }
    // The column of this caption, letter case ignored; -1 when none has it.
    int columnCaptioned(QStringView caption) const { return lornet::columnCaptioned(captions, caption); }
};

} // namespace lornet
