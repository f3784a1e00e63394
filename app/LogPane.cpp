#include "LogPane.h"

#include "lornet/analysis/Error.h"
#include "lornet/analysis/Messages.h"

#include <QMouseEvent>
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
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
    setPlainText(u"(Paste Log here)"_s);

    QPalette colours = palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::ToolTipBase));
    setPalette(colours);

    // Connected after the start text is in: it raises no change event.
    connect(document(), &QTextDocument::contentsChange, this, [this] { forgetCachedLine(); });
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (!m_quiet)
            emit changed();
    });
}

qint64 LogPane::lineCount() const
{
    const QTextDocument *doc = document();
    qint64 count = doc->blockCount();
    // A block's length counts its separator (or the end of the document).
    if (doc->lastBlock().length() <= 1)
        --count;
    return count;
}

QStringView LogPane::line(qint64 index)
{
    if (index < 0 || index >= lineCount())
        return {};
    if (index != m_cachedIndex) {
        if (m_cachedIndex >= 0 && index == m_cachedIndex + 1)
            m_cachedBlock = m_cachedBlock.next();
        else
            m_cachedBlock = document()->findBlockByNumber(int(index));
        m_cachedIndex = index;
        m_cachedLine = m_cachedBlock.text();
        if (m_cachedLine.size() > MaxLineLength)
            m_cachedLine.truncate(MaxLineLength);
    }
    return m_cachedLine;
}

void LogPane::forgetCachedLine()
{
    m_cachedIndex = -1;
    m_cachedBlock = QTextBlock();
    m_cachedLine.clear();
}

QString LogPane::text() const
{
    QString raw = document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, u"\r\n"_s);
    return raw;
}

qsizetype LogPane::textLength() const
{
    const QTextDocument *doc = document();
    // Every paragraph separator stands for CR LF; the count includes the end mark.
    return qsizetype(doc->characterCount()) - 1 + (doc->blockCount() - 1);
}

bool LogPane::holdsText(const QString &text) const
{
    return text.size() == textLength() && text == this->text();
}

void LogPane::replaceTextQuietly(const QString &text)
{
    if (text.size() > m_capacity)
        throw Error(messages::textExceedsMemoCapacity());
    m_quiet = true;
    try {
        setPlainText(text);
    } catch (...) {
        m_quiet = false;
        throw;
    }
    m_quiet = false;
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

qsizetype LogPane::selectionLength() const
{
    const QTextCursor cursor = textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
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
    QPlainTextEdit::keyReleaseEvent(event);
    if (!event->isAutoRepeat())
        emit keyUp();
}

} // namespace lornet
