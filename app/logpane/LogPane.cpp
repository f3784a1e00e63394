#include "LogPane.h"

#include "LargeTextView.h"
#include "LogFileDropFilter.h"

#include "lornet/analysis/Error.h"
#include "lornet/analysis/Messages.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

// A text document takes about 0.1 s per million characters to fill, and a
// block per line; the large text view shows a text of any size at once.
constexpr qsizetype DefaultLargeTextThreshold = 2'000'000;

// The length of a plain text once its CR LF, lone CR and lone LF breaks are CR LF.
qsizetype crLfLength(QStringView text)
{
    qsizetype length = text.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool loneCr = text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n');
        const bool loneLf = text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r');
        if (loneCr || loneLf)
            ++length;
    }
    return length;
}

} // namespace

LogPane::LogPane(QWidget *parent)
    : QPlainTextEdit(parent)
    // Only texts up to the large text threshold go into the document, far
    // inside its int positions; the large view's line store counts in
    // qsizetype. So by default only memory bounds the text.
    , m_capacity(std::numeric_limits<qsizetype>::max())
    , m_largeTextThreshold(DefaultLargeTextThreshold)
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

    m_lines.setText(document()->toRawText());
    connect(document(), &QTextDocument::contentsChange, this, &LogPane::followEdit);
    // Connected after the start text is in: it raises no change event.
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (!m_quiet && !isLarge())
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

