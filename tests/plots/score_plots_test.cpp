// The panes pixel by pixel: frame, baselines, marks, labels, gridlines and curves where the
// pane geometry puts them.
#include "plots/score_plots.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/pixel_probe.hpp"

namespace draveth::plots {
namespace {

using testing::CountInk;
using testing::CountNonWhite;
using testing::Ink;
using testing::InkAt;

// Names each parameterised case from its name field. GoogleTest builds test names from the result,
// so names must be unique within an instantiation and hold only letters, digits and underscores.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

struct AxesPixelCase {
  const char* name;
  // Pane selector for DrawAxes: 0 in the strand cases, 6 in the hairpin cases.
  int tag;
  int x;
  int y;
  Ink ink;
};

class AxesPixelTest : public ::testing::TestWithParam<AxesPixelCase> {};

TEST_P(AxesPixelTest, HasTheExpectedInk) {
  const AxesPixelCase& c = GetParam();
  EXPECT_EQ(InkAt(DrawAxes(c.tag), c.x, c.y), c.ink) << "pixel (" << c.x << ", " << c.y << ")";
}

// The 2-pixel frame covers its own row or column and the one before; 1-pixel lines only their
// own. Column 300 and row 100 cross no label, gridline or other line.
INSTANTIATE_TEST_SUITE_P(
    Frame, AxesPixelTest,
    ::testing::Values(AxesPixelCase{"TopSide", 0, 300, 3, Ink::kBlack},
                      AxesPixelCase{"TopSideRowBefore", 0, 300, 2, Ink::kBlack},
                      AxesPixelCase{"AboveTopSide", 0, 300, 1, Ink::kWhite},
                      AxesPixelCase{"BelowTopSide", 0, 300, 4, Ink::kWhite},
                      AxesPixelCase{"TopSideStartsAtColumn5", 0, 5, 3, Ink::kBlack},
                      AxesPixelCase{"NothingLeftOfTopSide", 0, 4, 3, Ink::kWhite},
                      AxesPixelCase{"BottomSide", 0, 300, 171, Ink::kBlack},
                      AxesPixelCase{"BottomSideRowBefore", 0, 300, 170, Ink::kBlack},
                      AxesPixelCase{"BelowBottomSide", 0, 300, 172, Ink::kWhite},
                      AxesPixelCase{"RightSide", 0, 544, 100, Ink::kBlack},
                      AxesPixelCase{"RightSideColumnBefore", 0, 543, 100, Ink::kBlack},
                      AxesPixelCase{"InsideRightSide", 0, 542, 100, Ink::kWhite},
                      AxesPixelCase{"RightSideEndsAtBottomSide", 0, 544, 172, Ink::kWhite},
                      AxesPixelCase{"LeftSide", 0, 5, 100, Ink::kBlack},
                      AxesPixelCase{"LeftOfLeftSide", 0, 4, 100, Ink::kWhite},
                      AxesPixelCase{"RightOfLeftSide", 0, 6, 100, Ink::kWhite},
                      AxesPixelCase{"HairpinTopSide", 6, 300, 3, Ink::kBlack},
                      AxesPixelCase{"HairpinRightSide", 6, 544, 100, Ink::kBlack}),
    CaseName<AxesPixelCase>);

// Each pane is also probed on a row where only the other one has a line: 139 is the hairpin
// baseline and 69 the strand's dash-dot line. Column 542 is the last one before the two-pixel
// right side at 543 and 544.
INSTANTIATE_TEST_SUITE_P(
    Baselines, AxesPixelTest,
    ::testing::Values(AxesPixelCase{"StrandBaseline", 0, 300, 87, Ink::kBlack},
                      AxesPixelCase{"StrandBaselineOneRowThick", 0, 300, 86, Ink::kWhite},
                      AxesPixelCase{"StrandBelowBaseline", 0, 300, 88, Ink::kWhite},
                      AxesPixelCase{"StrandBaselineReachesRightSide", 0, 542, 87, Ink::kBlack},
                      AxesPixelCase{"StrandNothingAt139", 0, 300, 139, Ink::kWhite},
                      AxesPixelCase{"HairpinBaseline", 6, 300, 139, Ink::kBlack},
                      AxesPixelCase{"HairpinBaselineOneRowThick", 6, 300, 138, Ink::kWhite},
                      AxesPixelCase{"HairpinBelowBaseline", 6, 300, 140, Ink::kWhite},
                      AxesPixelCase{"HairpinNothingAt69", 6, 300, 69, Ink::kWhite}),
    CaseName<AxesPixelCase>);

struct DashDotCase {
  const char* name;
  int tag;
  int row;
};

class DashDotTest : public ::testing::TestWithParam<DashDotCase> {};

TEST_P(DashDotTest, RunsBrokenFromColumn9ToTheRightSide) {
  const DashDotCase& c = GetParam();
  const QImage pane = DrawAxes(c.tag);
  EXPECT_EQ(InkAt(pane, 9, c.row), Ink::kBlack);  // the first dash begins at the start point
  // Columns 9 to 542 are 534 pixels: 41 periods of 13 with 7 black each, plus the first pixel of
  // another dash, make 288 black. That lies between the bounds 267 and 534, which a solid or a
  // sparsely dotted line would miss.
  const int length = 542 - 9 + 1;
  const int black = CountInk(pane, QRect(9, c.row, length, 1), Ink::kBlack);
  EXPECT_GT(black, length / 2);
  EXPECT_LT(black, length);
  // No black in the rows on either side means that the line is one pixel thick.
  EXPECT_EQ(CountInk(pane, QRect(9, c.row - 1, length, 1), Ink::kBlack), 0);
  EXPECT_EQ(CountInk(pane, QRect(9, c.row + 1, length, 1), Ink::kBlack), 0);
}

// The pen's rhythm, pixel for pixel from the start point: a dash of 6, a gap of 3, a dot, a
// gap of 3, and again (a period of 13), up to the right side of the frame.
TEST_P(DashDotTest, RepeatsDashGapDotGapOfSixThreeOneThree) {
  const DashDotCase& c = GetParam();
  const QImage pane = DrawAxes(c.tag);
  // Indexed by the distance from column 9: x 18 gives 9, the dot, and x 22 gives 13 % 13 = 0, the
  // start of the next dash.
  constexpr int kPeriod[] = {1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0};
  std::string expected;
  std::string seen;
  for (int x = 9; x <= 542; ++x) {
    expected += kPeriod[(x - 9) % 13] != 0 ? '#' : '.';
    seen += InkAt(pane, x, c.row) == Ink::kBlack ? '#' : '.';
  }
  // Comparing whole strings shows the complete row in one failure message, so a shifted rhythm can
  // be told from a wrong one.
  EXPECT_EQ(seen, expected);
}

INSTANTIATE_TEST_SUITE_P(Panes, DashDotTest,
                         ::testing::Values(DashDotCase{"StrandScoreTwo", 0, 69},
                                           DashDotCase{"HairpinScoreSix", 6, 87}),
                         CaseName<DashDotCase>);

struct LabelCase {
  const char* name;
  int tag;
  int top;  // the label cell's top row; its left column is 4
};

class ScaleLabelTest : public ::testing::TestWithParam<LabelCase> {};

// The left side (column 5) runs down to the cell, the cell's white blanks it below the glyph,
// and the glyph lies in the rows from the cell's top.
TEST_P(ScaleLabelTest, SitsInAnOpaqueCellWithItsTopLeftAtColumn4) {
  const LabelCase& c = GetParam();
  const QImage pane = DrawAxes(c.tag);
  // The pixel just above the cell still belongs to the left side; seven rows below the cell's top
  // the same column is white, which holds only if the label is drawn after the frame and with an
  // opaque background.
  EXPECT_EQ(InkAt(pane, 5, c.top - 1), Ink::kBlack);
  // The digits reach the top of their cell: the glyph's first row is the cell's top row.
  EXPECT_GT(CountNonWhite(pane, QRect(6, c.top, 8, 1)), 0);
  EXPECT_EQ(InkAt(pane, 5, c.top + 7), Ink::kWhite);
  // Glyph shapes depend on the font, so the test asks for a minimum of ink instead of exact
  // pixels. Column 5 is inside this area, but the cell has blanked the frame there.
  EXPECT_GT(CountNonWhite(pane, QRect(4, c.top, 8, 7)), 4);
  EXPECT_EQ(CountNonWhite(pane, QRect(6, c.top - 2, 3, 2)), 0);
}

// The cells start a few rows above the line they name: StrandZero at 82 for the baseline on 87,
// HairpinZero at 134 for 139, StrandTwo at 65 for the dash-dot line on 69.
INSTANTIATE_TEST_SUITE_P(
    Panes, ScaleLabelTest,
    ::testing::Values(LabelCase{"StrandSix", 0, 30}, LabelCase{"StrandTwo", 0, 65},
                      LabelCase{"StrandZero", 0, 82}, LabelCase{"StrandMinusSix", 0, 134},
                      LabelCase{"HairpinTwelve", 6, 30}, LabelCase{"HairpinSix", 6, 82},
                      LabelCase{"HairpinZero", 6, 134}),
    CaseName<LabelCase>);

TEST(PaneTitleTest, StartsAtRow6BelowTheTopSide) {
  for (const int tag : {0, 6}) {
    // The frame's top side takes rows 2 and 3, so rows 4 and 5 must be empty above the title. The
    // last check keeps columns 300 to 419 free, so the title cannot begin further left.
    const QImage pane = DrawAxes(tag);
    EXPECT_EQ(CountNonWhite(pane, QRect(427, 4, 110, 2)), 0) << "tag " << tag;
    EXPECT_GT(CountNonWhite(pane, QRect(427, 6, 110, 16)), 50) << "tag " << tag;
    EXPECT_EQ(CountNonWhite(pane, QRect(300, 6, 120, 16)), 0) << "tag " << tag;
  }
}

struct GridCase {
  const char* name;
  int length;
  // Expected gridline columns from left to right, without any hidden by the frame's sides.
  std::vector<int> columns;
};

class ResidueGridTest : public ::testing::TestWithParam<GridCase> {};

// Rows 95 to 130 of the strand pane cross nothing but the sides and the gridlines.
std::vector<int> DottedColumns(const QImage& pane) {
  std::vector<int> columns;
  // Starting at 6 and ending at 542 leaves out the left side (column 5) and the right side (543
  // and 544), which would otherwise count as gridlines.
  for (int x = 6; x <= 542; ++x) {
    // One black pixel anywhere in the 36 rows is enough, because a dotted line is white on some of
    // them.
    if (CountInk(pane, QRect(x, 95, 1, 36), Ink::kBlack) > 0) columns.push_back(x);
  }
  return columns;
}

TEST_P(ResidueGridTest, DrawsDottedGridlinesEveryFiftyResidues) {
  QImage pane = DrawAxes(0);
  DrawResidueGrid(pane, GetParam().length);
  EXPECT_EQ(DottedColumns(pane), GetParam().columns);
  for (const int x : GetParam().columns) {
    // Gridlines begin at the pane's top edge, above the frame. White pixels further down the same
    // column show that the line is dotted and not solid.
    EXPECT_EQ(InkAt(pane, x, 0), Ink::kBlack) << "column " << x << " starts at row 0";
    EXPECT_GT(CountInk(pane, QRect(x, 95, 1, 36), Ink::kWhite), 0) << "column " << x;
  }
}

// The columns fit 545 pixels spread over the next multiple of 50 above the length. For 100
// residues the span is 150: 545 * 50 / 150 = 181.7 gives 182 and 545 * 100 / 150 = 363.3 gives
// 363. A length of 100 therefore still gets a gridline at 100, and 60 and 99 share the span 100.
INSTANTIATE_TEST_SUITE_P(
    Lengths, ResidueGridTest,
    ::testing::Values(GridCase{"Sixty", 60, {272}}, GridCase{"Ninety", 99, {272}},
                      GridCase{"Hundred", 100, {182, 363}},
                      GridCase{"HundredFifty", 150, {136, 272, 409}},
                      GridCase{"ThreeHundred", 300, {78, 156, 234, 311, 389, 467}}),
    CaseName<GridCase>);

TEST(ResidueGridTest, LongestSequenceGetsAHundredGridlines) {
  QImage pane = DrawAxes(0);
  DrawResidueGrid(pane, 5000);
  const std::vector<int> columns = DottedColumns(pane);
  // Span 5050: 100 gridlines 5.4 pixels apart, the first (x 5) on the left side.
  ASSERT_EQ(columns.size(), 99u);
  // The spacing is 545 / 101 = 5.396 pixels, and each column is rounded on its own: the second
  // gridline is at 10.8, so 11, the third at 16.2, so 16, and the hundredth at 539.6, so 540.
  // Adding up a rounded step of 5 would end at 500.
  EXPECT_EQ(columns.front(), 11);
  EXPECT_EQ(columns[1], 16);
  EXPECT_EQ(columns.back(), 540);
}

struct GridLabelCase {
  const char* name;
  int length;
  // For 60 residues the gridline is at 272, so the cell starts at 267.
  int cellLeft;  // gridline x - 5
};

class GridLabelTest : public ::testing::TestWithParam<GridLabelCase> {};

TEST_P(GridLabelTest, BlanksTheBottomSideUnderItsCell) {
  const GridLabelCase& c = GetParam();
  QImage pane = DrawAxes(0);
  DrawResidueGrid(pane, c.length);
  // The bottom side is intact one column left of the cell and gone across the cell's eight
  // columns, so the number must be drawn after the frame and on an opaque background.
  EXPECT_EQ(InkAt(pane, c.cellLeft - 1, 171), Ink::kBlack);
  EXPECT_EQ(CountNonWhite(pane, QRect(c.cellLeft, 171, 8, 1)), 0);
  EXPECT_GT(CountNonWhite(pane, QRect(c.cellLeft, 164, 8, 7)), 4);
  // Column cellLeft + 5 is the gridline itself; ink in rows 160 to 163 shows that the cell does
  // not blank it above row 164.
  EXPECT_GT(CountInk(pane, QRect(c.cellLeft + 5, 160, 1, 4), Ink::kBlack), 0)
      << "the gridline above the label";
}

INSTANTIATE_TEST_SUITE_P(Lengths, GridLabelTest,
                         ::testing::Values(GridLabelCase{"Fifty", 60, 267},
                                           GridLabelCase{"HundredFirst", 100, 177},
                                           GridLabelCase{"HundredSecond", 100, 358}),
                         CaseName<GridLabelCase>);

// Curves for W 10, H 5 and 100 residues: 90 strand points, 65 hairpin points.
struct Curves {
  QImage strand = DrawAxes(kStrandPaneTag);
  QImage hairpin = DrawAxes(kHairpinPaneTag);
};

// Gives all points of a curve the same value, so each curve is a horizontal line whose row can be
// read at any column it spans. The counts follow from the lengths: 100 - 10 = 90 strand points and
// 100 - 3 * 10 - 5 = 65 hairpin points.
Curves DrawLevelCurves(double strandValue, double hairpinValue) {
  std::vector<PlotPoint> strand;
  std::vector<PlotPoint> hairpin;
  for (int i = 0; i < 90; ++i) strand.push_back(StrandPoint(i, strandValue, 10, 100));
  for (int i = 0; i < 65; ++i) hairpin.push_back(HairpinPoint(i, hairpinValue, 10, 5, 100));
  Curves curves;
  DrawScoreCurves(curves.strand, curves.hairpin, strand, hairpin, 0.0L, '.');
  return curves;
}

struct CurveRowCase {
  const char* name;
  bool hairpin;
  double value;
  int row;
};

class CurveRowTest : public ::testing::TestWithParam<CurveRowCase> {};

TEST_P(CurveRowTest, LiesOnTheRowOfItsValueAndTheRowAbove) {
  const CurveRowCase& c = GetParam();
  const Curves curves = DrawLevelCurves(c.value, c.value);
  const QImage& pane = c.hairpin ? curves.hairpin : curves.strand;
  const Ink ink = c.hairpin ? Ink::kGreen : Ink::kBlue;
  // Column 200 lies inside both curves, which span columns 19 to 342 and 65 to 296.
  EXPECT_EQ(InkAt(pane, 200, c.row), ink);
  // Row 0 has no row above it, and row - 2 exists only from row 2 on; the two conditions keep the
  // probes inside the image.
  if (c.row > 0) {
    EXPECT_EQ(InkAt(pane, 200, c.row - 1), ink);
  }
  // Only the curve's own colour is excluded, since a baseline or other mark may lie next to the
  // curve.
  EXPECT_NE(InkAt(pane, 200, c.row + 1), ink);
  if (c.row > 1) {
    EXPECT_NE(InkAt(pane, 200, c.row - 2), ink);
  }
}

// Both scales use 10 rows per unit. The strand row is 87 - 10 * value: 2.0 gives 67, 8.7 gives 0
// and -1.3 gives 100. The hairpin row is 147 - 10 * value: 6.0 gives 87 and 0.0 gives 147, eight
// rows below that pane's baseline on 139.
INSTANTIATE_TEST_SUITE_P(Values, CurveRowTest,
                         ::testing::Values(CurveRowCase{"StrandZeroOnBaseline", false, 0.0, 87},
                                           CurveRowCase{"StrandTwo", false, 2.0, 67},
                                           CurveRowCase{"StrandTopRow", false, 8.7, 0},
                                           CurveRowCase{"StrandBelowZero", false, -1.3, 100},
                                           CurveRowCase{"HairpinSixOnDashDot", true, 6.0, 87},
                                           CurveRowCase{"HairpinZeroBelowBaseline", true, 0.0,
                                                        147}),
                         CaseName<CurveRowCase>);

// The end column is left out, so a curve from 19 to 343 paints columns 19 to 342. With two rows
// each that is 2 * 324 = 648 blue pixels, and the exact count also rules out blue elsewhere in the
// pane.
TEST(ScoreCurvesTest, RunFromTheFirstPointAndStopBeforeTheLast) {
  const Curves curves = DrawLevelCurves(0.0, 6.0);
  // Strand points x 19 .. 343, hairpin points x 65 .. 297 (W 10, H 5, 100 residues).
  EXPECT_EQ(InkAt(curves.strand, 18, 87), Ink::kBlack);
  EXPECT_EQ(InkAt(curves.strand, 19, 87), Ink::kBlue);
  EXPECT_EQ(InkAt(curves.strand, 342, 87), Ink::kBlue);
  EXPECT_EQ(InkAt(curves.strand, 343, 87), Ink::kBlack);
  EXPECT_EQ(CountInk(curves.strand, curves.strand.rect(), Ink::kBlue), 2 * (343 - 19));
  // This curve lies on the dash-dot row, where the background may be a dash or a gap, so the
  // pixels beyond its ends are tested as not green instead of as black.
  EXPECT_NE(InkAt(curves.hairpin, 64, 87), Ink::kGreen);
  EXPECT_EQ(InkAt(curves.hairpin, 65, 87), Ink::kGreen);
  EXPECT_EQ(InkAt(curves.hairpin, 296, 87), Ink::kGreen);
  EXPECT_NE(InkAt(curves.hairpin, 297, 87), Ink::kGreen);
}

TEST(ScoreCurvesTest, PassThroughEveryInnerPoint) {
  std::vector<PlotPoint> strand;
  // The values jump between rows 47 (4.0) and 102 (-1.5), so a curve that smoothed or skipped
  // points would miss some of them.
  for (int i = 0; i < 90; ++i) strand.push_back(StrandPoint(i, i % 3 == 0 ? 4.0 : -1.5, 10, 100));
  Curves curves;
  DrawScoreCurves(curves.strand, curves.hairpin, strand, {}, 0.0L, '.');
  // The first point is passed over, and so is the last, whose pixel the curve does not paint.
  // Writing i + 1 < size() avoids the unsigned wrap that size() - 1 would have on an empty list.
  for (std::size_t i = 1; i + 1 < strand.size(); ++i) {
    EXPECT_EQ(InkAt(curves.strand, strand[i].x, strand[i].y), Ink::kBlue) << "point " << i;
  }
}

// A curve needs two points for a segment; one point, like an empty list, leaves the pane without
// curve ink.
TEST(ScoreCurvesTest, FewerThanTwoPointsDrawNoCurve) {
  Curves curves;
  const std::vector<PlotPoint> one{StrandPoint(0, 0.0, 10, 100)};
  DrawScoreCurves(curves.strand, curves.hairpin, one, {}, 0.0L, '.');
  EXPECT_EQ(CountInk(curves.strand, curves.strand.rect(), Ink::kBlue), 0);
  EXPECT_EQ(CountInk(curves.hairpin, curves.hairpin.rect(), Ink::kGreen), 0);
}

TEST(ScoreCurvesTest, PointsOffThePaneAreClipped) {
  Curves curves;
  const std::vector<PlotPoint> strand{{19, 87}, {100, -5000}, {200, 5000}, {300, 87}};
  DrawScoreCurves(curves.strand, curves.hairpin, strand, {}, 0.0L, '.');
  // The first segment climbs 5087 rows in 81 columns, so it crosses rows 79 to 40 within about a
  // column of x 19. Ink there and on the pane's first and last rows shows that off-pane segments
  // are cut at the edge, not dropped.
  EXPECT_GT(CountInk(curves.strand, QRect(19, 40, 3, 40), Ink::kBlue), 0);
  EXPECT_GT(CountInk(curves.strand, QRect(0, 0, kPaneWidth, 1), Ink::kBlue), 0);
  EXPECT_GT(CountInk(curves.strand, QRect(0, kPaneHeight - 1, kPaneWidth, 1), Ink::kBlue), 0);
}

// The caption's cell (top-left at (10, 6)) hides the part of a curve that runs beneath it.
TEST(ScoreCaptionTest, ItsOpaqueCellStartsAtColumn10Row6) {
  Curves curves;
  const std::vector<PlotPoint> row7{{0, 7}, {545, 7}};  // green rows 6 and 7
  DrawScoreCurves(curves.strand, curves.hairpin, {}, row7, 12.345L, '.');
  EXPECT_EQ(InkAt(curves.hairpin, 9, 6), Ink::kGreen);
  EXPECT_EQ(InkAt(curves.hairpin, 9, 7), Ink::kGreen);
  // No green from column 10 on in rows 6 and 7 means that the caption is drawn after the curve;
  // columns 9 and 400 show that the curve goes on at both sides of the cell.
  EXPECT_EQ(CountInk(curves.hairpin, QRect(10, 6, 60, 2), Ink::kGreen), 0);
  EXPECT_EQ(InkAt(curves.hairpin, 400, 6), Ink::kGreen);

  const std::vector<PlotPoint> row6{{0, 6}, {545, 6}};  // green rows 5 and 6
  // Draws on the same panes again, so the earlier green rows may remain. Row 5 is new and lies
  // just above the cell, hence all 60 pixels must stay green.
  DrawScoreCurves(curves.strand, curves.hairpin, {}, row6, 12.345L, '.');
  EXPECT_EQ(CountInk(curves.hairpin, QRect(10, 5, 60, 1), Ink::kGreen), 60);
}

// Fresh panes without curves, so two results can differ only through the caption.
QImage CaptionPane(long double score, char separator) {
  Curves curves;
  DrawScoreCurves(curves.strand, curves.hairpin, {}, {}, score, separator);
  return curves.hairpin;
}

// Finds the last column with ink in the caption's rows 6 to 21, or 0 if there is none. Stopping
// before column 300 keeps the pane title out of the measurement.
int CaptionRight(const QImage& pane) {
  int right = 0;
  for (int x = 10; x < 300; ++x) {
    if (CountNonWhite(pane, QRect(x, 6, 1, 16)) > 0) right = x;
  }
  return right;
}

TEST(ScoreCaptionTest, FollowsTheScoreAndTheDecimalSeparator) {
  EXPECT_GT(CaptionRight(CaptionPane(1234.5L, '.')), CaptionRight(CaptionPane(1.5L, '.')));
  EXPECT_NE(CaptionPane(12.34L, ','), CaptionPane(12.34L, '.'));
  // Both scores round to 12.34; cutting off the digits would turn 12.339 into 12.33 and make the
  // pictures differ.
  EXPECT_EQ(CaptionPane(12.341L, '.'), CaptionPane(12.339L, '.'));  // two decimals
}

}  // namespace
}  // namespace draveth::plots
