// Strand, hairpin and barrel scores, the barrel probability and its text.
// Part of the scoring core: standard library only, no Qt, no I/O.
//
// Settings: W (strand window) >= 6; H (hairpin gap) >= -W; UseCISA selects the CISA columns.
// A sequence holds ResidueAlphabet letters only (callers clean it first).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace draveth {

struct ScoringSettings {
  int strandWindow = 10;  // W, whole residues, >= 6
  int hairpinWindow = 5;  // H, whole strand positions, >= -W
  bool useCisa = true;    // true: CISA columns, false: ABLA columns
  // Asked now and then inside long work (every million residues of a huge sequence, before
  // each group of shuffles of a randomized test), from any thread; true stops it with
  // ScoringCancelled.
  // Never changes a result.
  std::function<bool()> cancelled = {};
};

// The work was stopped by ScoringSettings::cancelled; it has no result.
class ScoringCancelled : public std::runtime_error {
 public:
  ScoringCancelled() : std::runtime_error("scoring cancelled") {}
};

// L - 3W - H is negative: the sequence is too short for these windows, no hairpin exists.
class NegativeHairpinCountError : public std::range_error {
 public:
  NegativeHairpinCountError(std::size_t strandCount, int strandWindow, int hairpinWindow);
};

// H below -W: the second strand window of a hairpin would start before the first strand.
class HairpinGapError : public std::invalid_argument {
 public:
  HairpinGapError(int strandWindow, int hairpinWindow);
};

// W below 6, or a sequence not longer than W: no strand window can be scored.
class StrandWindowError : public std::invalid_argument {
 public:
  explicit StrandWindowError(const std::string& what) : std::invalid_argument(what) {}
};

// Number of hairpin values for a sequence of `length` residues: L - 3W - H (may be negative).
constexpr std::int64_t HairpinCount(std::int64_t length, int strandWindow, int hairpinWindow) {
  return length - 3 * static_cast<std::int64_t>(strandWindow) - hairpinWindow;
}

// One strand score per window start s = 1 .. L - W (the window ending at the last residue is
// not scored). Throws StrandWindowError when W < 6 or L <= W, std::out_of_range for a
// character outside ResidueAlphabet.
std::vector<double> StrandProfile(std::string_view sequence, int strandWindow, bool useCisa);

// HP[p] = max(S[p .. p+W-1]) + max(S[p+W+H .. p+2W+H-1]) for p = 0 .. m-2W-H-1.
// Throws HairpinGapError when H < -W and NegativeHairpinCountError when m - 2W - H < 0.
std::vector<double> HairpinProfile(std::span<const double> strandProfile, int strandWindow,
                                   int hairpinWindow);

// Sum of the hairpin values above 6 (6.0 itself is not counted), added in index order in
// double precision, divided by ln(length) in extended precision; rounded half-even to a whole
// number when `roundToWhole`. `length` is the sequence length (>= 2).
long double BarrelScore(std::span<const double> hairpinProfile, std::size_t length,
                        bool roundToWhole);

// StrandProfile, HairpinProfile, BarrelScore on the sequence's own length, in O(L) whatever W.
// Throws as those do.
long double ScoreSequence(std::string_view sequence, const ScoringSettings& settings,
                          bool roundToWhole);

// 1 / (1 + exp(-0.04596 (score - 66))): 0.5 at 66, rising with the score.
long double BarrelProbability(long double score);

// "p (score)" with p to three decimals and the score to none; when sd >= 0 the pair
// separator follows, then "e (sd)" with e = sd * |0.04596 c / (c + 1)^2|, c = exp(-0.04596
// (score - 66)). A negative sd means "no standard deviation".
// FormatScorePair(40, -1, ",", '.') == "0.232 (40)";
// FormatScorePair(40, 10, ",", '.') == "0.232 (40),0.082 (10)".
std::string FormatScorePair(long double score, long double sd, std::string_view pairSeparator,
                            char decimalSeparator);

// Reusable scorer for the hot path (the randomized test): keeps its buffers between calls, so
// scoring allocates nothing once warmed up. Not shared between threads.
class SequenceScorer {
 public:
  explicit SequenceScorer(const ScoringSettings& settings);

  // Barrel score of a sequence given as residue rows (ResidueIndex - 1, 0..20).
  // Throws as ScoreSequence does.
  long double Score(std::span<const std::uint8_t> rows, bool roundToWhole);

