#include "core/shuffle_kernel.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "core/randomized_score.hpp"
#include "core/residues.hpp"
#include "support/example_sequences.hpp"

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
  // Whether the integers decide most copies: not so for very long sequences, whose bounds
  // grow with the square of the length.
  bool lanesDecideMost = true;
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
      // W + H past the 32 recent values kept by default.
      {"long_hairpin_gap_cisa_12_40", MixedRows(400, 6), {12, 40, true}, 17},
      {"long_hairpin_gap_abla_27_60", MixedRows(500, 7), {27, 60, false}, 17},
      // Free-position entries as positions rather than places in the lane-interleaved copies
      // (more than 65536 places on 4 or more lanes), and positions past 16 bits.
      {"positions_in_16_bits", MixedRows(20'000, 9), {10, 5, true}, 17},
      {"longer_than_16_bit_positions", MixedRows(70'000, 8), {10, 5, true}, 16, false},
  };
}

// A chosen instruction set reaches Highway's dispatch: the kernel runs with that target's
// lane count, and the choice ends with its scope. Names outside the machine's set are refused.
TEST(SimdTargetTest, ChoiceReachesTheDispatch) {
  const auto available = AvailableSimdTargets();
  ASSERT_FALSE(available.empty());
#if defined(__wasm__)
  EXPECT_EQ(available, std::vector<SimdTarget>{SimdTarget::Wasm});  // one target, no dispatch
  const SimdTarget missing = SimdTarget::Avx2;
#else
  EXPECT_EQ(available.back(), SimdTarget::Scalar);
  const SimdTarget missing = SimdTarget::Wasm;
#endif
  const SimdTarget best = ActiveSimdTarget();
  EXPECT_EQ(best, SimdTargetForChoice(nullptr));
  const ShuffleKernel kernel({10, 5, true});
  for (SimdTarget target : available) {
    const ScopedSimdTarget dispatched(target);
    EXPECT_EQ(ActiveSimdTarget(), target);
    // 32-bit lanes of 512, 256 and 128 bits; the portable code emulates 128 bits or has one.
    const std::size_t lanes = target == SimdTarget::Avx512 ? 16
                              : target == SimdTarget::Avx2 ? 8
                                                           : 4;
    if (target == SimdTarget::Scalar && kernel.Lanes() == 1) continue;
    EXPECT_EQ(kernel.Lanes(), lanes) << SimdTargetName(target);
  }
  EXPECT_EQ(ActiveSimdTarget(), best);
  EXPECT_THROW(SimdTargetForChoice("avx1024"), SimdChoiceError);
  EXPECT_THROW(ScopedSimdTarget{missing}, SimdChoiceError);
}

// Every instruction set this machine runs gives, for every copy, the whole-numbered score of
// the one-at-a-time double scorer, and an unrounded score within the stated bound of it.
TEST(ShuffleKernelTest, MatchesTheDoubleScorerOnEveryInstructionSet) {
  for (SimdTarget target : AvailableSimdTargets()) {
    const ScopedSimdTarget dispatched(target);
    std::cout << "instruction set " << SimdTargetName(target) << "\n";
    for (const KernelCase& c : KernelCases()) {
      SCOPED_TRACE(std::string(SimdTargetName(target)) + " " + c.name);
      const auto generators = Generators(c.shuffles, 42, c.rows.size());
      ShuffleKernel kernel(c.settings);
      std::vector<long double> scores(c.shuffles);
      kernel.Score(c.rows, true, generators, scores);
      EXPECT_EQ(scores, ReferenceScores(c.rows, c.settings, true, generators));

      kernel.Score(c.rows, false, generators, scores);
      const auto reference = ReferenceScores(c.rows, c.settings, false, generators);
      const long double bound = kernel.ScoreErrorBound(c.rows.size());
      if (c.settings.strandWindow <= 27 && c.lanesDecideMost) {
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

// Each one-residue sequence's hairpin values are all one value h; with the bound set to
// exactly |h - 6| the copy is rescored, with one unit less it is not, on every instruction set.
TEST(ShuffleKernelTest, ThresholdBoundIsInclusiveInEveryLane) {
  const auto generators = Generators(5, 2, 2);
  for (SimdTarget target : AvailableSimdTargets()) {
    const ScopedSimdTarget dispatched(target);
    SCOPED_TRACE(SimdTargetName(target));
    for (std::uint8_t row : {std::uint8_t{5}, std::uint8_t{17}, std::uint8_t{19}}) {
      const ScoringSettings settings{10, 0, false};
      const std::vector<std::uint8_t> rows(100, row);
      // Both faces of a 10-residue window hold five logs of each ABLA column.
      const auto units = [](double value) { return std::llround(std::ldexp(std::log(value), 24)); };
      const long long strand =
          5 * units(PropensityTable[row][static_cast<int>(PropensityColumn::AblaFirst)]) +
          5 * units(PropensityTable[row][static_cast<int>(PropensityColumn::AblaSecond)]);
      const long long hairpin = 2 * strand;
      const auto distance = static_cast<std::int32_t>(std::llabs(hairpin - (6LL << 24)));
      ASSERT_FALSE(HairpinDecided(static_cast<std::int32_t>(hairpin), distance));
      ASSERT_TRUE(HairpinDecided(static_cast<std::int32_t>(hairpin), distance - 1));
      std::vector<long double> scores(generators.size());
      ShuffleKernel atBound(settings);
      atBound.SetBoundsForTest(distance, 0);
      atBound.Score(rows, true, generators, scores);
      EXPECT_EQ(atBound.Stats().thresholdRescores, generators.size()) << int{row};
      EXPECT_EQ(scores, ReferenceScores(rows, settings, true, generators));
      ShuffleKernel below(settings);
      below.SetBoundsForTest(distance - 1, 0);
      below.Score(rows, true, generators, scores);
      EXPECT_EQ(below.Stats().thresholdRescores, 0u) << int{row};
      EXPECT_EQ(scores, ReferenceScores(rows, settings, true, generators));
    }
  }
}

// Scores exactly on a half, or within the error of one, are left to the double scorer;
// scores whose whole neighbourhood rounds alike are decided (ties to even).
TEST(ShuffleKernelTest, RoundingDecisionAtTheHalves) {
  struct Case {
    long double score, error;
    std::optional<long double> whole;
  };
  constexpr long double e = 1.0L / 1048576;  // 2^-20: the sums below are exact
  const Case cases[] = {
      {66.5L, 0, 66},  // a tie with no error: half to even
      {67.5L, 0, 68},
      {66.5L, e, std::nullopt},      // on the boundary
      {67.5L - e, e, std::nullopt},  // reaches a tie that rounds up
      {66.5L - e, e, 66},            // reaches a tie that rounds down: still 66
      {66.5L - 2 * e, e, 66},        // stays below it
      {66.5L + 2 * e, e, 67},
      {0, e, 0},
      {e, e, 0},
      {104.6517L, 1e-6L, 105},
      {104.4517L, 1e-6L, 104},
      {104.5L + 2 * e, e, 105},  // just above a half that rounds down
      {105.5L - 2 * e, e, 105},  // just below a half that rounds up
      {0.5L + 2 * e, e, 1},
      {1e17L + 0.25L, e, 1e17L},  // beyond 64-bit integers' exact halves
      {0x1p63L + 4096, 0, 0x1p63L + 4096},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecidedWholeScore(c.score, c.error), c.whole)
        << static_cast<double>(c.score) << " +- " << static_cast<double>(c.error);
  }
}

// The quick decision in double precision never differs from the extended one: for sums
// that put the score right at, just below and just above every half from 0.5 to 300.5, and
// several errors, it either leaves the decision open or gives the same whole number; away
// from the halves it decides.
TEST(ShuffleKernelTest, QuickWholeScoreAgreesWithTheExtendedDecision) {
  std::size_t decided = 0;
  for (const std::size_t length : {std::size_t{60}, std::size_t{333}, std::size_t{4000}}) {
    const long double perUnit = std::ldexp(1.0L, -24) / std::log(static_cast<long double>(length));
    const auto quickPerUnit = static_cast<double>(perUnit);
    for (int half = 0; half <= 300; ++half) {
      const long double target = half + 0.5L;
      const auto centre = static_cast<std::int64_t>(std::llround(target / perUnit));
      for (std::int64_t step : {-100000, -3, -1, 0, 1, 3, 100000, 3000000}) {
        const std::int64_t sum = centre + step;
        for (long double error : {0.0L, 1e-12L, 1e-9L, 1e-6L}) {
          const auto quick = QuickWholeScore(sum, quickPerUnit, error);
          if (!quick) continue;
          ++decided;
          ASSERT_EQ(quick, DecidedWholeScore(static_cast<long double>(sum) * perUnit, error))
              << "sum " << sum << " length " << length << " error " << static_cast<double>(error);
        }
      }
    }
  }
  EXPECT_GT(decided, std::size_t{3000});
}

// A sum of 0 is decided without the extended rounding: as DecidedWholeScore decides the
// score 0, sign included (a -0 would format as another text), or left open when it would be.
TEST(ShuffleKernelTest, ZeroSumDecidesAsTheExtendedRounding) {
  const LengthTerms terms = LengthTermsFor(300);
  for (const long double error : {0.0L, 1e-12L, 0.25L, 0.5L - 0x1p-60L, 0.5L, 0.75L}) {
    const IntegerDecision decision = DecideIntegerScore(0, false, true, terms, {1, error});
    const auto extended = DecidedWholeScore(0, error);
    ASSERT_EQ(decision.verdict == IntegerVerdict::Decided, extended.has_value())
        << static_cast<double>(error);
    if (extended) {
      EXPECT_EQ(decision.score, *extended);
      EXPECT_EQ(std::signbit(decision.score), std::signbit(*extended));
    }
  }
}

// With the decision bound widened past every value, every copy goes to the double scorer:
// the rescoring path itself gives the reference scores, on every instruction set.
TEST(ShuffleKernelTest, CopiesRescoredInDoubleMatchTheReference) {
  const auto rows = MixedRows(400, 7);
  const ScoringSettings settings{10, 5, true};
  const auto generators = Generators(24, 9, 0);
  for (SimdTarget target : AvailableSimdTargets()) {
    const ScopedSimdTarget dispatched(target);
    SCOPED_TRACE(SimdTargetName(target));
    ShuffleKernel kernel(settings);
    kernel.SetBoundsForTest(1 << 30, 1e6L);
    std::vector<long double> scores(generators.size());
    kernel.Score(rows, false, generators, scores);
    EXPECT_EQ(scores, ReferenceScores(rows, settings, false, generators));
    EXPECT_EQ(kernel.Stats().thresholdRescores, generators.size());
  }
}

// A sequence of one residue has one shuffled copy: itself. Over every residue, both column
// sets and every window, the kernel's whole-numbered score is the double scorer's, including
// the copies whose hairpin values sit right at 6.0 or whose score sits at a half.
TEST(ShuffleKernelTest, OneResidueSequencesOnTheBoundaries) {
  const auto generators = Generators(3, 1, 1);
  std::size_t rescored = 0;
  for (bool cisa : {false, true}) {
    for (int w = 6; w <= 20; ++w) {
      const ScoringSettings settings{w, 0, cisa};
      ShuffleKernel kernel(settings);
      for (std::uint8_t row = 0; row < kResidueCount; ++row) {
        for (std::size_t length : {std::size_t{90}, std::size_t{257}}) {
          const std::vector<std::uint8_t> rows(length, row);
          std::vector<long double> scores(generators.size());
          kernel.Score(rows, true, generators, scores);
          ASSERT_EQ(scores, ReferenceScores(rows, settings, true, generators))
              << "row " << int{row} << " W " << w << " cisa " << cisa;
        }
      }
      rescored += kernel.Stats().Rescores();
    }
  }
  std::cout << rescored << " one-residue copies rescored in double\n";
}

// The analyzer's guard: a series is rescored in double when its mean or standard deviation,
// moved by the scores' error bound (twice over), could round to another multiple of ten.
TEST(ShuffleKernelTest, SummaryDecisionAtTheTensBoundaries) {
  struct Case {
    const char* name;
    std::vector<long double> series;
    long double bound;
    bool decided;
  };
  const Case cases[] = {
      {"mean exactly 25", {25, 25, 25}, 0, false},
      {"mean 22, sd 0", {22, 22, 22}, 0.1L, true},
      {"mean 24.9, margin short of 25", {24.9L, 24.9L}, 0.04L, true},
      {"mean 24.9, margin past 25", {24.9L, 24.9L}, 0.06L, false},
      {"sd exactly 15", {85, 100, 115}, 0, false},
      {"sd 14, margin short of 15", {86, 100, 114}, 0.2L, true},
      {"sd 14, margin past 15", {86, 100, 114}, 0.5L, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MrsSummaryIsDecided(c.series, c.bound), c.decided) << c.name;
  }
}

// The analyzer's unrounded series: the summary equals the double scorer's, serial or
// parallel, on every instruction set the environment can choose.
TEST(ShuffleKernelTest, UnroundedSeriesSummaryEqualsTheDoubleScorers) {
  const auto rows = MixedRows(700, 11);
  std::string sequence;
  for (auto row : rows) sequence += ResidueAlphabet[row];
  const ScoringSettings settings{10, 5, true};
  MrsOptions options;
  options.shuffles = 150;
  options.roundScores = false;
  options.zMode = ZMode::Absolute;
  options.seed = 5;
  options.stream = 0;
  const long double observed = ScoreSequence(sequence, settings, false);
  const auto generators = Generators(150, 5, 0);
  std::vector<long double> series = {observed};
  for (long double score : ReferenceScores(rows, settings, false, generators)) {
    series.push_back(score);
  }
  const MrsResult expected = SummarizeMrsSeries(series, ZMode::Absolute);
  const MrsResult result = RunMrsTest(sequence, observed, settings, options);
  EXPECT_EQ(result.mean, expected.mean);
  EXPECT_EQ(result.sd, expected.sd);
  EXPECT_EQ(result.zHundredths, expected.zHundredths);
}

}  // namespace
}  // namespace draveth
