#pragma once

#include <QString>

#include <exception>

namespace lornet {

// The one failure type of the program. It carries the text the user sees;
// the window's error display shows it, the command-line cutter prints it.
class Error : public std::exception
{
public:
    explicit Error(QString message);

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The message as the error display shows it: a "." is appended when the
// message's last character has a code above that of ".".
QString withClosingFullStop(const QString &message);

} // namespace lornet
