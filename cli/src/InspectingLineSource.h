#pragma once

#include "lornet/analysis/LineSource.h"
#include "lornet/analysis/LogDamage.h"

namespace lornet {

// Hands out the lines of another source and shows every line, from the first
// to the last, to a damage inspector as the run reads through the text, header
// lines included. The run asks for lines in increasing order, and so does
// this source of the one below, as a streaming source needs.
class InspectingLineSource final : public LineSource
{
public:
    InspectingLineSource(LineSource &lines, const LogShape &shape)
        : m_lines(lines)
        , m_inspector(shape)
    {
    }

    qint64 lineCount() const override { return m_lines.lineCount(); }
    QStringView line(qint64 index) override { return m_lines.line(index); }
    bool hasLineAfter(qint64 index) override
    {
        // Line n exists when a line follows line n - 1 (line 0: after line -1);
        // every line before m_shown exists and was shown.
        while (m_shown <= index + 1) {
            if (!m_lines.hasLineAfter(m_shown - 1))
                return false;
            m_inspector.addLine(m_lines.line(m_shown++));
        }
        return true;
    }

    // Shows the lines the run did not need to see, up to the end.
    DamageFindings findings()
    {
        while (m_lines.hasLineAfter(m_shown - 1))
            m_inspector.addLine(m_lines.line(m_shown++));
        return m_inspector.findings();
    }

private:
    LineSource &m_lines;
    LogDamageInspector m_inspector;
    qint64 m_shown = 0; // lines [0, m_shown) were shown
};

} // namespace lornet
