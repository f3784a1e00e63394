#pragma once

#include "DocumentEditor.h"
#include "EditableLines.h"

#include "lornet/analysis/LineSource.h"
#include "lornet/logfile/LogText.h"

#include <QPlainTextEdit>

namespace lornet {

class LargeTextView;

// The log text pane. Its text is a sequence of lines separated by CR LF; it
// never wraps and has both scroll bars. It offers the analysis run the line
// interface and tells its window about edits through four events:
// changed() once per change of the text, clicked() after the pane has handled
// a left press and release over it, then mouseUp() for every button release,
// and keyUp() for every key release (auto-repeat aside).
//
// A text longer than largeTextThreshold() is not put into the text document:
// a LargeTextView laid over the pane shows and edits the pane's own copy of
// it, with the same events, until a load or replacement brings a small text.
// Edit commands go through the methods below to the editor in use, the
// document or the view (PaneEditor).
class LogPane final : public QPlainTextEdit, public LineSource
{
    Q_OBJECT

public:
    explicit LogPane(QWidget *parent = nullptr);

    // LineSource: lines are the pane's paragraphs, read from the pane's own
    // copy of the text, so other threads may read them while the pane waits.
    qint64 lineCount() const override;
    QStringView line(qint64 index) override;
    bool readsConcurrently() const override { return m_lines.readsConcurrently(); }
    bool readsInParallel() const override { return m_lines.readsInParallel(); }
    QStringView readLine(qint64 index, QString &buffer) override { return m_lines.readLine(index, buffer); }
    bool keepsLatin1() const override { return m_lines.keepsLatin1(); }
    QLatin1StringView latin1Line(qint64 index) override { return m_lines.latin1Line(index); }
    bool holdsAllLines() const override { return true; }

    // The whole text, lines separated by CR LF, no break added at the end.
    QString text() const;
    qsizetype textLength() const;
    // The same text as the pane keeps it (one byte a character when it can),
    // shared, not copied.
    CompactText compactText() const;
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
    // The same for a text whose lines were already read into a line store
    // (EditableLines::setPlainText), which may be done on another thread: a
    // large text is taken over without being read again.
    bool loadLines(EditableLines &&lines, TextEncoding encoding);

    TextEncoding fileEncoding() const { return m_fileEncoding; }
    // The encoding a save wrote the pane's own text in: what loading that
    // file again would give, without reading the text again.
    void setFileEncoding(TextEncoding encoding) { m_fileEncoding = encoding; }

    // The longest text (in characters, CR LF counting two) the pane takes; by
    // default no more than memory holds.
    qsizetype capacity() const { return m_capacity; }
    void setCapacity(qsizetype characters) { m_capacity = characters; }

    qsizetype selectionLength() const;
    bool hasSelectedText() const;

    // Texts with more characters than this are shown by the large text view.
    qsizetype largeTextThreshold() const { return m_largeTextThreshold; }
    void setLargeTextThreshold(qsizetype characters) { m_largeTextThreshold = characters; }
    // The view over the text while it is large, else null.
    LargeTextView *largeTextView() const;

    void cutSelection();
    void copySelection();
    // The clipboard's text in place of the selection; a paste that makes the
    // text large moves it to the large text view.
    void pasteText();
    void selectWholeText();
    // Replaces the whole text as one edit, which one undo takes back.
    void replaceTextAsEdit(const QString &text);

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
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Copy, cut and drag take the text from the pane's own copy, paste and
    // drop put stand-ins into the document: see EditableLines.
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void forwardKeyToView(QKeyEvent *event);
    void replaceTextQuietly(const QString &text);
    void followEdit(int position, int removed, int added);
    // Leaves the document empty and shows the lines through the view, or the reverse.
    void showLarge(bool large);
    bool isLarge() const { return m_editor != &m_documentEditor; }

    TextEncoding m_fileEncoding = TextEncoding::None;
    qsizetype m_capacity;
    bool m_quiet = false;
    bool m_replacing = false;
    bool m_leftButtonPressed = false;
    bool m_forwardingKey = false;
    qsizetype m_largeTextThreshold;
    LargeTextView *m_view = nullptr;
    DocumentEditor m_documentEditor{*this};
    // The editor that shows the text: the document's, or the view while the text is large.
    PaneEditor *m_editor = &m_documentEditor;

    // The pane's text, kept in step with every edit of the document, for the
    // line interface (reading lines from the document itself costs a search
    // and a copy per line) and as the text that saving writes: characters the
    // document would break lines at stand there as noncharacters.
    EditableLines m_lines;
};

} // namespace lornet
