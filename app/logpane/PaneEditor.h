#pragma once

#include <QString>

namespace lornet {

// What the log pane asks of the editor that shows and edits its text: its
// own text document for a small text, the large text view for a big one.
// Both keep the pane's line store in step and raise the pane's change event
// once per change of the text; selections count document characters (a
// line break is one).
class PaneEditor
{
public:
    virtual ~PaneEditor() = default;

    virtual qsizetype selectionLength() const = 0;
    virtual void cut() = 0;
    virtual void copy() = 0;
    // The clipboard's text in place of the selection.
    virtual void paste() = 0;
    virtual void selectAll() = 0;
    // Selects `count` lines from line `firstLine` (from 0), as far as they
    // exist, and scrolls them into sight, the first line surely. Nothing
    // happens when the first line does not exist.
    virtual void selectLines(qint64 firstLine, qint64 count) = 0;
    // Replaces the whole text as one edit, which one undo takes back.
    virtual void replaceAllAsEdit(const QString &text) = 0;

protected:
    PaneEditor() = default;
    PaneEditor(const PaneEditor &) = default;
    PaneEditor &operator=(const PaneEditor &) = default;
};

} // namespace lornet
