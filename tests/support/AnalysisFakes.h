#pragma once

#include "lornet/analysis/ColumnLayout.h"
#include "lornet/analysis/Error.h"
#include "lornet/analysis/LineSource.h"
#include "lornet/analysis/ResultPresentation.h"
#include "lornet/analysis/RowSink.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

// The message of the lornet::Error that `action` throws; a null text when it throws none.
template<typename Action>
QString failureOf(Action &&action)
{
    try {
        action();
    } catch (const lornet::Error &error) {
        return error.message();
    }
    return QString();
}

// Builds a layout holding exactly `entries` ("caption=start"), appended in order.
inline lornet::TColumnLayout layoutOf(const QStringList &entries)
{
    lornet::TColumnLayout layout;
    for (const QString &entry : entries)
        layout.InsertRow(lornet::captionOfEntry(entry), lornet::startTextOfEntry(entry),
                         lornet::InsertPlacement::AtEnd);
    if (layout.Strings() != entries) {
        // An empty first entry would be filled in place by the next InsertRow.
        std::fputs("layoutOf: entries cannot be built by appending\n", stderr);
        std::abort();
    }
    return layout;
}

// Lines held in memory, keeping the line interface: empty text outside 0..count-1.
// Remembers the highest line index asked for.
class VectorLineSource : public lornet::LineSource
{
public:
    explicit VectorLineSource(QStringList lines)
        : m_lines(std::move(lines))
    {
    }

    // The lines of a text split at LF; a final line break adds no line.
    static VectorLineSource fromText(const QString &text)
    {
        QStringList lines = text.split(u'\n');
        if (lines.last().isEmpty())
            lines.removeLast();
        return VectorLineSource(lines);
    }

    qint64 lineCount() const override { return m_lines.size(); }

    QStringView line(qint64 index) override
    {
        highestIndexRead = std::max(highestIndexRead, index);
        if (index < 0 || index >= m_lines.size())
            return {};
        return QStringView(m_lines.at(index)).left(lornet::MaxLineLength);
    }

    qint64 highestIndexRead = -1;

private:
    QStringList m_lines;
};

// A result list of nine columns, as the window's list: it throws "Argument out
// of range" for any other column and records every call except the cell texts.
class RecordingPresentation : public lornet::ResultPresentation, public lornet::RowSink
{
public:
    static constexpr int ColumnCount = 9;

    void suspendDrawing() override
    {
        ++suspended;
        calls << u"suspend"_s;
    }
    void resumeDrawing() override
    {
        --suspended;
        calls << u"resume"_s;
    }

    int columnMinWidth(int column) const override
    {
        checkColumn(column);
        calls << u"minWidth %1"_s.arg(column);
        return minWidths.at(column);
    }

    void setColumnWidth(int column, int width) override
    {
        checkColumn(column);
        calls << u"width %1 %2"_s.arg(column).arg(width);
        widths[column] = std::max(width == FitToContent ? contentWidth(column) : width, minWidths.at(column));
    }

    void setColumnCaption(int column, const QString &caption) override
    {
        checkColumn(column);
        calls << u"caption %1 %2"_s.arg(column).arg(caption);
        captions[column] = caption;
    }

    void clear() override
    {
        calls << u"clear"_s;
        rows.clear();
    }
    void addRow() override
    {
        calls << u"addRow"_s;
        rows.append(QStringList{QString()});
    }
    void setRowCaption(QStringView text) override { rows.last()[0] = text.toString(); }
    void addSubItem(QStringView text) override { rows.last().append(text.toString()); }

    static constexpr int PixelsPerCharacter = 7;

    QList<int> minWidths{35, 45, 45, 45, 70, 50, 60, 40, 55};
    QList<int> widths = minWidths;
    QStringList captions{u"#"_s,        u"Date"_s,     u"Time"_s, u"Source"_s, u"Destination"_s,
                         u"Priority"_s, u"Category"_s, u"Note"_s, u"Message"_s};
    // Each row: its caption, then its further cells.
    QList<QStringList> rows;
    mutable QStringList calls;
    int suspended = 0;

private:
    static void checkColumn(int column)
    {
        if (column < 0 || column >= ColumnCount)
            throw lornet::Error(u"Argument out of range"_s);
    }

    int contentWidth(int column) const
    {
        qsizetype widest = 0;
        for (const QStringList &row : rows) {
            if (column < row.size())
                widest = std::max(widest, row.at(column).size());
        }
        return int(widest) * PixelsPerCharacter;
    }
};
