/*
 * Cuts a file name at its first dot and lowers every character after the first; the running
 * program's own path gives the name for its title.
 */
#include "ApplicationTitle.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace lornet {

QString applicationTitleFromFileName(const QString &fileName)
{
    // Cutting at the first dot, not the last, makes "lornet.bin.exe" and "lornet" give the same
    // title.
    const qsizetype dot = fileName.indexOf(u'.');
    const QString name = dot < 0 ? fileName : fileName.left(dot);
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}

QString applicationTitle()
{
    return applicationTitleFromFileName(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

} // namespace lornet
