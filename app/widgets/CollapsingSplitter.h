#pragma once

#include <QSplitter>

namespace lornet {

// A horizontal splitter of two panes. While its handle is dragged, a line
// follows the mouse; the panes take their new widths when the button is
// released. A drop that would leave the first pane at most collapseWidth
// wide collapses it to nothing; dragging the handle back out restores it.
class CollapsingSplitter final : public QSplitter
{
    Q_OBJECT

public:
    explicit CollapsingSplitter(int collapseWidth, QWidget *parent = nullptr);

    int collapseWidth() const { return m_collapseWidth; }

    // The line shown while dragging (handle's left edge), or -1 when none.
    void showDragLine(int handlePosition);
    // Puts the handle's left edge at that position, collapsing the first pane there.
    void dropHandle(int handlePosition);

protected:
    QSplitterHandle *createHandle() override;

private:
    int boundedPosition(int handlePosition) const;

    int m_collapseWidth;
};

} // namespace lornet
