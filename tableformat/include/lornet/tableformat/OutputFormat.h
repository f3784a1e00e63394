#pragma once

namespace lornet {

// csv: RFC 4180 (CR LF after each row, a field quoted when it holds a comma,
// quote, CR or LF). tsv: tab-separated, LF after each row, with backslash,
// tab, CR and LF written as \\, \t, \r, \n. json: JSON Lines, each row an
// array of strings. All three in UTF-8.
enum class OutputFormat { Csv, Tsv, Json };

} // namespace lornet
