// Counting predicted transmembrane helices on the octanol series of a sequence.
// Standard library only, no Qt.
#pragma once

#include <span>

namespace draveth {

// Follows the 19-residue window sums of the octanol values (slot p holds the sum around
// residue index p for p = 9 .. N - 10; slots 0 .. 8 and N - 9 stay 0, since their windows would
// reach past an end) through their nine-slot minima, and counts a helix at the first step that
// lies at least 17 steps after a new lowest minimum while the current minimum is still
// negative. Series shorter than 17 values hold no helix.
int CountPredictedHelices(std::span<const double> octanol);

}  // namespace draveth
