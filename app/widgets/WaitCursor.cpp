#include "WaitCursor.h"

#include <QApplication>

namespace lornet {

namespace {

// Sorting or writing this many rows takes long enough to show the wait cursor.
constexpr qsizetype ManyRows = 100'000;

} // namespace

WaitCursor::WaitCursor(qsizetype rows)
    : m_shown(rows >= ManyRows)
{
    if (m_shown)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    if (m_shown)
        QApplication::restoreOverrideCursor();
}

} // namespace lornet
