/*
 * Carries out the log pane's edit commands on a QPlainTextEdit, whose document holds the text, the
 * selection and the undo steps. The clipboard commands pass straight through; selecting lines and
 * replacing the text go through a QTextCursor on that document.
 */
#include "DocumentEditor.h"

#include "EditableLines.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace lornet {

qsizetype DocumentEditor::selectionLength() const
{
    const QTextCursor cursor = m_edit->textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void DocumentEditor::cut()
{
    m_edit->cut();
}

void DocumentEditor::copy()
{
    m_edit->copy();
}

void DocumentEditor::paste()
{
    m_edit->paste();
}

void DocumentEditor::selectAll()
{
    m_edit->selectAll();
}

void DocumentEditor::selectLines(qint64 firstLine, qint64 count)
{
    QTextDocument *text = m_edit->document();
    if (firstLine < 0 || firstLine >= text->blockCount() || count < 1)
        return;
    const QTextBlock first = text->findBlockByNumber(int(firstLine));
    // Clipped to the last block: with 10 blocks, firstLine 8 and count 5 give min(13, 10) - 1,
    // which is block 9.
    const QTextBlock last = text->findBlockByNumber(int(qMin<qint64>(firstLine + count, text->blockCount()) - 1));
    QTextCursor cursor(text);
    // The end first, then the start: the view shows as much of the lines as fits, the first one surely.
    cursor.setPosition(last.position() + last.length() - 1);
    m_edit->setTextCursor(cursor);
    m_edit->ensureCursorVisible();
    cursor.setPosition(first.position(), QTextCursor::KeepAnchor);
    m_edit->setTextCursor(cursor);
    m_edit->ensureCursorVisible();
}

void DocumentEditor::replaceAllAsEdit(const QString &text)
{
    QTextCursor cursor(m_edit->document());
    // The edit block joins the removal and the insertion into one undo step; setPlainText would
    // drop the undo history instead.
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(EditableLines::documentText(text));
    cursor.endEditBlock();
}

} // namespace lornet
