/*
 * Holds an error's message as text and as UTF-8, and closes messages with a full stop.
 */
#include "lornet/analysis/Error.h"

namespace lornet {

Error::Error(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}

QString withClosingFullStop(const QString &message)
{
    // Characters with codes up to that of ".", such as "!" and ")", get no stop.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

} // namespace lornet
