/*
 * Shows and edits the text of an EditableLines without a text document, laying out a line only
 * when it is painted or measured. Keys, mouse, menu and input method end in a caret move or in
 * edit(), which records a step in the history and hands the change to changeText; undo and redo
 * give changeText a recorded step. changeText updates the store, then the caret and the scrolling,
 * then tells the listeners. Positions count a break as one character, and the vertical scroll bar
 * counts lines while the horizontal one counts pixels. After the store is given another text
 * directly, resetText has to run, as the caret and the steps belong to the old one.
 */
#include "LargeTextView.h"

#include "EditableLines.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

// Space around the text, as a text document keeps it.
constexpr int Margin = 4;
// A line is laid out and shown up to this many characters.
constexpr qsizetype MaxShownColumns = 65536;
constexpr int CaretWidth = 1;

// Characters a text layout would break a line at, and the noncharacters shown for them.
constexpr char16_t Breaking[] = {u'\u2028', u'\u2029', u'\uFDD0', u'\uFDD1'};
constexpr char16_t FirstStandIn = 0xFDD2;

// Digits and the underscore belong to words, so "foo_bar2" is moved over and selected as one.
bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Line counts are 64 bits wide and scroll bars take an int, so a larger value stops at the largest
// int, and a negative one becomes 0.
int toScrollValue(qsizetype value)
{
    return int(std::clamp<qsizetype>(value, 0, std::numeric_limits<int>::max()));
}

} // namespace

LargeTextView::LargeTextView(EditableLines &lines, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_lines(lines)
{
    setObjectName(u"LargeTextView"_s);
    // Bars that are always there keep the viewport's size from depending on the text, so updating
    // their ranges cannot start another resize.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAcceptDrops(true);
    // One step is one line here, and 20 pixels on the horizontal bar.
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(20);
    // Sets the line height, which the geometry functions divide by, and the first scroll ranges.
    fontChanged();
}

LargeTextView::~LargeTextView() = default;

void LargeTextView::resetText()
{
    // Read before the caret moves: announceSelection compares the state from before with the state
    // after. The other methods that change the selection follow the same order.
    const bool hadSelection = hasSelectedText();
    m_anchor = 0;
    m_position = 0;
    m_preferredX = -1;
    // The recorded positions and texts fit only the text they were made on.
    m_history.clear();
    m_widest = 0;
    // The line with the most characters is laid out as the measure for the scroll range, as laying
    // out every line of a large text would take too long.
    trackWidth(m_lines.longestParagraph());
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    restartBlink();
    viewport()->update();
    announceSelection(hadSelection);
}

QString LargeTextView::selectedText() const
{
    return m_lines.plainTextBetween(selectionStart(), selectionEnd());
}

void LargeTextView::setSelection(qsizetype anchor, qsizetype position)
{
    const qsizetype length = m_lines.documentLength();
    const bool hadSelection = hasSelectedText();
    m_anchor = qBound<qsizetype>(0, anchor, length);
    m_position = qBound<qsizetype>(0, position, length);
    m_preferredX = -1;
    // Typing after the caret was placed starts a step of its own, even when it happens to continue
    // where the last one ended.
    m_history.endRun();
    ensureCaretVisible();
    restartBlink();
    viewport()->update();
    announceSelection(hadSelection);
}

void LargeTextView::selectAll()
{
    // As a text edit does it: the view stays where it is.
    const bool hadSelection = hasSelectedText();
    m_anchor = 0;
    m_position = m_lines.documentLength();
    m_history.endRun();
    viewport()->update();
    announceSelection(hadSelection);
}

void LargeTextView::selectLines(qint64 firstLine, qint64 count)
{
    const qsizetype lastParagraph = m_lines.paragraphCount() - 1;
    if (firstLine < 0 || firstLine > lastParagraph || count < 1)
        return;
    const qsizetype first = firstLine;
    // Clipped to the text: with 10 paragraphs, firstLine 8 and count 5 give 12, cut to paragraph
    // 9.
    const qsizetype last = qBound<qsizetype>(first, firstLine + qMax<qint64>(count, 1) - 1, lastParagraph);
    const qsizetype end = m_lines.paragraphStart(last) + m_lines.paragraphLength(last);
    // Leaves out the last line's break and puts the caret at the end, so this scrolls to the last
    // line; the first one is brought back into view below.
    setSelection(m_lines.paragraphStart(first), end);
    // The first line in sight as well, when they do not all fit.
    if (first < verticalScrollBar()->value() || last - first >= visibleLineCount())
        verticalScrollBar()->setValue(toScrollValue(first));
}

void LargeTextView::cut()
{
    if (!hasSelectedText())
        return;
    // Must come before the edit, which collapses the selection.
    copy();
    edit(selectionStart(), selectionEnd(), QString(), EditKind::Other);
}

void LargeTextView::copy()
{
    if (hasSelectedText())
        QGuiApplication::clipboard()->setText(selectedText());
}

void LargeTextView::paste()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (data && data->hasText())
        insertPlainText(data->text());
}

