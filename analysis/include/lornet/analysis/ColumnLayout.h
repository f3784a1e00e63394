#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace lornet {

// Where InsertRow puts a new entry when it does not fill the current empty row.
enum class InsertPlacement { BeforeCurrentRow, AtEnd };

// The column layout: an ordered table of entries "caption=start text", shown by
// the Settings page's grid. Row 0 is the title row, rows 1..n are the entries;
// an empty table still shows one blank row 1 that is no entry. Captions are
// unique ignoring letter case (empty captions may repeat). Operations keep the
// names the rest of the program calls them by; failures throw lornet::Error.
class TColumnLayout
{
public:
    TColumnLayout() = default;
    static TColumnLayout withDefaultRows();

    // Rows including the title row; 2 for an empty table.
    int RowCount() const;
    int entryCount() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    // The caption of a row (the same as Cells(0, row)).
    QString Keys(int row) const;
    // The start text of the first entry with that caption, ignoring letter case; "" when none.
    QString Values(const QString &caption) const;
    // Values() for every caption at once: case-folded caption -> start text of
    // its first entry. For callers that look up every row.
    QHash<QString, QString> valuesByFoldedCaption() const;
    // Column 0: caption, column 1: start text. Row 0 gives the title captions.
    QString Cells(int column, int row) const;
    void setCells(int column, int row, const QString &text);

    // Fills the current row when it is an empty entry, else adds an entry; returns its row.
    int InsertRow(const QString &caption, const QString &startText, InsertPlacement placement);
    void DeleteRow(int row);

    // The row the Settings page's grid has selected; InsertRow reads it.
    int currentRow() const { return m_currentRow; }
    void setCurrentRow(int row);

    // The entry texts in order, each "caption=start text".
    const QStringList &Strings() const { return m_entries; }

    static QString titleCaption(int column);

    friend bool operator==(const TColumnLayout &, const TColumnLayout &) = default;

private:
    bool isEmptyRow(int row) const;
    void checkUnique(const QString &caption, int exceptEntry) const;
    void keepCurrentRowInRange();
    // Every change of m_entries goes through these, which keep the caption counts.
    void insertEntry(int index, const QString &entry);
    void replaceEntry(int index, const QString &entry);
    void countCaption(const QString &entry, int change);

    QStringList m_entries;
    int m_currentRow = 1;
    // Entries per non-empty caption, case-folded: the unique check in constant
    // time, so a layout of many rows loads in linear time.
    QHash<QString, qsizetype> m_captionCounts;
};

// The caption of an entry text: the part before its first "=" ("" when there is none).
QString captionOfEntry(const QString &entry);
// The start text of an entry text: all after its first "=" (the whole text when there is none).
QString startTextOfEntry(const QString &entry);

} // namespace lornet
