#pragma once

#include "lornet/analysis/ColumnLayout.h"

#include <QTableView>

class QLineEdit;

namespace lornet {

class ColumnLayoutModel;

// The Settings page's layout grid: a title row over two columns, the
// captions ("Column Header") and the start positions ("Startposition of
// Item"), which fills the grid's remaining width. It is a view of the column
// layout that the analysis run reads and changes it only through the
// layout's operations, with the layout's current row kept on the cursor row.
//
// While the grid has the keyboard focus, a cell editor is open on the
// current cell and writes every change of its text through at once. Its text
// is written once more at each commit point: a cursor move, a mouse button
// going down on the grid, and the grid losing the focus (which closes the
// editor). A commit that the caption rules refuse is reported by
// editRefused() and stops the move or press that caused it. When the cursor
// leaves an empty row for another row, that row is deleted.
class ColumnLayoutGrid final : public QTableView
{
    Q_OBJECT

public:
    explicit ColumnLayoutGrid(QWidget *parent = nullptr);

    const TColumnLayout &layout() const;
    // Shows another layout; the cursor goes to row 1, keeping its column.
    void setLayout(const TColumnLayout &layout);

    // The cursor: a layout row (from 1) and a column (0 caption, 1 start position).
    int cursorRow() const;
    int cursorColumn() const;

    // InsertRow with empty caption and start text after the last row, or
    // nothing when the cursor row is empty. The cursor stays where it is.
    void appendEmptyRow();

signals:
    // A change or commit the caption rules refused, with the message to show.
    void editRefused(const QString &message);
    // A mouse button went down on the grid (title row included, the open
    // cell editor excluded), after the commit and after the grid took the
    // focus. x and y are relative to the grid's client area.
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    // Viewport resizes, also when a scroll bar comes or goes.
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int lastRow() const;
    // The start column takes all the width the caption column leaves.
    void fitStartColumn();
    bool handleKey(const QKeyEvent &event);
    bool handleEditorFocusOut(const QFocusEvent &event);
    // A press on the cells (from the viewport) or on the title row.
    void handleMousePress(QWidget *source, const QMouseEvent &event);

    // Writes the editor's text into its cell once more; false (after
    // reporting) when the caption rules refuse it.
    bool commit();
    // Moves the cursor without committing, deleting the row left when it is empty.
    void moveCursorTo(int row, int column);
    // Puts the cursor on a cell and starts the editor there afresh.
    void placeCursor(int row, int column);
    void openEditor(Qt::FocusReason reason);
    void loadEditor();
    void positionEditor();
    void writeThrough(const QString &text);
    void escape();
    void deleteCursorRow();
    void insertRowAtCursor(InsertPlacement placement);
    // Moves the focus on to the next or previous control outside the grid.
    void leaveGrid(bool forward);

    ColumnLayoutModel *m_model;
    QLineEdit *m_editor;
    // The cell's text when the editor started on it; Escape goes back to it.
    QString m_arrivalText;
};

} // namespace lornet
