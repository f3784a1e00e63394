#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace lornet {

// The filters that were in effect in the filter box, oldest first, and the
// one in effect now, for stepping back and forth through them the way a
// browser steps through the pages it showed. Recording a filter while an
// older one is current drops the ones after it.
class FilterHistory
{
public:
    static constexpr int DefaultLimit = 50;

    // At most `limit` filters are kept (at least 1); the oldest go first.
    explicit FilterHistory(int limit = DefaultLimit);

    // Notes `text` as the filter in effect. The text of the current filter
    // changes nothing; another one drops the filters after the current one
    // and becomes the last.
    void record(const QString &text);

    bool isEmpty() const { return m_entries.isEmpty(); }
    // The filter in effect; empty before the first record().
    QString current() const;
    bool canGoBack() const { return m_position > 0; }
    bool canGoForward() const { return m_position >= 0 && m_position + 1 < m_entries.size(); }
    // Makes the filter before (after) the current one current and returns
    // it; nothing at the first (last) one.
    std::optional<QString> back();
    std::optional<QString> forward();

    const QStringList &entries() const { return m_entries; }
    // The index of the current filter in entries(); -1 while empty.
    qsizetype position() const { return m_position; }

private:
    QStringList m_entries;
    qsizetype m_position = -1;
    qsizetype m_limit;
};

} // namespace lornet
