// Record splitting as the lines arrive: the same record texts as SplitRecords, for an input
// of any size, with only the record being cut in memory. No Qt, no I/O.
//
// The rule of an input with at most one header line (one record: the whole text, every line
// ended by CR LF) cannot be decided before a second header line or the end: until then the
// first record is kept in that form, and turned into the other when a second header arrives.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace draveth {

class RecordCutter {
 public:
  // The next input line, without its line break.
  void AddLine(std::string_view line);
  // The input is known to hold at least two header lines, although fewer may reach this
  // cutter (a part of a larger input): the many-records rule applies from here on, also to
  // what has been cut so far.
  void ManyRecords();
  // No more lines: the last record is ready.
  void Finish();
  // Moves the next finished record, in input order, into `record`; false when none is ready.
  // The storage `record` held is kept to cut later records in.
  bool TakeRecord(std::string& record);
  // Lines holding ">" so far (CountRecords of the lines so far).
  std::int64_t HeaderLines() const noexcept { return headerLines_; }
  // Bytes of the record being cut (to bound what is held in memory).
  std::size_t PendingBytes() const noexcept { return current_.size(); }

 private:
  std::int64_t headerLines_ = 0;
  bool many_ = false;
  std::string current_;
  std::deque<std::string> ready_;
  // Storage given back by TakeRecord, a bounded number of buffers of bounded size.
  static constexpr std::size_t kSpareBuffers = 256;
  static constexpr std::size_t kLargestSpareBytes = std::size_t{1} << 20;
  std::vector<std::string> spare_;
  std::string SpareBuffer();
  bool finished_ = false;
};

}  // namespace draveth
