// Record splitting of the batch scorer: input lines into record texts. Plain text rules, not a
// full FASTA parser: a record starts at any line that holds a ">". No Qt, no I/O.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace draveth {

// Number of lines holding at least one ">" (a line counts once).
std::int32_t CountRecords(const std::vector<std::string>& lines);

// The record texts (FGeneList), never empty; its size is the record total (FGeneTotal).
// With at most one header line: one record, the whole text with every line ended by CR LF.
// Otherwise one record per header line: the header line plus LF, then the following lines
// glued together without separators; lines before the first header go to the first record.
// (RecordCutter gives the same records as the lines arrive.)
std::vector<std::string> SplitRecords(const std::vector<std::string>& lines);

}  // namespace draveth
