#pragma once

#include "EditableLines.h"

#include "lornet/analysis/LineSource.h"
#include "lornet/logfile/LogText.h"

#include <QPlainTextEdit>

namespace lornet {

// The log text pane. Its text is a sequence of lines separated by CR LF; it
// never wraps and has both scroll bars. It offers the analysis run the line
// interface and tells its window about edits through four events:
// changed() once per change of the text, clicked() after the pane has handled
// a left press and release over it, then mouseUp() for every button release,
// and keyUp() for every key release (auto-repeat aside).
class LogPane final : public QPlainTextEdit, public LineSource
{
    Q_OBJECT

public:
    explicit LogPane(QWidget *parent = nullptr);

    // LineSource: lines are the pane's paragraphs.
    qint64 lineCount() const override;
    QStringView line(qint64 index) override;

    // The whole text, lines separated by CR LF, no break added at the end.
    QString text() const;
    qsizetype textLength() const;
    bool holdsText(const QString &text) const;

    // Replaces the whole text as one change (changed() once). Throws
    // "Text exceeds memo capacity", keeping the old text, when the text is
    // longer than capacity().
    void replaceText(const QString &text);

    // A loaded file's text: the encoding is remembered, and the text replaced
    // and changed() raised only when it differs from the pane's. When the pane
    // cannot take the text, text and encoding stay as they were. Returns
    // whether the text changed.
    bool loadText(const DecodedText &loaded);

    TextEncoding fileEncoding() const { return m_fileEncoding; }

    // The longest text (in characters, CR LF counting two) the pane takes.
    qsizetype capacity() const { return m_capacity; }
    void setCapacity(qsizetype characters) { m_capacity = characters; }

    qsizetype selectionLength() const;

    // Selects `count` lines from line `firstLine` (from 0), as far as they
    // exist, and scrolls them into view, the first line foremost. Nothing
    // happens when the first line does not exist.
    void selectLines(qint64 firstLine, qint64 count);

signals:
    void changed();
    void clicked();
    void keyUp();
    void mouseUp();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    // Copy, cut and drag take the text from the pane's own copy, paste and
    // drop put stand-ins into the document: see EditableLines.
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void replaceTextQuietly(const QString &text);
    void followEdit(int position, int removed, int added);

    TextEncoding m_fileEncoding = TextEncoding::None;
    qsizetype m_capacity;
    bool m_quiet = false;
    bool m_replacing = false;
    bool m_leftButtonPressed = false;

    // The pane's text, kept in step with every edit of the document, for the
    // line interface (reading lines from the document itself costs a search
    // and a copy per line) and as the text that saving writes: characters the
    // document would break lines at stand there as noncharacters.
    EditableLines m_lines;
};

} // namespace lornet
