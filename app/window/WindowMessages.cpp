/*
 * Builds the wording of the status-bar notices as plain functions without state; only the export
 * notice depends on its arguments.
 */
#include "WindowMessages.h"

#include <QDir>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace lornet::windowMessages {

QString savedAsUtf8()
{
    return u"Saved as UTF-8 with a byte-order mark: the text holds characters that Windows-1252 cannot store."_s;
}

QString exportedRows(qint64 rows, const QString &path)
{
    // The window speaks English, so its numbers are grouped the English way.
    const QString count = QLocale(QLocale::English, QLocale::UnitedStates).toString(rows);
    // One call fills all three places at once, so a %1 inside the path is not replaced in turn.
    return u"Exported %1 %2 to %3."_s.arg(count, rows == 1 ? u"row"_s : u"rows"_s, QDir::toNativeSeparators(path));
}

QString recordGone()
{
    return u"The text no longer holds this row's record."_s;
}

QString recordMayNotMatch()
{
    return u"The table is out of date: the lines selected may not be this row's record."_s;
}

} // namespace lornet::windowMessages
