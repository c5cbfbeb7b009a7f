/*
 * Fixes the limits on user-entered settings before an analysis may run. Text becomes an optional
 * integer, the window checks work on plain numbers, and the hairpin count check throws. The checks
 * differ in how they report: a bool for the strand window, an optional message for the hairpin
 * window, and an AnalysisSettingsError for the count.
 */
#include "single/analysis_settings.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace draveth {
namespace {

struct IntegerCase {
  const char* name;
  std::string text;
  std::optional<int> value;
};

class IntegerText : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerText, ParsesWholeNumbersOnly) {
  EXPECT_EQ(ParseIntegerText(GetParam().text), GetParam().value);
}

// Outer spaces and one leading sign are accepted, but leftover characters give nullopt, so "10a"
// does not become 10. TooLarge exceeds a 32-bit int and must also give nullopt rather than a
// wrapped number.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerText,
    ::testing::Values(IntegerCase{"Plain", "10", 10}, IntegerCase{"Negative", "-12", -12},
                      IntegerCase{"PlusSign", "+7", 7}, IntegerCase{"Spaces", "  9 ", 9},
                      IntegerCase{"Empty", "", std::nullopt},
                      IntegerCase{"Letters", "ten", std::nullopt},
                      IntegerCase{"Decimal", "10.5", std::nullopt},
                      IntegerCase{"TrailingLetter", "10a", std::nullopt},
                      IntegerCase{"TwoSigns", "+-3", std::nullopt},
                      IntegerCase{"TooLarge", "99999999999", std::nullopt}),
    [](const ::testing::TestParamInfo<IntegerCase>& info) { return std::string(info.param.name); });

TEST(StrandWindow, AcceptsSevenToNineteen) {
  EXPECT_FALSE(IsStrandWindowAccepted(6));
  EXPECT_TRUE(IsStrandWindowAccepted(7));
  EXPECT_TRUE(IsStrandWindowAccepted(19));
  EXPECT_FALSE(IsStrandWindowAccepted(20));
}

// The bound moves with the strand window: for W = 10, H = -10 passes and -11 is refused.
TEST(HairpinWindow, RefusedOnlyBelowMinusW) {
  EXPECT_FALSE(HairpinWindowRefusal(10, -10).has_value());
  const auto refusal = HairpinWindowRefusal(10, -11);
  ASSERT_TRUE(refusal.has_value());
  EXPECT_NE(refusal->find("-10"), std::string::npos) << *refusal;
}

TEST(HairpinCount, NegativeCountIsAnErrorThatNamesTheValues) {
  EXPECT_NO_THROW(CheckHairpinCount(62, 19, 5));  // exactly zero hairpin values
  try {
    // The count is length - 3 W - H, here 61 - 57 - 5 = -1.
    CheckHairpinCount(61, 19, 5);
    FAIL() << "no error";
  } catch (const AnalysisSettingsError& error) {
    const std::string what = error.what();
    EXPECT_NE(what.find("61 residues"), std::string::npos) << what;
    EXPECT_NE(what.find("= -1"), std::string::npos) << what;
  }
}

}  // namespace
}  // namespace draveth
