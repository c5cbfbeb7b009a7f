/*
 * Checks the helpers that round numbers and turn them into text. Tables of cases drive the
 * whole-number, tens and fixed-decimal checks, and the rule they share is that an exact tie goes
 * to the even neighbour. Results are compared exactly, without a tolerance. A further sweep holds
 * the double overloads of the formatters to the text of the long double ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/number_format.hpp"
#include "core/rounding.hpp"

namespace draveth {
namespace {

struct RoundCase {
  long double value;
  long double expected;
};

class RoundHalfEvenTest : public testing::TestWithParam<RoundCase> {};
TEST_P(RoundHalfEvenTest, Whole) {
  EXPECT_EQ(RoundHalfEven(GetParam().value), GetParam().expected);
}
// Halves such as 66.5 and 67.5 are exact in binary, so they are true ties and go to 66 and 68. The
// last two values lie just beside a tie and must follow the nearer side.
INSTANTIATE_TEST_SUITE_P(Ties, RoundHalfEvenTest,
                         testing::Values(RoundCase{66.5L, 66}, RoundCase{67.5L, 68},
                                         RoundCase{-2.5L, -2}, RoundCase{-3.5L, -4},
                                         RoundCase{0.5L, 0}, RoundCase{1.5L, 2},
                                         RoundCase{104.6517L, 105}, RoundCase{95.4798L, 95},
                                         RoundCase{66.49999L, 66}, RoundCase{66.50001L, 67}));

class RoundToTensTest : public testing::TestWithParam<RoundCase> {};
TEST_P(RoundToTensTest, Tens) {
  EXPECT_EQ(RoundToTens(GetParam().value), GetParam().expected);
}
// The tie rule applies to the count of tens: 25 is 2.5 tens and gives 20, 35 is 3.5 tens and gives
// 40, and 5 is half a ten and gives 0.
INSTANTIATE_TEST_SUITE_P(Ties, RoundToTensTest,
                         testing::Values(RoundCase{25, 20}, RoundCase{35, 40}, RoundCase{45, 40},
                                         RoundCase{15, 20}, RoundCase{5, 0}, RoundCase{4.9L, 0},
                                         RoundCase{14.99L, 10}, RoundCase{47.3L, 50},
                                         RoundCase{23.1L, 20}, RoundCase{0, 0}));

TEST(RoundToHundredthsTest, CountsWholeHundredths) {
  EXPECT_EQ(RoundHundredthsCount(1.955L), 196);  // 195.5 rounds to the even 196
  EXPECT_EQ(RoundHundredthsCount(1.945L), 194);
  EXPECT_EQ(RoundHundredthsCount(3.5L), 350);
  EXPECT_EQ(RoundHundredthsCount(-3.0L), -300);
  // 195.49 hundredths round to 195, and the result must equal the literal 1.95L exactly.
  EXPECT_EQ(RoundToHundredths(1.9549L), 1.95L);
}

TEST(PixelRoundingTest, RoundAndTrunc) {
  EXPECT_EQ(RoundToInt(272.5L), 272);
  EXPECT_EQ(RoundToInt(273.5L), 274);
  EXPECT_EQ(TruncToInt(19.99L), 19);
  // Truncation goes toward zero, so -0.5 gives 0 and not -1.
  EXPECT_EQ(TruncToInt(-0.5L), 0);
}

struct FixedCase {
  long double value;
  int decimals;
  char separator;
  const char* expected;
};

class FormatFixedTest : public testing::TestWithParam<FixedCase> {};
TEST_P(FormatFixedTest, Formats) {
  const auto& c = GetParam();
  EXPECT_EQ(FormatFixed(c.value, c.decimals, c.separator), c.expected);
}
// 2.125 is exact in binary, hence a real tie at two decimals that ends on the even 2. Large values
// get no thousands separator, and trailing zeros are kept to fill the requested decimals.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatFixedTest,
    testing::Values(FixedCase{0.2318L, 3, '.', "0.232"}, FixedCase{104.6517L, 0, '.', "105"},
                    FixedCase{0.5L, 0, '.', "0"}, FixedCase{1.5L, 0, '.', "2"},
                    FixedCase{0.04597L, 3, ',', "0,046"}, FixedCase{2.125L, 2, ',', "2,12"},
                    FixedCase{-1.3L, 2, '.', "-1.30"}, FixedCase{1234567.0L, 1, '.', "1234567.0"},
                    FixedCase{0.049994L, 6, '.', "0.049994"}));

// The double forms give the long double forms' text for the same value: ties of the exact
// binary value, values just beside a tie, negatives near zero and many random doubles.
TEST(FormatFixedTest, DoubleTextEqualsExtendedText) {
  std::vector<double> values = {0.125,
                                0.375,
                                2.675,
                                -0.005,
                                -0.0049,
                                1e-300,
                                5.7932,
                                -92.1,
                                16.5,
                                std::nextafter(0.125, 1.0),
                                std::nextafter(0.125, 0.0)};
  // A fixed start makes the sweep repeat on each run.
  std::uint64_t x = 12345;
  for (int i = 0; i < 2000; ++i) {
    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    // The shift leaves 53 bits, which a double holds exactly, so only the division rounds. The
    // values run from 0 to about 900.7.
    values.push_back(static_cast<double>(static_cast<std::int64_t>(x >> 11)) / 1e13);
  }
  for (double value : values) {
    for (int decimals : {0, 1, 2, 3, 6}) {
      ASSERT_EQ(FormatFixed(value, decimals, ','),
                FormatFixed(static_cast<long double>(value), decimals, ','))
          << value;
    }
    ASSERT_EQ(FormatGeneral(value), FormatGeneral(static_cast<long double>(value))) << value;
  }
}

// Unlike the fixed form, this one drops trailing zeros: 60.0 gives "60" without a separator.
TEST(FormatGeneralTest, ShortestForm) {
  EXPECT_EQ(FormatGeneral(5.27L), "5.27");
  EXPECT_EQ(FormatGeneral(60.0L), "60");
  EXPECT_EQ(FormatGeneral(static_cast<long double>(16.5f)), "16.5");
  EXPECT_EQ(FormatGeneral(3.5L, 15, ','), "3,5");
  EXPECT_EQ(FormatGeneral(0.0L), "0");
}

}  // namespace
}  // namespace draveth
