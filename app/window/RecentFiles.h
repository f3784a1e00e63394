#pragma once

#include <QString>
#include <QStringList>

namespace lornet {

// A list of the files last opened or saved, newest first, kept between runs
// in the user's settings of the program under one key. Paths are stored
// absolute; a path added again moves to the front.
class RecentFiles
{
public:
    static constexpr qsizetype MaxFiles = 8;

    explicit RecentFiles(const QString &key);

    QStringList files() const;
    void add(const QString &path);
    void remove(const QString &path);

private:
    void store(const QStringList &files) const;

    QString m_key;
};

} // namespace lornet
