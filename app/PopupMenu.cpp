/*
 * Opens a menu centred on a screen point, unless an answerer is set, which then picks the action
 * without the menu being shown here.
 */
#include "PopupMenu.h"

namespace lornet {

PopupMenu::PopupMenu(QWidget *parent)
    : QMenu(parent)
{
}

QPoint PopupMenu::topLeftFor(QPoint screenPoint, int menuWidth)
{
    return {screenPoint.x() - menuWidth / 2, screenPoint.y()};
}

void PopupMenu::Popup(QPoint screenPoint)
{
    if (m_answerer) {
        if (QAction *chosen = m_answerer(*this, screenPoint))
            chosen->trigger();
        return;
    }
    popup(topLeftFor(screenPoint, sizeHint().width()));
}

} // namespace lornet
