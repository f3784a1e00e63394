#pragma once

#include <QString>

namespace lornet::windowMessages {

// The notices the window shows in its status bar.

// After a save that had to leave the pane's encoding.
QString savedAsUtf8();
// After Export Table wrote `rows` rows to the file at `path`.
QString exportedRows(qint64 rows, const QString &path);
// After a row was activated whose record is past the end of the text.
QString recordGone();
// After a row's record was selected while the table is out of date.
QString recordMayNotMatch();

} // namespace lornet::windowMessages
