#include "single/plot_geometry.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/rounding.hpp"

namespace draveth {

namespace {

constexpr long double kCurvePixelsPerUnit = 10.0L;
constexpr long double kStrandTop = 8.7L;    // strand value at pixel row 0
constexpr long double kHairpinTop = 14.7L;  // hairpin value at pixel row 0

// Keeps a pixel coordinate where the rounding helpers can convert it: a value far off the
// pane stays far off the pane, and a NaN lands below it instead of being undefined.
long double HoldInInt32Range(long double value) {
  constexpr auto kLow = static_cast<long double>(std::numeric_limits<std::int32_t>::min());
  constexpr auto kHigh = static_cast<long double>(std::numeric_limits<std::int32_t>::max());
  if (std::isnan(value)) return kHigh;
  if (value < kLow) return kLow;
  if (value > kHigh) return kHigh;
  return value;
}

std::int32_t ColumnOfPosition(long double residuePosition, int length) {
  const long double span = ResidueAxisSpan(length);
  return TruncToInt(HoldInInt32Range(kPaneWidth * residuePosition / span));
}

std::int32_t RowOfValue(long double top, double value) {
  return RoundToInt(HoldInInt32Range((top - value) * kCurvePixelsPerUnit));
}

// Centre of the first strand window, (W + 1) / 2, in residues.
long double StrandCentre(int strandWindow) {
  return (strandWindow + 1.0L) / 2.0L;
}

}  // namespace

int ResidueAxisSpan(int length) {
  return length + 50 - (length % 50);
}

PlotPoint StrandPoint(int index, double value, int strandWindow, int length) {
  const long double position = StrandCentre(strandWindow) + index;
  return {ColumnOfPosition(position, length), RowOfValue(kStrandTop, value)};
}

PlotPoint HairpinPoint(int index, double value, int strandWindow, int hairpinWindow, int length) {
  const long double gapCentre = (2.0L * strandWindow + hairpinWindow) / 2.0L;
  const long double position = StrandCentre(strandWindow) + gapCentre + index;
  return {ColumnOfPosition(position, length), RowOfValue(kHairpinTop, value)};
}

CursorReadout ReadCursor(int x, int paneWidth, std::string_view sequence, int strandWindow) {
  const std::int64_t span = ResidueAxisSpan(static_cast<int>(sequence.size()));
  const long double r = static_cast<long double>(std::int64_t{x} * span) / paneWidth;

  CursorReadout readout;
  readout.residueNumber = RoundToInt(r);
  if (strandWindow <= 0) return readout;

  std::int64_t start = std::int64_t{TruncToInt(r)} - strandWindow / 2;
  if (start < 1) start = 1;
  const auto offset = static_cast<std::size_t>(start - 1);
  if (offset < sequence.size()) {
    readout.window = std::string(sequence.substr(offset, static_cast<std::size_t>(strandWindow)));
  }
  return readout;
}

}  // namespace draveth
