// An input file's text bytes in large blocks from reused buffers (see InputSource). A
// compressed regular file is decompressed ahead on a thread of its own, so that reading
// overlaps with whatever the caller does with the blocks. Standard library and htslib.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "text/input_source.hpp"

namespace draveth {

class BlockReader {
 public:
  // Opens `path` ("-" is standard input); `threads`, `cancelled` and `start` as for
  // InputSource. Throws TextFileError.
  explicit BlockReader(const std::string& path, int threads = 0, ReadCancelled cancelled = {},
                       std::uint64_t start = 0);
  // Stops reading ahead and waits for that thread.
  ~BlockReader();
  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;

  // The next block; empty at the end. Valid until the next call. Throws TextFileError.
  std::string_view Next();

  const InputSource& source() const noexcept { return source_; }

  // Bytes per block (the last block of a file may be shorter).
  static constexpr std::size_t kBlockBytes = std::size_t{256} << 10;

 private:
  struct Filled {
    std::size_t buffer = 0;
    std::size_t size = 0;
  };
  // Storage left uninitialised: zeroing megabytes that are overwritten anyway cost a short
  // file's reading several times over.
  struct Buffer {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
  };
  std::size_t FillBuffer(Buffer& buffer);
  void ReadAhead();

  InputSource source_;
  std::vector<Buffer> buffers_;
  // Reading ahead (compressed regular files): buffers move free -> filled -> handed out.
  bool readAhead_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::size_t> free_;
  std::deque<Filled> filled_;
  std::ptrdiff_t handedOut_ = -1;
  bool ended_ = false;
  bool stop_ = false;
  std::exception_ptr error_;
  std::thread thread_;
};

}  // namespace draveth
