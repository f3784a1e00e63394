#pragma once

#include <QMenu>

#include <functional>

namespace lornet {

// A pop-up menu that code opens at a screen point: centred horizontally on
// the point, with its top edge there. It shows without blocking; the chosen
// item's action fires as usual.
class AnchoredMenu final : public QMenu
{
    Q_OBJECT

public:
    explicit AnchoredMenu(QWidget *parent = nullptr);

    void openAt(QPoint screenPoint);

    // The menu's top-left corner for a menu of that width opened at the point.
    static QPoint topLeftFor(QPoint screenPoint, int menuWidth);

    // Answers in place of the user, for tests, which must not wait for a
    // menu: gets the menu and the point it was asked to open at and returns
    // the action to trigger, or null to close it without a choice.
    using Answerer = std::function<QAction *(const AnchoredMenu &, QPoint screenPoint)>;
    void setAnswerer(Answerer answerer) { m_answerer = std::move(answerer); }

private:
    Answerer m_answerer;
};

} // namespace lornet
