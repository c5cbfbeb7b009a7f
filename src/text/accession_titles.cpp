#include "text/accession_titles.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace draveth {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool IsAccessionLetter(char c) {
  return c == 'N' || c == 'A';
}

// The next start at or after `from` of `needle` in a fixed text that `accept` approves.
// Remembers its last answer, so that queries that never go backwards cost one pass in all.
template <class Accept>
class NextMatch {
 public:
  NextMatch(std::string_view text, std::string_view needle, Accept accept)
      : text_(text), needle_(needle), accept_(accept) {}

  std::size_t operator()(std::size_t from) {
    if (valid_ && from >= from_ && from <= hit_) return hit_;
    std::size_t at = text_.find(needle_, from);
    while (at != kNone && !accept_(at)) at = text_.find(needle_, at + 1);
    valid_ = true;
    from_ = from;
    hit_ = at;
    return at;
  }

 private:
  std::string_view text_;
  std::string_view needle_;
  Accept accept_;
  bool valid_ = false;
  std::size_t from_ = 0;
  std::size_t hit_ = kNone;
};

template <class Accept>
NextMatch(std::string_view, std::string_view, Accept) -> NextMatch<Accept>;

// The current text is `kept` followed by the untouched input from `rest` on. Every removal
// ends inside the untouched input, so it either cuts `kept` short or moves more input into
// it; each input character is moved at most once. Positions are 0-based in the current text.
class SplicedText {
 public:
  explicit SplicedText(std::string_view input) : in_(input) {}

  std::size_t KeptSize() const { return kept_.size(); }
  std::size_t Rest() const { return rest_; }
  std::string_view Kept() const { return kept_; }

  // The character at `pos`; NUL past the end, which matches no accession letter.
  char At(std::size_t pos) const {
    if (pos < kept_.size()) return kept_[pos];
    const std::size_t at = rest_ + (pos - kept_.size());
    return at < in_.size() ? in_[at] : '\0';
  }

  // Text position of input index `at` (which must be at or after Rest()).
  std::size_t FromInput(std::size_t at) const {
    return at == kNone ? kNone : at - rest_ + kept_.size();
  }

  // Deletes the text from position `first` through position `last`; `last` lies in the
  // untouched input.
  void Delete(std::size_t first, std::size_t last) {
    const std::size_t lastInput = rest_ + (last - kept_.size());
    if (first <= kept_.size()) {
      kept_.resize(first);
    } else {
      kept_.append(in_.substr(rest_, first - kept_.size()));
    }
    rest_ = lastInput + 1;
  }

  // The earliest start of `phrase` that begins in `kept` and ends in the untouched input.
  std::size_t StraddlingPhrase(std::string_view phrase) const {
    const std::size_t longest = std::min(phrase.size() - 1, kept_.size());
    for (std::size_t head = longest; head >= 1; --head) {
      const std::string_view keptTail = std::string_view(kept_).substr(kept_.size() - head);
      if (keptTail == phrase.substr(0, head) &&
          in_.substr(rest_, phrase.size() - head) == phrase.substr(head)) {
        return kept_.size() - head;
      }
    }
    return kNone;
  }

  std::string Result() const {
    std::string text = kept_;
    text.append(in_.substr(std::min(rest_, in_.size())));
    return text;
  }

 private:
  std::string_view in_;
  std::string kept_;
  std::size_t rest_ = 0;
};

// First occurrence of one phrase in the current text, given that `kept` holds no complete
// occurrence: one straddling the join, else the first in the untouched input.
template <class Finder>
std::size_t FirstPhrase(const SplicedText& text, std::string_view phrase, Finder& inInput) {
  const std::size_t straddling = text.StraddlingPhrase(phrase);
  if (straddling != kNone) return straddling;
  return text.FromInput(inInput(text.Rest()));
}

auto AccessionFinder(std::string_view input) {
  return NextMatch(input, "C_",
                   [input](std::size_t at) { return at > 0 && IsAccessionLetter(input[at - 1]); });
}

auto PhraseFinder(std::string_view input, std::string_view phrase) {
  return NextMatch(input, phrase, [](std::size_t) { return true; });
}

}  // namespace

