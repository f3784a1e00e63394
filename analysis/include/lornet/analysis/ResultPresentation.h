#pragma once

#include <QString>

namespace lornet {

// What the analysis run does to the columns of a list that shows its rows.
// Columns are 0-based; a list that shows a fixed number of columns throws
// lornet::Error "Argument out of range" for any column it does not have.
class ResultPresentation
{
public:
    virtual ~ResultPresentation() = default;

    // While suspended the list need not repaint; changes show when drawing resumes.
    virtual void suspendDrawing() = 0;
    virtual void resumeDrawing() = 0;

    virtual int columnMinWidth(int column) const = 0;
    // A width of 0 or more, but not below the column's minimum; FitToContent
    // makes the column as wide as its widest cell text (the caption does not
    // count), never below the minimum.
    static constexpr int FitToContent = -1;
    virtual void setColumnWidth(int column, int width) = 0;
    virtual void setColumnCaption(int column, const QString &caption) = 0;
};

} // namespace lornet
