/*
 * Tests the randomized significance test from its parts up to the whole run. Shuffles must be true
 * permutations with an unbiased first draw, and bounded draws must stay in range. Constructed
 * score series with a known mean and deviation then check the rounding and the verdict. The full
 * runs rely on seeds: equal seeds must give equal results whether serial, parallel or watched for
 * a cancel.
 */
#include "core/randomized_score.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "support/example_sequences.hpp"

namespace draveth {
namespace {

const std::string kExample100 = test_files::Example100();

TEST(ShuffleSequenceTest, IsAPermutationWithTheLastElevenInOrderAtTheLeftmostFreePlaces) {
  // Distinct bytes show where every input position went.
  std::string input;
  // The 80 characters run from code 48 to 127, so they are distinct and fit a signed char.
  for (int i = 0; i < 80; ++i) input.push_back(static_cast<char>('0' + i));
  for (std::uint64_t seed = 0; seed < 50; ++seed) {
    RandomSource random = RandomSource::FromSeed(seed, 0, 0);
    const std::string out = ShuffleSequence(input, random);
    std::string sortedOut = out, sortedIn = input;
    std::sort(sortedOut.begin(), sortedOut.end());
    std::sort(sortedIn.begin(), sortedIn.end());
    ASSERT_EQ(sortedOut, sortedIn);
    // The last 11 input characters take exactly the positions that the first L - 11 left
    // free, in increasing order.
    std::vector<std::size_t> places;
    // Each byte occurs once, so find gives the one place where that input character landed. The
    // permutation check above has to hold first, or find could return npos.
    for (std::size_t k = input.size() - 11; k < input.size(); ++k)
      places.push_back(out.find(input[k]));
    EXPECT_TRUE(std::is_sorted(places.begin(), places.end()));
  }
}

TEST(ShuffleSequenceTest, ElevenOrFewerComeBackUnchanged) {
  // Lengths 0, 1, 11 and 10: the limit itself and both sides of trivial input below it.
  for (const std::string s : {"", "A", "ACDEFGHIKLM", "ACDEFGHIKL"}) {
    EXPECT_EQ(ShuffleSequence(s), s);
  }
}

// Uses the overload without a source; a generator restarted with the same state on each call would
// fail here.
TEST(ShuffleSequenceTest, TwoShufflesInARowDiffer) {
  EXPECT_NE(ShuffleSequence(kExample100), ShuffleSequence(kExample100));
}

TEST(ShuffleSequenceTest, SeededShufflesRepeat) {
  RandomSource a = RandomSource::FromSeed(7, 3, 11), b = RandomSource::FromSeed(7, 3, 11);
  EXPECT_EQ(ShuffleSequence(kExample100, a), ShuffleSequence(kExample100, b));
  RandomSource c = RandomSource::FromSeed(7, 3, 12);
  // A fresh source is built because the earlier ones have already been drawn from; c and d then
  // differ only in their third number.
  RandomSource d = RandomSource::FromSeed(7, 3, 11);
  EXPECT_NE(ShuffleSequence(kExample100, c), ShuffleSequence(kExample100, d));
}

TEST(ShuffleSequenceTest, FirstResidueLandsUniformlyAmongTheDrawnPositions) {
  // Residue 1 is drawn first among all L positions: each is equally likely.
  constexpr int kLength = 40;
  constexpr int kTrials = 40000;
  std::string input(kLength, 'A');
  input[0] = 'W';
  std::vector<int> counts(kLength, 0);
  for (int t = 0; t < kTrials; ++t) {
    // Each trial has its own fixed seed, so the statistic is the same on every run and the limit
    // below cannot fail by chance.
    RandomSource random = RandomSource::FromSeed(2024, 1, t);
    ++counts[ShuffleSequence(input, random).find('W')];
  }
  // 40000 / 40 = 1000 landings per position. A position hit 1030 times adds 30 * 30 / 1000 = 0.9
  // to the sum.
  const double expected = static_cast<double>(kTrials) / kLength;
  double chiSquare = 0;
  for (int c : counts) chiSquare += (c - expected) * (c - expected) / expected;
  // 39 degrees of freedom: the 99.9th percentile is about 72.1.
  EXPECT_LT(chiSquare, 72.1);
}

TEST(BoundedDrawTest, StaysBelowTheBound) {
  RandomSource random(1);
  // A bound of 1 leaves only 0 as a result; the largest bounds here lie beyond half the range of
  // their type.
  for (std::uint64_t bound : {1ULL, 2ULL, 3ULL, 7ULL, 1000ULL, (1ULL << 63) + 5}) {
    for (int i = 0; i < 1000; ++i) ASSERT_LT(random.Below(bound), bound);
  }
  for (std::uint32_t bound : {1u, 2u, 3u, 7u, 1000u, 0x80000001u, 0xFFFFFFFFu}) {
    for (int i = 0; i < 1000; ++i) ASSERT_LT(random.Below32(bound), bound);
  }
}

// A series of n + 1 values, the observed score first, with the given raw mean and sample
// standard deviation (divisor n): the other n values alternate around a centre.
std::vector<long double> MakeSeries(long double observed, long double mean, long double sd, int n) {
  // Solves (observed + n * centre) / (n + 1) = mean, which needs an even n so that the alternating
  // offsets cancel. For observed 120, mean 47.3 and n = 100 the centre is (4777.3 - 120) / 100 =
  // 46.573.
  const long double centre = ((n + 1) * mean - observed) / n;
  const long double spread2 =
      sd * sd - (observed - mean) * (observed - mean) / n - (centre - mean) * (centre - mean);
  // The squared deviations must add up to n * sd * sd; what the observed score and the shifted
  // centre leave over is the spread, about 21.9 for the example with sd 23.1. A negative remainder
  // is clamped to 0, and the series then misses the requested sd.
  const long double spread = std::sqrt(std::max(spread2, 0.0L));
  std::vector<long double> series = {observed};
  for (int i = 0; i < n; ++i) series.push_back(centre + (i % 2 == 0 ? spread : -spread));
  return series;
}

struct SummaryCase {
  const char* name;
  long double observed, rawMean, rawSd;
  ZMode mode;
  long double mean, sd;
  // The score is held as a whole number of hundredths, so cases just above and below the limit
  // compare exactly.
  std::int64_t zHundredths;
  bool significant;
};

class SummarizeMrsSeriesTest : public testing::TestWithParam<SummaryCase> {};

TEST_P(SummarizeMrsSeriesTest, RoundsAndJudges) {
  const auto& c = GetParam();
  const MrsResult r = SummarizeMrsSeries(MakeSeries(c.observed, c.rawMean, c.rawSd, 100), c.mode);
  EXPECT_EQ(r.mean, c.mean);
  EXPECT_EQ(r.sd, c.sd);
  EXPECT_EQ(r.zHundredths, c.zHundredths);
  EXPECT_EQ(r.z, static_cast<long double>(c.zHundredths) / 100);
  EXPECT_EQ(IsSignificant(r), c.significant);
}

// The mean and sd are rounded to tens before z is formed: 47.3 and 23.1 become 50 and 20, so z =
// (120 - 50) / 20 = 3.5. An sd rounded to 0 gives z 0 instead of a division by zero. 1.96 is
// significant and 1.95 is not; -3 counts only in Absolute mode. In the tie cases the observed
// score equals the mean, so the series hits the tie exactly.
INSTANTIATE_TEST_SUITE_P(
    Cases, SummarizeMrsSeriesTest,
    testing::Values(SummaryCase{"Example", 120, 47.3L, 23.1L, ZMode::Signed, 50, 20, 350, true},
                    SummaryCase{"MeanTie25", 25, 25, 30, ZMode::Signed, 20, 30, 17, false},
                    SummaryCase{"MeanTie35", 35, 35, 30, ZMode::Signed, 40, 30, -17, false},
                    SummaryCase{"SdBelowFive", 60, 60, 4.9L, ZMode::Signed, 60, 0, 0, false},
                    SummaryCase{"SdTieFive", 60, 60, 5, ZMode::Signed, 60, 0, 0, false},
                    SummaryCase{"SdTie15", 60, 60, 15, ZMode::Signed, 60, 20, 0, false},
                    SummaryCase{"Sd1499", 60, 60, 14.99L, ZMode::Signed, 60, 10, 0, false},
                    SummaryCase{"ThreeBelowSigned", 20, 80, 20, ZMode::Signed, 80, 20, -300, false},
                    SummaryCase{"ThreeBelowAbsolute", 20, 80, 20, ZMode::Absolute, 80, 20, 300,
                                true},
                    SummaryCase{"JustSignificant", 89.2L, 50, 20, ZMode::Signed, 50, 20, 196, true},
                    SummaryCase{"JustNot", 89, 50, 20, ZMode::Signed, 50, 20, 195, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SummarizeMrsSeriesTest, DividesBySeriesLengthMinusOne) {
  // 0 and 20: mean 10, sample sd sqrt(200) = 14.14 -> 10 (a population sd of 10 would too, so
  // use three values): 0, 0, 30 -> mean 10, sample sd sqrt(600 / 2) = 17.3 -> 20, population
  // sd sqrt(600 / 3) = 14.1 -> 10.
  const MrsResult r = SummarizeMrsSeries(std::vector<long double>{0, 0, 30}, ZMode::Signed);
  EXPECT_EQ(r.mean, 10);
  EXPECT_EQ(r.sd, 20);
}

TEST(RunMrsTestTest, SeededResultIsTheSameSerialOrParallel) {
  const ScoringSettings settings{10, 5, true};
  const long double observed = ScoreSequence(kExample100, settings, true);
  MrsOptions options;
  options.shuffles = 100;
  options.seed = 99;
  options.stream = 4;
  options.parallel = false;
  const MrsResult serial = RunMrsTest(kExample100, observed, settings, options);
  options.parallel = true;
  const MrsResult parallel = RunMrsTest(kExample100, observed, settings, options);
  EXPECT_EQ(serial.mean, parallel.mean);
  EXPECT_EQ(serial.sd, parallel.sd);
  EXPECT_EQ(serial.zHundredths, parallel.zHundredths);
  options.seed = 100;
  const MrsResult otherSeed = RunMrsTest(kExample100, observed, settings, options);
  // Means and deviations rounded to tens can coincide for different seeds, so a difference in any
  // one value is enough.
  EXPECT_TRUE(otherSeed.mean != serial.mean || otherSeed.sd != serial.sd ||
              otherSeed.zHundredths != serial.zHundredths);
}

// The randomized test asks for a cancel before each group of shuffles that the kernel scores
// together (at most 16 lanes); refused, the seeded result is the same; granted, the test stops
// with ScoringCancelled.
TEST(RunMrsTestTest, AsksForACancelBetweenShuffles) {
  ScoringSettings settings{10, 5, true};
  const long double observed = ScoreSequence(kExample100, settings, true);
  MrsOptions options;
  options.seed = 3;
  const MrsResult plain = RunMrsTest(kExample100, observed, settings, options);
  std::atomic<int> asked{0};
  // Counts the call and answers false, since the count stays positive. The counter is atomic
  // because the callback may be called from several threads, and it is captured by reference, so
  // it must outlive the runs.
  settings.cancelled = [&asked] { return ++asked < 0; };
  const MrsResult watched = RunMrsTest(kExample100, observed, settings, options);
  EXPECT_EQ(watched.mean, plain.mean);
  EXPECT_EQ(watched.sd, plain.sd);
  EXPECT_EQ(watched.zHundredths, plain.zHundredths);
  // Rounds the division up: 100 shuffles in groups of at most 16 need at least 7 questions.
  EXPECT_GE(asked.load(), (options.shuffles + 15) / 16);
  settings.cancelled = [] { return true; };
  EXPECT_THROW(RunMrsTest(kExample100, observed, settings, options), ScoringCancelled);
}

TEST(RunMrsTestTest, AllXScoresZeroEverywhere) {
  const std::string x(80, 'X');
  MrsOptions options;
  options.shuffles = 1000;
  options.roundScores = false;
  options.zMode = ZMode::Absolute;
  // Every shuffle of an all-X sequence is the same text, so the series has no spread, and the zero
  // deviation must give z 0 and no significance.
  const MrsResult r = RunMrsTest(x, 0, {10, 5, true}, options);
  EXPECT_EQ(r.mean, 0);
  EXPECT_EQ(r.sd, 0);
  EXPECT_EQ(r.zHundredths, 0);
  EXPECT_FALSE(IsSignificant(r));
}

}  // namespace
}  // namespace draveth
