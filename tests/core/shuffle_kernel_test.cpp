#include "core/shuffle_kernel.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "common/example_sequences.hpp"
#include "core/mrs_test.hpp"
#include "core/residues.hpp"

namespace draveth {
namespace {

// A sequence of `length` residues drawn from the alphabet with a fixed generator, so that
// every residue and both faces take part.
std::vector<std::uint8_t> MixedRows(std::size_t length, std::uint64_t seed) {
  RandomSource random(seed);
  std::vector<std::uint8_t> rows(length);
  for (auto& row : rows) row = static_cast<std::uint8_t>(random.Below(kResidueCount));
  return rows;
}

std::vector<RandomSource> Generators(std::size_t count, std::uint64_t seed, std::uint64_t stream) {
  std::vector<RandomSource> generators;
  for (std::size_t i = 0; i < count; ++i) {
    generators.push_back(RandomSource::FromSeed(seed, stream, i));
  }
  return generators;
}

// What the randomized test computed one copy at a time before the kernel existed.
std::vector<long double> ReferenceScores(std::span<const std::uint8_t> rows,
                                         const ScoringSettings& settings, bool roundToWhole,
                                         std::span<const RandomSource> generators) {
  SequenceScorer scorer(settings);
  std::vector<std::uint8_t> shuffled;
  std::vector<std::uint32_t> freeSlots;
  std::vector<long double> scores;
  for (RandomSource random : generators) {
    ShuffleRows(rows, shuffled, freeSlots, random);
    scores.push_back(scorer.Score(shuffled, roundToWhole));
  }
  return scores;
}

struct KernelCase {
  const char* name;
  std::vector<std::uint8_t> rows;
  ScoringSettings settings;
  std::size_t shuffles;
};

std::vector<KernelCase> KernelCases() {
  const std::vector<std::uint8_t> example = ResidueRows(test_files::Example100());
  return {
      {"example_cisa_10_5", example, {10, 5, true}, 37},
      {"example_abla_7_-7", example, {7, -7, false}, 37},
      {"example_cisa_6_0", example, {6, 0, true}, 20},
      {"example_abla_20_-20", example, {20, -20, false}, 20},
      {"mixed300_cisa_19_2", MixedRows(300, 1), {19, 2, true}, 33},
      {"mixed1000_abla_12_-4", MixedRows(1000, 2), {12, -4, false}, 17},
      {"mixed2500_cisa_10_5", MixedRows(2500, 3), {10, 5, true}, 17},
      {"shortest_60_cisa_16_12", MixedRows(60, 4), {16, 12, true}, 9},
      {"wider_than_the_lanes_take", MixedRows(200, 5), {30, 0, true}, 5},
  };
}

// Every instruction set this machine runs gives, for every copy, the whole-numbered score of
// the one-at-a-time double scorer, and an unrounded score within the stated bound of it.
TEST(ShuffleKernelTest, MatchesTheDoubleScorerOnEveryInstructionSet) {
  for (SimdTarget target : AvailableSimdTargets()) {
    std::cout << "instruction set " << SimdTargetName(target) << "\n";
    for (const KernelCase& c : KernelCases()) {
      SCOPED_TRACE(std::string(SimdTargetName(target)) + " " + c.name);
      const auto generators = Generators(c.shuffles, 42, c.rows.size());
      ShuffleKernel kernel(c.settings, target);
      std::vector<long double> scores(c.shuffles);
      kernel.Score(c.rows, true, generators, scores);
      EXPECT_EQ(scores, ReferenceScores(c.rows, c.settings, true, generators));

      kernel.Score(c.rows, false, generators, scores);
      const auto reference = ReferenceScores(c.rows, c.settings, false, generators);
      const long double bound = kernel.ScoreErrorBound(c.rows.size());
      if (c.settings.strandWindow <= 27) {
        // The lanes did the work: the old path only for what they cannot decide.
        EXPECT_EQ(kernel.Stats().scalarShuffles, 0u);
        EXPECT_LT(kernel.Stats().Rescores(), kernel.Stats().shuffles / 4);
      }
      for (std::size_t i = 0; i < scores.size(); ++i) {
        EXPECT_NEAR(static_cast<double>(scores[i]), static_cast<double>(reference[i]),
                    static_cast<double>(bound))
            << "copy " << i;
      }
    }
  }
}

}  // namespace
}  // namespace draveth
