/*
 * Checks how level stretches of high hairpin values become turns, and how the same series yields a
 * score. One call to CountHairpinTurns returns both results, so a change to the threshold of 6 can
 * affect the two together.
 */
#include "single/hairpin_turns.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace draveth {
namespace {

// Expands {count, value} pairs in order: {{3, 0}, {7, 8}} gives three zeros followed by seven
// eights.
std::vector<double> Series(std::initializer_list<std::pair<int, double>> stretches) {
  std::vector<double> series;
  for (const auto& [count, value] : stretches) series.insert(series.end(), count, value);
  return series;
}

struct TurnCase {
  const char* name;
  std::vector<double> hairpin;
  int turns;
};

class Turns : public ::testing::TestWithParam<TurnCase> {};

// A run is measured against its first value, not the previous one, and a difference of exactly 1
// still belongs. The value that ends a run is consumed: in RunOf20, 13 values make a turn, the
// fourteenth is skipped and the remaining six are too few.
TEST_P(Turns, CountsLevelRunsOfSevenToThirteen) {
  EXPECT_EQ(CountHairpinTurns(GetParam().hairpin, 100).turns, GetParam().turns);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Turns,
    ::testing::Values(TurnCase{"Empty", {}, 0}, TurnCase{"RunOf6", Series({{6, 8}, {5, 0}}), 0},
                      TurnCase{"RunOf7", Series({{7, 8}, {5, 0}}), 1},
                      TurnCase{"RunOf13", Series({{13, 8}, {5, 0}}), 1},
                      TurnCase{"RunOf14", Series({{14, 8}, {5, 0}}), 1},
                      // 13, the fourteenth passed over, then 7 more.
                      TurnCase{"RunOf21", Series({{21, 8}, {5, 0}}), 2},
                      TurnCase{"RunOf20", Series({{20, 8}, {5, 0}}), 1},
                      TurnCase{"RunOf7AtTheEnd", Series({{3, 0}, {7, 8}}), 1},
                      TurnCase{"WithinOneBothEnds", {8, 9, 7, 8, 9, 7, 8, 0}, 1},
                      TurnCase{"DriftBeyondOneOfTheFirst", {8, 9, 9.5, 9.5, 9.5, 9.5, 9.5, 0}, 0},
                      // The run ends at its second value; that value (the start of seven equal
                      // ones) is passed over, leaving six.
                      TurnCase{"BrokenAtSecondValue", Series({{1, 8}, {7, 10}, {3, 0}}), 0},
                      TurnCase{"SixIsNotHigh", Series({{7, 6}, {3, 0}}), 0},
                      TurnCase{"LowValueEndsRun", Series({{4, 8}, {1, 6}, {4, 8}, {2, 0}}), 0}),
    [](const ::testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

// Values of exactly 6 add nothing, so the sum is 7 + 8.5 = 15.5. The second argument, 100, is the
// L of the divisor.
TEST(HairpinTurnsScore, IsTheSumAboveSixOverLnL) {
  const std::vector<double> hairpin{6.0, 7.0, 8.5, 3.0};
  EXPECT_NEAR(static_cast<double>(CountHairpinTurns(hairpin, 100).barrelScore),
              15.5 / std::log(100.0), 1e-12);
}

}  // namespace
}  // namespace draveth
