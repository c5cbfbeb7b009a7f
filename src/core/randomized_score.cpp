#include "core/randomized_score.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numeric>
#include <stdexcept>

#include "core/parallel_work.hpp"
#include "core/rounding.hpp"
#include "core/shuffle_kernel.hpp"

namespace draveth {

namespace {

// Each shuffle of a parallel test should carry enough residues to outweigh task overhead.
constexpr std::size_t kResiduesPerTask = 32768;

RandomSource ShuffleRandom(const MrsOptions& options, std::size_t index) {
  return options.seed ? RandomSource::FromSeed(*options.seed, options.stream, index)
                      : RandomSource::FromClock();
}

}  // namespace

void ShuffleRows(std::span<const std::uint8_t> rows, std::vector<std::uint8_t>& out,
                 std::vector<std::uint32_t>& freeSlots, RandomSource& random) {
  const std::size_t length = rows.size();
  if (length > UINT32_MAX) throw std::length_error("sequence too long to shuffle");
  out.resize(length);
  freeSlots.resize(length);
  std::iota(freeSlots.begin(), freeSlots.end(), 0u);
  // Drawing among the free positions only gives each residue the same distribution as
  // drawing over all positions and drawing again while the position is taken.
  std::size_t freeCount = length;
  const std::size_t drawn = length > 11 ? length - 11 : 0;
  for (std::size_t i = 0; i < drawn; ++i) {
    const std::size_t pick = random.Below32(static_cast<std::uint32_t>(freeCount));
    out[freeSlots[pick]] = rows[i];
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

MrsMoments RawMrsMoments(std::span<const long double> series) {
  MrsMoments moments;
  if (series.empty()) return moments;
  long double sum = 0;
  for (long double value : series) sum += value;
  const long double mean = sum / static_cast<long double>(series.size());
  // Compensated summation of the squared deviations.
  long double squares = 0, compensation = 0;
  for (long double value : series) {
    const long double term = (value - mean) * (value - mean) - compensation;
    const long double next = squares + term;
    compensation = (next - squares) - term;
    squares = next;
  }
  const std::size_t divisor = series.size() - 1;
  moments.mean = mean;
  moments.sd = divisor == 0 ? 0.0L : std::sqrt(squares / static_cast<long double>(divisor));
  return moments;
}

MrsResult SummarizeMrsSeries(std::span<const long double> series, ZMode zMode) {
  MrsResult result;
  if (series.empty()) return result;
  const long double observed = series[0];
  const MrsMoments moments = RawMrsMoments(series);
  result.mean = RoundToTens(moments.mean);
  result.sd = RoundToTens(moments.sd);
  if (result.sd != 0) {
    long double distance = observed - result.mean;
    if (zMode == ZMode::Absolute) distance = std::fabs(distance);
    result.zHundredths = RoundHundredthsCount(distance / result.sd);
    result.z = static_cast<long double>(result.zHundredths) / 100.0L;
  }
  return result;
}

namespace {

// Copies scored per process, and how many of them the kernel handed to the double scorer.
struct KernelCounters {
  std::atomic<std::uint64_t> shuffles{0}, thresholdRescores{0}, roundingRescores{0},
      redrawRescores{0}, scalarShuffles{0}, seriesRescores{0};
};
KernelCounters& Counters() {
  static KernelCounters counters;
  return counters;
}

void AddToCounters(const ShuffleKernelStats& before, const ShuffleKernelStats& after) {
  KernelCounters& counters = Counters();
  counters.shuffles += after.shuffles - before.shuffles;
  counters.thresholdRescores += after.thresholdRescores - before.thresholdRescores;
  counters.roundingRescores += after.roundingRescores - before.roundingRescores;
  counters.redrawRescores += after.redrawRescores - before.redrawRescores;
  counters.scalarShuffles += after.scalarShuffles - before.scalarShuffles;
}

// One kernel per thread, kept between sequences so that its work areas are reused.
ShuffleKernel& ThreadKernel(const ScoringSettings& settings) {
  thread_local std::unique_ptr<ShuffleKernel> kernel;
  if (!kernel || kernel->Settings().strandWindow != settings.strandWindow ||
      kernel->Settings().hairpinWindow != settings.hairpinWindow ||
      kernel->Settings().useCisa != settings.useCisa) {
    kernel = std::make_unique<ShuffleKernel>(settings);
  }
  return *kernel;
}

// Scores shuffles [begin, end) into series[begin + 1 ..], one lane group at a time.
void ScoreShuffles(std::span<const std::uint8_t> rows, const ScoringSettings& settings,
                   const MrsOptions& options, std::size_t begin, std::size_t end,
                   std::span<long double> series) {
  ShuffleKernel& kernel = ThreadKernel(settings);
  const ShuffleKernelStats before = kernel.Stats();
  std::vector<RandomSource> generators;
  generators.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) generators.push_back(ShuffleRandom(options, i));
  kernel.Score(rows, options.roundScores, generators, series.subspan(begin + 1, end - begin),
               settings.cancelled);
  AddToCounters(before, kernel.Stats());
}

// The same copies scored one at a time in double precision, as the kernel's lanes would be
// where they cannot decide.
void ScoreShufflesInDouble(std::span<const std::uint8_t> rows, const ScoringSettings& settings,
                           const MrsOptions& options, std::span<long double> series) {
  SequenceScorer scorer(settings);
  std::vector<std::uint8_t> shuffled;
  std::vector<std::uint32_t> freeSlots;
  for (std::size_t i = 0; i + 1 < series.size(); ++i) {
    if (settings.cancelled && settings.cancelled()) throw ScoringCancelled();
    RandomSource random = ShuffleRandom(options, i);
    ShuffleRows(rows, shuffled, freeSlots, random);
    series[i + 1] = scorer.Score(shuffled, options.roundScores);
  }
  Counters().seriesRescores += series.size() - 1;
}

}  // namespace

bool MrsSummaryIsDecided(std::span<const long double> series, long double bound) {
  const MrsMoments moments = RawMrsMoments(series);
  const long double n = static_cast<long double>(series.size());
  const long double meanMargin = 2 * bound + 1e-12L * (1 + std::fabs(moments.mean));
  const long double sdMargin =
      2 * bound * std::sqrt(n / std::max(n - 1, 1.0L)) + 1e-12L * (1 + moments.sd);
  return RoundToTens(moments.mean - meanMargin) == RoundToTens(moments.mean + meanMargin) &&
         RoundToTens(std::max(moments.sd - sdMargin, 0.0L)) == RoundToTens(moments.sd + sdMargin);
}

ShuffleKernelStats MrsKernelStatsSoFar() {
  const KernelCounters& counters = Counters();
  ShuffleKernelStats stats;
  stats.shuffles = counters.shuffles;
  stats.thresholdRescores = counters.thresholdRescores;
  stats.roundingRescores = counters.roundingRescores + counters.seriesRescores;
  stats.redrawRescores = counters.redrawRescores;
  stats.scalarShuffles = counters.scalarShuffles;
  return stats;
}

MrsResult RunMrsTest(std::string_view sequence, long double observed,
                     const ScoringSettings& settings, const MrsOptions& options) {
  const std::vector<std::uint8_t> rows = ResidueRows(sequence);
  const auto shuffles = static_cast<std::size_t>(std::max(options.shuffles, 0));
  std::vector<long double> series(shuffles + 1);
  series[0] = observed;
  if (shuffles == 0) return SummarizeMrsSeries(series, options.zMode);

  // Work is split at whole lane groups, so that no group is cut short but the last one. The
  // kernel asks for a cancel before each group (microseconds to milliseconds of work).
  const std::size_t lanes = ThreadKernel(settings).Lanes();
  const std::size_t groups = (shuffles + lanes - 1) / lanes;
  auto scoreGroups = [&](std::size_t firstGroup, std::size_t endGroup) {
    ScoreShuffles(rows, settings, options, firstGroup * lanes, std::min(endGroup * lanes, shuffles),
                  series);
  };
  const std::size_t residuesPerGroup = std::max<std::size_t>(rows.size(), 1) * lanes;
  const std::size_t grain = std::max<std::size_t>(1, kResiduesPerTask / residuesPerGroup);
  if (options.parallel && groups > grain && rows.size() * shuffles >= kParallelMrsResidues) {
    ParallelRanges(0, groups, grain, scoreGroups);
  } else {
    scoreGroups(0, groups);
  }
  if (!options.roundScores &&
      !MrsSummaryIsDecided(series, ThreadKernel(settings).ScoreErrorBound(rows.size()))) {
    ScoreShufflesInDouble(rows, settings, options, series);
  }
  // Summed in series order, so the result does not depend on how the work was split.
  return SummarizeMrsSeries(series, options.zMode);
}

}  // namespace draveth
