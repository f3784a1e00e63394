/*
 * Keeps a list of filters and an index into it: record() cuts and appends, while back() and
 * forward() only move the index.
 */
#include "FilterHistory.h"

#include <QtGlobal>

namespace lornet {

FilterHistory::FilterHistory(int limit)
    : m_limit(qMax(1, limit))
{
}

void FilterHistory::record(const QString &text)
{
    if (m_position >= 0 && m_entries.at(m_position) == text)
        return;
    // With a, b, c and b current (position 1), recording d leaves a, b, d. At position -1 the size
    // becomes 0.
    m_entries.resize(m_position + 1);
    m_entries.append(text);
    if (m_entries.size() > m_limit)
        m_entries.remove(0, m_entries.size() - m_limit);
    m_position = m_entries.size() - 1;
}

QString FilterHistory::current() const
{
    return m_position >= 0 ? m_entries.at(m_position) : QString();
}

std::optional<QString> FilterHistory::back()
{
    if (!canGoBack())
        return std::nullopt;
    return m_entries.at(--m_position);
}

std::optional<QString> FilterHistory::forward()
{
    if (!canGoForward())
        return std::nullopt;
    return m_entries.at(++m_position);
}

} // namespace lornet