void LargeTextView::insertPlainText(const QString &text)
{
    // The store breaks lines at LF alone and edit() takes the string's length as its length in
    // document positions, so CR LF has to become one character first.
    edit(selectionStart(), selectionEnd(), EditableLines::withLfBreaks(text), EditKind::Other);
}

void LargeTextView::replaceAllAsEdit(const QString &text)
{
    edit(0, m_lines.documentLength(), EditableLines::withLfBreaks(text), EditKind::Other);
}

void LargeTextView::edit(qsizetype from, qsizetype to, const QString &inserted, EditKind kind)
{
    if (from == to && inserted.isEmpty())
        return;
    // Replacing everything copies nothing: the undo step keeps the old text itself.
    const bool wholeText = from == 0 && to == m_lines.documentLength();
    // Recorded before the text changes, while the removed text can still be read and m_anchor and
    // m_position are still the selection that undo restores. Typing into an empty text also counts
    // as replacing the whole text, as `from`, `to` and the length are all 0, so the characters
    // typed next start a new step.
    m_history.record({from, wholeText ? QString() : m_lines.plainTextBetween(from, to), inserted, m_anchor, m_position,
                      kind, wholeText, wholeText ? m_lines.compactText() : CompactText()});
    const qsizetype caret = from + inserted.size();
    changeText({from, to - from, inserted, wholeText}, caret, caret);
}

void LargeTextView::undo()
{
    // The reverse of the edit: as many characters as were inserted are removed, and the removed
    // text goes back in. A whole text comes from wholeRemoved, since `removed` is empty for such a
    // step. The selection from before the edit returns too.
    if (const EditHistory::Step *step = m_history.undo())
        changeText({step->position, step->inserted.size(), step->removed, step->wholeText,
                    step->wholeText ? std::optional(step->wholeRemoved) : std::nullopt},
                   step->anchorBefore, step->positionBefore);
}

void LargeTextView::redo()
{
    if (const EditHistory::Step *step = m_history.redo()) {
        // Redo puts the caret behind the inserted text, where edit() left it the first time, and
        // not back to a selection.
        const qsizetype caret = step->position + step->inserted.size();
        changeText({step->position, step->removed.size(), step->inserted, step->wholeText}, caret, caret);
    }
}

void LargeTextView::changeText(const Change &change, qsizetype anchor, qsizetype position)
{
    // The order matters: the store and the scroll ranges must be up to date before
    // ensureCaretVisible, which looks up the caret's line and sets scroll values that the bars
    // clip to their range.
    const bool hadSelection = hasSelectedText();
    if (change.wholeText)
        applyWholeText(change.wholeInserted ? *change.wholeInserted : CompactText(change.inserted));
    else
        applyReplacement(change.position, change.removed, change.inserted);
    m_anchor = anchor;
    m_position = position;
    m_preferredX = -1;
    ensureCaretVisible();
    restartBlink();
    viewport()->update();
    emit changed();
    announceSelection(hadSelection);
}

void LargeTextView::applyReplacement(qsizetype position, qsizetype removed, const QString &inserted)
{
    // The lines to measure are looked up after the edit, so they are lines of the new text.
    m_lines.replaceLines(position, removed, inserted);
    // Lines that grew widen the scroll range; the range never shrinks on an
    // edit. Of many lines, the first thousand are measured and the longest
    // of the others.
    const qsizetype first = lineOf(position);
    const qsizetype last = lineOf(position + inserted.size());
    // Pasting 5000 lines lays out the first 1000; the other 4000 are only compared by length,
    // which needs no layout, and one of them is measured.
    const qsizetype measured = qMin(last, first + 999);
    for (qsizetype line = first; line <= measured; ++line)
        trackWidth(line);
    qsizetype longest = -1;
    for (qsizetype line = measured + 1; line <= last; ++line) {
        if (longest < 0 || m_lines.paragraphLength(line) > m_lines.paragraphLength(longest))
            longest = line;
    }
    // Stays -1 when there were no other lines, which trackWidth ignores.
    trackWidth(longest);
    updateScrollBars();
}

void LargeTextView::applyWholeText(const CompactText &text)
{
    // A wide text goes through setPlainText, which narrows a big one that fits Latin-1; a Latin-1
    // text is handed on in its own form.
    if (text.isLatin1())
        m_lines.setCompactText(text);
    else
        m_lines.setPlainText(text.wide());
    // Starts from zero, so that replacing the whole text can also shrink the horizontal range,
    // unlike a smaller edit.
    m_widest = 0;
    trackWidth(m_lines.longestParagraph());
    updateScrollBars();
}

