/*
 * Replaces the splitter's own dragging with a line that moves while the panes stand still. The
 * handle turns mouse events into positions in the splitter, which shows the line on press and move
 * and sets the pane widths on release. Line and drop are bounded by the same function, so a line
 * shown in the collapse range already stands at the left edge.
 */
#include "CollapsingSplitter.h"

#include <QMouseEvent>

namespace lornet {

namespace {

class DragLineHandle final : public QSplitterHandle
{
public:
    explicit DragLineHandle(CollapsingSplitter *parent)
        : QSplitterHandle(Qt::Horizontal, parent)
        , m_splitter(parent)
    {
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // Where in the handle it was grabbed; subtracted later so that the handle does not jump to
        // the mouse.
        m_grabOffset = event->position().toPoint().x();
        m_dragging = true;
        m_splitter->showDragLine(handlePosition(*event));
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (m_dragging)
            m_splitter->showDragLine(handlePosition(*event));
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Releasing another button does not end the drag.
        if (!m_dragging || event->button() != Qt::LeftButton)
            return;
        m_dragging = false;
        m_splitter->showDragLine(-1);
        m_splitter->dropHandle(handlePosition(*event));
    }

private:
    // The handle's left edge in the splitter; the widget reaches past it by its left margin.
    int handlePosition(const QMouseEvent &event) const
    {
        return m_splitter->mapFromGlobal(event.globalPosition().toPoint()).x() - m_grabOffset
            + contentsMargins().left();
    }

    CollapsingSplitter *m_splitter;
    int m_grabOffset = 0;
    bool m_dragging = false;
};

} // namespace

CollapsingSplitter::CollapsingSplitter(int collapseWidth, QWidget *parent)
    : QSplitter(Qt::Horizontal, parent)
    , m_collapseWidth(collapseWidth)
{
    setOpaqueResize(false);
}

QSplitterHandle *CollapsingSplitter::createHandle()
{
    return new DragLineHandle(this);
}

int CollapsingSplitter::boundedPosition(int handlePosition) const
{
    const int left = contentsRect().left();
    const int right = contentsRect().right() + 1 - handleWidth();
    // The qMax keeps the bounds in order when the splitter is narrower than its handle. With the
    // left edge at 0 and a collapse width of 60, position 60 becomes 0 and 61 stays.
    int position = qBound(left, handlePosition, qMax(left, right));
    if (position - left <= m_collapseWidth)
        position = left;
    return position;
}

void CollapsingSplitter::showDragLine(int handlePosition)
{
    setRubberBand(handlePosition < 0 ? -1 : boundedPosition(handlePosition));
}

void CollapsingSplitter::dropHandle(int handlePosition)
{
    // The two sizes and the handle index below hold only for two panes.
    if (count() != 2)
        return;
    const int first = boundedPosition(handlePosition) - contentsRect().left();
    const int total = contentsRect().width() - handleWidth();
    setSizes({first, total - first});
    // setSizes does not emit this signal, so listeners are told here; handle 1 is the one between
    // the panes.
    emit splitterMoved(first, 1);
}

} // namespace lornet
