// Record splitting as the lines arrive: the same record texts as SplitRecords, for an input
// of any size, with only the records of the latest block in memory. No Qt, no I/O.
//
// The rule of an input with at most one header line (one record: the whole text, every line
// ended by CR LF) cannot be decided before a second header line or the end: until then the
// first record is kept in that form, and turned into the other when a second header arrives.
//
// Records are cut back to back into one buffer that is reused for the whole input, and
// copied out into the caller's reused string: no allocation per record once the buffers have
// grown to the input's usual sizes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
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
  // The next finished record, in input order, into `record` (whose storage is reused); false
  // when none is ready. A record over a megabyte is moved instead of copied: a huge record is
  // never held twice.
  bool TakeRecord(std::string& record);
  // Lines holding ">" so far (CountRecords of the lines so far).
  std::int64_t HeaderLines() const noexcept { return headerLines_; }
  // Bytes of the record being cut (to bound what is held in memory).
  std::size_t PendingBytes() const noexcept { return cut_.size() - currentStart_; }

 private:
  void EndCurrentRecord();
  void MoveOutFront(std::string& record, std::size_t length);

  std::int64_t headerLines_ = 0;
  bool many_ = false;
  bool finished_ = false;
  // Finished records, then the one being cut (from currentStart_ on).
  std::string cut_;
  std::size_t currentStart_ = 0;
  // Finished records as (start, length) in cut_; those before nextReady_ are taken.
  std::vector<std::pair<std::size_t, std::size_t>> ready_;
  std::size_t nextReady_ = 0;
};

}  // namespace draveth