void LargeTextView::announceSelection(bool hadSelection)
{
    // Signals only the change between some selection and none; growing or moving a selection is
    // not announced.
    if (hasSelectedText() != hadSelection)
        emit copyAvailable(hasSelectedText());
}

void LargeTextView::moveCaret(qsizetype position, bool keepAnchor)
{
    // Leaves m_preferredX alone: handleMoveKey sets it after the move and a mouse press resets it,
    // so a caller that should forget the column has to do so itself.
    const bool hadSelection = hasSelectedText();
    m_position = qBound<qsizetype>(0, position, m_lines.documentLength());
    if (!keepAnchor)
        m_anchor = m_position;
    m_history.endRun();
    ensureCaretVisible();
    restartBlink();
    viewport()->update();
    announceSelection(hadSelection);
}

// Keys and their moves, as a text edit maps them.

bool LargeTextView::isTextInput(const QKeyEvent *event)
{
    const QString text = event->text();
    // Return, Tab and Escape send control characters, which are not printable, so they do not
    // count as text here.
    if (text.isEmpty() || !text.at(0).isPrint())
        return false;
    // Ctrl alone makes a command; with Alt it is AltGr on some keyboards.
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    return !(modifiers & Qt::ControlModifier) || (modifiers & Qt::AltModifier);
}

bool LargeTextView::handleMoveKey(QKeyEvent *event)
{
    enum class Move {
        None,
        NextChar,
        PreviousChar,
        NextWord,
        PreviousWord,
        NextLine,
        PreviousLine,
        NextPage,
        PreviousPage,
        StartOfLine,
        EndOfLine,
        StartOfDocument,
        EndOfDocument
    };
    struct Binding
    {
        QKeySequence::StandardKey key;
        Move move;
        bool select;
    };
    static const Binding bindings[] = {
        {QKeySequence::MoveToNextChar, Move::NextChar, false},
        {QKeySequence::MoveToPreviousChar, Move::PreviousChar, false},
        {QKeySequence::MoveToNextWord, Move::NextWord, false},
        {QKeySequence::MoveToPreviousWord, Move::PreviousWord, false},
        {QKeySequence::MoveToNextLine, Move::NextLine, false},
        {QKeySequence::MoveToPreviousLine, Move::PreviousLine, false},
        {QKeySequence::MoveToNextPage, Move::NextPage, false},
        {QKeySequence::MoveToPreviousPage, Move::PreviousPage, false},
        {QKeySequence::MoveToStartOfLine, Move::StartOfLine, false},
        {QKeySequence::MoveToEndOfLine, Move::EndOfLine, false},
        {QKeySequence::MoveToStartOfBlock, Move::StartOfLine, false},
        {QKeySequence::MoveToEndOfBlock, Move::EndOfLine, false},
        {QKeySequence::MoveToStartOfDocument, Move::StartOfDocument, false},
        {QKeySequence::MoveToEndOfDocument, Move::EndOfDocument, false},
        {QKeySequence::SelectNextChar, Move::NextChar, true},
        {QKeySequence::SelectPreviousChar, Move::PreviousChar, true},
        {QKeySequence::SelectNextWord, Move::NextWord, true},
        {QKeySequence::SelectPreviousWord, Move::PreviousWord, true},
        {QKeySequence::SelectNextLine, Move::NextLine, true},
        {QKeySequence::SelectPreviousLine, Move::PreviousLine, true},
        {QKeySequence::SelectNextPage, Move::NextPage, true},
        {QKeySequence::SelectPreviousPage, Move::PreviousPage, true},
        {QKeySequence::SelectStartOfLine, Move::StartOfLine, true},
        {QKeySequence::SelectEndOfLine, Move::EndOfLine, true},
        {QKeySequence::SelectStartOfBlock, Move::StartOfLine, true},
        {QKeySequence::SelectEndOfBlock, Move::EndOfLine, true},
        {QKeySequence::SelectStartOfDocument, Move::StartOfDocument, true},
        {QKeySequence::SelectEndOfDocument, Move::EndOfDocument, true},
    };
    // The first binding that matches wins. The start and end of a block lead to the same moves as
    // those of a line, as lines do not wrap here.
    const auto found = std::find_if(std::begin(bindings), std::end(bindings),
                                    [event](const Binding &binding) { return event->matches(binding.key); });
    if (found == std::end(bindings))
        return false;

    const qsizetype line = lineOf(m_position);
    const qsizetype lineStart = m_lines.paragraphStart(line);
    const qsizetype lineEnd = lineStart + m_lines.paragraphLength(line);
    const qsizetype lastLine = m_lines.paragraphCount() - 1;
    qsizetype target = m_position;
    // Stays -1 for moves other than by lines, so that the next Up or Down measures from where the
    // caret then stands.
    qreal keepX = -1;
    const auto lineMove = [&](qsizetype lines) {
        // Up and Down aim at the x where the run of line moves began, so passing through a short
        // line does not pull the caret to the left for good.
        keepX = m_preferredX >= 0 ? m_preferredX : caretX(m_position);
        const qsizetype to = qBound<qsizetype>(0, line + lines, lastLine);
        // On the first or last line there is nowhere to go, and the caret keeps its column instead
        // of jumping to either end of the text.
        target = to == line ? m_position : positionAtX(to, keepX);
    };
    switch (found->move) {
        case Move::NextChar:
        case Move::PreviousChar: {
            const bool forward = found->move == Move::NextChar;
            // Without Shift, Left and Right first collapse a selection to its near end and move no
            // further.
            if (!found->select && hasSelectedText()) {
                target = forward ? selectionEnd() : selectionStart();
                break;
            }
            // For a Latin-1 text this view lies in a buffer that the next paragraph() call
            // overwrites, so it has to be used before another line is read.
            const QStringView text = m_lines.paragraph(line);
            const qsizetype column = m_position - lineStart;
            if (forward && m_position < m_lines.documentLength()) {
                const bool pair
                    = column + 1 < text.size() && text[column].isHighSurrogate() && text[column + 1].isLowSurrogate();
                // A surrogate pair is stepped over whole. At the end of a line there is no pair,
                // and the step of 1 crosses the break, which is one document character.
                target = m_position + (pair ? 2 : 1);
            } else if (!forward && m_position > 0) {
                const bool pair
                    = column >= 2 && text[column - 1].isLowSurrogate() && text[column - 2].isHighSurrogate();
                target = m_position - (pair ? 2 : 1);
            }
            break;
        }
        case Move::NextWord:
            target = wordEndAfter(m_position);
            break;
        case Move::PreviousWord:
            target = wordStartBefore(m_position);
            break;
        case Move::NextLine:
            lineMove(1);
            break;
        case Move::PreviousLine:
            lineMove(-1);
            break;
        case Move::NextPage:
        case Move::PreviousPage: {
            // As far as the view is high, counting a line cut off at the bottom.
            const int page = qMax(1, (viewport()->height() + m_lineHeight - 1) / m_lineHeight);
            // The caret goes one line further than the view scrolls when a line is cut off: with a
            // height of 405 and lines of 20, the page is (405 + 19) / 20 = 21, while
            // visibleLineCount gives (405 - 4) / 20 = 20.
            const int sign = found->move == Move::NextPage ? 1 : -1;
            lineMove(sign * page);
            verticalScrollBar()->setValue(verticalScrollBar()->value() + sign * visibleLineCount());
            break;
        }
        case Move::StartOfLine:
            target = lineStart;
            break;
        case Move::EndOfLine:
            target = lineEnd;
            break;
        case Move::StartOfDocument:
            target = 0;
            break;
        case Move::EndOfDocument:
            target = m_lines.documentLength();
            break;
        case Move::None:
            break;
    }
    moveCaret(target, found->select);
    m_preferredX = keepX;
    return true;
}

