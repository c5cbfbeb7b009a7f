#include "batch/record_starts.hpp"

#include "text/byte_words.hpp"

namespace draveth {

namespace {

// The number of bytes from p on (at most n) that change nothing inside a line: none of them
// is a line break or a ">". Eight bytes at a time: most bytes are residues, and lines are
// short, so the first special byte is found directly rather than by testing each byte.
std::size_t OrdinaryBytes(const char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const std::uint64_t word = LoadWord(p + i);
    const std::uint64_t marks =
        BytesEqual(word, '>') | BytesEqual(word, '\n') | BytesEqual(word, '\r');
    if (marks != 0) return i + FirstMarkedByte(marks);
  }
  while (i < n && p[i] != '>' && p[i] != '\n' && p[i] != '\r') ++i;
  return i;
}

}  // namespace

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
  if (found_ || atStopLine_) return 0;
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Inside a line only breaks and ">" matter (most bytes are residues).
    if (!betweenLines_) {
      i += OrdinaryBytes(bytes.data() + i, n - i);
      if (i == n) break;
    }
    const char c = bytes[i];
    if (betweenLines_) {
      if (c == '\n' && afterCr_) {
        afterCr_ = false;
        continue;
      }
      afterCr_ = false;
      if (offset_ + i >= stopAt_) {
        atStopLine_ = true;
        Pass(bytes.substr(0, i), out);
        offset_ += i;
        return i;
      }
      betweenLines_ = false;
      lineHasHeader_ = false;
      lineStart_ = offset_ + i;
    }
    if (c == '\n' || c == '\r') {
      betweenLines_ = true;
      afterCr_ = c == '\r';
      continue;
    }
    if (c != '>' || lineHasHeader_) continue;
    lineHasHeader_ = true;
    if (lineStart_ >= target_ && headers_ >= 1) {
      // A header line that is not the first one, at or after the target: found.
      found_ = true;
      foundAt_ = lineStart_;
      foundHeaders_ = headers_;
      ++headers_;
      Pass(bytes.substr(0, i), out);
      offset_ += i + 1;
      return i + 1;
    }
    ++headers_;
  }
  Pass(bytes, out);
  offset_ += n;
  return n;
}

std::uint64_t PartTarget(std::uint64_t size, int index, int count) {
  // size * index / count without overflow for any file size (index <= count <= 10^6).
  const auto i = static_cast<std::uint64_t>(index);
  const auto c = static_cast<std::uint64_t>(count);
  return size / c * i + size % c * i / c;
}

}  // namespace draveth
