/*
 * Holds the propensity numbers and the checked way to read them by letter. A lookup turns the
 * letter into a table row, and the octanol series repeats that lookup along a sequence.
 * Substitution is a separate step that has to come first where text may hold B, J, O, U or Z,
 * since these have no row.
 */
#include "core/residues.hpp"

#include <stdexcept>

namespace draveth {

// Columns: AblaFirst, AblaSecond, CisaEndFirst, CisaEndSecond, CisaInnerFirst,
// CisaInnerSecond, Octanol. Rows in ResidueAlphabet order.
const std::array<std::array<double, kPropensityColumnCount>, kResidueCount> PropensityTable = {{
    {0.74, 1.05, 0.79, 0.69, 0.69, 1.42, 0.50},   // A
    {0.02, 0.02, 0.02, 0.02, 0.02, 0.02, -0.02},  // C
    {1.28, 0.21, 1.56, 0.35, 1.00, 0.08, 3.64},   // D
    {1.04, 0.07, 1.02, 0.13, 1.07, 0.01, 3.63},   // E
    {0.58, 2.56, 0.62, 3.18, 0.54, 1.94, -1.71},  // F
    {2.00, 0.81, 1.51, 0.53, 2.48, 1.09, 1.15},   // G
    {0.59, 0.66, 0.78, 0.94, 0.40, 0.39, 2.33},   // H
    {0.27, 1.19, 0.30, 1.18, 0.24, 1.20, -1.12},  // I
    {1.03, 0.20, 1.04, 0.39, 1.01, 0.02, 2.80},   // K
    {0.26, 1.66, 0.29, 1.14, 0.23, 2.17, -1.25},  // L
    {0.71, 0.70, 0.80, 0.53, 0.61, 0.86, -0.67},  // M
    {1.82, 0.56, 1.48, 0.92, 2.16, 0.20, 0.85},   // N
    {0.33, 0.53, 0.52, 0.51, 0.13, 0.54, 0.14},   // P
    {1.27, 0.30, 1.48, 0.51, 1.07, 0.10, 0.77},   // Q
    {1.19, 0.17, 1.39, 0.33, 0.99, 0.01, 1.81},   // R
    {1.97, 0.42, 1.76, 0.52, 2.18, 0.31, 0.46},   // S
    {1.82, 0.87, 1.90, 0.80, 1.74, 0.95, 0.25},   // T
    {0.39, 1.76, 0.41, 1.39, 0.37, 2.14, -0.46},  // V
    {0.53, 3.39, 0.53, 5.61, 0.54, 1.18, -2.09},  // W
    {1.81, 4.42, 1.60, 5.59, 2.03, 3.25, -0.71},  // Y
    {1.00, 1.00, 1.00, 1.00, 1.00, 1.00, 0.00},   // X
}};

namespace {

int RowOf(char residue) {
  const int index = ResidueIndex(residue);
  // Index 0 marks a letter without a row, so it must be caught before the subtraction, which would
  // make it row -1.
  if (index == 0) {
    throw std::out_of_range(std::string("not a residue letter: '") + residue + "'");
  }
  // D is third in the alphabet: index 3, row 2.
  return index - 1;
}

}  // namespace

double PropensityValue(PropensityColumn column, char residue) {
  // The enum value is the column number, so the enum and the table columns must keep the same
  // order.
  return PropensityTable[RowOf(residue)][static_cast<int>(column)];
}

std::string SubstituteAmbiguousResidues(std::string_view text) {
  std::string out(text);
  // One letter replaces one letter, so length and positions hold: "BuZ" becomes "DuE".
  for (char& c : out) c = SubstituteAmbiguousResidue(c);
  return out;
}

std::vector<double> OctanolProfile(std::string_view sequence) {
  std::vector<double> profile;
  profile.reserve(sequence.size());
  for (char residue : sequence)
    profile.push_back(PropensityValue(PropensityColumn::Octanol, residue));
  return profile;
}

}  // namespace draveth
