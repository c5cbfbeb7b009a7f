#include "single/helix_count.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace draveth {
namespace {

// `length` octanol values of +1 with -1 over each [first, last] block.
std::vector<double> Octanol(int length, std::initializer_list<std::pair<int, int>> blocks) {
  std::vector<double> values(static_cast<std::size_t>(length), 1.0);
  for (const auto& [first, last] : blocks) {
    for (int i = first; i <= last; ++i) values[static_cast<std::size_t>(i)] = -1.0;
  }
  return values;
}

struct HelixCase {
  const char* name;
  std::vector<double> octanol;
  int helices;
};

class Helices : public ::testing::TestWithParam<HelixCase> {};

TEST_P(Helices, CountsNegativeStretchesOfTheWindowSums) {
  EXPECT_EQ(CountPredictedHelices(GetParam().octanol), GetParam().helices);
}

// Alternating +1 and -1: any 18 neighbours sum to exactly 0, so only the nineteenth value of a
// window makes its sum negative. A window one residue short would find no helix at all.
TEST(HelixWindow, SpansNineteenResidues) {
  std::vector<double> alternating(100);
  for (std::size_t i = 0; i < alternating.size(); ++i) alternating[i] = i % 2 == 0 ? -1.0 : 1.0;
  EXPECT_EQ(CountPredictedHelices(alternating), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Helices,
    ::testing::Values(HelixCase{"NeverNegative", Octanol(100, {}), 0},
                      HelixCase{"ShortHydrophobicBlock", Octanol(100, {{40, 48}}), 0},
                      HelixCase{"OneBlock", Octanol(100, {{30, 60}}), 1},
                      // Its lowest minimum comes at step 39; the count falls 17 steps
                      // later, at the last step whose minimum is still negative.
                      HelixCase{"BlockCountedAtItsLastNegativeStep", Octanol(100, {{40, 56}}), 1},
                      // The first block's minimum is re-marked right after its count; the second
                      // block is then counted at its onset and again at its own lowest minimum.
                      HelixCase{"TwoBlocks", Octanol(200, {{30, 60}, {130, 160}}), 3},
                      // A long negative stretch counts again 18 steps after each count.
                      HelixCase{"AllNegative", Octanol(100, {{0, 99}}), 4},
                      HelixCase{"TooShortForAnyWindow", std::vector<double>(16, -1.0), 0},
                      HelixCase{"SeventeenValues", std::vector<double>(17, -1.0), 0}),
    [](const ::testing::TestParamInfo<HelixCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace draveth
