/*
 * Keeps an ordered list of "caption=start" strings and presents it as a two-column grid: row 0 is
 * the title and row r shows entry r - 1. An entry is split at its first equals sign whenever it is
 * read. Inserting, replacing and deleting also update a count of case-folded captions kept beside
 * the list, so the uniqueness check needs no scan; a new way of changing the list must update
 * both. InsertRow works at a current row that is clamped when it is set and after a deletion.
 */
#include "lornet/analysis/ColumnLayout.h"

#include "lornet/analysis/Error.h"
#include "lornet/analysis/Messages.h"

using namespace Qt::StringLiterals;

namespace lornet {

QString captionOfEntry(const QString &entry)
{
    const qsizetype equals = entry.indexOf(u'=');
    return equals < 0 ? QString() : entry.left(equals);
}

QString startTextOfEntry(const QString &entry)
{
    // Without an equals sign the whole entry is the start text, so "17" and "Time=17" both give
    // "17".
    const qsizetype equals = entry.indexOf(u'=');
    return equals < 0 ? entry : entry.mid(equals + 1);
}

TColumnLayout TColumnLayout::withDefaultRows()
{
    TColumnLayout layout;
    for (const QString &entry : {u"No.=1"_s, u"Date=5"_s, u"Time=17"_s, u"Source=26"_s, u"Destination=49"_s,
                                 u"Priority=76"_s, u"Category=96"_s, u"Note=119"_s, u"Message=172"_s})
        layout.insertEntry(layout.entryCount(), entry);
    return layout;
}

int TColumnLayout::RowCount() const
{
    // An empty list still shows one blank row below the title, hence 2; nine entries give 10.
    return m_entries.isEmpty() ? 2 : int(m_entries.size()) + 1;
}

QString TColumnLayout::titleCaption(int column)
{
    return column == 0 ? u"Column Header"_s : u"Startposition of Item"_s;
}

QString TColumnLayout::Keys(int row) const
{
    return Cells(0, row);
}

QString TColumnLayout::Cells(int column, int row) const
{
    if (row == 0)
        return titleCaption(column);
    // Comes before the range check so that the blank row of an empty list can be read.
    if (m_entries.isEmpty())
        return QString();
    if (row < 1 || row > m_entries.size())
        throw Error(messages::listIndexOutOfBounds(qint64(row) - 1));
    const QString &entry = m_entries.at(row - 1);
    return column == 0 ? captionOfEntry(entry) : startTextOfEntry(entry);
}

QString TColumnLayout::Values(const QString &caption) const
{
    for (const QString &entry : m_entries) {
        const qsizetype equals = entry.indexOf(u'=');
        if (equals < 0)
            continue;
        if (QStringView(entry).left(equals).compare(caption, Qt::CaseInsensitive) == 0)
            return entry.mid(equals + 1);
    }
    return QString();
}

QHash<QString, QString> TColumnLayout::valuesByFoldedCaption() const
{
    QHash<QString, QString> values;
    for (const QString &entry : m_entries) {
        const qsizetype equals = entry.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = entry.left(equals).toCaseFolded();
        // The first entry with a caption wins, as in the forward search of Values.
        if (!values.contains(key))
            values.insert(key, entry.mid(equals + 1));
    }
    return values;
}

void TColumnLayout::checkUnique(const QString &caption, int exceptEntry) const
{
    if (caption.isEmpty())
        return;
    const QString key = caption.toCaseFolded();
    qsizetype others = m_captionCounts.value(key);
    // The entry being edited does not clash with itself: changing "Date" to "DATE" in its own row
    // leaves 1 - 1 = 0 others.
    if (exceptEntry >= 0 && captionOfEntry(m_entries.at(exceptEntry)).toCaseFolded() == key)
        --others;
    if (others > 0)
        throw Error(messages::keyAlreadyExists(caption));
}

void TColumnLayout::countCaption(const QString &entry, int change)
{
    const QString caption = captionOfEntry(entry);
    if (caption.isEmpty())
        return;
    const QString key = caption.toCaseFolded();
    qsizetype &count = m_captionCounts[key];
    count += change;
    // Removal leaves the count reference dangling, so it must stay the last step.
    if (count <= 0)
        m_captionCounts.remove(key);
}

void TColumnLayout::replaceEntry(int index, const QString &entry)
{
    // The old caption has to be uncounted before the assignment overwrites it.
    countCaption(m_entries.at(index), -1);
    m_entries[index] = entry;
    countCaption(entry, +1);
}

void TColumnLayout::insertEntry(int index, const QString &entry)
{
    m_entries.insert(index, entry);
    countCaption(entry, +1);
}

void TColumnLayout::setCells(int column, int row, const QString &text)
{
    // Reading the other cell fails for a row past the end, before anything changes.
    const QString newEntry = column == 0 ? text + u'=' + Cells(1, row) : Cells(0, row) + u'=' + text;
    // Editing the blank row creates the first entry, as there is none to replace.
    if (m_entries.isEmpty()) {
        insertEntry(0, newEntry);
        return;
    }
    if (row < 1)
        throw Error(messages::listIndexOutOfBounds(qint64(row) - 1));
    // The caption is taken from the joined entry because an equals sign in the typed text ends it
    // early: "a=b" is checked as "a". A clash throws before the row changes.
    checkUnique(captionOfEntry(newEntry), row - 1);
    replaceEntry(row - 1, newEntry);
}

bool TColumnLayout::isEmptyRow(int row) const
{
    return Cells(0, row).isEmpty() && Cells(1, row).isEmpty();
}

int TColumnLayout::InsertRow(const QString &caption, const QString &startText, InsertPlacement placement)
{
    const int row = m_currentRow;
    const int n = int(m_entries.size());
    // A blank current row is filled in place, so the row count stays the same.
    if (n > 0 && row >= 1 && row <= n && isEmptyRow(row)) {
        setCells(0, row, caption);
        setCells(1, row, startText);
        return row;
    }
    const QString entry = caption + u'=' + startText;
    checkUnique(captionOfEntry(entry), -1);
    if (placement == InsertPlacement::AtEnd || n == 0) {
        insertEntry(n, entry);
        return n + 1;
    }
    const int before = qBound(1, row, n + 1);
    insertEntry(before - 1, entry);
    return before;
}

void TColumnLayout::DeleteRow(int row)
{
    if (m_entries.isEmpty() || row < 1 || row > m_entries.size())
        throw Error(messages::gridIndexOutOfRange());
    countCaption(m_entries.at(row - 1), -1);
    m_entries.removeAt(row - 1);
    keepCurrentRowInRange();
}

void TColumnLayout::setCurrentRow(int row)
{
    m_currentRow = row;
    keepCurrentRowInRange();
}

void TColumnLayout::keepCurrentRowInRange()
{
    // With nine rows and the last one current, deleting it moves the current row to 8; an empty
    // list gives 1.
    const int last = qMax(1, int(m_entries.size()));
    m_currentRow = qBound(1, m_currentRow, last);
}

} // namespace lornet