qsizetype LargeTextView::wordEndAfter(qsizetype position) const
{
    // To the start of the next word, as a text edit moves.
    const qsizetype line = lineOf(position);
    const qsizetype start = m_lines.paragraphStart(line);
    const QStringView text = m_lines.paragraph(line);
    qsizetype column = position - start;
    // At the end of a line the move only crosses the break, and at the end of the text it stays.
    if (column >= text.size())
        return qMin(position + 1, m_lines.documentLength());
    // In "foo  bar" from column 1 the word ends at 3 and the blanks at 5, which is the target.
    // Punctuation is passed one character at a time, with the blanks behind it.
    if (isWordCharacter(text[column])) {
        while (column < text.size() && isWordCharacter(text[column]))
            ++column;
    } else if (!text[column].isSpace()) {
        ++column;
    }
    while (column < text.size() && text[column].isSpace())
        ++column;
    return start + column;
}

qsizetype LargeTextView::wordStartBefore(qsizetype position) const
{
    const qsizetype line = lineOf(position);
    const qsizetype start = m_lines.paragraphStart(line);
    const QStringView text = m_lines.paragraph(line);
    qsizetype column = position - start;
    // From the start of a line the move goes to the end of the line before, or stays at 0.
    if (column == 0)
        return qMax<qsizetype>(position - 1, 0);
    // The mirror of wordEndAfter, with the blanks taken first: in "foo  bar" from column 5 they
    // lead back to 3, and the word then to 0.
    while (column > 0 && text[column - 1].isSpace())
        --column;
    if (column > 0 && isWordCharacter(text[column - 1])) {
        while (column > 0 && isWordCharacter(text[column - 1]))
            --column;
    } else if (column > 0) {
        --column;
    }
    return start + column;
}

