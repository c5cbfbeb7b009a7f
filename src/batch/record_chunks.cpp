/*
 * Runs each block through one scanner, re-aimed after every hit, so a block can yield several
 * cuts.
 */
#include "batch/record_chunks.hpp"

namespace draveth {

ChunkCutter::ChunkCutter(std::uint64_t chunkBytes)
    : chunkBytes_(chunkBytes), scanner_(0, 0, chunkBytes) {}

const std::vector<ChunkStart>& ChunkCutter::Feed(std::string_view bytes) {
  found_.clear();
  while (!bytes.empty()) {
    bytes.remove_prefix(scanner_.Feed(bytes));
    if (!scanner_.Found()) break;
    found_.push_back({scanner_.Start(), scanner_.HeaderLinesBefore()});
    // Measured from the start found, not a fixed grid: with chunkBytes 100, a start at 130 makes
    // the next target 230.
    scanner_.LookFor(scanner_.Start() + chunkBytes_);
  }
  return found_;
}

}  // namespace draveth
