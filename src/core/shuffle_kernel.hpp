// The randomized test's inner loop: many shuffled copies of one sequence shuffled and scored
// at once, one copy per SIMD lane, on the instruction set Highway's dispatch picks
// (simd_target.hpp).
// Part of the scoring core: standard library and Highway only, no Qt, no I/O.
//
// Every copy is exactly the one ShuffleRows makes with the same generator (the same
// xoshiro256** stream and the same unbiased bounded draws, one generator per lane), and every
// score is the one SequenceScorer gives that copy: whole-numbered scores are equal, unrounded
// ones differ by at most ScoreErrorBound. Log values are whole numbers of 2^-24, so sums are
// exact in any order; a copy whose hairpin value or rounded score the integers cannot decide
// is rescored in double precision (see integer_logs.cpp for the bound).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "core/integer_logs.hpp"
#include "core/random_source.hpp"
#include "core/scoring.hpp"
#include "core/simd_target.hpp"

namespace draveth {

struct ShuffleKernelStats {
  std::uint64_t shuffles = 0;           // copies asked for
  std::uint64_t thresholdRescores = 0;  // a hairpin value within the bound of 6.0
  std::uint64_t roundingRescores = 0;   // a score within the bound of a rounding boundary
  std::uint64_t redrawRescores = 0;     // a lane's bounded draw redrew: shuffled again alone
  std::uint64_t scalarShuffles = 0;     // settings the lanes do not take (W > 27): old path

  std::uint64_t Rescores() const noexcept {
    return thresholdRescores + roundingRescores + redrawRescores;
  }
  ShuffleKernelStats& operator+=(const ShuffleKernelStats& other) noexcept;
};

class ShuffleKernel {
 public:
  // Throws SimdChoiceError for a bad DRAVETH_SIMD.
  explicit ShuffleKernel(const ScoringSettings& settings);

  // The longest sequence whose copies the lanes shuffle: longer ones go one at a time through
  // ShuffleRows and the double scorer.
  static constexpr std::size_t kLongestLaneCopy = std::size_t{1} << 26;

  // Shuffles `rows` (residue rows 0..20) once per generator and scores each copy with the
  // kernel's settings: out[i] = SequenceScorer::Score(ShuffleRows(rows, generators[i])).
  // `generators` are fresh (nothing drawn yet); out.size() == generators.size().
  // Throws as SequenceScorer::Score does for settings the sequence cannot take, and
  // ScoringCancelled when `cancelled` (asked before each group of lanes) says so. The kernel
  // keeps no cancel of its own: it outlives the jobs it serves (one per thread).
  void Score(std::span<const std::uint8_t> rows, bool roundToWhole,
             std::span<const RandomSource> generators, std::span<long double> out,
             const std::function<bool()>& cancelled = {});

  // The largest difference between an unrounded score from Score and the double-precision
  // score of the same copy, for a sequence of `length` residues.
  long double ScoreErrorBound(std::size_t length) const;

  // Copies shuffled and scored at once on the instruction set dispatched to now.
  std::size_t Lanes() const;
  const ScoringSettings& Settings() const noexcept { return settings_; }
  const ShuffleKernelStats& Stats() const noexcept { return stats_; }

  // Replaces the computed bounds: a hairpin value within `nearThresholdUnits` (2^-24) of 6.0,
  // or a score within `scoreError` of a rounding boundary, sends its copy to the double
  // scorer. For tests of the decisions and of the rescoring path.
  void SetBoundsForTest(std::int32_t nearThresholdUnits, long double scoreError) noexcept {
    testBounds_ = IntegerBounds{nearThresholdUnits, scoreError};
  }

 private:
  IntegerBounds BoundsFor(std::size_t length) const;
  bool Handles(std::size_t length) const noexcept;
  void ScoreAlone(std::span<const std::uint8_t> rows, bool roundToWhole, RandomSource random,
                  long double& out);
  struct GroupTerms {
    std::size_t lanes;
    IntegerBounds bounds;
    LengthTerms terms;
  };
  void ScoreGroup(std::span<const std::uint8_t> rows, bool roundToWhole, const GroupTerms& group,
                  std::span<const RandomSource> generators, std::span<long double> out);

  ScoringSettings settings_;
  std::optional<IntegerBounds> testBounds_;
  ShuffleKernelStats stats_;
  SequenceScorer scorer_;
  // Lane-interleaved work areas: element [position * lanes + lane] (rings: [value * lanes +
  // lane]).
  std::vector<std::uint16_t> shortSlots_;
  std::vector<std::uint32_t> slots_, rings_;
  std::vector<std::uint8_t> shuffled_;
  std::vector<std::uint64_t> states_;
  std::vector<std::int64_t> sums_;
  std::vector<std::uint8_t> flags_, laneRows_, scratchRows_;
  std::vector<std::uint32_t> freeSlots_;
};

}  // namespace draveth
