// Cutting a plain text into pieces of whole records as it is read once, in order: a record
// start about every `chunkBytes` bytes and the records before it, so that every piece can be
// scored by itself with its records' numbers in the whole input (the seeded MRS test draws
// record N's shuffles from stream N). The web page hands the pieces to its workers as it
// reads them. Record starts as RecordStartScanner finds them. Standard library only, no I/O.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "batch/record_starts.hpp"

namespace draveth {

// A piece's first byte (a record start) and the records before it.
struct ChunkStart {
  std::uint64_t offset;
  std::int64_t recordsBefore;
};

class ChunkCutter {
 public:
  // The first piece starts at 0; each next one at the first record start at least
  // `chunkBytes` (> 0) past the start of the one before.
  explicit ChunkCutter(std::uint64_t chunkBytes);

  // The next bytes of the text, in order from offset 0. Returns the piece starts found in
  // them, in order. A start can lie before these bytes (a start line whose ">" comes late),
  // but never before the previous start found.
  const std::vector<ChunkStart>& Feed(std::string_view bytes);

 private:
  std::uint64_t chunkBytes_;
  RecordStartScanner scanner_;
  std::vector<ChunkStart> found_;
};

}  // namespace draveth
