#pragma once

#include "lornet/logfile/CompactText.h"

#include <QString>

#include <vector>

namespace lornet {

// The undo history of an editor over a line store, in document positions (a
// line break counts one character) with LF breaks in the texts. It only
// keeps the steps; the editor makes the edits and takes them back.
//
// Steps merge as a text edit merges them: characters typed one after the
// other, a run of Backspace and a run of Delete each become one step, until
// the editor ends the run (the caret moved, an undo). Removing a line break
// is always a step of its own. A step that replaced the whole text keeps
// both texts whole; the one it replaced is the store's own, shared, not a copy.
class EditHistory final
{
public:
    // How an edit may merge with the step before it.
    enum class Kind { Other, Typing, Backspace, Delete };

    struct Step
    {
        qsizetype position = 0;
        QString removed;
        QString inserted;
        // The selection before the edit, which its undo puts back.
        qsizetype anchorBefore = 0;
        qsizetype positionBefore = 0;
        Kind kind = Kind::Other;
        // Replaced the whole text: `inserted` is the whole new text with any
        // breaks, and the old one is `wholeRemoved` (`removed` stays empty).
        bool wholeText = false;
        // The text a whole-text step replaced, as the store kept it (one byte
        // a character when it was), shared with the store, not copied.
        CompactText wholeRemoved;
    };

    // Records an edit before the editor makes it, so that the steps that
    // could be redone let go of their texts first: an undone whole-text step
    // shares its text with the store, which the edit would otherwise copy.
    void record(Step step);
    // The next edit starts a step of its own.
    void endRun() { m_runOpen = false; }
    // No steps, their memory given back.
    void clear();

    bool canUndo() const { return m_done > 0; }
    bool canRedo() const { return m_done < qsizetype(m_steps.size()); }
    // The step to take back, or to make again, now counted as undone (or
    // done); null when there is none. It stays valid until the next call.
    const Step *undo();
    const Step *redo();

private:
    bool mergeInto(Step &last, const Step &step) const;

    std::vector<Step> m_steps;
    // The steps before this index are done, the others undone.
    qsizetype m_done = 0;
    bool m_runOpen = false;
};

} // namespace lornet
