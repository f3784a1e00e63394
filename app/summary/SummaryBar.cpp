/*
 * Draws a labelled count as a button with a partly filled background. setBar() takes the contents:
 * it stores what paintEvent() will draw, prepares the share text, tooltip and accessible name, and
 * asks for a repaint. The height depends on the font and on whether there is a second line, so
 * setBar() also tells the layout when that line comes or goes.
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
constexpr int LineGap = 1;

// Empty without a total, which also leaves the share out of the bar and its texts. 2 of 5 gives
// 40.0 percent; 1 of 3000 is 0.033 and takes the fixed text; a count of 0 still reads as zero.
QString percentText(qint64 count, qint64 total)
{
    if (total <= 0)
        return {};
    const double percent = 100.0 * double(count) / double(total);
    // A few rows of very many would read as none.
    if (count > 0 && percent < 0.05)
        return u"<0.1%"_s;
    return QLocale().toString(percent, 'f', 1) + u'%';
}

} // namespace

SummaryBar::SummaryBar(QWidget *parent)
    : QAbstractButton(parent)
{
    // Repaints the bar when the pointer enters or leaves, since paintEvent() picks a stronger fill
    // under the mouse.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SummaryBar::setBar(const QString &label, qint64 count, qint64 largest, qint64 total, bool clickable,
                        const QString &times)
{
    // Compared before m_times is overwritten. Only gaining or losing the second line changes the
    // height, not a different text in it.
    const bool resized = times.isEmpty() != m_times.isEmpty();
    setText(label);
    m_count = count;
    // At least 1, as share() divides by it.
    m_largest = qMax<qint64>(largest, 1);
    m_clickable = clickable;
    m_shareText = percentText(count, total);
    m_times = times;
    const QString counted = QLocale().toString(count);
    const QString countAndShare = m_shareText.isEmpty() ? counted : counted + u", "_s + m_shareText;
    setAccessibleName(label + u": "_s + countAndShare);
    QString tip = label + u'\n' + countAndShare + (count == 1 ? u" row"_s : u" rows"_s);
    if (!times.isEmpty())
        tip += u"\nSeen "_s + times;
    if (clickable)
        tip += u"\nClick to filter the table by it"_s;
    setToolTip(tip);
    setFocusPolicy(clickable ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (resized)
        updateGeometry();
    update();
}

double SummaryBar::share() const
{
    return m_count <= 0 ? 0.0 : qMin(1.0, double(m_count) / double(m_largest));
}

QSize SummaryBar::sizeHint() const
{
    // With a font 16 pixels high, one line asks for 22 pixels and two lines for 39.
    return {160, lineCount() * (fontMetrics().height() + LineGap) + 5};
}

QSize SummaryBar::minimumSizeHint() const
{
    return {60, sizeHint().height()};
}

void SummaryBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = rect().adjusted(0, 1, 0, -1);
    QColor fill = m_clickable ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid);
    fill.setAlpha(m_clickable && (isDown() || underMouse()) ? 140 : 80);
    // A count above zero keeps at least one pixel: 1 of 10000 on a width of 300 would otherwise
    // round down to nothing.
    const int length = m_count <= 0 ? 0 : qMax(1, int(double(area.width()) * share()));
    painter.fillRect(QRect(area.left(), area.top(), length, area.height()), fill);

    const QFontMetrics metrics = fontMetrics();
    const int line = metrics.height();
    const QRect textArea = area.adjusted(TextMargin, 0, -TextMargin, 0);
    QRect firstLine = textArea;
    // Without times the first line keeps the full height, which centres its text in the bar.
    if (!m_times.isEmpty())
        firstLine.setHeight(line + 2 * LineGap);
    // The shares right-aligned in a column of their own, so that they line up
    // from bar to bar; the counts right-aligned before them.
    const int shareWidth = m_shareText.isEmpty() ? 0 : metrics.horizontalAdvance(u"100.0%"_s);
    const QRect shareArea = firstLine.adjusted(firstLine.width() - shareWidth, 0, 0, 0);
    const QRect countArea = firstLine.adjusted(0, 0, -(shareWidth ? shareWidth + 2 * TextMargin : 0), 0);
    const QString counted = QLocale().toString(m_count);
    const int countWidth = metrics.horizontalAdvance(counted);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(countArea, Qt::AlignRight | Qt::AlignVCenter, counted);
    if (shareWidth)
        painter.drawText(shareArea, Qt::AlignRight | Qt::AlignVCenter, m_shareText);
    // The label gets what the count leaves: of 200 pixels with a count 30 wide, 162 remain after
    // the gap of two margins.
    const QString label = metrics.elidedText(text(), Qt::ElideRight, countArea.width() - countWidth - 2 * TextMargin);
    painter.drawText(countArea, Qt::AlignLeft | Qt::AlignVCenter, label);

    if (!m_times.isEmpty()) {
        const QRect secondLine(textArea.left(), firstLine.bottom() + 1, textArea.width(), line);
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(secondLine, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(m_times, Qt::ElideRight, secondLine.width()));
    }

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = area;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

} // namespace lornet
