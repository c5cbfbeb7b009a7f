// Finding record starts in the raw bytes of an input, for cutting it into parts that hold
// whole records. Standard library only, no I/O.
//
// A record starts at offset 0 and at the start of every line that holds a ">", except the
// first such line (text before the first header line belongs to the first record). Lines end
// at LF, CR LF or CR, as the line decoder reads them; a ">" is the same byte in UTF-8 and in
// Windows-1252, so the raw bytes show the header lines (UTF-16 text is not cut this way).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace draveth {

class RecordStartScanner {
 public:
  using Sink = std::function<void(std::string_view bytes)>;

  // The first byte fed lies at `offset`, at the start of a line (or the input's start), with
  // `headerLines` header lines before it. Looks for the first record start at or after
  // `target` (which must be above 0: offset 0 is always a record start).
  RecordStartScanner(std::uint64_t offset, std::int64_t headerLines, std::uint64_t target);

  // Scans the next bytes. Returns how many were taken: all of them, or fewer when the record
  // start was found (the scan stops just past the ">" that shows it). The bytes taken are
  // handed to `out` (when given), in order, except that ">": so once found, `out` has also
  // had the start line's bytes before its ">" (from Start() on), which a consumer drops
  // (nothing is held back here, so a long line costs no memory).
  std::size_t Feed(std::string_view bytes, const Sink& out = {});

  bool Found() const noexcept { return found_; }
  // The record start found, and the header lines before it (= the records before it).
  std::uint64_t Start() const noexcept { return foundAt_; }
  std::int64_t HeaderLinesBefore() const noexcept { return foundHeaders_; }
  // After Found(): goes on looking for the next record start at or after `target`.
  void LookFor(std::uint64_t target);
  // The scan also stops where a line starts at or after `limit`, before taking that line's
  // first byte: every line before it is then known (its header lines counted). Called again
  // (UINT64_MAX: no stop), the scan goes on.
  void StopAtLineStart(std::uint64_t limit) noexcept {
    stopAt_ = limit;
    atStopLine_ = false;
  }
  // The scan has stopped at a line start at or after the limit of StopAtLineStart.
  bool AtStopLine() const noexcept { return atStopLine_; }
  // Header lines seen so far (the one at Start() included).
  std::int64_t HeaderLines() const noexcept { return headers_; }
  // Offset of the next byte to scan.
  std::uint64_t Offset() const noexcept { return offset_; }

 private:
  void Pass(std::string_view bytes, const Sink& out);

  std::uint64_t offset_;
  std::int64_t headers_;
  std::uint64_t target_;
  bool betweenLines_ = true;    // the next byte starts a line (unless it is the LF of a CR LF)
  bool afterCr_ = false;        // the last line ended with a CR
  bool lineHasHeader_ = false;  // the current line's ">" has been seen
  std::uint64_t lineStart_ = 0;
  bool found_ = false;
  std::uint64_t stopAt_ = UINT64_MAX;
  bool atStopLine_ = false;
  std::uint64_t foundAt_ = 0;
  std::int64_t foundHeaders_ = 0;
};

// Part `index` (0-based) of `count` begins with the first record start at or after this
// offset: about equal shares of `size` bytes.
std::uint64_t PartTarget(std::uint64_t size, int index, int count);

}  // namespace draveth
