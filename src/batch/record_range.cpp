#include "batch/record_range.hpp"

#include <algorithm>

namespace draveth {

RecordRange::RecordRange(std::uint64_t from, std::uint64_t to, std::int64_t headerLinesBefore,
                         Purpose purpose)
    : from_(from),
      to_(to),
      assumedBefore_(from == 0                ? 0
                     : headerLinesBefore >= 0 ? headerLinesBefore
                                              : 1),
      purpose_(purpose),
      stage_(Stage::kAlign),
      readOffset_(from == 0 ? 0 : from - 1) {
  if (from > 0) return;
  // Offset 0 is always a record start: the first record begins there.
  if (purpose == Purpose::kRecords) {
    whole_ = to == kToTheEnd;
    stage_ = Stage::kRecords;
  } else {
    stage_ = Stage::kFirstStart;
  }
  scanner_ = RecordStartScanner(0, 0, purpose == Purpose::kRecords ? to : UINT64_MAX);
  scanner_.StopAtLineStart(to);
}

std::size_t RecordRange::Feed(std::string_view bytes, const Sink& out) {
  if (ended_) return 0;
  if (whole_) {
    if (out && !bytes.empty()) out(bytes);
    readOffset_ += bytes.size();
    return bytes.size();
  }
  std::size_t taken = 0;
  if (stage_ == Stage::kAlign) {
    taken = Align(bytes);
    bytes.remove_prefix(taken);
  }
  if (stage_ == Stage::kAlign || ended_) return taken;
  return taken + Scan(bytes, out);
}

// The line holding `from` - 1 may have begun before the bytes read: its ">" would show a start
// before the piece. The scan starts at its break, seen as an empty line of its own, so that
// the line after it is the first one it weighs.
std::size_t RecordRange::Align(std::string_view bytes) {
  // Only a break before `to` can start a line in the piece.
  const std::uint64_t within = to_ - readOffset_;
  const std::string_view looked =
      bytes.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), within)));
  const std::size_t at = looked.find_first_of("\r\n");
  if (at == std::string_view::npos) {
    readOffset_ += looked.size();
    if (looked.size() == within) {
      // No line starts in the piece.
      counted_ = true;
      ended_ = true;
    }
    return looked.size();
  }
  readOffset_ += at;
  scanner_ = RecordStartScanner(readOffset_, assumedBefore_,
                                purpose_ == Purpose::kRecords ? from_ : UINT64_MAX);
  scanner_.StopAtLineStart(to_);
  stage_ = Stage::kFirstStart;
  return at;
}

std::size_t RecordRange::Scan(std::string_view bytes, const Sink& out) {
  std::size_t taken = 0;
  while (!bytes.empty() && !ended_) {
    if (passThrough_ > readOffset_) {
      // The start line read again, up to its ">", which the scan has seen.
      const auto n = static_cast<std::size_t>(
          std::min<std::uint64_t>(bytes.size(), passThrough_ - readOffset_));
      if (out) out(bytes.substr(0, n));
      bytes.remove_prefix(n);
      readOffset_ += n;
      taken += n;
      continue;
    }
    const std::uint64_t at = readOffset_;
    const std::size_t n = scanner_.Feed(bytes, stage_ == Stage::kRecords ? out : Sink{});
    readOffset_ += n;
    taken += n;
    const std::string_view scanned = bytes.substr(0, n);
    bytes.remove_prefix(n);
    if (scanner_.AtStopLine()) {
      CountIfStopped();
      if (stage_ != Stage::kRecords) {
        ended_ = true;  // no record start before `to`, or only the count was asked for
      } else {
        scanner_.StopAtLineStart(UINT64_MAX);  // the last record runs on to its end
      }
      continue;
    }
    if (!scanner_.Found()) continue;
    if (stage_ == Stage::kRecords) {
      // The next piece's first record: this piece's last one has ended.
      endedAtStart_ = true;
      ended_ = true;
      continue;
    }
    firstStart_ = scanner_.Start();
    recordsBefore_ = scanner_.HeaderLinesBefore();
    stage_ = Stage::kRecords;
    scanner_.LookFor(to_);
    if (firstStart_ >= at) {
      // Its start line up to its ">" is in these bytes.
      if (out) out(scanned.substr(static_cast<std::size_t>(firstStart_ - at)));
    } else {
      // It began in bytes fed before: read again from its start.
      passThrough_ = readOffset_;
      readOffset_ = firstStart_;
      return taken;
    }
  }
  return taken;
}

void RecordRange::CountIfStopped() {
  if (counted_) return;
  counted_ = true;
  headerLines_ = scanner_.HeaderLines() - assumedBefore_;
}

void RecordRange::EndOfText() noexcept {
  ended_ = true;
  if (stage_ == Stage::kAlign) counted_ = true;  // no line starts in the piece
  if (!whole_) CountIfStopped();
}

}  // namespace draveth
