#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace lornet {

// Consecutive complete lines of a log text, decoded into one piece of text.
struct LineBlock
{
    struct Span
    {
        qsizetype start;
        qsizetype length;
    };

    qint64 first = 0;        // number of the first line
    QString text;            // the decoded text, breaks included
    std::vector<Span> lines; // each line without its break, cut to MaxLineLength

    qint64 end() const { return first + qint64(lines.size()); }
    // `index` in [first, end()).
    QStringView line(qint64 index) const
    {
        const Span span = lines[size_t(index - first)];
        return QStringView(text).sliced(span.start, span.length);
    }
};

} // namespace lornet
