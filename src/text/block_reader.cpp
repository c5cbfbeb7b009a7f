#include "text/block_reader.hpp"

#include <algorithm>

namespace draveth {

namespace {
// Blocks decompressed ahead: enough that the decompressing thread, the slowest stage of a gzip
// run, never waits while the scoring threads are busy for a moment (with three it waited 0.04
// to 0.07 s of a 1.4 s run of 200 MB; with eight, at most 0.006 s).
constexpr std::size_t kReadAheadBuffers = 8;
}  // namespace

BlockReader::BlockReader(const std::string& path, int threads, ReadCancelled cancelled,
                         std::uint64_t start)
    : source_(path, threads, std::move(cancelled), start) {
  // Decompressing is the slow part of reading; a plain file reads faster than it is cut.
  // Streams are read by the caller, so that no thread is left blocked on a pipe.
  readAhead_ = source_.IsRegularFile() && source_.format() != InputFormat::kPlain;
  buffers_.resize(readAhead_ ? kReadAheadBuffers : 1);
  // A small plain file needs no more than its size (it may still grow: then more blocks).
  std::size_t capacity = kBlockBytes;
  if (!readAhead_ && source_.StoredSize()) {
    capacity = static_cast<std::size_t>(
        std::clamp<std::uint64_t>(*source_.StoredSize(), 1, std::uint64_t{kBlockBytes}));
  }
  for (Buffer& buffer : buffers_) {
    buffer.bytes = std::make_unique_for_overwrite<char[]>(capacity);
    buffer.capacity = capacity;
  }
  if (!readAhead_) return;
  for (std::size_t i = 0; i < buffers_.size(); ++i) free_.push_back(i);
  thread_ = std::thread([this] { ReadAhead(); });
}

BlockReader::~BlockReader() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

std::size_t BlockReader::FillBuffer(Buffer& buffer) {
  std::size_t size = 0;
  while (size < buffer.capacity) {
    const std::size_t n = source_.Read(buffer.bytes.get() + size, buffer.capacity - size);
    if (n == 0) break;
    size += n;
    // A stream hands over what it has: do not wait for a full block.
    if (!source_.IsRegularFile()) break;
  }
  return size;
}

void BlockReader::ReadAhead() {
  for (;;) {
    std::size_t index = 0;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return stop_ || !free_.empty(); });
      if (stop_) return;
      index = free_.front();
      free_.pop_front();
    }
    Filled filled{index, 0};
    std::exception_ptr error;
    try {
      filled.size = FillBuffer(buffers_[index]);
    } catch (...) {
      error = std::current_exception();
    }
    {
      std::lock_guard lock(mutex_);
      if (error) {
        error_ = error;
      } else {
        filled_.push_back(filled);
      }
    }
    changed_.notify_all();
    if (error || filled.size == 0) return;
  }
}

std::string_view BlockReader::Next() {
  if (!readAhead_) {
    if (ended_) return {};
    const std::size_t size = FillBuffer(buffers_[0]);
    ended_ = size == 0;
    return std::string_view(buffers_[0].bytes.get(), size);
  }
  std::unique_lock lock(mutex_);
  if (handedOut_ >= 0) {
    free_.push_back(static_cast<std::size_t>(handedOut_));
    handedOut_ = -1;
    changed_.notify_all();
  }
  if (ended_) return {};
  changed_.wait(lock, [this] { return error_ || !filled_.empty(); });
  if (filled_.empty()) std::rethrow_exception(error_);
  const Filled filled = filled_.front();
  filled_.pop_front();
  if (filled.size == 0) {
    ended_ = true;
    return {};
  }
  handedOut_ = static_cast<std::ptrdiff_t>(filled.buffer);
  return std::string_view(buffers_[filled.buffer].bytes.get(), filled.size);
}

}  // namespace draveth
