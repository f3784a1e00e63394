#include "AnchoredMenu.h"

#include <QApplication>

namespace lornet {

AnchoredMenu::AnchoredMenu(QWidget *parent)
    : QMenu(parent)
{
}

QPoint AnchoredMenu::topLeftFor(QPoint screenPoint, int menuWidth)
{
    return {screenPoint.x() - menuWidth / 2, screenPoint.y()};
}

void AnchoredMenu::openAt(QPoint screenPoint)
{
    if (m_answerer) {
        if (QAction *chosen = m_answerer(*this, screenPoint))
            chosen->trigger();
        return;
    }
    // The menu appears at once: its animation is off for this showing only.
    const bool animated = QApplication::isEffectEnabled(Qt::UI_AnimateMenu);
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
    popup(topLeftFor(screenPoint, sizeHint().width()));
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, animated);
}

} // namespace lornet
