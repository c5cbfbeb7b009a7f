// Where the record cutter gives away the sequence text of a long record as it settles, so
// that the text need not be held (see RecordCutter::StreamLongRecords). No Qt, no I/O.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

namespace draveth {

class SequenceTextSink {
 public:
  virtual ~SequenceTextSink() = default;
  // The next bytes of the record's sequence text, raw as the record holds them (any letter
  // case, line breaks included). They hold no "_" and no " ".
  virtual void Add(std::string_view text) = 0;
  // A line begins that may yet turn out not to be the record's: remember where the text
  // stands (one mark at a time).
  virtual void Mark() = 0;
  // It was not: forget every byte added since the mark.
  virtual void BackToMark() = 0;
};

// Makes the sink of the next record that streams.
using SequenceSinkMaker = std::function<std::unique_ptr<SequenceTextSink>()>;

}  // namespace draveth
