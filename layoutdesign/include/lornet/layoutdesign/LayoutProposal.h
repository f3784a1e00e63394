#pragma once

#include "lornet/analysis/LineSource.h"
#include "lornet/analysis/LineWidths.h"
#include "lornet/settings/SettingsFile.h"

#include <QString>

#include <vector>

namespace lornet {

// A column the proposal found: its caption and the position (1-based, in the
// joined record as the run counts it) at which its values start.
struct ProposedColumn
{
    QString caption;
    qint64 start = 1;
    friend bool operator==(const ProposedColumn &, const ProposedColumn &) = default;
};

// A layout read off a log's text: the header lines to skip, the lines per
// record, the widths of a record's lines and the column starts (at most as
// many as the layout holds rows a run may use).
struct LayoutProposal
{
    qint64 skipLines = 0;
    qint64 dataLines = 1;
    LineWidths lineWidths;
    std::vector<ProposedColumn> columns;
    friend bool operator==(const LayoutProposal &, const LayoutProposal &) = default;
};

// Proposes a layout from the lines' repeating shape; looks at a sample of the
// lines, so that it takes about the same time for any size of log.
//
// The lines per record are the shortest period in which the lines line up
// (where digits, letters and blanks stand). The header ends where the lines
// before it look least, and the first records after it most, like the body's
// lines at their place in a record. Line widths are the longest line at each
// place of a record but the last. A column starts where (nearly) every
// sampled record holds a blank just before, or a line begins, and many hold
// text; a free-text field, whose words begin at a place in some records while
// others run through it, stays one column. At most nine columns, those named
// by a header word first; a column that no header word names and that
// follows one holding the same word in every record is merged into it.
// Captions are the header words standing within two characters of a column's
// first character ("A/B" over a column and the unnamed one after it names
// both), else "Column<n>"; unique ignoring case and free of "=". Starts are
// where the values begin, but the second column starts at the blank before
// them, as the first column takes the character at the second's start. A
// proposal has two columns at least (a run cannot cut with one): when the
// text shows one field, the second starts past the longest record or line.
//
// A source that holds all its lines is also sampled further on; any other is
// read forwards from its first line, a few thousand lines at most. Below a
// few dozen records the proposal is a guess more often.
LayoutProposal proposeLayout(LineSource &lines);

// The proposal as a settings file holds it: one layout row "caption=start"
// per column, the counts and the widths as text.
SettingsValues settingsOf(const LayoutProposal &proposal);

} // namespace lornet