  // Fills `out` (resized to L - W) with the strand profile of `rows`.
  void Strands(std::span<const std::uint8_t> rows, std::vector<double>& out);

  const ScoringSettings& settings() const noexcept { return settings_; }
  void setSettings(const ScoringSettings& settings) noexcept { settings_ = settings; }

 private:
  ScoringSettings settings_;
  std::vector<double> prefixA_, prefixB_, prefixInnerA_, prefixInnerB_;
  std::vector<double> strands_, windowMax_, blockScratch_;
};

// The same score as SequenceScorer::Score, bit for bit, keeping only O(W + H) values instead of
// about 57 bytes per residue, in one pass on the calling thread. Throws as ScoreSequence does.
inline constexpr std::size_t kConstantMemoryLength = std::size_t{1} << 16;
long double ScoreInConstantMemory(std::span<const std::uint8_t> rows,
                                  const ScoringSettings& settings, bool roundToWhole);

// The same score again, bit for bit, spread over the threads of the calling oneTBB arena
// (ParallelOrdered, see parallel_work.hpp) in chunks of hairpin values, with a few chunks
// held at a time (a few megabytes whatever the length): one cheap pass in order continues
// the running prefix sums from chunk to chunk, the chunks' strand values, window maxima and
// hairpin values follow in parallel, and their strong values are added in index order.
// SequenceScorer::Score uses it from kConstantMemoryLength residues on. Windows reaching
// over 4096 residues (3W + H) take ScoreInConstantMemory. Asks `cancelled` about every
// million residues. Throws as ScoreSequence does. `chunkHairpins` (>= 1) is for tests, which
// put the chunks' ends everywhere with small chunks; the score never depends on it.
inline constexpr std::size_t kChunkHairpins = std::size_t{1} << 13;
long double ScoreInChunks(std::span<const std::uint8_t> rows, const ScoringSettings& settings,
                          bool roundToWhole, std::size_t chunkHairpins = kChunkHairpins);

// ScoreInChunks of a sequence of ResidueAlphabet letters, read as letters (no rows made):
// ScoreInChunks(ResidueRows(sequence)) bit for bit, and refused as that is (std::out_of_range
// for a character outside ResidueAlphabet first).
long double ScoreLettersInChunks(std::string_view sequence, const ScoringSettings& settings,
                                 bool roundToWhole, std::size_t chunkHairpins = kChunkHairpins);

// ScoreLettersInChunks of a sequence handed over in pieces, for one too long to hold: the
// letters not yet scored are a few hundred kilobytes whatever the length, and the score is
// that of all the pieces joined, bit for bit. For the settings ScoreLettersInChunks spreads
// over chunks (Takes). Not shared between threads.
class LetterStreamScore {
 public:
  // W >= 6, H >= -W and windows reaching over at most 4096 residues (3W + H).
  static bool Takes(const ScoringSettings& settings) noexcept;
  // `chunkHairpins` as for ScoreInChunks (tests put the chunks' ends everywhere).
  explicit LetterStreamScore(ScoringSettings settings, std::size_t chunkHairpins = kChunkHairpins);
  ~LetterStreamScore();
  LetterStreamScore(const LetterStreamScore&) = delete;
  LetterStreamScore& operator=(const LetterStreamScore&) = delete;

  // The next letters (ResidueAlphabet). Scores the chunks they complete, over the threads of
  // the calling oneTBB arena; asks settings.cancelled about every million residues and throws
  // ScoringCancelled when it answers true.
  void Add(std::string_view letters);
  // Letters added so far.
  std::uint64_t Length() const noexcept;
  // Remembers where the stream stands (one mark at a time); BackToMark forgets every letter
  // added since, as if they had never come.
  void Mark();
  void BackToMark();
  // The score of all the letters added, as ScoreLettersInChunks gives it; throws as that does
  // (std::out_of_range for a character outside ResidueAlphabet). Call once, last.
  long double Finish(bool roundToWhole);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Residue rows (ResidueIndex - 1) of a sequence of ResidueAlphabet letters.
// Throws std::out_of_range for any other character.
std::vector<std::uint8_t> ResidueRows(std::string_view sequence);

// The same into `rows` (resized to the sequence's length), reusing its storage.
void ResidueRows(std::string_view sequence, std::vector<std::uint8_t>& rows);

}  // namespace draveth
