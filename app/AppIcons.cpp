/*
 * Finds a picture for each command, first in the desktop's icon theme and then among the style's
 * standard pixmaps. A single table ties a command to its theme name and its optional fallback.
 * Theme setup and lookup meet only in QIcon's application-wide state, so the setup has to run
 * before icons are fetched for it to affect them.
 */
#include "AppIcons.h"

#include <QStandardPaths>
#include <QStyle>

#include <optional>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

struct IconSource
{
    const char16_t *themeName;
    // None where no standard pixmap shows the command: a wrong picture says more than none.
    std::optional<QStyle::StandardPixmap> fallback;
};

IconSource sourceOf(AppIcon icon)
{
    switch (icon) {
    case AppIcon::Program: return {u"utilities-log-viewer", QStyle::SP_FileDialogDetailedView};
    case AppIcon::Open: return {u"document-open", QStyle::SP_DialogOpenButton};
    case AppIcon::Save: return {u"document-save", QStyle::SP_DialogSaveButton};
    case AppIcon::Exit: return {u"application-exit", QStyle::SP_DialogCloseButton};
    case AppIcon::Cut: return {u"edit-cut", std::nullopt};
    case AppIcon::Copy: return {u"edit-copy", std::nullopt};
    case AppIcon::Paste: return {u"edit-paste", std::nullopt};
    case AppIcon::SelectAll: return {u"edit-select-all", std::nullopt};
    case AppIcon::Analyze: return {u"media-playback-start", QStyle::SP_MediaPlay};
    case AppIcon::LoadSettings: return {u"document-open", QStyle::SP_DialogOpenButton};
    case AppIcon::SaveSettings: return {u"document-save-as", QStyle::SP_DialogSaveButton};
    }
    return {u"", std::nullopt};
}

} // namespace

void useDesktopIconTheme()
{
    // Later calls return at once, so theme settings changed after the first call are not
    // overwritten.
    static bool done = false;
    if (done)
        return;
    done = true;
    QIcon::setFallbackThemeName(u"Adwaita"_s);
    // Setting the search paths also drops themes looked up before, with their old fallback.
    QStringList paths = QIcon::themeSearchPaths();
    const QStringList shared = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, u"icons"_s,
                                                         QStandardPaths::LocateDirectory);
    for (const QString &path : shared) {
        // Existing paths stay in front and so keep precedence; duplicates are skipped.
        if (!paths.contains(path))
            paths.append(path);
    }
    QIcon::setThemeSearchPaths(paths);
    // A theme the platform has already named is kept.
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(u"hicolor"_s);
}

QIcon appIcon(AppIcon icon, const QStyle *style)
{
    const IconSource source = sourceOf(icon);
    const QString name = QString::fromUtf16(source.themeName);
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    // `style` is used only when the theme lacks the icon and a fallback exists; with neither, the
    // caller gets a null icon.
    return source.fallback ? style->standardIcon(*source.fallback) : QIcon();
}

} // namespace lornet