bool LargeTextView::handleEditKey(QKeyEvent *event)
{
    // The order of the tests counts: the word deletions must come before the plain Backspace test,
    // which looks at the key without its modifiers and would take Ctrl+Backspace as well.
    if (event->matches(QKeySequence::Undo)) {
        undo();
    } else if (event->matches(QKeySequence::Redo)) {
        redo();
    } else if (event->matches(QKeySequence::Cut)) {
        cut();
    } else if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::Paste)) {
        paste();
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (event->matches(QKeySequence::InsertParagraphSeparator)) {
        edit(selectionStart(), selectionEnd(), u"\n"_s, EditKind::Other);
    } else if (event->matches(QKeySequence::InsertLineSeparator)) {
        // U+2028 stays a character within the line, as the store breaks an inserted text only at
        // LF.
        edit(selectionStart(), selectionEnd(), QString(QChar::LineSeparator), EditKind::Other);
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        if (hasSelectedText())
            edit(selectionStart(), selectionEnd(), QString(), EditKind::Other);
        else
            edit(wordStartBefore(m_position), m_position, QString(), EditKind::Other);
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        if (hasSelectedText())
            edit(selectionStart(), selectionEnd(), QString(), EditKind::Other);
        else
            edit(m_position, wordEndAfter(m_position), QString(), EditKind::Other);
    } else if (event->matches(QKeySequence::Delete) || event->key() == Qt::Key_Backspace) {
        const bool forward = event->key() != Qt::Key_Backspace;
        if (hasSelectedText()) {
            edit(selectionStart(), selectionEnd(), QString(), EditKind::Other);
            return true;
        }
        const qsizetype line = lineOf(m_position);
        const QStringView text = m_lines.paragraph(line);
        // The view and the column are used before edit() is called, which changes the text they
        // refer to.
        const qsizetype column = m_position - m_lines.paragraphStart(line);
        if (forward && m_position < m_lines.documentLength()) {
            const bool pair
                = column + 1 < text.size() && text[column].isHighSurrogate() && text[column + 1].isLowSurrogate();
            // At the end of a line this removes one document character, the break, and so joins
            // the next line on. At the end of the text nothing happens, yet the key still counts
            // as handled.
            edit(m_position, m_position + (pair ? 2 : 1), QString(), EditKind::Delete);
        } else if (!forward && m_position > 0) {
            const bool pair = column >= 2 && text[column - 1].isLowSurrogate() && text[column - 2].isHighSurrogate();
            edit(m_position - (pair ? 2 : 1), m_position, QString(), EditKind::Backspace);
        }
    } else if (isTextInput(event)) {
        // Typing over a selection removes text as well, and the history merges only pure
        // insertions, so such an edit is recorded as Other.
        edit(selectionStart(), selectionEnd(), event->text(), hasSelectedText() ? EditKind::Other : EditKind::Typing);
    } else {
        return false;
    }
    return true;
}

