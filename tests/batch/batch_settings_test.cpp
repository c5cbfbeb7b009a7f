// The settings checks that refuse a batch job before it starts.
#include "batch/batch_settings.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace draveth {
namespace {

// Feeds window sizes and a length limit, given as text, through the batch settings checks. Each
// table row holds a strand and a hairpin text with the answer expected for each; the test reads
// both with 0 as the fallback and hands the strand value to the hairpin check too. The length
// limit has a test of its own.
struct WindowCase {
  std::string name;
  std::string strand;
  std::string hairpin;
  bool strandValid;
  bool hairpinValid;
};

std::ostream& operator<<(std::ostream& out, const WindowCase& c) {
  return out << c.name;
}

class WindowChecks : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowChecks, AcceptStrandSixToTwentyAndHairpinMinusWToWMinusThree) {
  const WindowCase& c = GetParam();
  const std::int32_t w = ReadWholeNumber(c.strand, 0);
  EXPECT_EQ(StrandWindowValid(w), c.strandValid);
  // The hairpin range follows the strand value even when that value is itself refused. Strand 10
  // allows -10 to 7, so 8 fails; "ab" reads as 0, which leaves the empty range 0 to -3, so 5
  // fails.
  EXPECT_EQ(HairpinWindowValid(ReadWholeNumber(c.hairpin, 0), w), c.hairpinValid);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WindowChecks,
    ::testing::Values(WindowCase{"StrandFive", "5", "0", false, true},
                      WindowCase{"StrandSix", "6", "3", true, true},
                      WindowCase{"StrandTwenty", "20", "17", true, true},
                      WindowCase{"StrandTwentyOne", "21", "5", false, true},
                      WindowCase{"StrandNotANumber", "ab", "5", false, false},
                      WindowCase{"HairpinSevenUnderTen", "10", "7", true, true},
                      WindowCase{"HairpinEightUnderTen", "10", "8", true, false},
                      WindowCase{"HairpinNotANumberIsZero", "10", "ab", true, true},
                      WindowCase{"HairpinMinusNine", "10", "-9", true, true},
                      WindowCase{"HairpinMinusSixUnderSix", "6", "-6", true, true},
                      WindowCase{"HairpinMinusSevenUnderSix", "6", "-7", true, false},
                      WindowCase{"PlusSign", "+10", "+7", true, true}),
    [](const auto& info) { return info.param.name; });

TEST(LengthLimitFromText, MapsZeroToNoLimitAndRefusesNonNumbers) {
  constexpr std::int32_t kNoLimit = std::numeric_limits<std::int32_t>::max();
  EXPECT_EQ(LengthLimitFromText("4000"), 4000);
  EXPECT_EQ(LengthLimitFromText("0"), kNoLimit);
  EXPECT_EQ(LengthLimitFromText("-5"), -5);
  // -1 gives the same empty result as unreadable text, while -5 comes back unchanged.
  EXPECT_EQ(LengthLimitFromText("-1"), std::nullopt);
  EXPECT_EQ(LengthLimitFromText("abc"), std::nullopt);
  EXPECT_EQ(LengthLimitFromText(""), std::nullopt);
  EXPECT_EQ(LengthLimitFromText("12x"), std::nullopt);
  EXPECT_EQ(LengthLimitFromText("2147483648"), std::nullopt);
  // The largest 32-bit value is itself the no-limit value, so typing it equals typing 0; one more
  // does not fit and is refused.
  EXPECT_EQ(LengthLimitFromText("2147483647"), kNoLimit);
}

}  // namespace
}  // namespace draveth