// The phrase of each removal is the first one of the whole text, so the kept part never holds a
// complete "COMPLETE SEQUENCE" (a removal needs the first one after its accession). It may hold
// a "COMPLETE GENOME", which then comes first and stops all further removals. An accession
// cannot overlap either phrase, so a removal happens exactly when the phrase starts after the
// accession; once one does not, no later accession can remove anything either.
std::string RemoveRecordAccessionTitles(std::string_view input) {
  constexpr std::string_view kSequence = "COMPLETE SEQUENCE";
  constexpr std::string_view kGenome = "COMPLETE GENOME";
  auto accessions = AccessionFinder(input);
  std::size_t accession = accessions(1);  // "C_" at the very start never counts
  if (accession == kNone) return std::string(input);
  auto sequences = PhraseFinder(input, kSequence);
  auto genomes = PhraseFinder(input, kGenome);
  SplicedText text(input);
  bool genomeKept = false;
  while (accession != kNone) {
    const std::size_t at = text.FromInput(accession);
    std::size_t phrase = FirstPhrase(text, kSequence, sequences);
    std::size_t length = kSequence.size();
    if (phrase == kNone) {
      if (genomeKept) break;
      phrase = FirstPhrase(text, kGenome, genomes);
      length = kGenome.size();
    }
    if (phrase == kNone || phrase < at) break;
    const std::size_t keptBefore = text.KeptSize();
    text.Delete(at - 1, phrase + length - 1);
    const std::size_t scanFrom = keptBefore >= kGenome.size() ? keptBefore - kGenome.size() + 1 : 0;
    genomeKept = genomeKept || text.Kept().find(kGenome, scanFrom) != kNone;
    accession = accessions(text.Rest() + 2);
  }
  return text.Result();
}

// Sweeps repeat, each from the head of the text. A sweep removes something only when the first
// accession of the text comes before the first phrase; it then goes on forward like the record
// cleaning above. Accessions that a removal forms right at its own join, or just before it, are
// passed over by that sweep; they stay in `kept` (listed in `waiting`) for the next sweep, and
// the first of them opens it. A removal that starts inside `kept` cuts it short.
std::string RemoveTitlesUntilQuiet(std::string_view input, std::string_view phrase) {
  if (phrase.empty() || input.find(phrase) == kNone) return std::string(input);
  auto accessions = AccessionFinder(input);
  auto phrases = PhraseFinder(input, phrase);
  SplicedText text(input);
  std::vector<std::size_t> waiting;  // accessions ("C" position) whose three letters are kept

  const auto isAccession = [&text](std::size_t pos) {
    return pos >= 1 && IsAccessionLetter(text.At(pos - 1)) && text.At(pos) == 'C' &&
           text.At(pos + 1) == '_';
  };
  const auto firstAccession = [&]() -> std::size_t {
    if (!waiting.empty()) return waiting.front();
    const std::size_t kept = text.KeptSize();
    if (kept >= 1 && isAccession(kept - 1)) return kept - 1;
    if (isAccession(kept)) return kept;
    if (isAccession(kept + 1)) return kept + 1;
    return text.FromInput(accessions(text.Rest() + 2));
  };
  const auto remove = [&](std::size_t at, std::size_t phraseAt) {
    const std::size_t keptBefore = text.KeptSize();
    text.Delete(at - 1, phraseAt + phrase.size() - 1);
    const std::size_t kept = text.KeptSize();
    while (!waiting.empty() && waiting.back() + 2 > kept) waiting.pop_back();
    for (std::size_t pos = std::max<std::size_t>(keptBefore, 2) - 1; pos + 2 <= kept; ++pos) {
      if (isAccession(pos)) waiting.push_back(pos);
    }
  };

  for (;;) {  // one sweep
    std::size_t at = firstAccession();
    std::size_t phraseAt = FirstPhrase(text, phrase, phrases);
    if (at == kNone || phraseAt == kNone || phraseAt < at) break;
    for (;;) {
      remove(at, phraseAt);
      at = text.FromInput(accessions(text.Rest() + 2));
      if (at == kNone) break;
      phraseAt = FirstPhrase(text, phrase, phrases);
      if (phraseAt == kNone || phraseAt < at) break;
    }
  }
  return text.Result();
}

}  // namespace draveth
