// The bytes of an input file, plain or compressed, read in large blocks. Standard library and
// htslib, no Qt.
//
// Compression is recognised by the first bytes, never by the file name: plain gzip is
// decompressed by ISA-L's inflate (GzipInflate, several times faster than zlib); BGZF
// (bgzip) goes through htslib's BGZF reader, which decompresses it on several threads and
// seeks through its index. Other compressed formats (bzip2, xz, zstd, zip) are refused by
// name. A regular file of plain text is read directly; a stream of plain text or BGZF goes
// through an htslib BGZF handle (which reads plain text as it is). A reader that starts at a
// byte offset (or a BGZF virtual offset from a .gzi index) needs only a seek.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

struct BGZF;
struct hFILE;

namespace draveth {

class GzipInflate;

enum class InputFormat { kPlain, kGzip, kBgzf };

// Asked now and then while reading waits for a stream: true ends the reading (as an end of
// the input). May be called from another thread.
using ReadCancelled = std::function<bool()>;

class InputSource {
 public:
  // Opens `path` ("-" is standard input). `threads`: BGZF decompression threads (0 or 1:
  // none besides the caller). Throws TextFileError naming the file and the reason.
  // With `cancelled`, a stream (a pipe, a terminal) is read through a thread that waits for
  // its data in short steps and asks `cancelled` between them, so that a job waiting for
  // input can still be cancelled; when it returns true the input ends there.
  // `start`: the first text byte to read (an offset into the decompressed text). A plain
  // file seeks to it; a BGZF file seeks through its htslib index `path`.gzi, which must exist
  // (TextFileError otherwise); gzip cannot start past 0 (TextFileError).
  explicit InputSource(const std::string& path, int threads = 0, ReadCancelled cancelled = {},
                       std::uint64_t start = 0);
  ~InputSource();
  InputSource(const InputSource&) = delete;
  InputSource& operator=(const InputSource&) = delete;

  // Up to `capacity` bytes of text (decompressed); 0 at the end. Throws TextFileError: a read
  // error, or a corrupt or truncated compressed stream.
  std::size_t Read(char* buffer, std::size_t capacity);

  // Records the BGZF blocks as they are read, for BgzfIndexBytes. Call before the first Read,
  // on a BGZF source opened with 0 or 1 threads. Throws TextFileError.
  void RecordBgzfIndex();
  // Once everything has been read: the bytes of htslib's index of the blocks read (the .gzi
  // file), for the caller to write with its other outputs. Throws TextFileError.
  std::string BgzfIndexBytes();

  InputFormat format() const noexcept { return format_; }
  // The name for messages: the path, or "standard input".
  const std::string& name() const noexcept { return name_; }
  // A regular file (its size is known and reading it never waits for a writer).
  bool IsRegularFile() const noexcept { return size_.has_value(); }
  // Size of the file as stored (compressed bytes for a compressed file); absent for a stream.
  std::optional<std::uint64_t> StoredSize() const noexcept { return size_; }
  // Stored bytes consumed so far (compressed bytes for a compressed file). Any thread.
  std::uint64_t StoredBytesRead() const noexcept {
    return storedRead_.load(std::memory_order_relaxed);
  }

 private:
  void Refuse(const std::string& reason);
  // A regular file that is plain text is read with read(2), without htslib (whose loading
  // would cost a short job more than its reading). False for compressed data.
  bool OpenPlainFile(std::uint64_t start);
  std::size_t ReadPlainFile(char* buffer, std::size_t capacity);
  // Plain gzip from the descriptor (a regular file) or from `hfile_` (a stream whose first
  // bytes htslib has already taken in to recognise it).
  void StartGzip();
  std::size_t ReadGzip(char* buffer, std::size_t capacity);
  void SeekTo(const std::string& path, std::uint64_t start);
  void StartRelay(int streamFd, ReadCancelled cancelled);
  void StopRelay();

  std::string name_;
  int fd_ = -1;
  BGZF* bgzf_ = nullptr;
  hFILE* hfile_ = nullptr;
  std::unique_ptr<GzipInflate> gzip_;
  InputFormat format_ = InputFormat::kPlain;
  std::optional<std::uint64_t> size_;
  std::atomic<std::uint64_t> storedRead_{0};
  // The relay of a cancellable stream: copies the stream into a socket that htslib reads.
  std::thread relay_;
  std::atomic<bool> relayStop_{false};
  std::atomic<int> relayError_{0};
  std::atomic<bool> relayCancelled_{false};  // the relay ended on a cancel
};

// The words for a format in messages: "plain text", "gzip", "BGZF".
const char* InputFormatName(InputFormat format);

}  // namespace draveth
