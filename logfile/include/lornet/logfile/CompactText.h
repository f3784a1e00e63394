#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

namespace lornet {

// A text kept in the narrowest form that holds it: one byte a character
// (Latin-1) when every character is below U+0100, as in most logs, else
// UTF-16. Both forms are Qt's implicitly shared strings, so copies are cheap.
class CompactText
{
public:
    CompactText() = default;
    // Takes a UTF-16 text as it is.
    explicit CompactText(QString text)
        : m_wide(std::move(text))
    {
    }
    // Takes a Latin-1 text as it is.
    static CompactText fromLatin1(QByteArray latin1);
    // The text in one byte a character when it fits, else as it is.
    static CompactText narrowed(QString text);

    bool isLatin1() const { return m_isLatin1; }
    qsizetype size() const { return m_isLatin1 ? m_latin1.size() : m_wide.size(); }
    bool isEmpty() const { return size() == 0; }

    // The text's one form; only the one isLatin1() names holds it.
    const QByteArray &latin1() const { return m_latin1; }
    const QString &wide() const { return m_wide; }
    // The text in UTF-16: the text itself when it is wide, else a copy.
    QString toString() const { return m_isLatin1 ? QString::fromLatin1(m_latin1) : m_wide; }
    // Moves the text out in UTF-16.
    QString takeString();

    friend bool operator==(const CompactText &a, const CompactText &b);
    friend bool operator!=(const CompactText &a, const CompactText &b) { return !(a == b); }

private:
    QString m_wide;
    QByteArray m_latin1;
    bool m_isLatin1 = false;
};

// Whether every character of `text` is below U+0100.
bool fitsLatin1(QStringView text);
// Appends `text`, whose characters are all below U+0100, one byte each.
void appendAsLatin1(QByteArray &out, QStringView text);

} // namespace lornet
