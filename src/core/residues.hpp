// The residue alphabet, the propensity table and the per-residue octanol series.
// Part of the scoring core: standard library only, no Qt, no I/O.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace draveth {

// The twenty standard amino acids in alphabetical order of their codes, then X.
inline constexpr std::string_view ResidueAlphabet = "ACDEFGHIKLMNPQRSTVWYX";
inline constexpr int kResidueCount = 21;

namespace detail {
constexpr std::array<unsigned char, 256> MakeResidueIndexMap() {
  std::array<unsigned char, 256> map{};
  for (std::size_t i = 0; i < ResidueAlphabet.size(); ++i) {
    map[static_cast<unsigned char>(ResidueAlphabet[i])] = static_cast<unsigned char>(i + 1);
  }
  return map;
}
inline constexpr std::array<unsigned char, 256> kResidueIndexMap = MakeResidueIndexMap();
}  // namespace detail

// 1-based row of `c` in ResidueAlphabet (A = 1 ... Y = 20, X = 21); 0 for anything else,
// lower-case letters included.
constexpr int ResidueIndex(char c) noexcept {
  return detail::kResidueIndexMap[static_cast<unsigned char>(c)];
}

enum class PropensityColumn {
  AblaFirst,
  AblaSecond,
  CisaEndFirst,
  CisaEndSecond,
  CisaInnerFirst,
  CisaInnerSecond,
  Octanol,
};
inline constexpr int kPropensityColumnCount = 7;

// PropensityTable[row][column]: row = ResidueIndex - 1, column = PropensityColumn.
extern const std::array<std::array<double, kPropensityColumnCount>, kResidueCount> PropensityTable;

// The table entry for `residue` (a member of ResidueAlphabet) in `column`.
// Throws std::out_of_range for any other character.
double PropensityValue(PropensityColumn column, char residue);

// B->D, J->M, O->K, U->C, Z->E; every other character (lower case included) unchanged.
constexpr char SubstituteAmbiguousResidue(char c) noexcept {
  switch (c) {
    case 'B':
      return 'D';
    case 'J':
      return 'M';
    case 'O':
      return 'K';
    case 'U':
      return 'C';
    case 'Z':
      return 'E';
    default:
      return c;
  }
}
std::string SubstituteAmbiguousResidues(std::string_view text);

// The raw Octanol value of every residue, in order. `sequence` holds ResidueAlphabet letters
// only; any other character throws std::out_of_range.
std::vector<double> OctanolProfile(std::string_view sequence);

}  // namespace draveth