void LogPane::followEdit(int position, int removed, int added)
{
    if (m_replacing || isLarge())
        return;
    const qsizetype documentLength = qsizetype(document()->characterCount()) - 1;
    // A change that reaches the document's end mark, such as replacing the whole text, is copied whole.
    if (qsizetype(position) + added <= documentLength) {
        QTextCursor inserted(document());
        inserted.setPosition(position);
        inserted.setPosition(position + added, QTextCursor::KeepAnchor);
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
    return m_lines.size();
}

CompactText LogPane::compactText() const
{
    return m_lines.compactText();
}

bool LogPane::holdsText(const QString &text) const
{
    return text.size() == m_lines.size() && CompactText(text) == m_lines.compactText();
}

void LogPane::showLarge(bool large)
{
    if (large == isLarge())
        return;
    if (large) {
        if (!m_view) {
            m_view = new LargeTextView(m_lines, this);
            m_view->setAccessibleName(accessibleName());
            connect(m_view, &LargeTextView::changed, this, &LogPane::changed);
            connect(m_view, &LargeTextView::clicked, this, &LogPane::clicked);
            connect(m_view, &LargeTextView::keyUp, this, &LogPane::keyUp);
            connect(m_view, &LargeTextView::mouseUp, this, &LogPane::mouseUp);
            connect(m_view, &LargeTextView::copyAvailable, this, &LogPane::copyAvailable);
            // Files dropped on the view open as they do on the pane.
            for (LogFileDropFilter *filter : findChildren<LogFileDropFilter *>(QString(), Qt::FindDirectChildrenOnly))
                m_view->viewport()->installEventFilter(filter);
        }
        m_editor = m_view;
        m_quiet = true;
        m_replacing = true;
        setPlainText(QString());
        m_quiet = false;
        m_replacing = false;
        const bool focused = hasFocus();
        m_view->setGeometry(rect());
        m_view->raise();
        m_view->show();
        setFocusProxy(m_view);
        if (focused)
            m_view->setFocus(Qt::OtherFocusReason);
        return;
    }
    const bool focused = m_view->hasFocus();
    setFocusProxy(nullptr);
    m_view->hide();
    m_editor = &m_documentEditor;
    // Lets go of the undo steps, which may hold large texts.
    m_view->resetText();
    if (focused)
        setFocus(Qt::OtherFocusReason);
}

LargeTextView *LogPane::largeTextView() const
{
    return isLarge() ? m_view : nullptr;
}

void LogPane::replaceTextQuietly(const QString &text)
{
    if (text.size() > m_capacity)
        throw Error(messages::textExceedsMemoCapacity());
    if (text.size() > m_largeTextThreshold) {
        m_lines.setPlainText(text);
        showLarge(true);
        m_view->resetText();
        return;
    }
    m_quiet = true;
    m_replacing = true;
    try {
        setPlainText(EditableLines::documentText(text));
    } catch (...) {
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
    showLarge(false);
}

void LogPane::replaceText(const QString &text)
{
    replaceTextQuietly(text);
    emit changed();
}

bool LogPane::loadText(const DecodedText &loaded)
{
    if (holdsText(loaded.text)) {
        m_fileEncoding = loaded.encoding;
        return false;
    }
    replaceTextQuietly(loaded.text);
    m_fileEncoding = loaded.encoding;
    emit changed();
    return true;
}

bool LogPane::loadLines(EditableLines &&lines, TextEncoding encoding)
{
    if (lines.size() <= m_largeTextThreshold || lines.compactText() == m_lines.compactText())
        return loadText({lines.text(), encoding});
    if (lines.size() > m_capacity)
        throw Error(messages::textExceedsMemoCapacity());
    m_lines = std::move(lines);
    showLarge(true);
    m_view->resetText();
    m_fileEncoding = encoding;
    emit changed();
    return true;
}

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
    const QTextCursor cursor = textCursor();
    const qsizetype from = cursor.selectionStart();
    const qsizetype to = cursor.selectionEnd();
    // Characters with CR LF breaks: the selection's, and the pasted text's.
    const qsizetype removedLength
        = (to - from) + (m_lines.lineAtDocumentPosition(to) - m_lines.lineAtDocumentPosition(from));
    if (m_lines.size() - removedLength + crLfLength(source->text()) > m_largeTextThreshold) {
        // The view takes over the text as it stands and makes the paste, its one undo step.
        showLarge(true);
        m_view->resetText();
        m_view->setSelection(from, to);
        m_view->insertPlainText(source->text());
        return;
    }
    QMimeData text;
    text.setText(EditableLines::documentText(source->text()));
    QPlainTextEdit::insertFromMimeData(&text);
}

qsizetype LogPane::selectionLength() const
{
    return m_editor->selectionLength();
}

bool LogPane::hasSelectedText() const
{
    return selectionLength() > 0;
}

void LogPane::cutSelection()
{
    m_editor->cut();
}

void LogPane::copySelection()
{
    m_editor->copy();
}

void LogPane::pasteText()
{
    m_editor->paste();
}

void LogPane::selectWholeText()
{
    m_editor->selectAll();
}

void LogPane::selectLines(qint64 firstLine, qint64 count)
{
    m_editor->selectLines(firstLine, count);
}

void LogPane::replaceTextAsEdit(const QString &text)
{
    m_editor->replaceAllAsEdit(text);
}

void LogPane::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    if (m_view)
        m_view->setGeometry(rect());
}

void LogPane::keyPressEvent(QKeyEvent *event)
{
    // The view has the keys; the empty document takes none. A key sent to the
    // pane itself goes on to the view; one the view leaves comes back here
    // and goes on to the window.
    if (isLarge()) {
        forwardKeyToView(event);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void LogPane::forwardKeyToView(QKeyEvent *event)
{
    if (m_forwardingKey) {
        event->ignore();
        return;
    }
    m_forwardingKey = true;
    QCoreApplication::sendEvent(m_view, event);
    m_forwardingKey = false;
}

void LogPane::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_leftButtonPressed = true;
    QPlainTextEdit::mousePressEvent(event);
}

void LogPane::mouseReleaseEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
    bool click = false;
    if (event->button() == Qt::LeftButton) {
        click = m_leftButtonPressed && viewport()->rect().contains(event->position().toPoint());
        m_leftButtonPressed = false;
    }
    if (click)
        emit clicked();
    emit mouseUp();
}

void LogPane::keyReleaseEvent(QKeyEvent *event)
{
    if (isLarge()) {
        forwardKeyToView(event);
        return;
    }
    QPlainTextEdit::keyReleaseEvent(event);
    if (!event->isAutoRepeat())
        emit keyUp();
}

} // namespace lornet
