// Streaming gzip decompression through ISA-L's inflate (several times faster than zlib on
// the same data). Standard library and ISA-L, no Qt.
//
// Reads concatenated members (what `cat a.gz b.gz` and most parallel compressors write) as one
// stream. Every member's CRC-32 and length are checked. BGZF is gzip too and decompresses here
// as well; its index and threads stay with htslib.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>

namespace draveth {

// The compressed data is damaged, cut short or not gzip. what() is the reason alone, without a
// file name (the caller knows the file): "corrupt or truncated gzip data".
class GzipDataError : public std::runtime_error {
 public:
  GzipDataError() : std::runtime_error("corrupt or truncated gzip data") {}
};

class GzipInflate {
 public:
  // Fills `buffer` with up to `capacity` compressed bytes; 0 at the end of the input. May throw
  // (its exceptions pass through Read unchanged).
  using Source = std::function<std::size_t(unsigned char* buffer, std::size_t capacity)>;

  explicit GzipInflate(Source source);
  ~GzipInflate();
  GzipInflate(const GzipInflate&) = delete;
  GzipInflate& operator=(const GzipInflate&) = delete;

  // Up to `capacity` bytes of decompressed text; 0 only at the end of the last member. Throws
  // GzipDataError on a damaged or truncated stream, or trailing bytes that are not a member.
  std::size_t Read(char* buffer, std::size_t capacity);

  // Compressed bytes taken from the source so far.
  std::size_t CompressedBytesRead() const noexcept { return taken_; }

 private:
  bool Refill();
  void StartNextMember();

  struct State;
  Source source_;
  std::unique_ptr<State> state_;
  std::unique_ptr<unsigned char[]> input_;
  std::size_t taken_ = 0;
  bool sourceEnded_ = false;
  bool finished_ = false;
};

}  // namespace draveth
