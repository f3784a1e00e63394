/*
 * Keeps done and undone steps in one vector split by an index: undo and redo move the index and
 * hand out the step it passes, and recording cuts off the undone tail. A new step melts into the
 * last one while a run is open and mergeInto finds that the two touch.
 */
#include "EditHistory.h"

namespace lornet {

void EditHistory::record(Step step)
{
    m_steps.resize(m_done);
    // A whole text is never searched: it may hold hundreds of millions of characters.
    if (step.wholeText || step.removed.contains(u'\n'))
        step.kind = Kind::Other;
    const bool merged = m_runOpen && step.kind != Kind::Other && !m_steps.empty() && mergeInto(m_steps.back(), step);
    if (!merged) {
        m_steps.push_back(std::move(step));
        ++m_done;
    }
    m_runOpen = true;
}

bool EditHistory::mergeInto(Step &last, const Step &step) const
{
    if (last.kind != step.kind || last.removed.contains(u'\n'))
        return false;
    switch (step.kind) {
        case Kind::Typing:
            if (!step.removed.isEmpty() || !last.removed.isEmpty()
                || last.position + last.inserted.size() != step.position)
                return false;
            last.inserted += step.inserted;
            return true;
        case Kind::Backspace:
            // The removed text must end where the last one began: after a Backspace removed
            // position 9, the next removes 8, and 8 + 1 == 9, so its character goes in front.
            if (step.position + step.removed.size() != last.position)
                return false;
            last.position = step.position;
            last.removed.prepend(step.removed);
            return true;
        case Kind::Delete:
            if (step.position != last.position)
                return false;
            last.removed += step.removed;
            return true;
        case Kind::Other:
            break;
    }
    return false;
}

void EditHistory::clear()
{
    // The swap frees the vector's memory, which its clear() would keep.
    std::vector<Step>().swap(m_steps);
    m_done = 0;
    m_runOpen = false;
}

const EditHistory::Step *EditHistory::undo()
{
    if (!canUndo())
        return nullptr;
    m_runOpen = false;
    return &m_steps[--m_done];
}

const EditHistory::Step *EditHistory::redo()
{
    if (!canRedo())
        return nullptr;
    m_runOpen = false;
    return &m_steps[m_done++];
}

} // namespace lornet
