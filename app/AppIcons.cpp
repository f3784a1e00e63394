#include "AppIcons.h"

#include <QStyle>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

struct IconSource
{
    const char16_t *themeName;
    QStyle::StandardPixmap fallback;
};

IconSource sourceOf(AppIcon icon)
{
    switch (icon) {
    case AppIcon::Program: return {u"utilities-log-viewer", QStyle::SP_FileDialogDetailedView};
    case AppIcon::Open: return {u"document-open", QStyle::SP_DialogOpenButton};
    case AppIcon::Save: return {u"document-save", QStyle::SP_DialogSaveButton};
    case AppIcon::Exit: return {u"application-exit", QStyle::SP_DialogCloseButton};
    case AppIcon::Cut: return {u"edit-cut", QStyle::SP_DialogDiscardButton};
    case AppIcon::Copy: return {u"edit-copy", QStyle::SP_FileIcon};
    case AppIcon::Paste: return {u"edit-paste", QStyle::SP_FileDialogContentsView};
    case AppIcon::SelectAll: return {u"edit-select-all", QStyle::SP_FileDialogListView};
    case AppIcon::Analyze: return {u"system-run", QStyle::SP_MediaPlay};
    case AppIcon::LoadSettings: return {u"document-open", QStyle::SP_DirOpenIcon};
    case AppIcon::SaveSettings: return {u"document-save-as", QStyle::SP_DriveHDIcon};
    }
    return {u"", QStyle::SP_CustomBase};
}

} // namespace

QIcon appIcon(AppIcon icon, const QStyle *style)
{
    const IconSource source = sourceOf(icon);
    const QString themeName = QString::fromUtf16(source.themeName);
    if (QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    return style->standardIcon(source.fallback);
}

} // namespace lornet
