/*
 * Runs the whole analysis from sequence and settings to report, lists and plot points. Settings
 * are checked first, and a refused combination throws instead of returning a partial result. The
 * report is read by position, so the order of its five lines is part of what these tests fix. A
 * seed makes the full report repeatable; without one, the tests compare just the lines and lists
 * that do not depend on it.
 */
#include "single/sequence_analysis.hpp"

#include <gtest/gtest.h>

#include <string>

namespace draveth {
namespace {

// Four repeats of YVYVYVYVYVGGGGG, then 40 X: 100 residues.
std::string Example100() {
  std::string sequence;
  for (int i = 0; i < 4; ++i) sequence += "YVYVYVYVYVGGGGG";
  return sequence + std::string(40, 'X');
}

AnalysisSettings Settings(int strandWindow, int hairpinWindow, bool useCisa = true) {
  return AnalysisSettings{strandWindow, hairpinWindow, useCisa};
}

// Series sizes follow from the windows: 100 - 10 = 90 strand values and 100 - 3 * 10 - 5 = 65
// hairpin values. Lists and points must match these sizes, since both describe the same series.
TEST(SequenceAnalysis, ReportOfTheHundredResidueExample) {
  const SequenceAnalysis analysis = AnalyzeSequence(Example100(), Settings(10, 5), '.', 7);
  ASSERT_EQ(analysis.report.size(), 5u);
  EXPECT_EQ(analysis.report[0], "\u03B2-Barrel Prob (Score) = 0.795 (95)");
  // The MRS and P lines can vary with the seed, so their form is checked here rather than their
  // numbers.
  EXPECT_EQ(analysis.report[1].rfind("MRS = ", 0), 0u) << analysis.report[1];
  EXPECT_NE(analysis.report[1].find(" \u00B1 "), std::string::npos) << analysis.report[1];
  EXPECT_EQ(analysis.report[2].rfind("P ", 0), 0u) << analysis.report[2];
  EXPECT_EQ(analysis.report[3], "Total hairpin turns = 2");
  EXPECT_EQ(analysis.report[4], "Total predicted TM helices = 2");
  EXPECT_EQ(analysis.strandList.size(), 90u);
  EXPECT_EQ(analysis.hairpinList.size(), 65u);
  EXPECT_EQ(analysis.strandPoints.size(), 90u);
  EXPECT_EQ(analysis.hairpinPoints.size(), 65u);
  EXPECT_EQ(analysis.strandPoints.front().x, 19);
  EXPECT_EQ(analysis.hairpinPoints.back().x, 297);
}

TEST(SequenceAnalysis, AblaColumnsChangeTheScore) {
  const SequenceAnalysis analysis = AnalyzeSequence(Example100(), Settings(10, 5, false), '.', 7);
  EXPECT_EQ(analysis.report[0], "\u03B2-Barrel Prob (Score) = 0.855 (105)");
}

TEST(SequenceAnalysis, SeededRunsRepeatAndUnseededRunsAgreeOnTheFixedLines) {
  const auto a = AnalyzeSequence(Example100(), Settings(10, 5), ',', 42);
  const auto b = AnalyzeSequence(Example100(), Settings(10, 5), ',', 42);
  EXPECT_EQ(a.report, b.report);
  const auto c = AnalyzeSequence(Example100(), Settings(10, 5), ',');
  EXPECT_EQ(c.report[0], a.report[0]);
  EXPECT_EQ(c.report[3], a.report[3]);
  EXPECT_EQ(c.report[4], a.report[4]);
  EXPECT_EQ(c.strandList, a.strandList);
  EXPECT_EQ(c.hairpinList, a.hairpinList);
  EXPECT_EQ(a.report[0], "\u03B2-Barrel Prob (Score) = 0,795 (95)");
}

TEST(SequenceAnalysis, DefaultWindowsOnSixtyResidues) {
  const auto analysis = AnalyzeSequence(std::string(60, 'A'), Settings(10, 5), '.', 1);
  ASSERT_EQ(analysis.strandList.size(), 50u);
  ASSERT_EQ(analysis.hairpinList.size(), 25u);
  // Fifteen characters cover ten letters, a tab, the centre 5.5 and a tab, so the score itself is
  // left unchecked.
  EXPECT_EQ(analysis.strandList[0].substr(0, 15), "AAAAAAAAAA\t5.5\t");
  EXPECT_EQ(analysis.hairpinList[0].substr(0, 3), "18\t");
}

TEST(SequenceAnalysis, OddStrandWindowCentres) {
  const auto analysis = AnalyzeSequence(Example100(), Settings(9, 5), '.', 1);
  EXPECT_EQ(analysis.strandList[1].substr(9, 5), "\t6.0\t");
  EXPECT_EQ(analysis.hairpinList[0].substr(0, 5), "16.5\t");
}

// Here 60 - 3 * 16 - 12 = 0, the smallest count that is accepted. The analysis must still finish:
// the score is 0, the spread is 0.000, and the P line takes the fixed text.
TEST(SequenceAnalysis, NoHairpinValuesWhenLengthIsThreeWPlusH) {
  const auto analysis = AnalyzeSequence(std::string(60, 'W'), Settings(16, 12), '.', 1);
  EXPECT_TRUE(analysis.hairpinList.empty());
  EXPECT_TRUE(analysis.hairpinPoints.empty());
  EXPECT_EQ(analysis.strandList.size(), 44u);
  EXPECT_EQ(analysis.report[0], "\u03B2-Barrel Prob (Score) = 0.046 (0)");
  EXPECT_EQ(analysis.report[1], "MRS = 0.046 (0) \u00B1 0.000 (0)");
  EXPECT_EQ(analysis.report[2], "P > 0.05");
  EXPECT_EQ(analysis.report[3], "Total hairpin turns = 0");
}

struct RefusalCase {
  const char* name;
  int length;
  AnalysisSettings settings;
};

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

// Each row breaks one rule and satisfies the others. In the last, both windows are in range, but
// 61 - 3 * 19 - 5 = -1.
TEST_P(Refusals, ThrowBeforeScoring) {
  const RefusalCase& c = GetParam();
  EXPECT_THROW(
      AnalyzeSequence(std::string(static_cast<std::size_t>(c.length), 'A'), c.settings, '.', 1),
      AnalysisSettingsError);
}

INSTANTIATE_TEST_SUITE_P(Cases, Refusals,
                         ::testing::Values(RefusalCase{"StrandWindowSix", 100, {6, 5, true}},
                                           RefusalCase{"StrandWindowTwenty", 100, {20, 5, true}},
                                           RefusalCase{"HairpinBelowMinusW", 100, {10, -11, true}},
                                           RefusalCase{"NegativeHairpinCount", 61, {19, 5, true}}),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) {
                           return std::string(info.param.name);
                         });

// A negative H lets the outer windows close in and lengthens the series: 100 - 30 + 10 = 80
// values.
TEST(SequenceAnalysis, HairpinWindowOfMinusWIsScored) {
  const auto analysis = AnalyzeSequence(Example100(), Settings(10, -10), '.', 1);
  EXPECT_EQ(analysis.hairpinList.size(), 80u);
}

}  // namespace
}  // namespace draveth