bool LargeTextView::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Keys a text edit takes for itself do not reach the window's shortcuts.
        static const QKeySequence::StandardKey own[] = {QKeySequence::Undo,
                                                        QKeySequence::Redo,
                                                        QKeySequence::Cut,
                                                        QKeySequence::Copy,
                                                        QKeySequence::Paste,
                                                        QKeySequence::SelectAll,
                                                        QKeySequence::Delete,
                                                        QKeySequence::DeleteStartOfWord,
                                                        QKeySequence::DeleteEndOfWord,
                                                        QKeySequence::MoveToNextWord,
                                                        QKeySequence::MoveToPreviousWord,
                                                        QKeySequence::MoveToStartOfDocument,
                                                        QKeySequence::MoveToEndOfDocument,
                                                        QKeySequence::SelectNextWord,
                                                        QKeySequence::SelectPreviousWord,
                                                        QKeySequence::SelectStartOfDocument,
                                                        QKeySequence::SelectEndOfDocument,
                                                        QKeySequence::MoveToStartOfLine,
                                                        QKeySequence::MoveToEndOfLine,
                                                        QKeySequence::SelectStartOfLine,
                                                        QKeySequence::SelectEndOfLine};
        if (isTextInput(key) || key->key() == Qt::Key_Backspace
            || std::any_of(std::begin(own), std::end(own), [key](auto standard) { return key->matches(standard); })) {
            // Accepting the override makes Qt deliver the key as an ordinary key press, which then
            // reaches keyPressEvent.
            key->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void LargeTextView::keyPressEvent(QKeyEvent *event)
{
    // Moves are tried first; a key that neither handler takes is ignored, so that it goes on to
    // the parent.
    if (handleMoveKey(event) || handleEditKey(event)) {
        event->accept();
        return;
    }
    event->ignore();
}

void LargeTextView::keyReleaseEvent(QKeyEvent *event)
{
    // Taken here, so that it reaches no parent.
    event->accept();
    // A held key sends a release for each repeat; the signal waits for the real one.
    if (!event->isAutoRepeat())
        emit keyUp();
}

// Mouse.

void LargeTextView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_leftButtonPressed = true;
    m_dragging = true;
    // moveCaret keeps the remembered x, so a click has to clear it.
    m_preferredX = -1;
    moveCaret(positionAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void LargeTextView::mouseMoveEvent(QMouseEvent *event)
{
    // m_dragging is set by a press alone, so moving the mouse after a double click leaves the
    // selected word as it is.
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        moveCaret(positionAt(event->position().toPoint()), true);
}

void LargeTextView::mouseReleaseEvent(QMouseEvent *event)
{
    bool click = false;
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
        // A click needs a press seen here and a release inside the viewport. The double click
        // handler does not set the flag, so a double click emits clicked() once, for its first
        // press, but mouseUp() for both releases.
        click = m_leftButtonPressed && viewport()->rect().contains(event->position().toPoint());
        m_leftButtonPressed = false;
    }
    if (click)
        emit clicked();
    emit mouseUp();
}

void LargeTextView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const qsizetype position = positionAt(event->position().toPoint());
    const qsizetype line = lineOf(position);
    const qsizetype start = m_lines.paragraphStart(line);
    const QStringView text = m_lines.paragraph(line);
    qsizetype from = position - start;
    qsizetype to = from;
    // Off a word both ends stay equal, and the double click merely places the caret.
    if (to < text.size() && isWordCharacter(text[to])) {
        while (from > 0 && isWordCharacter(text[from - 1]))
            --from;
        while (to < text.size() && isWordCharacter(text[to]))
            ++to;
    }
    // The caret goes to the end of the word, so Shift with an arrow key extends the selection to
    // the right.
    setSelection(start + from, start + to);
}

void LargeTextView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    const auto add = [&menu](const QString &text, QKeySequence::StandardKey key, bool enabled, auto &&work) {
        QAction *action = menu.addAction(text, work);
        action->setShortcut(key);
        action->setEnabled(enabled);
    };
    // Can be null, as the check for Paste below allows.
    const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
    add(tr("&Undo"), QKeySequence::Undo, isUndoAvailable(), [this] { undo(); });
    add(tr("&Redo"), QKeySequence::Redo, isRedoAvailable(), [this] { redo(); });
    menu.addSeparator();
    add(tr("Cu&t"), QKeySequence::Cut, hasSelectedText(), [this] { cut(); });
    add(tr("&Copy"), QKeySequence::Copy, hasSelectedText(), [this] { copy(); });
    add(tr("&Paste"), QKeySequence::Paste, clipboard && clipboard->hasText(), [this] { paste(); });
    add(tr("Delete"), QKeySequence::UnknownKey, hasSelectedText(),
        [this] { edit(selectionStart(), selectionEnd(), QString(), EditKind::Other); });
    menu.addSeparator();
    add(tr("Select All"), QKeySequence::SelectAll, m_lines.documentLength() > 0, [this] { selectAll(); });
    // Runs until the menu closes, so the menu on the stack and the actions it owns outlive the
    // choice made in it.
    menu.exec(event->globalPos());
}

// Focus, caret blink, input method.

void LargeTextView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    restartBlink();
    viewport()->update();
}

void LargeTextView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // The repaint below leaves the caret out, as paintEvent draws it only with focus.
    m_blink.stop();
    viewport()->update();
}

void LargeTextView::restartBlink()
{
    // Each move or edit shows the caret at once and starts its phase anew, so it does not vanish
    // while it moves.
    m_caretShown = true;
    // The flash time covers one phase shown and one hidden, so 1000 ms makes a timer of 500 ms.
    // Zero or less means a caret that does not blink.
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0)
        m_blink.start(flash / 2, this);
    else
        m_blink.stop();
}

