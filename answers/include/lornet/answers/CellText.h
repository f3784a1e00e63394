#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <span>

namespace lornet {

// A cell's text as the table keeps it: one byte a character (Latin-1) where
// all its row's characters are below U+0100, else UTF-16. Readers see UTF-16
// code units either way: texts are equal, and order, by those units whatever
// their form, and a Latin-1 byte is the unit of the same value. A view: the
// characters it refers to must outlive it.
class CellText
{
public:
    constexpr CellText() noexcept = default;
    CellText(QStringView text) noexcept
        : m_data(text.utf16())
        , m_sizeAndForm(text.size() << 1)
    {
    }
    CellText(const QString &text) noexcept
        : CellText(QStringView(text))
    {
    }
    template<size_t N>
    CellText(const char16_t (&text)[N]) noexcept
        : CellText(QStringView(text))
    {
    }
    CellText(QLatin1StringView text) noexcept
        : m_data(text.data())
        , m_sizeAndForm((text.size() << 1) | 1)
    {
    }

    qsizetype size() const noexcept { return m_sizeAndForm >> 1; }
    bool isEmpty() const noexcept { return m_sizeAndForm < 2; }
    // One byte a character; else UTF-16.
    bool isLatin1() const noexcept { return m_sizeAndForm & 1; }
    qsizetype sizeInBytes() const noexcept { return isLatin1() ? size() : 2 * size(); }
    const void *data() const noexcept { return m_data; }
    // The characters in their form: only the one isLatin1() names holds them.
    const uchar *latin1() const noexcept { return static_cast<const uchar *>(m_data); }
    const char16_t *utf16() const noexcept { return static_cast<const char16_t *>(m_data); }
    QLatin1StringView asLatin1() const noexcept { return QLatin1StringView(static_cast<const char *>(m_data), size()); }
    QStringView asUtf16() const noexcept { return QStringView(utf16(), size()); }

    char16_t operator[](qsizetype at) const noexcept { return isLatin1() ? latin1()[at] : utf16()[at]; }
    char16_t front() const noexcept { return (*this)[0]; }
    char16_t back() const noexcept { return (*this)[size() - 1]; }
    CellText sliced(qsizetype from, qsizetype length) const noexcept
    {
        CellText part;
        part.m_data = static_cast<const char *>(m_data) + (isLatin1() ? from : 2 * from);
        part.m_sizeAndForm = (length << 1) | (m_sizeAndForm & 1);
        return part;
    }
    CellText sliced(qsizetype from) const noexcept { return sliced(from, size() - from); }
    CellText first(qsizetype length) const noexcept { return sliced(0, length); }
    // Where `unit` first stands from `from` on; -1: nowhere.
    qsizetype indexOf(char16_t unit, qsizetype from = 0) const noexcept;
    bool contains(char16_t unit) const noexcept { return indexOf(unit) >= 0; }
    bool startsWith(char16_t unit) const noexcept { return !isEmpty() && front() == unit; }
    // Without the blanks (QChar::isSpace) at either end, as QStringView::trimmed.
    CellText trimmed() const noexcept;

    // Calls `f` with the characters as std::span<const uchar> (Latin-1) or
    // std::span<const char16_t>, for loops written once for both forms.
    template<typename F>
    decltype(auto) visit(F &&f) const
    {
        if (isLatin1())
            return f(std::span<const uchar>(latin1(), size_t(size())));
        return f(std::span<const char16_t>(utf16(), size_t(size())));
    }

    // A null string for an empty text, as QStringView gives.
    QString toString() const;
    void appendTo(QString &text) const;
    // The text in UTF-16: its own characters when it is UTF-16, else widened
    // into `buffer`, which then must stay as it is while the view is used.
    template<qsizetype Prealloc>
    QStringView toUtf16(QVarLengthArray<char16_t, Prealloc> &buffer) const
    {
        if (!isLatin1())
            return asUtf16();
        buffer.resize(size());
        widenInto(buffer.data());
        return QStringView(buffer.data(), size());
    }
    // Writes the size() characters as UTF-16 at `out`.
    void widenInto(char16_t *out) const;

    friend bool operator==(CellText a, CellText b) noexcept;

private:
    const void *m_data = nullptr;
    // The size times two, plus one for Latin-1.
    qsizetype m_sizeAndForm = 0;
};

// By code units, a shorter text first on a common start, as
// QStringView::compare orders with case: negative, 0 or positive.
int compareUnits(CellText a, CellText b) noexcept;

} // namespace lornet
