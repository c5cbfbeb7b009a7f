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

// Statistics of a series whose element 0 is the observed score: mean and sample standard
// deviation (divisor N), rounded to tens; z from the rounded values.
MrsResult SummarizeMrsSeries(std::span<const long double> series, ZMode zMode);

// Scores N shuffled copies of `sequence` and summarizes them with the observed score.
// The result does not depend on how the shuffles are spread over threads.
// Throws as ScoreSequence does (only where scoring `sequence` itself would throw), and
// ScoringCancelled on a cancel (asked before each shuffle).
MrsResult RunMrsTest(std::string_view sequence, long double observed,
                     const ScoringSettings& settings, const MrsOptions& options);

}  // namespace draveth
