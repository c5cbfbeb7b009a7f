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
int ResidueAxisSpan(int length);

// Pane point of strand value `index` (0-based) with value `value`:
// x = Trunc(Wd ((W + 1) / 2 + index) / S), y = Round((8.7 - value) 10).
PlotPoint StrandPoint(int index, double value, int strandWindow, int length);

// Pane point of hairpin value `index`:
// x = Trunc(Wd ((W + 1) / 2 + (2W + H) / 2 + index) / S), y = Round((14.7 - value) 10).
PlotPoint HairpinPoint(int index, double value, int strandWindow, int hairpinWindow, int length);

struct CursorReadout {
  int residueNumber = 0;   // Round(r)
  std::string window;      // up to W letters of the sequence around the pointer
};

// The readout for pointer column `x` of a pane `paneWidth` wide over `sequence` (cleaned,
// letters only, non-empty) with strand window `strandWindow`.
CursorReadout ReadCursor(int x, int paneWidth, std::string_view sequence, int strandWindow);

}  // namespace draveth
