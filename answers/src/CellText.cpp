/*
 * Lets cell texts be searched, trimmed, copied and compared alike whether they are held as Latin-1
 * bytes or as UTF-16 units. Where the form matters, isLatin1() picks a byte path or a unit path.
 * Equality and order go by the units alone and not by the form, which the grouping of cells relies
 * on.
 */
#include "lornet/answers/CellText.h"

#include "lornet/simd/Latin1.h"

#include <QChar>

#include <algorithm>
#include <cstring>

namespace lornet {

qsizetype CellText::indexOf(char16_t unit, qsizetype from) const noexcept
{
    // An empty text has no valid `from`, so it ends here before its data pointer is used.
    if (from < 0 || from >= size())
        return -1;
    if (isLatin1()) {
        // memchr looks for the low byte only: without this test U+0141 would be found wherever an
        // "A" (0x41) stands.
        if (unit > 0xFF)
            return -1;
        const void *found = std::memchr(latin1() + from, unit, size_t(size() - from));
        return found ? static_cast<const uchar *>(found) - latin1() : -1;
    }
    return asUtf16().indexOf(QChar(unit), from);
}

CellText CellText::trimmed() const noexcept
{
    qsizetype begin = 0;
    qsizetype end = size();
    while (begin < end && QChar::isSpace(char32_t((*this)[begin])))
        ++begin;
    while (begin < end && QChar::isSpace(char32_t((*this)[end - 1])))
        --end;
    return sliced(begin, end - begin);
}

QString CellText::toString() const
{
    if (isEmpty())
        return {};
    return isLatin1() ? QString(asLatin1()) : asUtf16().toString();
}

void CellText::appendTo(QString &text) const
{
    if (isEmpty())
        return;
    if (isLatin1())
        text.append(asLatin1());
    else
        text.append(asUtf16());
}

// `out` needs room for size() units; no terminator is written.
void CellText::widenInto(char16_t *out) const
{
    if (isLatin1())
        simd::widenLatin1(static_cast<const char *>(m_data), size(), out);
    else if (!isEmpty())
        std::memcpy(out, m_data, size_t(size()) * sizeof(char16_t));
}

bool operator==(CellText a, CellText b) noexcept
{
    if (a.size() != b.size())
        return false;
    if (a.isEmpty())
        return true;
    // Within one form equal units are equal bytes; a mixed pair differs in width and is compared
    // unit by unit below.
    if (a.isLatin1() == b.isLatin1())
        return std::memcmp(a.data(), b.data(), size_t(a.sizeInBytes())) == 0;
    const CellText narrow = a.isLatin1() ? a : b;
    const CellText wide = a.isLatin1() ? b : a;
    const uchar *bytes = narrow.latin1();
    const char16_t *units = wide.utf16();
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (bytes[i] != units[i])
            return false;
    }
    return true;
}

int compareUnits(CellText a, CellText b) noexcept
{
    if (!a.isLatin1() && !b.isLatin1())
        return a.asUtf16().compare(b.asUtf16(), Qt::CaseSensitive);
    const qsizetype common = std::min(a.size(), b.size());
    if (a.isLatin1() && b.isLatin1()) {
        // Bytes compare unsigned, as their units do.
        if (common > 0) {
            if (const int byBytes = std::memcmp(a.data(), b.data(), size_t(common)))
                return byBytes;
        }
    } else {
        for (qsizetype i = 0; i < common; ++i) {
            const char16_t x = a[i];
            const char16_t y = b[i];
            if (x != y)
                return x < y ? -1 : 1;
        }
    }
    // With all common units equal the shorter text goes first: "ab" before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace lornet
