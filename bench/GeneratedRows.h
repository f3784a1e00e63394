#pragma once

#include "LogGenerator.h"
#include "ResultListView.h"

#include <QStringList>

namespace lornet {

// Generated records as the default layout cuts them, straight into the list,
// with the default captions: a big table without the cost of a run.
inline void fillWithGeneratedRows(ResultListView &list, qint64 rows)
{
    LogGeneratorOptions options;
    options.records = rows;
    LogGenerator generator(options);
    const QStringList captions = defaultCaptions();
    list.suspendDrawing();
    list.clear();
    while (!generator.atEnd()) {
        const QStringList cells = generator.nextRecord().cells();
        list.addRow();
        list.setRowCaption(cells.first());
        for (qsizetype column = 1; column < cells.size(); ++column)
            list.addSubItem(cells.at(column));
    }
    list.resumeDrawing();
    for (qsizetype column = 0; column < captions.size(); ++column)
        list.setColumnCaption(int(column), captions.at(column));
}

} // namespace lornet
