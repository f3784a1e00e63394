#include "lornet/logfile/CompactText.h"

#include <algorithm>
#include <cstring>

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
    const QLatin1StringView narrow(a.m_isLatin1 ? a.m_latin1 : b.m_latin1);
    const QStringView wide(a.m_isLatin1 ? b.m_wide : a.m_wide);
    return QStringView(wide) == narrow;
}

bool fitsLatin1(QStringView text)
{
    // An OR over blocks, which the compiler turns into vector code, with an
    // early end at the first block that does not fit.
    constexpr qsizetype Block = 256;
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype begin = 0; begin < size; begin += Block) {
        const qsizetype end = std::min(size, begin + Block);
        char16_t any = 0;
        for (qsizetype i = begin; i < end; ++i)
            any |= units[i];
        if (any > 0xFF)
            return false;
    }
    return true;
}

void appendAsLatin1(QByteArray &out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char *to = out.data() + start;
    const char16_t *from = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i)
        to[i] = char(from[i]);
}

} // namespace lornet
