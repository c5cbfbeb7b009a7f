// One piece of a plain text, found without reading the text before it: the piece [from, to)
// holds the records whose start (see record_starts.hpp) lies in it, each with its whole text,
// which may run past `to`. So several readers can each take a byte range of a file and
// score its records, every record scored by exactly one of them. Standard library only, no
// I/O.
//
// The bytes are read from ReadOffset() on: from `from - 1` (the byte before the piece tells
// whether a line starts at `from`), and again from a record's start when its start line began
// before the bytes in hand (its ">" came late in a long line).
//
// The header lines before the piece need not be known. Then every header line is taken for a
// record start; the text's first header line, which is no record start (text before it
// belongs to record 1), is told apart only once they are known: with none before the piece,
// its first record is not one. How many header lines start in the piece is known once the
// scan has passed `to`; added up over the pieces before, that is what a later piece needs.
#pragma once

#include <cstdint>
#include <string_view>

#include "batch/record_starts.hpp"

namespace draveth {

class RecordRange {
 public:
  using Sink = RecordStartScanner::Sink;

  // What the scan is for: the piece's records, or only the count of its header lines (it then
  // ends as soon as the scan has passed `to`, without reading the last record to its end).
  enum class Purpose { kRecords, kCount };

  // A piece to the end of the text.
  static constexpr std::uint64_t kToTheEnd = UINT64_MAX;

  // `from` < `to`. `headerLinesBefore`: the header lines that start before `from` (0 when
  // `from` is 0), or -1 when not known.
  RecordRange(std::uint64_t from, std::uint64_t to, std::int64_t headerLinesBefore,
              Purpose purpose = Purpose::kRecords);

  // Where the next bytes fed must start.
  std::uint64_t ReadOffset() const noexcept { return readOffset_; }

  // Scans bytes that start at ReadOffset(). Hands the bytes of the piece's records to `out`,
  // in order: the first record's from its start; after the last one, the bytes of the next
  // start line before its ">" (the consumer drops them as a partial line). Returns how many
  // were taken: all, or fewer once Ended() or when ReadOffset() has moved back (a start line
  // that began before these bytes: feed again from there).
  std::size_t Feed(std::string_view bytes, const Sink& out = {});
  // The text ended at ReadOffset(): every line is known.
  void EndOfText() noexcept;

  // No more bytes are needed (or the text has ended).
  bool Ended() const noexcept { return ended_; }
  // The piece's first record start has been found; its offset and the header lines before it
  // (as counted from headerLinesBefore; from a guess of 1 when that was not known).
  bool HasRecords() const noexcept { return stage_ == Stage::kRecords; }
  std::uint64_t FirstStart() const noexcept { return firstStart_; }
  std::int64_t RecordsBefore() const noexcept { return recordsBefore_; }
  // The first record ended at a record start at or after `to` (not at the text's end).
  bool EndedAtRecordStart() const noexcept { return endedAtStart_; }

  // The header lines whose line starts in [from, to), once Counted().
  bool Counted() const noexcept { return counted_; }
  std::int64_t HeaderLines() const noexcept { return headerLines_; }

 private:
  std::size_t Align(std::string_view bytes);
  std::size_t Scan(std::string_view bytes, const Sink& out);
  void CountIfStopped();

  enum class Stage { kAlign, kFirstStart, kRecords };

  std::uint64_t from_;
  std::uint64_t to_;
  std::int64_t assumedBefore_;  // the header lines before the scan's first line
  Purpose purpose_;
  Stage stage_;
  RecordStartScanner scanner_{0, 0, 0};
  std::uint64_t readOffset_;
  // Bytes before this go straight to `out` (a start line read again).
  std::uint64_t passThrough_ = 0;
  bool whole_ = false;  // the whole text: nothing to scan
  bool ended_ = false;
  bool endedAtStart_ = false;
  bool counted_ = false;
  std::uint64_t firstStart_ = 0;
  std::int64_t recordsBefore_ = 0;
  std::int64_t headerLines_ = 0;
};

}  // namespace draveth
