/*
 * Paints one line of a summary as a button: a translucent bar, a label at the left and a count at
 * the right. setBar stores the numbers, puts the label in the button's own text and requests a
 * repaint; paintEvent then derives the bar's length from share. Whether the bar is clickable
 * decides its colour, cursor, tooltip and focus policy.
 */
#include "SummaryBar.h"

#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

constexpr int TextMargin = 4;

} // namespace

SummaryBar::SummaryBar(QWidget *parent)
    : QAbstractButton(parent)
{
    // Entering and leaving with the mouse then causes a repaint, which the stronger fill under the
    // mouse depends on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SummaryBar::setBar(const QString &label, qint64 count, qint64 largest, bool clickable)
{
    setText(label);
    m_count = count;
    // At least 1, so that share never divides by zero.
    m_largest = qMax<qint64>(largest, 1);
    m_clickable = clickable;
    const QString counted = QLocale().toString(count);
    setAccessibleName(label + u": "_s + counted);
    setToolTip(clickable ? label + u"\n"_s + counted + u" rows; click to filter the table by it"_s
                         : label + u"\n"_s + counted + u" rows"_s);
    setFocusPolicy(clickable ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

double SummaryBar::share() const
{
    return m_count <= 0 ? 0.0 : qMin(1.0, double(m_count) / double(m_largest));
}

QSize SummaryBar::sizeHint() const
{
    return {160, fontMetrics().height() + 6};
}

QSize SummaryBar::minimumSizeHint() const
{
    return {60, fontMetrics().height() + 6};
}

void SummaryBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = rect().adjusted(0, 1, 0, -1);
    QColor fill = m_clickable ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid);
    fill.setAlpha(m_clickable && (isDown() || underMouse()) ? 140 : 80);
    // A count above zero shows at least one pixel: 1 of 1000 on a width of 200 is 0.2, cut to 0
    // and raised to 1.
    const int length = m_count <= 0 ? 0 : qMax(1, int(double(area.width()) * share()));
    painter.fillRect(QRect(area.left(), area.top(), length, area.height()), fill);

    const QRect textArea = area.adjusted(TextMargin, 0, -TextMargin, 0);
    const QString counted = QLocale().toString(m_count);
    const int countWidth = fontMetrics().horizontalAdvance(counted);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(textArea, Qt::AlignRight | Qt::AlignVCenter, counted);
    // The label gets the width the count leaves, less a gap of two margins, and is elided to fit.
    const QString label = fontMetrics().elidedText(text(), Qt::ElideRight, textArea.width() - countWidth - 2 * TextMargin);
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, label);

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = area;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

} // namespace lornet
