/*
 * Keeps a text as either Latin-1 bytes or UTF-16, with m_isLatin1 telling which member counts. The
 * fit test and the narrowing go to the simd helpers or Qt, and narrowing relies on the test having
 * passed first.
 */
#include "lornet/logfile/CompactText.h"

#include "lornet/simd/Latin1.h"

namespace lornet {

CompactText CompactText::fromLatin1(QByteArray latin1)
{
    CompactText text;
    text.m_latin1 = std::move(latin1);
    text.m_isLatin1 = true;
    return text;
}

CompactText CompactText::narrowed(QString text)
{
    if (!fitsLatin1(text))
        return CompactText(std::move(text));
    QByteArray latin1 = text.toLatin1();
    text = QString();
    return fromLatin1(std::move(latin1));
}

QString CompactText::takeString()
{
    // The reset below leaves an empty wide text, whichever form was held.
    QString text = m_isLatin1 ? QString::fromLatin1(m_latin1) : std::move(m_wide);
    *this = CompactText();
    return text;
}

bool operator==(const CompactText &a, const CompactText &b)
{
    if (a.size() != b.size())
        return false;
    if (a.m_isLatin1 == b.m_isLatin1)
        return a.m_isLatin1 ? a.m_latin1 == b.m_latin1 : a.m_wide == b.m_wide;
    // The same characters can be held in both forms, since the public constructor never narrows,
    // so mixed forms are compared by character.
    const QLatin1StringView narrow(a.m_isLatin1 ? a.m_latin1 : b.m_latin1);
    const QStringView wide(a.m_isLatin1 ? b.m_wide : a.m_wide);
    return QStringView(wide) == narrow;
}

bool fitsLatin1(QStringView text)
{
    return simd::fitsLatin1(text.utf16(), text.size());
}

void appendAsLatin1(QByteArray &out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + text.size());
    simd::narrowToLatin1(text.utf16(), text.size(), out.data() + start);
}

} // namespace lornet
