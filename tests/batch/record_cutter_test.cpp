// Records cut from lines as they arrive equal SplitRecords of all the lines, however the taking
// of records interleaves with the cutting, also for records large enough to be moved out of the
// cutter's buffer rather than copied.
#include "batch/record_cutter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/record_split.hpp"

namespace draveth {
namespace {

enum class Taking { kAfterEveryLine, kOneAfterEveryLine, kAtTheEnd };

std::vector<std::string> Cut(const std::vector<std::string>& lines, Taking taking) {
  RecordCutter cutter;
  std::vector<std::string> records;
  // One string reused for every record, as the reader's callers do.
  std::string record = "stale text that must not show";
  auto take = [&](bool all) {
    while (cutter.TakeRecord(record)) {
      records.push_back(record);
      if (!all) break;
    }
  };
  for (const std::string& line : lines) {
    cutter.AddLine(line);
    if (taking != Taking::kAtTheEnd) take(taking == Taking::kAfterEveryLine);
  }
  cutter.Finish();
  take(true);
  return records;
}

TEST(RecordCutter, GivesSplitRecordsHoweverTheTakingInterleaves) {
  const std::string big(std::size_t{3} << 19, 'M');  // over a megabyte
  const std::vector<std::vector<std::string>> inputs = {
      {},
      {"MKV", "ACD"},
      {"pre", ">a", "MK", "", ">b", ">c", "GH"},
      {"x>y", "AC", "DE", ">z"},
      {">huge", big, big, ">small", "MK", ">next", "GH"},
      {">one", "AC", ">huge", big, ">after", "KL"},
      {"headerless", big, big},
      {">only header", big},
  };
  for (const auto& lines : inputs) {
    const std::vector<std::string> expected = SplitRecords(lines);
    for (Taking taking : {Taking::kAfterEveryLine, Taking::kOneAfterEveryLine, Taking::kAtTheEnd}) {
      SCOPED_TRACE(std::to_string(lines.size()) + " lines, taking " +
                   std::to_string(static_cast<int>(taking)));
      const std::vector<std::string> records = Cut(lines, taking);
      EXPECT_TRUE(records == expected)
          << records.size() << " records, " << expected.size() << " expected";
    }
  }
}

}  // namespace
}  // namespace draveth
