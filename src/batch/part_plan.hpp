// Where part K of N of an input lies: parts are contiguous ranges of the (decompressed) text
// cut at record starts, of about equal size; part K holds the records that start in
// [K-1, K) * size / N (the last part: to the end), so every record belongs to exactly one
// part and a part may hold none. Standard library and htslib, no Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "batch/record_reader.hpp"

namespace draveth {

struct PartNumber {
  int k = 1;  // 1..n
  int n = 1;
};

// "K/N" with 1 <= K <= N <= 1,000,000; nothing for any other text.
std::optional<PartNumber> ParsePartNumber(std::string_view text);

struct PartPlan {
  bool empty = false;  // no record starts in the part's range
  RecordReader::Part range;
  bool indexUsed = false;          // the search started from the side file's nearest entry
  std::uint64_t bytesScanned = 0;  // text read to find the part's first record
};

// Plans part `part` of `input` (a regular file, plain or BGZF). Uses the side file of
// `draveth index` when there is one, else reads the text up to the part's start. Throws
// RefusedInputError (standard input, plain gzip, UTF-16 text, BGZF without its index, a stale
// index) or TextFileError (an unreadable input).
PartPlan PlanPart(const std::string& input, PartNumber part, int threads);

}  // namespace draveth
