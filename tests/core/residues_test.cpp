/*
 * Checks the residue lookups that scoring rests on: a character is mapped to a 1-based row, with 0
 * for anything outside the alphabet, and the value lookups turn such a character into
 * std::out_of_range. Substitution comes before the lookup, since codes such as B have no row of
 * their own.
 */
#include "core/residues.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace draveth {
namespace {

TEST(ResidueIndexTest, MapsEveryByte) {
  for (int c = 0; c < 256; ++c) {
    // Where char is signed, values from 128 up turn negative here, so the lookup must not use them
    // directly as an array index.
    const char ch = static_cast<char>(c);
    const auto at = ResidueAlphabet.find(ch);
    // find counts from 0, so X at offset 20 gives 21, which leaves 0 free to mean "no row".
    const int expected = at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
    EXPECT_EQ(ResidueIndex(ch), expected) << "byte " << c;
  }
  EXPECT_EQ(ResidueIndex('A'), 1);
  EXPECT_EQ(ResidueIndex('X'), 21);
  EXPECT_EQ(ResidueIndex('Y'), 20);
  EXPECT_EQ(ResidueIndex('B'), 0);
  EXPECT_EQ(ResidueIndex('a'), 0);
}

TEST(SubstituteAmbiguousResiduesTest, ReplacesOnlyTheFiveUpperCaseCodes) {
  EXPECT_EQ(SubstituteAmbiguousResidues("BJOUZ"), "DMKCE");
  EXPECT_EQ(SubstituteAmbiguousResidues("bjouz"), "bjouz");
  EXPECT_EQ(SubstituteAmbiguousResidues("ACDX*-1"), "ACDX*-1");
  EXPECT_EQ(SubstituteAmbiguousResidues(""), "");
}

TEST(SubstituteAmbiguousResiduesTest, EveryUpperCaseLetterThenHasARow) {
  for (char c = 'A'; c <= 'Z'; ++c) {
    const int index = ResidueIndex(SubstituteAmbiguousResidue(c));
    EXPECT_GE(index, 1) << c;
    EXPECT_LE(index, 21) << c;
  }
}

TEST(PropensityTableTest, SpotValuesAndNeutralX) {
  EXPECT_DOUBLE_EQ(PropensityValue(PropensityColumn::AblaFirst, 'A'), 0.74);
  EXPECT_DOUBLE_EQ(PropensityValue(PropensityColumn::CisaEndSecond, 'W'), 5.61);
  EXPECT_DOUBLE_EQ(PropensityValue(PropensityColumn::CisaInnerSecond, 'R'), 0.01);
  EXPECT_DOUBLE_EQ(PropensityValue(PropensityColumn::Octanol, 'D'), 3.64);
  for (int column = 0; column < 6; ++column) {
    // A factor of 1.0 has logarithm 0, so X leaves a strand score unchanged.
    EXPECT_DOUBLE_EQ(PropensityValue(static_cast<PropensityColumn>(column), 'X'), 1.0);
    EXPECT_DOUBLE_EQ(PropensityValue(static_cast<PropensityColumn>(column), 'C'), 0.02);
  }
  for (const auto& row : PropensityTable) {
    // Strand scores take logarithms of products of these entries, so a single zero would give
    // minus infinity. Octanol stays outside the loop because its values may be zero or negative.
    for (int column = 0; column < 6; ++column) EXPECT_GT(row[column], 0.0);
  }
  EXPECT_THROW(PropensityValue(PropensityColumn::AblaFirst, 'B'), std::out_of_range);
}

TEST(OctanolProfileTest, RawValuesInOrder) {
  const std::vector<double> expected = {-2.09, 3.64, 2.80};
  EXPECT_EQ(OctanolProfile("WDK"), expected);
  EXPECT_EQ(OctanolProfile("X"), std::vector<double>{0.0});
  EXPECT_TRUE(OctanolProfile("").empty());
  EXPECT_THROW(OctanolProfile("WdK"), std::out_of_range);
}

}  // namespace
}  // namespace draveth
