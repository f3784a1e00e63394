#pragma once

#include <QtGlobal>

namespace lornet {

// Shows the wait cursor until the scope ends when the work covers enough
// rows to take noticeably long (copying or exporting the result rows).
class WaitCursor
{
public:
    explicit WaitCursor(qsizetype rows);
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool m_shown;
};

} // namespace lornet
