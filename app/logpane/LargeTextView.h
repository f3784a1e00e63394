#pragma once

#include "EditHistory.h"
#include "PaneEditor.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QString>

#include <memory>
#include <optional>

class QTextLayout;

namespace lornet {

class EditableLines;

// An editor over a line store that draws only the lines in sight, for texts
// too big for a text document. It edits the store in place; positions are
// document positions (a line break counts one character). It never wraps and
// keeps both scroll bars. Events as the log pane raises them: changed() once
// per change of the text, clicked() after a left press and release over it,
// then mouseUp() for every button release, keyUp() for every key release
// (auto-repeat aside).
//
// Every edit goes one way (edit()): its undo step is recorded, the store
// changed, the caret put after it and changed() raised; undo and redo end
// the same way.
class LargeTextView final : public QAbstractScrollArea, public PaneEditor
{
    Q_OBJECT

public:
    explicit LargeTextView(EditableLines &lines, QWidget *parent = nullptr);
    ~LargeTextView() override;

    // The store's whole text was replaced: caret to the start, no undo steps.
    void resetText();

    qsizetype position() const { return m_position; }
    qsizetype anchor() const { return m_anchor; }
    qsizetype selectionStart() const { return qMin(m_anchor, m_position); }
    qsizetype selectionEnd() const { return qMax(m_anchor, m_position); }
    qsizetype selectionLength() const override { return selectionEnd() - selectionStart(); }
    bool hasSelectedText() const { return m_anchor != m_position; }
    // The selection, lines separated by LF.
    QString selectedText() const;
    // Selects from anchor to position and brings the position into sight.
    void setSelection(qsizetype anchor, qsizetype position);
    void selectAll() override;
    // Selects whole lines, from the start of the first to the end of the
    // last, and scrolls them into sight.
    void selectLines(qint64 firstLine, qint64 count) override;

    void cut() override;
    void copy() override;
    void paste() override;
    // Puts a plain text (any breaks) in place of the selection: one undo step.
    void insertPlainText(const QString &text);
    // Replaces the whole text as one edit that one undo takes back.
    void replaceAllAsEdit(const QString &text) override;

    bool isUndoAvailable() const { return m_history.canUndo(); }
    bool isRedoAvailable() const { return m_history.canRedo(); }
    void undo();
    void redo();

    // The lines' caret rectangle in viewport coordinates.
    QRect caretRect() const;

signals:
    void changed();
    void clicked();
    void keyUp();
    void mouseUp();
    void copyAvailable(bool available);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void changeEvent(QEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    using EditKind = EditHistory::Kind;
    // A change of the store's text: `removed` document characters at
    // `position` replaced by `inserted` (LF breaks), or the whole text
    // replaced by `inserted` (any breaks).
    struct Change
    {
        qsizetype position;
        qsizetype removed;
        QString inserted;
        bool wholeText;
        // For a whole text taken back: the text as the store kept it, in place of `inserted`.
        std::optional<CompactText> wholeInserted = std::nullopt;
    };

    // Replaces document characters [from, to) by `inserted` (LF breaks) as one
    // change: an undo step, the caret after the insertion, changed().
    void edit(qsizetype from, qsizetype to, const QString &inserted, EditKind kind);
    // Makes the change and ends it as every change of the text ends: the
    // selection from `anchor` to `position`, the caret in sight, changed().
    void changeText(const Change &change, qsizetype anchor, qsizetype position);
    void applyReplacement(qsizetype position, qsizetype removed, const QString &inserted);
    void applyWholeText(const CompactText &text);
    void moveCaret(qsizetype position, bool keepAnchor);
    bool handleMoveKey(QKeyEvent *event);
    bool handleEditKey(QKeyEvent *event);
    static bool isTextInput(const QKeyEvent *event);

    // Layout and geometry.
    void fontChanged();
    void updateScrollBars();
    void ensureCaretVisible();
    int visibleLineCount() const;
    qsizetype lineOf(qsizetype position) const;
    qsizetype columnOf(qsizetype position, qsizetype line) const;
    // What a line shows: its characters, those that a layout would break at as stand-ins.
    QString shownText(qsizetype line) const;
    std::unique_ptr<QTextLayout> layoutLine(qsizetype line) const;
    qreal caretX(qsizetype position) const;
    qsizetype positionAt(const QPoint &viewportPoint) const;
    qsizetype positionAtX(qsizetype line, qreal x) const;
    qsizetype wordStartBefore(qsizetype position) const;
    qsizetype wordEndAfter(qsizetype position) const;
    void trackWidth(qsizetype line);
    void restartBlink();
    void announceSelection(bool hadSelection);

    EditableLines &m_lines;
    qsizetype m_anchor = 0;
    qsizetype m_position = 0;
    // The x a run of up and down moves keeps to, or < 0 before one.
    qreal m_preferredX = -1;
    EditHistory m_history;

    int m_lineHeight = 1;
    qreal m_widest = 0;
    bool m_caretShown = true;
    QBasicTimer m_blink;
    bool m_leftButtonPressed = false;
    bool m_dragging = false;
};

} // namespace lornet
