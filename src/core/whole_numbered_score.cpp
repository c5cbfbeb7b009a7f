// The whole-numbered scorer: its per-instruction-set entry, compiled once per target
// (Highway's foreach_target re-includes this file), and the host side that checks what the
// integers cannot decide and leaves that to the double scorer.

#include "core/whole_numbered_score.hpp"

#include <cmath>
#include <cstdint>
#include <optional>

#include "core/integer_logs.hpp"
#include "core/lane_jobs.hpp"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "core/whole_numbered_score.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "core/whole_numbered_lanes-inl.hpp"

HWY_BEFORE_NAMESPACE();
namespace draveth {
namespace HWY_NAMESPACE {

std::size_t WholeNumberedLanes() {
  return hwy::HWY_NAMESPACE::Lanes(hwy::HWY_NAMESPACE::ScalableTag<std::int32_t>());
}

void RunSequence(lane_jobs::SequenceJob& job) {
  whole_numbered_lanes::ScoreSequenceInLanes(job);
}

}  // namespace HWY_NAMESPACE
}  // namespace draveth
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace draveth {

HWY_EXPORT(WholeNumberedLanes);
HWY_EXPORT(RunSequence);

WholeNumberedScorer::WholeNumberedScorer() : scorer_(ScoringSettings{}) {
  ActiveSimdTarget();  // hands DRAVETH_SIMD to the dispatch, or refuses it
}

void WholeNumberedScorer::SetBoundsForTest(std::int32_t nearThresholdUnits,
                                           long double scoreError) noexcept {
  testBounds_ = IntegerBounds{nearThresholdUnits, scoreError};
}

const WholeNumberedScorer::TermsOfLength& WholeNumberedScorer::TermsFor(
    std::size_t length, const ScoringSettings& settings) {
  const BoundsKey key{settings.strandWindow, settings.hairpinWindow, settings.useCisa};
  if (!(key == boundsKey_)) {
    boundsKey_ = key;
    termsByLength_.assign(termsByLength_.size(), std::nullopt);
  }
  if (length >= termsByLength_.size()) termsByLength_.resize(length + 1);
  std::optional<TermsOfLength>& terms = termsByLength_[length];
  if (!terms) terms = TermsOfLength{IntegerBoundsFor(settings, length), LengthTermsFor(length)};
  return *terms;
}

std::optional<long double> WholeNumberedScorer::DecideInLanes(std::string_view sequence,
                                                              const ScoringSettings& settings) {
  const std::size_t lanes = HWY_DYNAMIC_DISPATCH(WholeNumberedLanes)();
  const std::size_t length = sequence.size();
  // Room past the end for the widest window and two whole vectors; whole 64-byte lines, so
  // that every array starts at one (see lane_jobs.hpp).
  constexpr std::size_t kLine = 64 / sizeof(std::int32_t);
  const std::size_t stride = (length + 2 * lanes + kLargestIntegerWindow + kLine) / kLine * kLine;
  if (work_.size() < 5 * stride + kLine) work_.resize(5 * stride + kLine);
  std::int32_t* work = work_.data();
  work += (kLine - reinterpret_cast<std::uintptr_t>(work) / sizeof(std::int32_t) % kLine) % kLine;
  const TermsOfLength& terms = TermsFor(length, settings);
  const IntegerBounds bounds = testBounds_.value_or(terms.bounds);
  const UnitLogs& logs = UnitLogsFor(settings.useCisa);
  lane_jobs::SequenceJob job{reinterpret_cast<const std::uint8_t*>(sequence.data()),
                             static_cast<std::uint32_t>(length),
                             settings.strandWindow,
                             settings.hairpinWindow,
                             settings.useCisa,
                             logs.letterUnits.data(),
                             bounds.nearThresholdUnits,
                             work,
                             stride,
                             logs.letterIsResidue.data()};
  HWY_DYNAMIC_DISPATCH(RunSequence)(job);
  if (job.invalid) return std::nullopt;  // the double scorer's check names the character
  const IntegerDecision decision =
      DecideIntegerScore(job.sum, job.near, true, terms.length, bounds);
  switch (decision.verdict) {
    case IntegerVerdict::Decided:
      return decision.score;
    case IntegerVerdict::NearThreshold:
      ++stats_.thresholdRescores;
      break;
    case IntegerVerdict::NearRounding:
      ++stats_.roundingRescores;
      break;
  }
  return std::nullopt;
}

long double WholeNumberedScorer::Score(std::string_view sequence, const ScoringSettings& settings) {
  ++stats_.sequences;
  if (sequence.size() >= kConstantMemoryLength) {
    // As SequenceScorer::Score would score its rows, without holding them beside the letters.
    ++stats_.doubleOnly;
    return ScoreLettersInChunks(sequence, settings, true);
  }
  if (!IntegerLanesTake(settings, sequence.size())) {
    ++stats_.doubleOnly;
  } else if (const auto whole = DecideInLanes(sequence, settings)) {
    return *whole;
  }
  ResidueRows(sequence, rows_);  // throws for a character outside ResidueAlphabet
  scorer_.setSettings(settings);
  return scorer_.Score(rows_, true);
}

long double WholeNumberedBarrelScore(std::string_view sequence, const ScoringSettings& settings) {
  thread_local WholeNumberedScorer scorer;
  return scorer.Score(sequence, settings);
}

}  // namespace draveth

#endif  // HWY_ONCE
