#pragma once

#include "lornet/analysis/LineSource.h"

#include <QString>

#include <vector>

namespace lornet {

// The lines of a text held in memory. One indexing pass finds every line
// start; lineCount() and line(i) then answer in constant time. A line break is
// CR LF, a lone CR or a lone LF; an empty last line is not counted.
class TextLines final : public LineSource
{
public:
    TextLines() = default;
    explicit TextLines(QString text);

    void setText(QString text);
    const QString &text() const { return m_text; }

    qint64 lineCount() const override;
    QStringView line(qint64 index) override;
    bool readsConcurrently() const override { return true; }
    bool holdsAllLines() const override { return true; }
    // The whole line without its break, not cut at MaxLineLength.
    QStringView fullLine(qint64 index) const;

private:
    QString m_text;
    // Start of every line, plus one entry past the end of the last.
    std::vector<qsizetype> m_starts;
    qint64 m_count = 0;
};

} // namespace lornet
