#pragma once

#include <QStringList>
#include <QStringView>

namespace lornet {

// Turns a filter list of description and pattern pairs separated by "|"
// ("Textfile (*.txt)|*.txt|All Files (*.*)|*.*") into the name filters of a
// Qt file dialog, one per pair, each "description (patterns)". Patterns are
// separated by ";" in the pair and by a blank in Qt's syntax. "*.*" becomes
// "*", since here a file name need not contain a dot; a description that
// already ends with its patterns in parentheses shows the translated ones.
// A description without a pattern is dropped.
QStringList qtNameFilters(QStringView pipeList);

} // namespace lornet
