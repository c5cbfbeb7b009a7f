#include "batch/sequence_tally.hpp"

#include <algorithm>
#include <array>

#include "batch/stretch_tokens.hpp"
#include "core/residues.hpp"
#include "text/accession_titles.hpp"

namespace draveth {

namespace {

// How far around a mark the text is kept as it stands: more than any title rule looks across
// a removal's join (a phrase of at most 17 letters on either side of it).
constexpr std::uint64_t kReach = 64;
constexpr std::string_view kPhraseHead = "COMPLETE";  // both closing phrases, then a blank
// Bytes held back undecided: a mark found later may still reach this far back.
constexpr std::size_t kHeldBack = kReach + kPhraseHead.size() + 24;

// Every byte the title rules cannot see: dropped by the cleaning, matches no rule.
constexpr char kOther = '\x7f';

// Each byte as the title rules see it: letters upper-cased, '_' and ' ' as they are, every
// other byte one that matches nothing.
constexpr std::array<char, 256> kNormalized = [] {
  std::array<char, 256> table{};
  for (int c = 0; c < 256; ++c) {
    char n = kOther;
    if (c >= 'a' && c <= 'z') n = static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || c == '_' || c == ' ') n = static_cast<char>(c);
    table[static_cast<std::size_t>(c)] = n;
  }
  return table;
}();

// Whether the cleaning keeps a normalized byte as a residue.
std::array<bool, 256> KeptTable() {
  std::array<bool, 256> table{};
  for (int c = 'A'; c <= 'Z'; ++c) {
    table[static_cast<std::size_t>(c)] =
        ResidueIndex(SubstituteAmbiguousResidue(static_cast<char>(c))) != 0;
  }
  return table;
}

std::int64_t CountKept(std::string_view normalized) {
  static const std::array<bool, 256> kKept = KeptTable();
  std::int64_t kept = 0;
  for (const char c : normalized) kept += kKept[static_cast<unsigned char>(c)];
  return kept;
}

}  // namespace

void SequenceTally::Add(std::string_view bytes) {
  const std::size_t from = work_.size();
  work_.resize(from + bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    work_[from + i] = kNormalized[static_cast<unsigned char>(bytes[i])];
  }
  const bool markBefore = accessionMark_;
  FindMarks(from);
  if (!markBefore) {
    const std::size_t mark =
        accessionMark_ ? work_.find("C_", from > 0 ? from - 1 : 0) + 1 : work_.size();
    beforeMark_ += CountKept(std::string_view(work_).substr(from, std::max(mark, from) - from));
  }
  if (work_.size() > kHeldBack) Decide(work_.size() - kHeldBack);
}

// Marks that end in work_[from..]: a "C_" (an accession's letters) and a "COMPLETE " (the
// head of either closing phrase).
void SequenceTally::FindMarks(std::size_t from) {
  for (std::size_t i = std::max<std::size_t>(from, 1); i < work_.size(); ++i) {
    const char c = work_[i];
    if (c == '_' && work_[i - 1] == 'C') {
      accessionMark_ = true;
      const std::uint64_t at = workStart_ + i;
      Cover(at >= kReach ? at - kReach : 0, at + kReach);
    } else if (c == ' ' && i >= kPhraseHead.size() &&
               std::string_view(work_).substr(i - kPhraseHead.size(), kPhraseHead.size()) ==
                   kPhraseHead) {
      const std::uint64_t head = workStart_ + i - kPhraseHead.size();
      Cover(head >= kReach ? head - kReach : 0, head + kPhraseHead.size() + 1 + 16 + kReach);
    }
  }
}

void SequenceTally::Cover(std::uint64_t first, std::uint64_t last) {
  // Marks arrive in text order, and each span reaches further back than the distance between
  // two marks' starts can shrink, so a new span starts inside or after the last one.
  if (!covered_.empty() && first <= covered_.back().last + 1) {
    covered_.back().first = std::min(covered_.back().first, first);
    covered_.back().last = std::max(covered_.back().last, last);
  } else {
    covered_.push_back({first, last});
  }
}

// Settles work_[0, upTo): kept as it stands where covered, else counted into a stretch.
void SequenceTally::Decide(std::size_t upTo) {
  const std::uint64_t end = workStart_ + upTo;
  std::uint64_t at = workStart_;
  std::size_t span = 0;
  while (at < end) {
    while (span < covered_.size() && covered_[span].last < at) ++span;
    const std::string_view rest(work_.data() + (at - workStart_), end - at);
    if (span < covered_.size() && covered_[span].first <= at) {
      const std::uint64_t stop = std::min(end, covered_[span].last + 1);
      Verbatim(rest.substr(0, stop - at));
      at = stop;
    } else {
      const std::uint64_t stop = span < covered_.size() ? std::min(end, covered_[span].first) : end;
      Stretch(rest.substr(0, stop - at));
      at = stop;
    }
  }
  covered_.erase(covered_.begin(), std::find_if(covered_.begin(), covered_.end(),
                                                [end](const Span& s) { return s.last >= end; }));
  work_.erase(0, upTo);
  workStart_ = end;
}

void SequenceTally::Verbatim(std::string_view bytes) {
  CloseStretch();
  total_ += CountKept(bytes);
  skeleton_.append(bytes);
}

void SequenceTally::Stretch(std::string_view bytes) {
  const std::int64_t kept = CountKept(bytes);
  total_ += kept;
  openStretch_ = std::max<std::int64_t>(openStretch_, 0) + kept;
}

void SequenceTally::CloseStretch() {
  if (openStretch_ < 0) return;
  AppendStretchToken(skeleton_, stretchCounts_.size());
  stretchCounts_.push_back(openStretch_);
  openStretch_ = -1;
}

std::int64_t SequenceTally::CleanedLength() {
  Decide(work_.size());
  CloseStretch();
  if (!accessionMark_) return total_;
  const std::string cleaned = RemoveRecordAccessionTitles(skeleton_);
  static const std::array<bool, 256> kKept = KeptTable();
  std::int64_t length = 0;
  for (std::size_t i = 0; i < cleaned.size(); ++i) {
    if (cleaned[i] != kStretchMark) {
      length += kKept[static_cast<unsigned char>(cleaned[i])];
      continue;
    }
    length += stretchCounts_[StretchTokenIndex(std::string_view(cleaned).substr(i))];
    i += kStretchTokenBytes - 1;
  }
  return length;
}

}  // namespace draveth
