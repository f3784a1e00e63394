#pragma once

#include "lornet/analysis/RowSink.h"
#include "lornet/cli/CutOptions.h"
#include "lornet/tableformat/ByteSink.h"

#include <QStringList>

#include <memory>

namespace lornet {

class RowWriter;

// Where a cut puts its rows, as the options ask: written as they are, only
// those that pass the filter, or counted into a summary of one column that is
// written at the end. Like the writer, nothing reaches the byte sink before
// the first row is complete, so a cut that fails before it writes nothing.
class CutRows
{
public:
    // Throws lornet::Error when the summarized caption names no column (the
    // command reports that as a usage error before cutting).
    // Without the header row (withHeader false) the rows are one part of a
    // table whose header another writer puts first; only for rows, not a summary.
    CutRows(const CutOptions &options, const SettingsValues &settings, ByteSink &output, bool withHeader = true);
    ~CutRows();
    CutRows(const CutRows &) = delete;
    CutRows &operator=(const CutRows &) = delete;

    RowSink &rows();
    // The writer itself when the rows are written as they are (no filter,
    // no summary), else nothing.
    RowWriter *plainWriter() { return m_filtering || m_summarizing ? nullptr : m_writer.get(); }
    // Completes the last row and writes what is still held (the summary).
    void finish();

private:
    class Filtering;
    class Summarizing;

    std::unique_ptr<RowWriter> m_writer;
    std::unique_ptr<Filtering> m_filtering;
    std::unique_ptr<Summarizing> m_summarizing;
};

} // namespace lornet
