/*
 * Checks the path from a Z value in hundredths to the printed P text: the step count follows from
 * Z, a rectangle sum over those steps gives the tail, and the text shows it or a fixed phrase. The
 * sum is also compared with a plain term-by-term evaluation kept here as the reference.
 */
#include "single/p_value.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace draveth {
namespace {

struct PCase {
  const char* name;
  std::int64_t zHundredths;
  std::string text;
};

class PText : public ::testing::TestWithParam<PCase> {};

// The expected digits include the rule's own error. At Z = 1.96 the exact tail is about 0.049996,
// but the rectangle sum gives 0.049994, so a more accurate integration would fail here.
TEST_P(PText, FollowsTheRectangleRule) {
  EXPECT_EQ(PValueText(GetParam().zHundredths, '.'), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PText,
    ::testing::Values(PCase{"Zero", 0, "P > 0.05"}, PCase{"Z195", 195, "P > 0.05"},
                      PCase{"Z196", 196, "P = 0.049994"}, PCase{"Z197", 197, "P = 0.048836"},
                      PCase{"Z200", 200, "P = 0.045498"}, PCase{"Z300", 300, "P = 0.002698"}),
    [](const ::testing::TestParamInfo<PCase>& info) { return std::string(info.param.name); });

TEST(PValueText, UsesTheGivenSeparatorExceptForTheFixedText) {
  EXPECT_EQ(PValueText(196, ','), "P = 0,049994");
  EXPECT_EQ(PValueText(100, ','), "P > 0.05");
}

TEST(IntegrationSteps, ScaleWithZUpToOneMillion) {
  EXPECT_EQ(IntegrationSteps(196), 435556);  // 435555.56 rounded
  EXPECT_EQ(IntegrationSteps(449), 997778);
  EXPECT_EQ(IntegrationSteps(450), 1'000'000);
  EXPECT_EQ(IntegrationSteps(1200), 1'000'000);
}

// The sum of directly evaluated terms, as the rule states it.
long double DirectTail(long double z, std::int64_t n) {
  const long double root = std::sqrt(2 * std::numbers::pi_v<long double>);
  long double sum = 0;
  // Both ends are included, so n steps add n + 1 terms.
  for (std::int64_t k = 0; k <= n; ++k) {
    const long double x = static_cast<long double>(k) * z / static_cast<long double>(n);
    sum += std::exp(-x * x / 2) / root * z / static_cast<long double>(n);
  }
  // For large z the extra end term pushes twice the sum just above 1, and fabs keeps the result
  // from turning negative.
  return std::fabs(1 - 2 * sum);
}

class RectangleAccuracy : public ::testing::TestWithParam<std::int64_t> {};

TEST_P(RectangleAccuracy, StaysWithinOneBillionthOfTheDirectSum) {
  const std::int64_t hundredths = GetParam();
  const long double z = static_cast<long double>(hundredths) / 100;
  const std::int64_t n = IntegrationSteps(hundredths);
  EXPECT_NEAR(static_cast<double>(RectangleTailProbability(z, n)),
              static_cast<double>(DirectTail(z, n)), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Z, RectangleAccuracy, ::testing::Values(196, 300, 450, 999, 3000));

}  // namespace
}  // namespace draveth
