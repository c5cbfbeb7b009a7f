// The shuffle kernel: its per-instruction-set entry, compiled once per target (Highway's
// foreach_target re-includes this file), and the host side that sizes the work areas, checks
// what the integers cannot decide and rescores those copies in double precision.
//
// Exactness: the lanes hold the face logs as whole numbers of 2^-24 (integer_logs.hpp); a copy
// whose hairpin value or rounded score the bounds derived in integer_logs.cpp leave undecided
// is rescored in double precision.

#include "core/shuffle_kernel.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "core/integer_logs.hpp"
#include "core/lane_jobs.hpp"
#include "core/randomized_score.hpp"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "core/shuffle_kernel.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "core/lane_scoring-inl.hpp"
#include "core/lane_shuffle-inl.hpp"

HWY_BEFORE_NAMESPACE();
namespace draveth {
namespace HWY_NAMESPACE {

std::size_t KernelLanes() {
  return hwy::HWY_NAMESPACE::Lanes(hwy::HWY_NAMESPACE::ScalableTag<std::uint32_t>());
}

void RunLanes(const lane_jobs::LaneJob& job) {
  lane_shuffle::ShuffleInLanes(job);
  lane_scoring::ScoreInLanes(job);
}

}  // namespace HWY_NAMESPACE
}  // namespace draveth
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace draveth {

HWY_EXPORT(KernelLanes);
HWY_EXPORT(RunLanes);

ShuffleKernelStats& ShuffleKernelStats::operator+=(const ShuffleKernelStats& other) noexcept {
  shuffles += other.shuffles;
  thresholdRescores += other.thresholdRescores;
  roundingRescores += other.roundingRescores;
  redrawRescores += other.redrawRescores;
  scalarShuffles += other.scalarShuffles;
  return *this;
}

namespace {

// The settings a kernel keeps: a job's cancel would outlive the job in a thread's kernel, so
// the cancel is handed to each Score call instead.
ScoringSettings WithoutCancel(ScoringSettings settings) {
  settings.cancelled = {};
  return settings;
}

}  // namespace

ShuffleKernel::ShuffleKernel(const ScoringSettings& settings)
    : settings_(WithoutCancel(settings)), scorer_(settings_) {
  ActiveSimdTarget();  // hands DRAVETH_SIMD to the dispatch, or refuses it
}

std::size_t ShuffleKernel::Lanes() const {
  return HWY_DYNAMIC_DISPATCH(KernelLanes)();
}

bool ShuffleKernel::Handles(std::size_t length) const noexcept {
  return length <= kLongestLaneCopy && IntegerLanesTake(settings_, length);
}

IntegerBounds ShuffleKernel::BoundsFor(std::size_t length) const {
  if (testBounds_) return *testBounds_;
  return IntegerBoundsFor(settings_, length);
}

long double ShuffleKernel::ScoreErrorBound(std::size_t length) const {
  return BoundsFor(length).scoreError;
}

void ShuffleKernel::ScoreAlone(std::span<const std::uint8_t> rows, bool roundToWhole,
                               RandomSource random, long double& out) {
  ShuffleRows(rows, scratchRows_, freeSlots_, random);
  out = scorer_.Score(scratchRows_, roundToWhole);
}

void ShuffleKernel::Score(std::span<const std::uint8_t> rows, bool roundToWhole,
                          std::span<const RandomSource> generators, std::span<long double> out,
                          const std::function<bool()>& cancelled) {
  auto checkCancel = [&cancelled] {
    if (cancelled && cancelled()) throw ScoringCancelled();
  };
  if (out.size() != generators.size()) {
    throw std::invalid_argument("one score per generator");
  }
  stats_.shuffles += generators.size();
  scorer_.setSettings(settings_);
  if (!Handles(rows.size())) {
    stats_.scalarShuffles += generators.size();
    for (std::size_t i = 0; i < generators.size(); ++i) {
      checkCancel();
      ScoreAlone(rows, roundToWhole, generators[i], out[i]);
    }
    return;
  }
  const IntegerBounds bounds = BoundsFor(rows.size());
  const LengthTerms terms = LengthTermsFor(rows.size());
  const std::size_t lanes = Lanes();
  for (std::size_t first = 0; first < generators.size(); first += lanes) {
    checkCancel();
    const std::size_t count = std::min(lanes, generators.size() - first);
    ScoreGroup(rows, roundToWhole, {lanes, bounds, terms}, generators.subspan(first, count),
               out.subspan(first, count));
  }
}

void ShuffleKernel::ScoreGroup(std::span<const std::uint8_t> rows, bool roundToWhole,
                               const GroupTerms& group, std::span<const RandomSource> generators,
                               std::span<long double> out) {
  const std::size_t lanes = group.lanes;
  const std::size_t length = rows.size();
  if (length <= lane_jobs::kShortSlotLength) {
    shortSlots_.resize(length * lanes);
  } else {
    slots_.resize(length * lanes);
  }
  shuffled_.resize(length * lanes);
  const auto gap = static_cast<std::uint32_t>(settings_.strandWindow + settings_.hairpinWindow);
  const std::uint32_t ringSize = std::bit_ceil(gap + 1);
  rings_.resize((lane_jobs::kShortRings * lane_jobs::kShortRing + ringSize) * lanes);
  states_.assign(4 * lanes, 0);
  sums_.assign(lanes, 0);
  flags_.assign(lanes, 0);
  // Lanes past the last generator repeat the first one; their results are dropped.
  for (std::size_t lane = 0; lane < lanes; ++lane) {
    const std::uint64_t* words = generators[lane < generators.size() ? lane : 0].StateWords();
    for (std::size_t word = 0; word < 4; ++word) states_[word * lanes + lane] = words[word];
  }
  lane_jobs::LaneJob job{};
  job.rows = rows.data();
  job.length = static_cast<std::uint32_t>(length);
  job.strandWindow = settings_.strandWindow;
  job.hairpinWindow = settings_.hairpinWindow;
  job.useCisa = settings_.useCisa;
  job.logs = UnitLogsFor(settings_.useCisa).units.data();
  job.nearUnits = group.bounds.nearThresholdUnits;
  job.states = states_.data();
  job.shortSlots = shortSlots_.data();
  job.slots = slots_.data();
  job.shuffled = shuffled_.data();
  job.hairpins = static_cast<std::uint32_t>(HairpinCount(
      static_cast<std::int64_t>(length), settings_.strandWindow, settings_.hairpinWindow));
  job.ringSize = ringSize;
  job.liveLanes = static_cast<std::uint32_t>(generators.size());
  job.rings = rings_.data();
  job.sums = sums_.data();
  job.flags = flags_.data();
  HWY_DYNAMIC_DISPATCH(RunLanes)(job);

  for (std::size_t lane = 0; lane < generators.size(); ++lane) {
    if ((flags_[lane] & lane_jobs::kLaneRedrew) != 0) {
      ++stats_.redrawRescores;
      ScoreAlone(rows, roundToWhole, generators[lane], out[lane]);
      continue;
    }
    const IntegerDecision decision =
        DecideIntegerScore(sums_[lane], (flags_[lane] & lane_jobs::kLaneNear) != 0, roundToWhole,
                           group.terms, group.bounds);
    if (decision.verdict == IntegerVerdict::Decided) {
      out[lane] = decision.score;
      continue;
    }
    ++(decision.verdict == IntegerVerdict::NearThreshold ? stats_.thresholdRescores
                                                         : stats_.roundingRescores);
    laneRows_.resize(length);
    for (std::size_t j = 0; j < length; ++j) {
      laneRows_[j] = shuffled_[j * lanes + lane];
    }
    out[lane] = scorer_.Score(laneRows_, roundToWhole);
  }
}

}  // namespace draveth

#endif  // HWY_ONCE
