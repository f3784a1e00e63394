/*
 * Shows the log in a text editor and keeps a second copy in m_lines, from which lines and text are
 * read. Each edit of the document reaches followEdit() first, which updates the copy, and then
 * raises changed(), so a handler of that signal reads the new text. Replacing the whole text by
 * program bypasses both steps through m_replacing and m_quiet; the copy is then set directly and
 * the caller raises changed() itself.
 */
#include "LogPane.h"

#include "lornet/analysis/Error.h"
#include "lornet/analysis/Messages.h"

#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <limits>

using namespace Qt::StringLiterals;

namespace lornet {

LogPane::LogPane(QWidget *parent)
    : QPlainTextEdit(parent)
    // Positions in a text document are ints; keep well inside them.
    , m_capacity(std::numeric_limits<int>::max() / 2)
{
    setObjectName(u"mmoLogfile"_s);
    setAccessibleName(u"Log text"_s);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
    setPlainText(u"(Paste Log here)"_s);

    QPalette colours = palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::ToolTipBase));
    setPalette(colours);

    // The copy must match the document before the first edit is replayed on it, as edits arrive
    // only as differences.
    m_lines.setText(document()->toRawText());
    connect(document(), &QTextDocument::contentsChange, this, &LogPane::followEdit);
    // Connected after the start text is in: it raises no change event.
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (!m_quiet)
            emit changed();
    });
}

qint64 LogPane::lineCount() const
{
    return m_lines.lineCount();
}

QStringView LogPane::line(qint64 index)
{
    return m_lines.line(index);
}

// Replays one edit on the copy. Where that is not possible, or the lengths disagree afterwards,
// the whole document is copied instead, which is slower but brings both back in step.
void LogPane::followEdit(int position, int removed, int added)
{
    if (m_replacing)
        return;
    // characterCount() includes the end mark of the document, which is not part of the text.
    const qsizetype documentLength = qsizetype(document()->characterCount()) - 1;
    // A change that reaches the document's end mark, such as replacing the whole text, is copied whole.
    if (qsizetype(position) + added <= documentLength) {
        QTextCursor inserted(document());
        inserted.setPosition(position);
        inserted.setPosition(position + added, QTextCursor::KeepAnchor);
        // selectedText() gives paragraph breaks as U+2029, the form replace() expects.
        m_lines.replace(position, removed, inserted.selectedText());
        if (m_lines.documentLength() == documentLength)
            return;
    }
    m_lines.setText(document()->toRawText());
}

QString LogPane::text() const
{
    return m_lines.text();
}

qsizetype LogPane::textLength() const
{
    return m_lines.text().size();
}

bool LogPane::holdsText(const QString &text) const
{
    return text == m_lines.text();
}

void LogPane::replaceTextQuietly(const QString &text)
{
    // Checked before anything is touched, so a text that is too long leaves pane and flags as they
    // were.
    if (text.size() > m_capacity)
        throw Error(messages::textExceedsMemoCapacity());
    m_quiet = true;
    m_replacing = true;
    try {
        setPlainText(EditableLines::documentText(text));
    } catch (...) {
        // Both flags must be cleared here too, or later edits would neither reach the copy nor
        // raise changed(). The document may have changed in part, so the copy is taken from it
        // anew.
        m_quiet = false;
        m_replacing = false;
        m_lines.setText(document()->toRawText());
        throw;
    }
    m_quiet = false;
    m_replacing = false;
    // The lines come from the given text, which the document split by the same rules.
    m_lines.setPlainText(text);
    if (m_lines.documentLength() != qsizetype(document()->characterCount()) - 1)
        m_lines.setText(document()->toRawText());
}

void LogPane::replaceText(const QString &text)
{
    replaceTextQuietly(text);
    emit changed();
}

bool LogPane::loadText(const DecodedText &loaded)
{
    // Equal text is not set again, since setPlainText() would lose the cursor position and the
    // undo history.
    if (holdsText(loaded.text)) {
        m_fileEncoding = loaded.encoding;
        return false;
    }
    replaceTextQuietly(loaded.text);
    // Set only after the replacement, which may throw, and before changed(), so that handlers see
    // the new encoding.
    m_fileEncoding = loaded.encoding;
    emit changed();
    return true;
}

// The caller takes ownership of the returned data.
QMimeData *LogPane::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    auto *data = new QMimeData;
    data->setText(m_lines.plainTextBetween(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

void LogPane::insertFromMimeData(const QMimeData *source)
{
    if (!source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QMimeData text;
    // A temporary copy carries the converted text; the base class inserts it before the call
    // returns.
    text.setText(EditableLines::documentText(source->text()));
    QPlainTextEdit::insertFromMimeData(&text);
}

// Counted in document characters, where a break is one, unlike textLength(), where it is two.
qsizetype LogPane::selectionLength() const
{
    const QTextCursor cursor = textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void LogPane::selectLines(qint64 firstLine, qint64 count)
{
    const QTextDocument *text = document();
    if (firstLine < 0 || firstLine >= text->blockCount() || count < 1)
        return;
    const QTextBlock first = text->findBlockByNumber(int(firstLine));
    const QTextBlock last = text->findBlockByNumber(int(qMin<qint64>(firstLine + count, text->blockCount()) - 1));
    QTextCursor cursor(document());
    // The end first, then the start: the view shows as much of the lines as fits, the first one surely.
    cursor.setPosition(last.position() + last.length() - 1);
    setTextCursor(cursor);
    ensureCursorVisible();
    cursor.setPosition(first.position(), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void LogPane::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_leftButtonPressed = true;
    QPlainTextEdit::mousePressEvent(event);
}

void LogPane::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class goes first, so cursor and selection are settled when the signals are raised.
    QPlainTextEdit::mouseReleaseEvent(event);
    bool click = false;
    if (event->button() == Qt::LeftButton) {
        // A click needs a press that began in the pane and a release still inside the viewport;
        // dragging out of it gives only mouseUp().
        click = m_leftButtonPressed && viewport()->rect().contains(event->position().toPoint());
        m_leftButtonPressed = false;
    }
    if (click)
        emit clicked();
    emit mouseUp();
}

void LogPane::keyReleaseEvent(QKeyEvent *event)
{
    QPlainTextEdit::keyReleaseEvent(event);
    if (!event->isAutoRepeat())
        emit keyUp();
}

} // namespace lornet
