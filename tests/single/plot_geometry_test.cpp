/*
 * Checks the mapping between analysis values and pixels in both directions. Series indexes and
 * values become plot points, and a pointer column becomes a residue number with the strand window
 * around it. Both directions depend on the residue axis span, which is derived from the sequence
 * length, so a change to the span rule moves points and cursor readouts together.
 */
#include "single/plot_geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace draveth {
namespace {

struct SpanCase {
  const char* name;
  int length;
  int span;
};

class ResidueAxisSpanTest : public ::testing::TestWithParam<SpanCase> {};

// The span is (length / 50 + 1) * 50 in integer division, so it is strictly greater than the
// length: 99 gives 100, but 100 gives 150. An empty sequence still gets 50, which keeps the
// scale's divisor above zero.
TEST_P(ResidueAxisSpanTest, IsTheNextMultipleOfFiftyAboveTheLength) {
  EXPECT_EQ(ResidueAxisSpan(GetParam().length), GetParam().span);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, ResidueAxisSpanTest,
    ::testing::Values(SpanCase{"Shortest", 60, 100}, SpanCase{"JustBelowMultiple", 99, 100},
                      SpanCase{"MultipleGetsAFullFiftyMore", 100, 150},
                      SpanCase{"OneAboveMultiple", 101, 150}, SpanCase{"OneFifty", 150, 200},
                      SpanCase{"ThreeHundred", 300, 350}, SpanCase{"Longest", 5000, 5050},
                      SpanCase{"Empty", 0, 50}),
    [](const auto& info) { return std::string(info.param.name); });

struct PointCase {
  const char* name;
  // Selects the function under test; strand rows carry a hairpinWindow that is not passed on.
  bool hairpin;
  int index;
  double value;
  int strandWindow;
  int hairpinWindow;
  int length;
  PlotPoint expected;
};

class PlotPointTest : public ::testing::TestWithParam<PointCase> {};

TEST_P(PlotPointTest, LiesWhereTheScalesPutIt) {
  const PointCase& c = GetParam();
  // Columns are truncated while rows are rounded. Residue 5.5 on a span of 150 falls at 5.5 * 545
  // / 150 = 19.98 and is drawn in column 19. The first hairpin centre is (3 W + H + 1) / 2, so W
  // 10 and H 5 give 18, and H -10 gives 10.5.
  const PlotPoint point =
      c.hairpin ? HairpinPoint(c.index, c.value, c.strandWindow, c.hairpinWindow, c.length)
                : StrandPoint(c.index, c.value, c.strandWindow, c.length);
  EXPECT_EQ(point, c.expected) << "got (" << point.x << ", " << point.y << ")";
}

// x for W 10, H 5 and 100 residues (span 150): strand i = 0 at residue 5.5, i = 89 at 94.5;
// hairpin i = 0 at residue 18, i = 64 at 82. y: 10 pixels per unit from 8.7 (strand) and
// 14.7 (hairpin) at the top row.
INSTANTIATE_TEST_SUITE_P(
    Points, PlotPointTest,
    ::testing::Values(PointCase{"StrandFirst", false, 0, 0.0, 10, 5, 100, {19, 87}},
                      PointCase{"StrandLast", false, 89, 0.0, 10, 5, 100, {343, 87}},
                      PointCase{"StrandTwo", false, 0, 2.0, 10, 5, 100, {19, 67}},
                      // (8.7 - 1.23) 10 = 74.7: the row is rounded, not truncated.
                      PointCase{"StrandRowRounds", false, 0, 1.23, 10, 5, 100, {19, 75}},
                      PointCase{"StrandTopRow", false, 0, 8.7, 10, 5, 100, {19, 0}},
                      PointCase{"StrandBelowBaseline", false, 0, -1.3, 10, 5, 100, {19, 100}},
                      PointCase{"StrandAboveThePane", false, 0, 12.0, 10, 5, 100, {19, -33}},
                      PointCase{"StrandOddWindow", false, 0, 0.0, 9, 5, 100, {18, 87}},
                      PointCase{"HairpinFirst", true, 0, 6.0, 10, 5, 100, {65, 87}},
                      PointCase{"HairpinLast", true, 64, 6.0, 10, 5, 100, {297, 87}},
                      PointCase{"HairpinZero", true, 0, 0.0, 10, 5, 100, {65, 147}},
                      PointCase{"HairpinHalfGap", true, 0, 6.0, 9, 5, 100, {59, 87}},
                      PointCase{"HairpinNegativeGap", true, 0, 6.0, 10, -10, 100, {38, 87}},
                      PointCase{"StrandLongSequence", false, 4989, 0.0, 10, 5, 5000, {539, 87}}),
    [](const auto& info) { return std::string(info.param.name); });

// Converting a double outside the int range is undefined in C++, so the row has to be limited
// before the cast. The tests ask for a distance rather than an exact limit, which leaves that
// limit free to change.
TEST(PlotPointTest, AValueFarOffThePaneStaysFarOffInsteadOfWrapping) {
  EXPECT_LT(StrandPoint(0, 1e300, 10, 100).y, -1'000'000);
  EXPECT_GT(StrandPoint(0, -1e300, 10, 100).y, 1'000'000);
  // NaN has no place on the scale and is expected far below the pane, on the same side as a hugely
  // negative value.
  EXPECT_GT(HairpinPoint(0, std::nan(""), 10, 5, 100).y, 1'000'000);
}

struct CursorCase {
  const char* name;
  int x;
  int length;
  int strandWindow;
  int residue;
  int windowStart;  // 1-based first letter of the window, 0 when the window is empty
  int windowSize;
};

class ReadCursorTest : public ::testing::TestWithParam<CursorCase> {};

// A sequence whose letters tell their position: letter k (1-based) is 'A' + (k - 1) mod 26.
std::string PositionalSequence(int length) {
  std::string sequence;
  for (int k = 0; k < length; ++k) sequence += static_cast<char>('A' + k % 26);
  return sequence;
}

// The residue number is rounded, but the window start uses the truncated position. At column 199,
// r = 54.77 reads as residue 55 while the window starts at 54 - 5 = 49. A start before the first
// letter is clamped to 1 without shortening the window; at the other end the window loses letters
// instead.
TEST_P(ReadCursorTest, GivesTheResidueAndTheStrandWindowAroundIt) {
  const CursorCase& c = GetParam();
  const std::string sequence = PositionalSequence(c.length);
  const CursorReadout readout = ReadCursor(c.x, kPaneWidth, sequence, c.strandWindow);
  EXPECT_EQ(readout.residueNumber, c.residue);
  // Start 0 needs its own branch, because 0 - 1 would become a huge unsigned position and make
  // substr throw. Near the end of the sequence, substr itself cuts the expected text short.
  const std::string expected =
      c.windowStart == 0 ? "" : sequence.substr(c.windowStart - 1, c.windowSize);
  EXPECT_EQ(readout.window, expected);
}

// Span 150 for 100 residues: r = 150 x / 545; the window starts at Trunc(r) - W div 2.
INSTANTIATE_TEST_SUITE_P(
    Pointer, ReadCursorTest,
    ::testing::Values(CursorCase{"LeftEdge", 0, 100, 10, 0, 1, 10},
                      CursorCase{"StartClampedToFirstLetter", 10, 100, 10, 3, 1, 10},  // r 2.75
                      CursorCase{"Middle", 200, 100, 10, 55, 50, 10},                  // r 55.05
                      CursorCase{"RoundsUpWhereTruncationDoesNot", 199, 100, 10, 55, 49,
                                 10},  // r 54.77
                      CursorCase{"OddWindowHalvesDown", 200, 100, 7, 55, 52, 7},
                      CursorCase{"WindowShortensAtTheEnd", 367, 100, 10, 101, 96, 5},  // r 101.01
                      CursorCase{"LastLetterAlone", 385, 100, 10, 106, 100, 1},        // r 105.96
                      CursorCase{"BeyondTheSequence", 544, 100, 10, 150, 0, 0},        // r 149.72
                      CursorCase{"NegativeColumn", -20, 100, 10, -6, 1, 10},
                      CursorCase{"NoWindowForZeroWidth", 200, 100, 0, 55, 0, 0},
                      CursorCase{"NoWindowForNegativeWidth", 200, 100, -4, 55, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Column 272 on a span of 350 is r = 174.68, residue 175 for either width. The windows start at
// 169 and 167, far enough from both ends of the 300 letters to keep their full size.
TEST(ReadCursorTest, StrandWindowChangeKeepsTheResidueAndResizesTheWindow) {
  const std::string sequence = PositionalSequence(300);
  const CursorReadout before = ReadCursor(272, kPaneWidth, sequence, 10);
  const CursorReadout after = ReadCursor(272, kPaneWidth, sequence, 15);
  EXPECT_EQ(before.residueNumber, after.residueNumber);
  EXPECT_EQ(before.window.size(), 10u);
  EXPECT_EQ(after.window.size(), 15u);
}

}  // namespace
}  // namespace draveth
