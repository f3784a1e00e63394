#include "lornet/layoutdesign/LayoutProposal.h"

namespace lornet {

// A first stand-in: one column from position 1.
LayoutProposal proposeLayout(LineSource &)
{
    LayoutProposal proposal;
    proposal.columns.push_back({QStringLiteral("Column1"), 1});
    return proposal;
}

SettingsValues settingsOf(const LayoutProposal &proposal)
{
    SettingsValues values;
    for (const ProposedColumn &column : proposal.columns)
        values.layout.InsertRow(column.caption, QString::number(column.start), InsertPlacement::AtEnd);
    values.skipLinesText = QString::number(proposal.skipLines);
    values.dataLinesText = QString::number(proposal.dataLines);
    QStringList widths;
    for (qint32 width : proposal.lineWidths)
        widths << QString::number(width);
    values.lineWidthsText = widths.join(QStringLiteral(", "));
    return values;
}

} // namespace lornet
