/*
 * Checks the tab-separated text lines made from the two score series. Strand lines begin with the
 * window's letters, while hairpin lines hold just a centre and a value. The number of lines
 * follows the series, not the sequence.
 */
#include "single/score_lists.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace draveth {
namespace {

const std::string kSequence = "ACDEFGHIKLMNPQRSTVWY";  // 20 residues

// Centres start at (W + 1) / 2 and move by one per line, giving 5.5 for W = 10.
TEST(StrandList, DefaultWindowLinesHaveResiduesHalfCentresAndTwoDecimals) {
  const std::vector<double> strand{1.234, -0.005, 10};
  const auto lines = StrandList(kSequence, strand, 10, '.');
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "ACDEFGHIKL\t5.5\t1.23");
  EXPECT_EQ(lines[1], "CDEFGHIKLM\t6.5\t-0.01");
  EXPECT_EQ(lines[2], "DEFGHIKLMN\t7.5\t10.00");
}

TEST(StrandList, OddWindowCentresEndInZeroAndSeparatorIsUsed) {
  const std::vector<double> strand{2.5, 3};
  const auto lines = StrandList(kSequence, strand, 9, ',');
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "ACDEFGHIK\t5,0\t2,50");
  EXPECT_EQ(lines[1], "CDEFGHIKL\t6,0\t3,00");
}

// Unlike strand centres, whole hairpin centres drop the decimal: 18, not 18.0. The value 7.125 is
// an exact binary tie and is expected to round to the even digit, 7.12.
TEST(HairpinList, CentresInShortestForm) {
  const std::vector<double> hairpin{7.125, 0};
  EXPECT_EQ(HairpinList(hairpin, 10, 5, '.'), (std::vector<std::string>{"18\t7.12", "19\t0.00"}));
  EXPECT_EQ(HairpinList(hairpin, 9, 5, ','),
            (std::vector<std::string>{"16,5\t7,12", "17,5\t0,00"}));
  EXPECT_EQ(HairpinList(hairpin, 10, -10, '.'),
            (std::vector<std::string>{"10.5\t7.12", "11.5\t0.00"}));
}

TEST(HairpinList, EmptySeriesGivesNoLines) {
  EXPECT_TRUE(HairpinList({}, 10, 5, '.').empty());
}

}  // namespace
}  // namespace draveth
