// The whole-numbered barrel score of one sequence, fast: the batch job's score of a record.
// Part of the scoring core: standard library and Highway only, no Qt, no I/O.
//
// Equal to SequenceScorer::Score(rows, true) for every sequence and every setting. The work
// runs along the sequence in SIMD lanes with face logs held as whole numbers of 2^-24, whose
// sums are exact in any order; a sequence whose hairpin value or score the integers cannot
// decide (see integer_logs.cpp for the bound), a window wider than 27 residues, or a sequence
// of kConstantMemoryLength residues or more goes to the double-precision scorer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/integer_logs.hpp"
#include "core/scoring.hpp"
#include "core/simd_target.hpp"

namespace draveth {

struct WholeNumberedScoreStats {
  std::uint64_t sequences = 0;          // scores asked for
  std::uint64_t thresholdRescores = 0;  // a hairpin value within the bound of 6.0
  std::uint64_t roundingRescores = 0;   // a score within the bound of a rounding boundary
  std::uint64_t doubleOnly = 0;         // settings or a length the integers do not take
};

// Not shared between threads; keeps its buffers between calls.
class WholeNumberedScorer {
 public:
  // Runs on the instruction set Highway's dispatch picks (see simd_target.hpp). Throws
  // SimdChoiceError for a bad DRAVETH_SIMD.
  WholeNumberedScorer();

  // The whole-numbered barrel score, as SequenceScorer::Score gives it, of a sequence of
  // ResidueAlphabet letters (read as letters by the lanes: no copy into rows first). Throws as
  // ScoreSequence does, std::out_of_range for a character outside ResidueAlphabet.
  long double Score(std::string_view sequence, const ScoringSettings& settings);

  // Replaces the computed decision bounds, for tests of the rescoring path: a hairpin value
  // within `nearThresholdUnits` (2^-24) of 6.0, or a score within `scoreError` of a rounding
  // boundary, sends the sequence to the double scorer.
  void SetBoundsForTest(std::int32_t nearThresholdUnits, long double scoreError) noexcept;

  const WholeNumberedScoreStats& Stats() const noexcept { return stats_; }

 private:
  // The score when the integers decide it; nothing when the double scorer must (also when a
  // character is no residue letter: its check names the character).
  std::optional<long double> DecideInLanes(std::string_view sequence,
                                           const ScoringSettings& settings);

  std::optional<IntegerBounds> testBounds_;
  WholeNumberedScoreStats stats_;
  // Bounds, ln L and the double-precision score of one unit by length, for the settings last
  // used (each takes extended logarithms).
  struct BoundsKey {
    int strandWindow = 0;
    int hairpinWindow = 0;
    bool useCisa = false;
    bool operator==(const BoundsKey&) const = default;
  };
  BoundsKey boundsKey_;
  struct TermsOfLength {
    IntegerBounds bounds;
    LengthTerms length;
  };
  const TermsOfLength& TermsFor(std::size_t length, const ScoringSettings& settings);
  std::vector<std::optional<TermsOfLength>> termsByLength_;
  SequenceScorer scorer_;
  std::vector<std::int32_t> work_;  // face logs, then strand values (see lane_jobs.hpp)
  std::vector<std::uint8_t> rows_;  // letters turned into rows for the double scorer
};

// WholeNumberedScorer::Score of a sequence of ResidueAlphabet letters, with one scorer per thread
// (on ActiveSimdTarget). Throws as ScoreSequence does.
long double WholeNumberedBarrelScore(std::string_view sequence, const ScoringSettings& settings);

}  // namespace draveth
