/*
 * Paints the group box itself, without calling the base class, so the style does not decide where
 * the caption goes. paintEvent takes its geometry from captionRect and frameRect, which follow the
 * current font and size.
 */
#include "FramedGroupBox.h"

#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

namespace lornet {

namespace {

// The caption starts this far in from the frame's left edge, with a gap in
// the line on either side of it.
constexpr int CaptionIndent = 8;
constexpr int CaptionGap = 2;
constexpr int CaptionFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic;

} // namespace

FramedGroupBox::FramedGroupBox(const QString &title, QWidget *parent)
    : QGroupBox(title, parent)
{
}

QRect FramedGroupBox::captionRect() const
{
    const QRect room(CaptionIndent + CaptionGap, 0, width() - 2 * (CaptionIndent + CaptionGap), fontMetrics().height());
    return style()->itemTextRect(fontMetrics(), room, CaptionFlags, isEnabled(), title());
}

QRect FramedGroupBox::frameRect() const
{
    // Half a text line down, the frame's top edge runs through the middle of the caption: at 8 for
    // a line height of 16.
    return rect().adjusted(0, fontMetrics().height() / 2, 0, 0);
}

void FramedGroupBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect caption = captionRect();
    painter.save();
    // The clip leaves the gap in the frame line; it must be undone before the caption is drawn, or
    // it would cut the text away.
    painter.setClipRegion(QRegion(rect()).subtracted(caption.adjusted(-CaptionGap, 0, CaptionGap, 0)));
    qDrawShadeRect(&painter, frameRect(), palette(), true, 1, 0);
    painter.restore();
    // Where the style does not underline shortcuts, the ampersand is still taken out of the
    // caption, but no line is drawn.
    const int flags = style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, this)
        ? CaptionFlags
        : CaptionFlags | Qt::TextHideMnemonic;
    style()->drawItemText(&painter, caption, flags, palette(), isEnabled(), title(), QPalette::WindowText);
}

} // namespace lornet
