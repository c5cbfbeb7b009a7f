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
  std::string& held = text_.Held();
  const std::size_t from = held.size();
  held.resize(from + bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    held[from + i] = kNormalized[static_cast<unsigned char>(bytes[i])];
  }
  const bool markBefore = accessionMark_;
  FindMarks(from);
  if (!markBefore) {
    const std::size_t mark =
        accessionMark_ ? held.find("C_", from > 0 ? from - 1 : 0) + 1 : held.size();
    beforeMark_ += CountKept(std::string_view(held).substr(from, std::max(mark, from) - from));
  }
  if (held.size() > kHeldBack) Decide(held.size() - kHeldBack);
}

// Marks that end in the held bytes from `from` on: a "C_" (an accession's letters) and a
// "COMPLETE " (the head of either closing phrase).
void SequenceTally::FindMarks(std::size_t from) {
  const std::string& held = text_.Held();
  for (std::size_t i = std::max<std::size_t>(from, 1); i < held.size(); ++i) {
    const char c = held[i];
    if (c == '_' && held[i - 1] == 'C') {
      accessionMark_ = true;
      const std::uint64_t at = text_.PositionOf(i);
      text_.Cover(at >= kReach ? at - kReach : 0, at + kReach);
    } else if (c == ' ' && i >= kPhraseHead.size() &&
               std::string_view(held).substr(i - kPhraseHead.size(), kPhraseHead.size()) ==
                   kPhraseHead) {
      const std::uint64_t head = text_.PositionOf(i - kPhraseHead.size());
      text_.Cover(head >= kReach ? head - kReach : 0, head + kPhraseHead.size() + 1 + 16 + kReach);
    }
  }
}

// Settles the held bytes before `upTo`: kept as they stand where covered, else counted into a
// stretch.
void SequenceTally::Decide(std::size_t upTo) {
  text_.Settle(
      upTo, [this](std::string_view bytes) { Verbatim(bytes); },
      [this](std::string_view bytes) { Stretch(bytes); });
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
  Decide(text_.Held().size());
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
