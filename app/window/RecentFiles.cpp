/*
 * Keeps a short list of paths in the user's settings, with no copy in memory: files() reads and
 * tidies the stored list on every call, and add() and remove() change that result and write it
 * back.
 */
#include "RecentFiles.h"

#include <QFileInfo>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

QSettings userSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, u"Lornet"_s, u"Lornet"_s);
}

} // namespace

RecentFiles::RecentFiles(const QString &key)
    : m_key(key)
{
}

QStringList RecentFiles::files() const
{
    QStringList files = userSettings().value(m_key).toStringList();
    files.removeAll(QString());
    files.removeDuplicates();
    return files.mid(0, MaxFiles);
}

void RecentFiles::add(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList list = files();
    // Removed before the prepend, so adding a known path again pushes no other entry off the end.
    list.removeAll(absolute);
    list.prepend(absolute);
    store(list.mid(0, MaxFiles));
}

void RecentFiles::remove(const QString &path)
{
    QStringList list = files();
    if (list.removeAll(QFileInfo(path).absoluteFilePath()) > 0)
        store(list);
}

void RecentFiles::store(const QStringList &files) const
{
    QSettings settings = userSettings();
    settings.setValue(m_key, files);
}

} // namespace lornet
