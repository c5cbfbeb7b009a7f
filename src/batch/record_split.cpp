/*
 * Counts header lines and splits lines held in memory by running a RecordCutter in order: add
 * every line, finish, then take records until none is left.
 */
#include "batch/record_split.hpp"

#include <algorithm>

#include "batch/record_cutter.hpp"
#include "text/text_ops.hpp"

namespace draveth {

// Gives 0 for text without a header line, where SplitRecords still returns one record.
std::int32_t CountRecords(const std::vector<std::string>& lines) {
  return static_cast<std::int32_t>(std::count_if(lines.begin(), lines.end(), [](const auto& line) {
    return CountOccurrences(">", line) > 0;
  }));
}

std::vector<std::string> SplitRecords(const std::vector<std::string>& lines) {
  RecordCutter cutter;
  for (const auto& line : lines) cutter.AddLine(line);
  cutter.Finish();
  std::vector<std::string> records;
  for (std::string record; cutter.TakeRecord(record);) records.push_back(std::move(record));
  return records;
}

}  // namespace draveth
