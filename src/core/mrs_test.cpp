/*
 * Measures how far an observed score lies from the scores of shuffled copies of the same sequence.
 * RunMrsTest puts the observed score first in a series, fills the rest with one score per shuffle,
 * and passes the series to SummarizeMrsSeries for the z value. Workers share the residue rows for
 * reading and write separate series elements, so these need no lock; scorers and buffers are per
 * thread.
 */
#include "core/mrs_test.hpp"

#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <stdexcept>

#include "core/rounding.hpp"

namespace draveth {

namespace {

// Each shuffle of a parallel test should carry enough residues to outweigh task overhead.
constexpr std::size_t kResiduesPerTask = 32768;

struct ShuffleScratch {
  explicit ShuffleScratch(const ScoringSettings& settings) : scorer(settings) {}
  SequenceScorer scorer;
  std::vector<std::uint8_t> shuffled;
  std::vector<std::uint32_t> freeSlots;
};

// With a seed, a shuffle's draws follow from its index and not from the thread that runs it.
RandomSource ShuffleRandom(const MrsOptions& options, std::size_t index) {
  return options.seed ? RandomSource::FromSeed(*options.seed, options.stream, index)
                      : RandomSource::FromClock();
}

}  // namespace

void ShuffleRows(std::span<const std::uint8_t> rows, std::vector<std::uint8_t>& out,
                 std::vector<std::uint32_t>& freeSlots, RandomSource& random) {
  const std::size_t length = rows.size();
  // Positions and draw bounds are held in 32 bits, which a longer input would overflow.
  if (length > UINT32_MAX) throw std::length_error("sequence too long to shuffle");
  out.resize(length);
  freeSlots.resize(length);
  std::iota(freeSlots.begin(), freeSlots.end(), 0u);
  // Drawing among the free positions only gives each residue the same distribution as
  // drawing over all positions and drawing again while the position is taken.
  std::size_t freeCount = length;
  // The test keeps the unsigned subtraction from wrapping. Length 14 draws 3 residues; length 11
  // or less draws none.
  const std::size_t drawn = length > 11 ? length - 11 : 0;
  for (std::size_t i = 0; i < drawn; ++i) {
    const std::size_t pick = random.Below32(static_cast<std::uint32_t>(freeCount));
    out[freeSlots[pick]] = rows[i];
    // The last free slot replaces the used one: picking index 1 of 0 1 2 3 leaves 0 3 2. The order
    // is lost, hence the sort below.
    freeSlots[pick] = freeSlots[--freeCount];
  }
  // The last residues, in order, fill the leftmost positions still free.
  std::sort(freeSlots.begin(), freeSlots.begin() + static_cast<std::ptrdiff_t>(freeCount));
  for (std::size_t k = 0; k < freeCount; ++k) out[freeSlots[k]] = rows[drawn + k];
}

std::string ShuffleSequence(std::string_view sequence, RandomSource& random) {
  // Works on bytes, so any text can be shuffled, not only residue letters.
  std::vector<std::uint8_t> bytes(sequence.begin(), sequence.end());
  std::vector<std::uint8_t> out;
  std::vector<std::uint32_t> freeSlots;
  ShuffleRows(bytes, out, freeSlots, random);
  return std::string(out.begin(), out.end());
}

std::string ShuffleSequence(std::string_view sequence) {
  RandomSource random = RandomSource::FromClock();
  return ShuffleSequence(sequence, random);
}

MrsResult SummarizeMrsSeries(std::span<const long double> series, ZMode zMode) {
  MrsResult result;
  if (series.empty()) return result;
  const long double observed = series[0];
  long double sum = 0;
  for (long double value : series) sum += value;
  const long double mean = sum / static_cast<long double>(series.size());
  // Compensated summation of the squared deviations.
  long double squares = 0, compensation = 0;
  for (long double value : series) {
    // compensation is the rounding excess of the previous addition, taken off here; a build that
    // reassociates floating-point sums would cancel it to zero.
    const long double term = (value - mean) * (value - mean) - compensation;
    const long double next = squares + term;
    compensation = (next - squares) - term;
    squares = next;
  }
  // The observed score alone gives divisor 0, so sd and z stay 0.
  const std::size_t divisor = series.size() - 1;
  const long double sd =
      divisor == 0 ? 0.0L : std::sqrt(squares / static_cast<long double>(divisor));
  result.mean = RoundToTens(mean);
  result.sd = RoundToTens(sd);
  // Works from the rounded values: the series 130, 100, 70 has mean 100 and sd 30, so z is 1.00
  // and zHundredths 100.
  if (result.sd != 0) {
    long double distance = observed - result.mean;
    if (zMode == ZMode::Absolute) distance = std::fabs(distance);
    result.zHundredths = RoundHundredthsCount(distance / result.sd);
    result.z = static_cast<long double>(result.zHundredths) / 100.0L;
  }
  return result;
}

MrsResult RunMrsTest(std::string_view sequence, long double observed,
                     const ScoringSettings& settings, const MrsOptions& options) {
  const std::vector<std::uint8_t> rows = ResidueRows(sequence);
  const auto shuffles = static_cast<std::size_t>(std::max(options.shuffles, 0));
  std::vector<long double> series(shuffles + 1);
  series[0] = observed;

  tbb::enumerable_thread_specific<ShuffleScratch> scratch(
      [&settings] { return ShuffleScratch(settings); });
  auto scoreRange = [&](std::size_t begin, std::size_t end) {
    ShuffleScratch& local = scratch.local();
    for (std::size_t i = begin; i < end; ++i) {
      // Worker threads may call this at the same time. In a parallel run oneTBB cancels the
      // remaining ranges and rethrows the exception in the caller.
      if (settings.cancelled && settings.cancelled()) throw ScoringCancelled();
      RandomSource random = ShuffleRandom(options, i);
      ShuffleRows(rows, local.shuffled, local.freeSlots, random);
      series[i + 1] = local.scorer.Score(local.shuffled, options.roundScores);
    }
  };

  if (options.parallel && shuffles > 1) {
    // 400 residues give a grain of 81 shuffles; 100000 give 0, raised to 1 because blocked_range
    // needs a positive grain. The inner max avoids dividing by zero for an empty sequence.
    const std::size_t grain =
        std::max<std::size_t>(1, kResiduesPerTask / std::max<std::size_t>(rows.size(), 1));
    tbb::parallel_for(
        tbb::blocked_range<std::size_t>(0, shuffles, grain),
        [&](const tbb::blocked_range<std::size_t>& r) { scoreRange(r.begin(), r.end()); });
  } else {
    scoreRange(0, shuffles);
  }
  // Summed in series order, so the result does not depend on how the work was split.
  return SummarizeMrsSeries(series, options.zMode);
}

}  // namespace draveth