void LargeTextView::timerEvent(QTimerEvent *event)
{
    // The scroll area may have timers of its own, which go on to the base class.
    if (event->timerId() != m_blink.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    m_caretShown = !m_caretShown;
    // Repaints just the caret's strip, a pixel wider on each side because its x is rounded.
    viewport()->update(caretRect().adjusted(-1, 0, 1, 0));
}

void LargeTextView::inputMethodEvent(QInputMethodEvent *event)
{
    // Only committed text enters the document. Its breaks become LF as for a paste, and without a
    // selection it merges with the typing around it.
    if (!event->commitString().isEmpty())
        edit(selectionStart(), selectionEnd(), EditableLines::withLfBreaks(event->commitString()),
             hasSelectedText() ? EditKind::Other : EditKind::Typing);
    event->accept();
}

QVariant LargeTextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
        case Qt::ImEnabled:
            return true;
        case Qt::ImCursorRectangle:
            // caretRect counts from the viewport, the query from the widget.
            return caretRect().translated(viewport()->pos());
        case Qt::ImFont:
            return font();
        case Qt::ImCursorPosition:
            // The positions given to the input method count within the caret's line, as the
            // surrounding text is that line alone, and stop where shownText cuts it.
            return int(qMin<qsizetype>(columnOf(m_position, lineOf(m_position)), MaxShownColumns));
        case Qt::ImAnchorPosition:
            // An anchor on an earlier line would be negative here and is reported as 0.
            return int(qMin<qsizetype>(qMax<qsizetype>(0, m_anchor - m_lines.paragraphStart(lineOf(m_position))),
                                       MaxShownColumns));
        case Qt::ImSurroundingText:
            return shownText(lineOf(m_position));
        case Qt::ImCurrentSelection:
            // A longer selection is reported as empty, so that a query does not copy a huge text.
            return selectionLength() <= MaxShownColumns ? selectedText() : QString();
        default:
            return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// Layout, geometry and painting.

void LargeTextView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fontChanged();
}

void LargeTextView::fontChanged()
{
    // The height comes from a laid out line, as painting uses the same layout; all lines share it,
    // which is what lets a line number be turned into a y and back by plain arithmetic.
    QTextLayout probe(u"X"_s, font(), viewport());
    probe.beginLayout();
    const QTextLine line = probe.createLine();
    probe.endLayout();
    // At least 1, since it is a divisor.
    m_lineHeight = qMax(1, qRound(line.height()));
    // Widths measured with the old font say nothing about the new one.
    m_widest = 0;
    trackWidth(m_lines.longestParagraph());
    updateScrollBars();
    viewport()->update();
}

QString LargeTextView::shownText(qsizetype line) const
{
    QString text = m_lines.paragraph(line, MaxShownColumns).toString();
    // Each character is replaced by one other, so columns in the shown text equal columns in the
    // store. Left in, one of these would end the layout's single line early and hide the rest.
    for (QChar &c : text) {
        const auto found = std::find(std::begin(Breaking), std::end(Breaking), c.unicode());
        if (found != std::end(Breaking))
            c = QChar(char16_t(FirstStandIn + (found - std::begin(Breaking))));
    }
    return text;
}

std::unique_ptr<QTextLayout> LargeTextView::layoutLine(qsizetype line) const
{
    auto layout = std::make_unique<QTextLayout>(shownText(line), font(), viewport());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine textLine = layout->createLine();
    if (textLine.isValid())
        textLine.setPosition(QPointF(0, 0));
    layout->endLayout();
    return layout;
}

void LargeTextView::trackWidth(qsizetype line)
{
    // Callers may pass -1 for no line.
    if (line < 0 || line >= m_lines.paragraphCount())
        return;
    const auto layout = layoutLine(line);
    if (layout->lineCount() > 0)
        m_widest = qMax(m_widest, layout->lineAt(0).naturalTextWidth());
}

int LargeTextView::visibleLineCount() const
{
    // Counts whole lines below the top margin, and at least one, so that paging and scrolling
    // still move in a tiny view.
    return qMax(1, (viewport()->height() - Margin) / m_lineHeight);
}

void LargeTextView::updateScrollBars()
{
    const int lines = visibleLineCount();
    QScrollBar *vertical = verticalScrollBar();
    vertical->setRange(0, toScrollValue(m_lines.paragraphCount() - lines));
    vertical->setPageStep(lines);
    QScrollBar *horizontal = horizontalScrollBar();
    // Room for the margins and for a caret behind the last character: a widest line of 1000 pixels
    // makes 1009, and a viewport of 800 then scrolls up to 209.
    const int contentWidth = int(std::ceil(m_widest)) + 2 * Margin + CaretWidth;
    horizontal->setRange(0, qMax(0, contentWidth - viewport()->width()));
    horizontal->setPageStep(viewport()->width());
}

void LargeTextView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void LargeTextView::scrollContentsBy(int, int)
{
    // Repaints everything, as the vertical value counts lines and so gives no pixel distance to
    // shift the picture by.
    viewport()->update();
}

qsizetype LargeTextView::lineOf(qsizetype position) const
{
    return m_lines.lineAtDocumentPosition(position);
}

qsizetype LargeTextView::columnOf(qsizetype position, qsizetype line) const
{
    return position - m_lines.paragraphStart(line);
}

qreal LargeTextView::caretX(qsizetype position) const
{
    // The result counts from the start of the text, without margin or scrolling, which callers
    // add. Beyond MaxShownColumns it stays at the end of the shown part.
    const qsizetype line = lineOf(position);
    const auto layout = layoutLine(line);
    if (layout->lineCount() == 0)
        return 0;
    return layout->lineAt(0).cursorToX(int(qMin(columnOf(position, line), MaxShownColumns)));
}

