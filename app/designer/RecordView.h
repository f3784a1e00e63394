#pragma once

#include <QAbstractScrollArea>

class QLineEdit;

namespace lornet {

class LayoutDesignModel;

// The layout designer's picture of the log: a ruler band per record line at
// the top, counting positions as the run counts them across the record's
// lines, with a marker and a caption for each column start; below it the
// header lines and the first records, one row per line, in a monospaced
// font, each line padded to its width.
//
// Mouse: a click on a record line or on a ruler band's upper row sets a start
// at that position (or selects the start there); dragging a start moves it;
// a click on a line's number, or on a header line, makes that line the first
// line of the first record. A click on a ruler band's lower row selects the
// column under it, a double click there or on a start edits its caption.
// Keys: the arrows, Home and End move the cursor on the ruler, Ctrl+Left and
// Ctrl+Right go to the previous and next start, Shift+Left and Shift+Right
// move the start at the cursor, Enter sets a start at the cursor, Delete
// removes it, F2 edits its caption.
class RecordView final : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit RecordView(LayoutDesignModel &model, QWidget *parent = nullptr);
    ~RecordView() override;

    // The model changed from outside (counts, a new start): lays out and repaints.
    void refresh();

    // Opens the caption editor on a column.
    void editCaption(int column);
    void commitCaption();
    QLineEdit *captionEditor() const { return m_captionEditor; }
    // The column whose caption the editor holds, or -1.
    int editedColumn() const { return m_editedColumn; }

    // Where a position stands in the view's viewport: the centre of its
    // character on the ruler band's upper row, and on a shown text line.
    QPoint rulerPoint(qint64 position) const;
    QPoint captionRowPoint(qint64 position) const;
    QPoint textPoint(qint64 line, qint32 column) const;
    QPoint gutterPoint(qint64 line) const;

signals:
    // The model was edited from the view (a start, a caption or a count).
    void edited();
    void cursorMoved();
    // An edit the model refused, with the reason to show.
    void refused(const QString &reason);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Hit
    {
        enum class Kind { None, Gutter, RulerTicks, RulerCaptions, Text } kind = Kind::None;
        qint64 line = -1;    // text line, for Gutter and Text
        int recordLine = -1; // record line (-1: a header line)
        qint32 column = 0;   // character within the line
    };
    Hit hitAt(const QPoint &point) const;
    // The position a hit on a record line or a ruler band stands for, or 0.
    qint64 positionOf(const Hit &hit) const;
    void press(const Hit &hit);
    void addStartAt(qint64 position);
    void removeStartAtCursor();
    void moveStartAtCursor(int by);
    void cursorChanged();
    void updateScrollBars();
    void placeCaptionEditor();
    void cancelCaption();
    void describeCursor();

    int gutterWidth() const;
    int bandHeight() const { return 2 * m_lineHeight; }
    int rulerHeight() const;
    // Whether the ruler stays at the top while the records scroll.
    bool rulerPinned() const;
    // Where the ruler and the text rows begin in the viewport.
    int rulerTop() const;
    int textTop() const;
    int textX(qint32 column) const;
    int rowY(qint64 line) const;
    QString refusalFor(qint64 position) const;

    LayoutDesignModel &m_model;
    QLineEdit *m_captionEditor;
    int m_editedColumn = -1;
    // The window's font, for the captions on the ruler, where they need room.
    QFont m_captionFont;
    int m_charWidth = 8;
    int m_lineHeight = 16;
    int m_dragged = -1;
};

} // namespace lornet
