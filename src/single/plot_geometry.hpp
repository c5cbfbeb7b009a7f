// Geometry of the analyzer's score plots that needs no drawing library: the residue axis, the
// pixel position of each profile value, and the cursor readout. Standard library only, no Qt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace draveth {

inline constexpr int kPaneWidth = 545;   // Wd
inline constexpr int kPaneHeight = 174;  // Ht
inline constexpr int kStrandPaneTag = 0;
inline constexpr int kHairpinPaneTag = 6;

struct PlotPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const PlotPoint&, const PlotPoint&) = default;
};

// The next multiple of 50 above `length` (a full 50 more when it already is one): 100 -> 150.
// `length` >= 0.
int ResidueAxisSpan(int length);

// Pane point of strand value `index` (0-based) with value `value`:
// x = Trunc(Wd ((W + 1) / 2 + index) / S), y = Round((8.7 - value) 10), S the axis span of
// `length`. Points off the pane are returned as they are (drawing clips them); a coordinate
// beyond the 32-bit range is held at that range's limit.
PlotPoint StrandPoint(int index, double value, int strandWindow, int length);

// Pane point of hairpin value `index`:
// x = Trunc(Wd ((W + 1) / 2 + (2W + H) / 2 + index) / S), y = Round((14.7 - value) 10).
PlotPoint HairpinPoint(int index, double value, int strandWindow, int hairpinWindow, int length);

struct CursorReadout {
  int residueNumber = 0;  // Round(r)
  std::string window;     // up to W letters of the sequence around the pointer
};

// The readout for pointer column `x` of a pane `paneWidth` (> 0) wide over `sequence` (the
// cleaned, letters-only sequence) with strand window `strandWindow`.
// r = x S / paneWidth with S the axis span of the sequence's length; the residue number is
// Round(r); the window is the W letters starting at the 1-based position Trunc(r) - W div 2,
// a start below 1 counting as 1, shortened (down to empty) past the end of the sequence, and
// empty for a W of 0 or less.
CursorReadout ReadCursor(int x, int paneWidth, std::string_view sequence, int strandWindow);

}  // namespace draveth
