// Shuffling and the randomized-score (MRS) test.
// Part of the scoring core: standard library and oneTBB only, no Qt, no I/O.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/random_source.hpp"
#include "core/scoring.hpp"
#include "core/shuffle_kernel.hpp"

namespace draveth {

// A shuffled copy: residues 1 .. L-11 go to positions drawn uniformly among the free ones;
// the last 11 residues, in order, fill the leftmost free positions. L <= 11: unchanged.
// The clock-seeded form reseeds for every call.
std::string ShuffleSequence(std::string_view sequence);
std::string ShuffleSequence(std::string_view sequence, RandomSource& random);

// The same on residue rows, writing into `out` (resized to the input's length) and using
// `freeSlots` as scratch; allocates nothing once the buffers are large enough.
void ShuffleRows(std::span<const std::uint8_t> rows, std::vector<std::uint8_t>& out,
                 std::vector<std::uint32_t>& freeSlots, RandomSource& random);

enum class ZMode { Signed, Absolute };

// Residue copies (length x shuffles) from which a test is spread over the cores: below, the
// thread pool's start-up (threads, libraries) would cost more than it saves.
inline constexpr std::size_t kParallelMrsResidues = std::size_t{1} << 21;

struct MrsOptions {
  int shuffles = 100;                 // N
  bool roundScores = true;            // batch: whole-numbered scores; analyzer: unrounded
  ZMode zMode = ZMode::Signed;        // batch: signed; analyzer: absolute
  std::optional<std::uint64_t> seed;  // absent: every shuffle seeds from the clock
  std::uint64_t stream = 0;           // with a seed: e.g. the record number
  bool parallel = true;               // spread the shuffles over cores
};

struct MrsResult {
  long double mean = 0;          // rounded to a multiple of 10
  long double sd = 0;            // rounded to a multiple of 10
  long double z = 0;             // rounded to hundredths; 0 when sd is 0
  std::int64_t zHundredths = 0;  // z as a whole number of hundredths
};

// z of at least 1.96 after rounding (whole hundredths >= 196).
constexpr bool IsSignificant(std::int64_t zHundredths) noexcept {
  return zHundredths >= 196;
}
constexpr bool IsSignificant(const MrsResult& r) noexcept {
  return IsSignificant(r.zHundredths);
}

// Mean and sample standard deviation (divisor N) of a series of N + 1 values, unrounded, in
// extended precision with compensated summation of the squared deviations.
struct MrsMoments {
  long double mean = 0;
  long double sd = 0;
};
MrsMoments RawMrsMoments(std::span<const long double> series);

// True when moving every value of `series` by at most `bound` cannot move its mean or its
// standard deviation to another multiple of ten: the mean moves by at most `bound`, the
// standard deviation (divisor N) by at most bound * sqrt((N + 1) / N); both are checked with
// twice that margin.
bool MrsSummaryIsDecided(std::span<const long double> series, long double bound);

// Statistics of a series whose element 0 is the observed score: mean and sample standard
// deviation (divisor N), rounded to tens; z from the rounded values.
MrsResult SummarizeMrsSeries(std::span<const long double> series, ZMode zMode);

// Scores N shuffled copies of `sequence` and summarizes them with the observed score.
// The result does not depend on how the shuffles are spread over threads, nor on the
// instruction set: the SIMD kernel scores the copies, and where its unrounded scores could
// move the mean or standard deviation to another multiple of ten, the copies are scored
// again in double precision. Throws SimdChoiceError for a bad DRAVETH_SIMD.
// Throws as ScoreSequence does (only where scoring `sequence` itself would throw), and
// ScoringCancelled on a cancel (asked before each group of lanes).
MrsResult RunMrsTest(std::string_view sequence, long double observed,
                     const ScoringSettings& settings, const MrsOptions& options);

// What the kernel did in this process so far: copies scored and those rescored in double
// (a whole series rescored by the guard above counts under roundingRescores).
ShuffleKernelStats MrsKernelStatsSoFar();

}  // namespace draveth
