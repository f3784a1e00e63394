// The File menu's Recent Logs and Recent Settings: the last files opened or
// saved, kept between runs.
#include "TForm5.h"

#include "RecentFiles.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

// The menu keeps its entries and only relabels them: an entry may be the one being triggered.
void createEntries(QMenu *menu, const std::function<void(const QString &)> &open)
{
    for (qsizetype i = 0; i < RecentFiles::MaxFiles; ++i) {
        QAction *entry = menu->addAction(QString());
        entry->setObjectName(menu->objectName() + QString::number(i + 1));
        entry->setVisible(false);
        QObject::connect(entry, &QAction::triggered, menu, [open, entry] { open(entry->data().toString()); });
    }
}

void fillEntries(QMenu *menu, const QStringList &files)
{
    const QList<QAction *> entries = menu->actions();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QAction *entry = entries.at(i);
        entry->setVisible(i < files.size());
        if (i >= files.size())
            continue;
        QString shown = QDir::toNativeSeparators(files.at(i));
        shown.replace(u"&"_s, u"&&"_s);
        entry->setText(u"&%1 %2"_s.arg(i + 1).arg(shown));
        entry->setData(files.at(i));
    }
    menu->menuAction()->setEnabled(!files.isEmpty());
}

} // namespace

void TForm5::createRecentMenus()
{
    m_recentLogs = std::make_unique<RecentFiles>(u"RecentLogs"_s);
    m_recentSettings = std::make_unique<RecentFiles>(u"RecentSettings"_s);
    RecentLogs1 = File1->addMenu(u"Recent &Logs"_s);
    RecentLogs1->setObjectName(u"RecentLogs"_s);
    RecentSettings1 = File1->addMenu(u"Recent Se&ttings"_s);
    RecentSettings1->setObjectName(u"RecentSettings"_s);
    RecentLogs1->setFont(font());
    RecentSettings1->setFont(font());
    createEntries(RecentLogs1, [this](const QString &path) { openRecentLog(path); });
    createEntries(RecentSettings1, [this](const QString &path) { openRecentSettings(path); });
    fillRecentMenus();
}

void TForm5::fillRecentMenus()
{
    fillEntries(RecentLogs1, m_recentLogs->files());
    fillEntries(RecentSettings1, m_recentSettings->files());
}

void TForm5::openRecentLog(const QString &path)
{
    // A file that is gone leaves the list; opening it then says why it failed.
    if (!QFileInfo::exists(path)) {
        m_recentLogs->remove(path);
        fillRecentMenus();
    }
    openLogFiles({path});
}

void TForm5::openRecentSettings(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        m_recentSettings->remove(path);
        fillRecentMenus();
    }
    guarded([this, &path] { loadSettingsFrom(path); });
}

} // namespace lornet
