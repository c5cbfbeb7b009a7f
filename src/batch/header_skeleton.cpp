#include "batch/header_skeleton.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "batch/stretch_tokens.hpp"
#include "text/file_error.hpp"
#include "text/line_decoder.hpp"

namespace draveth {

namespace {

// How far around a byte the rules look at the text stays as it is: more than the two
// characters (of up to four bytes) that the Name rule skips next to "|" and "[".
constexpr std::uint64_t kReach = 16;
// The header's first bytes stay: six characters of up to four bytes, and "UniRef".
constexpr std::uint64_t kHeadBytes = 32;
// Bytes held back undecided: a mark found later may still reach this far back.
constexpr std::size_t kHeldBack = 64;
// UniProt's tags, each found at its "=".
constexpr std::array<std::string_view, 9> kTags = {
    " OS=", " OX=", " GN=", " PE=", " SV=", " Tax=", " TaxID=", " RepID=", " n="};

std::string TemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

}  // namespace

HeaderStretches::HeaderStretches() {
  // Unlinked at once: nothing is left behind, whatever ends the program.
  fd_ = ::open(TemporaryFolder().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

HeaderStretches::~HeaderStretches() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t HeaderStretches::Open() {
  const std::lock_guard lock(mutex_);
  stretches_.push_back({size_, 0, false});
  return stretches_.size() - 1;
}

void HeaderStretches::Append(std::string_view bytes) {
  const std::lock_guard lock(mutex_);
  if (fd_ >= 0) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n =
          ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(size_ + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // The temporary file failed (a full disk): what it holds is read back into memory.
        std::string held(size_ + done, '\0');
        const ssize_t back = ::pread(fd_, held.data(), held.size(), 0);
        if (back != static_cast<ssize_t>(held.size())) {
          throw TextFileError("a temporary file", SystemReason(errno), true);
        }
        ::close(fd_);
        fd_ = -1;
        inMemory_ = std::move(held);
        inMemory_.append(bytes.substr(done));
        break;
      }
      done += static_cast<std::size_t>(n);
    }
  } else {
    inMemory_.append(bytes);
  }
  size_ += bytes.size();
  stretches_.back().length += bytes.size();
}

void HeaderStretches::MarkWindows1252From(std::size_t first) {
  const std::lock_guard lock(mutex_);
  for (std::size_t i = first; i < stretches_.size(); ++i) stretches_[i].windows1252 = true;
}

std::string HeaderStretches::Bytes(std::size_t index) const {
  const std::lock_guard lock(mutex_);
  const Stretch& stretch = stretches_.at(index);
  std::string bytes;
  if (fd_ >= 0) {
    bytes.resize(stretch.length);
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::pread(fd_, bytes.data() + done, bytes.size() - done,
                                static_cast<off_t>(stretch.offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw TextFileError("a temporary file", SystemReason(errno), false);
      done += static_cast<std::size_t>(n);
    }
  } else {
    bytes = inMemory_.substr(stretch.offset, stretch.length);
  }
  if (!stretch.windows1252) return bytes;
  std::string text;
  AppendCp1252AsUtf8(text, bytes);
  return text;
}

HeaderSkeleton::HeaderSkeleton(std::shared_ptr<HeaderStretches> stretches)
    : stretches_(std::move(stretches)) {
  text_.Cover(0, kHeadBytes - 1);
}

void HeaderSkeleton::Add(std::string_view bytes) {
  std::string& held = text_.Held();
  const std::size_t from = held.size();
  for (const char c : bytes) {
    if (c != '>') held.push_back(c);
  }
  FindMarks(from);
  if (held.size() > kHeldBack) Decide(held.size() - kHeldBack);
}

void HeaderSkeleton::FindMarks(std::size_t from) {
  const std::string& held = text_.Held();
  for (std::size_t i = from; i < held.size(); ++i) {
    const char c = held[i];
    const std::uint64_t at = text_.PositionOf(i);
    std::uint64_t first = at;
    if (c == kStretchMark) ownTokenByte_ = true;
    if (c == '|') blankCounts_ = true;
    if (c == ' ' && blankCounts_) {
      blankCounts_ = false;
    } else if (c == '=') {
      const std::string_view before = std::string_view(held).substr(0, i + 1);
      for (const std::string_view tag : kTags) {
        if (before.ends_with(tag)) first = std::min(first, at + 1 - tag.size());
      }
      if (first == at) continue;
    } else if (c != '|' && c != '[' && c != ']' && c != '_') {
      continue;
    }
    text_.Cover(first >= kReach ? first - kReach : 0, at + kReach);
  }
}

// Settles the held bytes before `upTo`: kept as they stand where covered, else into a stretch.
void HeaderSkeleton::Decide(std::size_t upTo) {
  text_.Settle(
      upTo, [this](std::string_view bytes) { KeepAsItStands(bytes); },
      [this](std::string_view bytes) { ToStretch(bytes); });
}

// A byte 0x01 of the header's own goes to a stretch, so that every 0x01 of the skeleton is a
// token's.
void HeaderSkeleton::KeepAsItStands(std::string_view bytes) {
  for (std::size_t mark = bytes.find(kStretchMark); mark != std::string_view::npos;
       mark = bytes.find(kStretchMark)) {
    KeepAsItStands(bytes.substr(0, mark));
    ToStretch(bytes.substr(mark, 1));
    bytes.remove_prefix(mark + 1);
  }
  skeleton_.append(bytes);
  stretchOpen_ = false;
}

void HeaderSkeleton::ToStretch(std::string_view bytes) {
  if (bytes.empty()) return;
  if (!stretchOpen_) {
    const std::size_t index = stretches_->Open();
    if (firstStretch_ == kNoStretch) firstStretch_ = index;
    AppendStretchToken(skeleton_, index);
    stretchOpen_ = true;
  }
  stretches_->Append(bytes);
}

HeaderSkeleton::Result HeaderSkeleton::Finish(bool validUtf8) {
  Decide(text_.Held().size());
  if (!validUtf8 && firstStretch_ != kNoStretch) stretches_->MarkWindows1252From(firstStretch_);
  if (!validUtf8) {
    std::string transcoded;
    AppendCp1252AsUtf8(transcoded, skeleton_);
    skeleton_.swap(transcoded);
  }
  if (!ownTokenByte_) return {std::move(skeleton_), true};
  // The header holds a byte the tokens use: it is given back whole.
  ExpandHeaderTokens(skeleton_, *stretches_);
  return {std::move(skeleton_), false};
}

void ExpandHeaderTokens(std::string& text, const HeaderStretches& stretches) {
  std::size_t at = text.find(kStretchMark);
  if (at == std::string::npos) return;
  std::string expanded(text, 0, at);
  while (at < text.size()) {
    if (text[at] == kStretchMark && at + kStretchTokenBytes <= text.size()) {
      expanded += stretches.Bytes(StretchTokenIndex(std::string_view(text).substr(at)));
      at += kStretchTokenBytes;
    } else {
      expanded.push_back(text[at++]);
    }
  }
  text.swap(expanded);
}

}  // namespace draveth
