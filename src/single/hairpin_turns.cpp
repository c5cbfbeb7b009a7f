/*
 * Scans the hairpin series once from left to right, measuring the run at each start and jumping
 * past it, so no value belongs to two runs.
 */
#include "single/hairpin_turns.hpp"

#include "core/scoring.hpp"

namespace draveth {
namespace {

constexpr double kHighHairpin = 6.0;  // values above this count
constexpr std::size_t kMaxRun = 13;
constexpr std::size_t kMinTurnRun = 7;

double HighOrZero(double value) {
  return value > kHighHairpin ? value : 0.0;
}

// Gives 0 when the start value is not above 6: HighOrZero makes it 0 and the first pass breaks.
std::size_t RunLength(std::span<const double> hairpin, std::size_t start) {
  const double first = HighOrZero(hairpin[start]);
  std::size_t run = 0;
  for (std::size_t j = start; j < hairpin.size() && run < kMaxRun; ++j, ++run) {
    const double value = HighOrZero(hairpin[j]);
    if (!(value > kHighHairpin && value >= first - 1 && value <= first + 1)) break;
  }
  return run;
}

}  // namespace

HairpinTurns CountHairpinTurns(std::span<const double> hairpin, std::size_t length) {
  HairpinTurns result;
  result.barrelScore = BarrelScore(hairpin, length, false);
  std::size_t i = 0;
  // Written as i + 1 because size() - 1 would wrap round for an empty series.
  while (i + 1 < hairpin.size()) {
    const std::size_t run = RunLength(hairpin, i);
    if (run >= kMinTurnRun) ++result.turns;
    // A run of 0 still moves on by one. Seven values of 8.0 followed by 6.5 (below 8.0 - 1) count
    // as a turn, and the scan resumes at index 8.
    i += run + 1;
  }
  return result;
}

}  // namespace draveth
