#include "batch/record_starts.hpp"

namespace draveth {

RecordStartScanner::RecordStartScanner(std::uint64_t offset, std::int64_t headerLines,
                                       std::uint64_t target)
    : offset_(offset), headers_(headerLines), target_(target) {}

void RecordStartScanner::Pass(std::string_view bytes, const Sink& out) {
  if (out && !bytes.empty()) out(bytes);
}

void RecordStartScanner::LookFor(std::uint64_t target) {
  found_ = false;
  target_ = target;
}

std::size_t RecordStartScanner::Feed(std::string_view bytes, const Sink& out) {
  if (found_) return 0;
  std::size_t passFrom = 0;  // bytes before it have been passed or held
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  auto endHolding = [&](std::size_t upTo) {
    // The held line is not the record start: it belongs to the part.
    Pass(held_, out);
    held_.clear();
    Pass(bytes.substr(passFrom, upTo - passFrom), out);
    passFrom = upTo;
    holding_ = false;
  };
  while (i < n) {
    const char c = bytes[i];
    if (betweenLines_) {
      if (c == '\n' && afterCr_) {
        afterCr_ = false;
        ++i;
        continue;
      }
      afterCr_ = false;
      betweenLines_ = false;
      lineHasHeader_ = false;
      lineStart_ = offset_ + i;
      if (holding_) endHolding(i);
      if (lineStart_ >= target_) {
        // Bytes before this line go out now; the line waits until its fate is known.
        Pass(bytes.substr(passFrom, i - passFrom), out);
        passFrom = i;
        holding_ = true;
      }
    }
    if (c == '\n' || c == '\r') {
      betweenLines_ = true;
      afterCr_ = c == '\r';
      ++i;
      continue;
    }
    if (c == '>' && !lineHasHeader_) {
      lineHasHeader_ = true;
      if (holding_ && headers_ >= 1) {
        // A header line that is not the first one, at or after the target: found.
        held_.clear();
        holding_ = false;
        found_ = true;
        foundAt_ = lineStart_;
        foundHeaders_ = headers_;
        ++headers_;
        offset_ += i + 1;
        return i + 1;
      }
      ++headers_;
      if (holding_) endHolding(i);
    }
    ++i;
  }
  if (holding_) {
    held_.append(bytes.substr(passFrom));
  } else {
    Pass(bytes.substr(passFrom), out);
  }
  offset_ += n;
  return n;
}

void RecordStartScanner::Finish(const Sink& out) {
  Pass(held_, out);
  held_.clear();
  holding_ = false;
}

std::uint64_t PartTarget(std::uint64_t size, int index, int count) {
  // size * index / count without overflow for any file size (index <= count <= 10^6).
  const auto i = static_cast<std::uint64_t>(index);
  const auto c = static_cast<std::uint64_t>(count);
  return size / c * i + size % c * i / c;
}

}  // namespace draveth