qsizetype LargeTextView::positionAtX(qsizetype line, qreal x) const
{
    const auto layout = layoutLine(line);
    // Picks a place between characters of the shown part, so on a line longer than MaxShownColumns
    // neither a click nor a line move gets past that column.
    const qsizetype column = layout->lineCount() > 0 ? layout->lineAt(0).xToCursor(x) : 0;
    return m_lines.paragraphStart(line) + qMin(column, m_lines.paragraphLength(line));
}

qsizetype LargeTextView::positionAt(const QPoint &viewportPoint) const
{
    // Above the text the row is -1, the line before the first one shown, so dragging past the top
    // edge lets moveCaret scroll up a line at a time. Below the last line the result is clipped to
    // it.
    const qsizetype row = viewportPoint.y() < Margin ? -1 : (viewportPoint.y() - Margin) / m_lineHeight;
    const qsizetype line = qBound<qsizetype>(0, verticalScrollBar()->value() + row, m_lines.paragraphCount() - 1);
    return positionAtX(line, viewportPoint.x() - Margin + horizontalScrollBar()->value());
}

QRect LargeTextView::caretRect() const
{
    const qsizetype line = lineOf(m_position);
    // A caret scrolled out of view gets a rectangle outside the viewport, negative above it.
    const int top = Margin + int(line - verticalScrollBar()->value()) * m_lineHeight;
    const int x = Margin - horizontalScrollBar()->value() + qRound(caretX(m_position));
    return {x, top, CaretWidth, m_lineHeight};
}

void LargeTextView::ensureCaretVisible()
{
    const qsizetype line = lineOf(m_position);
    QScrollBar *vertical = verticalScrollBar();
    const qsizetype first = vertical->value();
    const int lines = visibleLineCount();
    if (line < first)
        vertical->setValue(toScrollValue(line));
    else if (line >= first + lines)
        vertical->setValue(toScrollValue(line - lines + 1));

    QScrollBar *horizontal = horizontalScrollBar();
    const int x = Margin + qRound(caretX(m_position));
    const int width = viewport()->width();
    // Keeps the margin in sight beside the caret. With a viewport of 800 a caret at x 1004 scrolls
    // to 1004 + 1 + 4 - 800 = 209, the end of the range that updateScrollBars gives for that
    // width.
    if (x - Margin < horizontal->value())
        horizontal->setValue(x - Margin);
    else if (x + CaretWidth + Margin > horizontal->value() + width)
        horizontal->setValue(x + CaretWidth + Margin - width);
}

void LargeTextView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QPalette &colours = palette();
    painter.setPen(colours.color(QPalette::Text));
    const qsizetype first = verticalScrollBar()->value();
    const int left = Margin - horizontalScrollBar()->value();
    const qsizetype selectionFrom = selectionStart();
    const qsizetype selectionTo = selectionEnd();
    const qsizetype caretLine = lineOf(m_position);
    const QRect area = event->rect();
    // Begins at the first line in view and ends below the area to paint, so the cost depends on
    // the view and not on the text. Lines above the area are skipped before they are laid out.
    for (qsizetype line = first; line < m_lines.paragraphCount(); ++line) {
        const int top = Margin + int(line - first) * m_lineHeight;
        if (top > area.bottom())
            break;
        if (top + m_lineHeight < area.top())
            continue;
        const auto layout = layoutLine(line);
        const qsizetype start = m_lines.paragraphStart(line);
        const qsizetype length = m_lines.paragraphLength(line);
        QList<QTextLayout::FormatRange> selections;
        // A selection that takes the line's break shows one blank's width past its end.
        if (selectionFrom < selectionTo && selectionFrom <= start + length && selectionTo > start) {
            QTextLayout::FormatRange range;
            range.start = int(qMin(qMax<qsizetype>(selectionFrom - start, 0), MaxShownColumns));
            // For a line of 10 characters starting at 100, a selection from 105 to 120 gives start
            // 5 and length min(20, 11) - 5 = 6, the sixth being the break. One that ends at 110
            // gives 5 and leaves the break plain.
            range.length = int(qMin(selectionTo - start, qMin(length, MaxShownColumns) + 1)) - range.start;
            range.format.setBackground(colours.brush(QPalette::Highlight));
            range.format.setForeground(colours.brush(QPalette::HighlightedText));
            selections.append(range);
        }
        layout->draw(&painter, QPointF(left, top), selections);
        if (line == caretLine && hasFocus() && m_caretShown)
            layout->drawCursor(&painter, QPointF(left, top), int(qMin(m_position - start, MaxShownColumns)),
                               CaretWidth);
    }
}

} // namespace lornet
