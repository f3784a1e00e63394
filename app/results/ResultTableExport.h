#pragma once

#include <QString>

#include <vector>

namespace lornet {

class ResultTableModel;

// The result rows as text for other programs. Rows are given as the model
// shows them (0-based); `columns` columns are written from the left, under a
// header row of their captions, and a row with fewer cells is filled up with
// empty ones.

// Tab-separated lines for the clipboard, "\n" after each. Spreadsheets take
// no escapes, so a tab or line break inside a cell becomes a space.
QString rowsAsTabSeparatedText(const ResultTableModel &model, const std::vector<int> &shownRows, int columns);

// Writes every row, in the order shown, as CSV in UTF-8 exactly as the
// command-line cutter writes it, by the safe save rule: an existing file is
// replaced only once the new one is completely written. Throws lornet::Error.
void exportRowsAsCsv(const ResultTableModel &model, int columns, const QString &path);

} // namespace lornet
