// The observed barrel score and the count of hairpin turns of one hairpin series.
// Standard library only, no Qt.
#pragma once

#include <cstddef>
#include <span>

namespace draveth {

struct HairpinTurns {
  long double barrelScore = 0;  // BarrelScore of the series, unrounded
  int turns = 0;
};

// A turn is a run of 7 to 13 consecutive hairpin values above 6 that each lie within 1 of
// the run's first value (a run stops after 13 values). The value that ends a run, or the one
// after a 13-value run, is passed over; the last value never starts a run. `length` is the
// sequence length (>= 2), used for the barrel score.
HairpinTurns CountHairpinTurns(std::span<const double> hairpin, std::size_t length);

}  // namespace draveth
