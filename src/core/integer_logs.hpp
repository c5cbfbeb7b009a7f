// Face logs as whole numbers of 2^-24 and the bounds that say when scores computed with them
// decide what the double-precision scorer decides. Shared by the integer scorers of the core.
// Part of the scoring core: standard library only.
//
// Integer sums are exact in any order, which lets SIMD code add them in whatever order is
// fastest. They differ from the double scorer's values by a bounded amount (derived in
// integer_logs.cpp); a hairpin value or a score the bound leaves undecided is recomputed in
// double by the caller.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/scoring.hpp"

namespace draveth {

inline constexpr int kLogUnitBits = 24;                                // 1 unit = 2^-24
inline constexpr std::int32_t kThresholdLogUnits = 6 << kLogUnitBits;  // the hairpin threshold
inline constexpr std::int32_t kStrandFloorUnits = -(60 << kLogUnitBits);
inline constexpr int kMinIntegerWindow = 6;       // W below this has no CISA inner places
inline constexpr int kLargestIntegerWindow = 27;  // W above this may overflow 32 bits
inline constexpr int kLogTableSize = 32;          // 21 rows, padded

// Four tables of kLogTableSize in units: end pair first and second column, inner pair first
// and second (ABLA: the end pair is the ABLA pair, the inner one unused).
struct UnitLogs {
  std::array<std::int32_t, 4 * kLogTableSize> units{};
  // The same four tables indexed by letter - 'A' instead of by residue row, and whether that
  // letter is one of ResidueAlphabet (1) or not (0).
  std::array<std::int32_t, 4 * kLogTableSize> letterUnits{};
  std::array<std::int32_t, kLogTableSize> letterIsResidue{};
  long double largest = 0;  // the largest |l| among the double logs
};

const UnitLogs& UnitLogsFor(bool useCisa);

// When integer results decide: a hairpin value more than `nearThresholdUnits` from 6.0 is on
// the same side of it as the double scorer's; a score within `scoreError` of the double
// scorer's whole-numbered one.
struct IntegerBounds {
  std::int32_t nearThresholdUnits;
  long double scoreError;
};

// The bounds for a sequence of `length` residues with these windows (W <= 27).
IntegerBounds IntegerBoundsFor(const ScoringSettings& settings, std::size_t length);

// Settings whose hairpin values the integer kernels compute exactly for a sequence of
// `length` residues: 6 <= W <= kLargestIntegerWindow, H >= -W, and no negative hairpin count.
// Everything else, with every error, is left to the double scorer. Each kernel adds its own
// limit on the length (its work areas).
bool IntegerLanesTake(const ScoringSettings& settings, std::size_t length) noexcept;

// What a score of a sequence of L residues is divided by: ln L in extended precision, as the
// double scorer divides, and 2^-24 / ln L rounded to double, for QuickWholeScore.
struct LengthTerms {
  long double logLength;
  double scorePerUnit;
};
LengthTerms LengthTermsFor(std::size_t length);

// What the integer sums of one sequence decide.
enum class IntegerVerdict {
  Decided,        // `score` is the double scorer's (whole-numbered), or within the bound of it
  NearThreshold,  // a hairpin value lay within the bound of 6.0: rescore in double
  NearRounding,   // the score lay within the bound of a rounding boundary: rescore in double
};
struct IntegerDecision {
  IntegerVerdict verdict;
  long double score = 0;  // with Decided
};

// The score from the sum of the hairpin values above 6 (in units) and whether one of them was
// near 6.0 (`nearThreshold`): whole-numbered when `roundToWhole`, else unrounded.
IntegerDecision DecideIntegerScore(std::int64_t sumUnits, bool nearThreshold, bool roundToWhole,
                                   const LengthTerms& terms, const IntegerBounds& bounds) noexcept;

// A hairpin value of `valueUnits` (2^-24) decides "above 6.0" as the double scorer does when
// it lies more than `nearUnits` from 6.0.
constexpr bool HairpinDecided(std::int32_t valueUnits, std::int32_t nearUnits) noexcept {
  const std::int64_t distance = std::int64_t{valueUnits} - std::int64_t{kThresholdLogUnits};
  return (distance < 0 ? -distance : distance) > nearUnits;
}

// The whole number that every score within `error` of `score` rounds to (half to even), or
// nothing when two of them round differently.
std::optional<long double> DecidedWholeScore(long double score, long double error) noexcept;

// DecidedWholeScore of sumUnits * scorePerUnit within `error`, worked out in double precision
// for speed with a margin that covers its own roundings: `scorePerUnit` is 2^-24 / ln L
// rounded to double. Nothing when the margin leaves it open (DecidedWholeScore of the
// extended-precision score may still decide it). |sumUnits| < 2^53.
std::optional<long double> QuickWholeScore(std::int64_t sumUnits, double scorePerUnit,
                                           long double error) noexcept;

}  // namespace draveth
