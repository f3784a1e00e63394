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
LayoutProposal proposeLayout(LineSource &lines);

// The proposal as a settings file holds it: one layout row "caption=start"
// per column, the counts and the widths as text.
SettingsValues settingsOf(const LayoutProposal &proposal);

} // namespace lornet
