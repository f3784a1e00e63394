#pragma once

#include "lornet/analysis/LogDamage.h"
#include "lornet/analysis/LogShape.h"
#include "lornet/cli/CutOptions.h"
#include "lornet/tableformat/ByteSink.h"

#include <optional>

class QFile;

namespace lornet {

// Bytes read from the file at a time: a block of about a thousand records,
// enough that handing blocks between threads costs little, few enough that
// the blocks in flight stay small. (Measured on 1,000,000 records over 15
// threads: 128 KB was a third slower, 512 KB no faster and took 20 MB more;
// on two cores, since this thread runs jobs while it waits, 512 KB is no
// faster either.)
inline constexpr qsizetype DefaultCutBlockSize = 256 * 1024;

// Cuts one regular text file into rows over several threads, writing what a
// cut through the streaming reader writes (rows, or the rows that pass the
// filter; not a summary). This thread reads the file in blocks of whole lines
// and shows every line to the damage inspector in order; workers find each
// block's lines and cut and encode the records that begin in it; the rows are
// written in the order of the file. While this thread waits, it runs the
// workers' jobs too. The blocks stay bytes: rows written as they are are cut
// and encoded straight from them, and only a filter's run reads them widened
// to UTF-16, a line at a time.
//
// The blocks are decoded as ASCII, which reads the same in every encoding of
// a file without a byte-order mark. At the first block that holds another
// byte, or a line of more than a megabyte (which the streaming reader holds
// only the start of), the rest of the file is read through the streaming
// reader from there, so it decodes exactly as the whole file would. When the
// first block is such a block, nothing has been written and nothing is
// returned: the caller cuts the file its usual way (the file is back at its
// start).
//
// `file` is open, unbuffered, at its start, and can seek. Throws
// lornet::Error as the cut does; a failed read is reported as the streaming
// reader reports it.
std::optional<DamageFindings> cutFileInBlocks(const CutOptions &options, const SettingsValues &settings,
                                              const LogShape &shape, QFile &file, ByteSink &output,
                                              qsizetype blockSize = DefaultCutBlockSize);

} // namespace lornet
