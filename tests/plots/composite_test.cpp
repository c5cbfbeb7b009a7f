// The 560 x 350 composite: which pixels it copies from the panes and which stay white.
#include <gtest/gtest.h>

#include <vector>

#include "plots/score_plots.hpp"
#include "support/pixel_probe.hpp"

namespace draveth::plots {
namespace {

using testing::CountInk;
using testing::CountNonWhite;
using testing::Ink;
using testing::InkAt;

// Panes with ink in every row and column the composite must leave out: the strand curve runs
// down column 0 and along row 0, the hairpin curve along row 0 and along row 173.
struct InkedPanes {
  // Member initialisers draw the axes, so both panes exist before the constructor body adds the
  // grid and then the curves on top.
  QImage strand = DrawAxes(kStrandPaneTag);
  QImage hairpin = DrawAxes(kHairpinPaneTag);
  InkedPanes() {
    DrawResidueGrid(strand, 300);
    DrawResidueGrid(hairpin, 300);
    const std::vector<PlotPoint> strandPoints{{0, 150}, {0, 0}, {300, 0}, {544, 120}};
    // The curve pen covers a point's row and the row above it, so the stretch at y 174 is what
    // puts ink on row 173.
    const std::vector<PlotPoint> hairpinPoints{{0, 0}, {300, 0}, {300, 174}, {545, 174}};
    DrawScoreCurves(strand, hairpin, strandPoints, hairpinPoints, 42.0L, '.');
  }
};

// Guards the white checks below: without ink on these edges, a composite that copied a row or
// column too many would still pass them.
TEST(BuildCompositeTest, PanesHaveInkWhereTheCompositeMustNot) {
  const InkedPanes panes;
  EXPECT_EQ(InkAt(panes.strand, 0, 50), Ink::kBlue);
  EXPECT_EQ(InkAt(panes.strand, 100, 0), Ink::kBlue);
  EXPECT_EQ(InkAt(panes.hairpin, 100, 0), Ink::kGreen);
  EXPECT_EQ(InkAt(panes.hairpin, 400, 173), Ink::kGreen);
}

TEST(BuildCompositeTest, CopiesEachPanePixelToTheSamePlace) {
  const InkedPanes panes;
  const QImage composite = BuildComposite(panes.strand, panes.hairpin);
  ASSERT_EQ(composite.size(), QSize(kCompositeWidth, kCompositeHeight));
  // Hairpin rows 1 to 173 land on composite rows 175 to 347, so pane pixel (1, 1) is expected at
  // (1, 175). ASSERT ends the test at the first differing pixel; with EXPECT a shifted copy could
  // report failures for up to 94,112 positions.
  for (int y = 1; y <= 173; ++y) {
    for (int x = 1; x <= 544; ++x) {
      ASSERT_EQ(composite.pixel(x, y), panes.strand.pixel(x, y))
          << "strand (" << x << ", " << y << ")";
      ASSERT_EQ(composite.pixel(x, y + 174), panes.hairpin.pixel(x, y))
          << "hairpin (" << x << ", " << y << ")";
    }
  }
}

struct UntouchedCase {
  const char* name;
  QRect region;
};

class UntouchedTest : public ::testing::TestWithParam<UntouchedCase> {};

TEST_P(UntouchedTest, StaysWhite) {
  const InkedPanes panes;
  const QImage composite = BuildComposite(panes.strand, panes.hairpin);
  EXPECT_EQ(CountNonWhite(composite, GetParam().region), 0);
}

// Together with the copied blocks these regions cover the whole picture: 2 * 173 copied rows plus
// rows 0, 174, 348 and 349 make 350, and column 0, 544 copied columns and the 15 from 545 on make
// 560.
INSTANTIATE_TEST_SUITE_P(Regions, UntouchedTest,
                         ::testing::Values(UntouchedCase{"Row0", QRect(0, 0, 560, 1)},
                                           UntouchedCase{"Row174", QRect(0, 174, 560, 1)},
                                           UntouchedCase{"Row348", QRect(0, 348, 560, 1)},
                                           UntouchedCase{"Row349", QRect(0, 349, 560, 1)},
                                           UntouchedCase{"Column0", QRect(0, 0, 1, 350)},
                                           UntouchedCase{"Columns545To559",
                                                         QRect(545, 0, 15, 350)}),
                         [](const auto& info) { return std::string(info.param.name); });

// Null panes are accepted: the composite keeps its full size and white background.
TEST(BuildCompositeTest, MissingPanesGiveAWhiteComposite) {
  const QImage composite = BuildComposite(QImage(), QImage());
  ASSERT_EQ(composite.size(), QSize(kCompositeWidth, kCompositeHeight));
  EXPECT_EQ(CountNonWhite(composite, composite.rect()), 0);
}

// 3W + H residues (W 19, H 3, 60 residues): strand values but no hairpin value.
TEST(RenderAnalysisCompositeTest, NoHairpinValuesGiveGridAndCaptionWithoutCurve) {
  std::vector<PlotPoint> strand;
  // There are length - W strand values, here 41, and length - 3W - H hairpin values, here 60 - 57
  // - 3 = 0, hence the empty list below.
  for (int i = 0; i < 60 - 19; ++i) strand.push_back(StrandPoint(i, 1.0, 19, 60));
  const QImage composite = RenderAnalysisComposite(60, strand, {}, 0.0L, '.');
  EXPECT_GT(CountInk(composite, QRect(0, 0, 560, 174), Ink::kBlue), 0);
  EXPECT_EQ(CountInk(composite, composite.rect(), Ink::kGreen), 0);
  EXPECT_GT(CountNonWhite(composite, QRect(10, 174 + 6, 100, 16)), 50) << "the caption";
  // Rows 95 to 130 of the hairpin pane lie between its dash-dot line (87) and its baseline (139),
  // so black there comes from the gridline; the next check shows that column 271 stays clear.
  EXPECT_GT(CountInk(composite, QRect(272, 174 + 95, 1, 36), Ink::kBlack), 0) << "gridline";
  EXPECT_EQ(CountInk(composite, QRect(271, 174 + 95, 1, 36), Ink::kBlack), 0);
}

}  // namespace
}  // namespace draveth::plots
