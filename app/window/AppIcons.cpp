#include "AppIcons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOption>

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
        case AppIcon::Program:
            return {u"utilities-log-viewer", QStyle::SP_FileDialogDetailedView};
        case AppIcon::Open:
            return {u"document-open", QStyle::SP_DialogOpenButton};
        case AppIcon::Save:
            return {u"document-save", QStyle::SP_DialogSaveButton};
        case AppIcon::Exit:
            return {u"application-exit", QStyle::SP_DialogCloseButton};
        case AppIcon::Cut:
            return {u"edit-cut", std::nullopt};
        case AppIcon::Copy:
            return {u"edit-copy", std::nullopt};
        case AppIcon::Paste:
            return {u"edit-paste", std::nullopt};
        case AppIcon::SelectAll:
            return {u"edit-select-all", std::nullopt};
        case AppIcon::Analyze:
            return {u"media-playback-start", std::nullopt};
        case AppIcon::LoadSettings:
            return {u"document-open", QStyle::SP_DialogOpenButton};
        case AppIcon::SaveSettings:
            return {u"document-save-as", QStyle::SP_DialogSaveButton};
    }
    return {u"", std::nullopt};
}

// Whether a good part of the picture is in colour: many themes draw their
// action icons grey, which on a toolbar looks the same as a button that is off.
bool showsColour(const QIcon &icon)
{
    const QImage image = icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.alpha() < 128)
                continue;
            ++opaque;
            if (colour.hsvSaturation() >= 96 && colour.value() >= 64)
                ++coloured;
        }
    }
    return opaque > 0 && coloured * 4 >= opaque;
}

// A green arrow pointing right, drawn at every size asked for. It carries the
// theme name of the picture it stands in for; the style greys it for the
// disabled state as it does the theme's icons.
class PlayArrowEngine final : public QIconEngine
{
public:
    explicit PlayArrowEngine(const QString &name)
        : m_name(name)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, scale));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        const int side = qMin(size.width(), size.height());
        QPixmap drawn(QSize(side, side) * scale);
        drawn.setDevicePixelRatio(scale);
        drawn.fill(Qt::transparent);
        drawArrow(drawn, side);
        if (mode != QIcon::Disabled)
            return drawn;
        QStyleOption option;
        option.palette = QApplication::palette();
        return QApplication::style()->generatedIconPixmap(QIcon::Disabled, drawn, &option);
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(size.width(), size.height());
        return {side, side};
    }

    QString iconName() override { return m_name; }
    bool isNull() override { return false; }
    QIconEngine *clone() const override { return new PlayArrowEngine(m_name); }

private:
    static void drawArrow(QPixmap &pixmap, int side)
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The arrow's middle sits a little right of the square's, so that it looks centred.
        const qreal margin = side / 8.0;
        QPainterPath arrow;
        arrow.moveTo(margin + side / 16.0, margin);
        arrow.lineTo(side - margin, side / 2.0);
        arrow.lineTo(margin + side / 16.0, side - margin);
        arrow.closeSubpath();
        QLinearGradient fill(0, 0, 0, side);
        fill.setColorAt(0, QColor(0x66, 0xbb, 0x6a));
        fill.setColorAt(1, QColor(0x2e, 0x7d, 0x32));
        painter.setPen(
            QPen(QColor(0x1b, 0x5e, 0x20), qMax(1.0, side / 16.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(fill);
        painter.drawPath(arrow);
    }

    QString m_name;
};

} // namespace

void useDesktopIconTheme()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QIcon::setFallbackThemeName(u"Adwaita"_s);
    // Setting the search paths also drops themes looked up before, with their old fallback.
    QStringList paths = QIcon::themeSearchPaths();
    const QStringList shared
        = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, u"icons"_s, QStandardPaths::LocateDirectory);
    for (const QString &path : shared) {
        if (!paths.contains(path))
            paths.append(path);
    }
    QIcon::setThemeSearchPaths(paths);
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(u"hicolor"_s);
}

QIcon appIcon(AppIcon icon, const QStyle *style)
{
    const IconSource source = sourceOf(icon);
    const QString name = QString::fromUtf16(source.themeName);
    if (icon == AppIcon::Analyze) {
        const QIcon themed = QIcon::fromTheme(name);
        return !themed.isNull() && showsColour(themed) ? themed : QIcon(new PlayArrowEngine(name));
    }
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    return source.fallback ? style->standardIcon(*source.fallback) : QIcon();
}

} // namespace lornet
