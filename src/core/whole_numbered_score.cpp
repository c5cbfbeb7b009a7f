// The integer lanes of WholeScorer, compiled once per instruction set (Highway's
// foreach_target re-includes this file), and the host side that checks what the integers
// cannot decide. Lanes hold consecutive positions of the one sequence.
//
// Work area (int32, `stride` values each, stride > L + lanes + W): face logs of end A, end B,
// inner A, inner B per position, then the strand values, turned in place into the maxima of
// W consecutive ones. Values past the sequence's end are computed from padding and never
// reach a valid result: each valid result reads only valid positions.

#ifndef DRAVETH_CORE_WHOLE_SCORE_JOB_
#define DRAVETH_CORE_WHOLE_SCORE_JOB_

#include "core/whole_score.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <type_traits>

#include "core/integer_logs.hpp"

namespace draveth::whole_detail {

struct SequenceJob {
  // The ResidueAlphabet letters; anything else sets `invalid`.
  const std::uint8_t* letters;
  std::uint32_t length;
  int strandWindow;
  int hairpinWindow;
  bool useCisa;
  const std::int32_t* logs;  // UnitLogs::letterUnits
  std::int32_t nearUnits;
  std::int32_t* work;  // 5 * stride values
  std::size_t stride;
  const std::int32_t* letterIsResidue;  // UnitLogs::letterIsResidue
  std::int64_t sum = 0;                 // out: sum of the hairpin values above 6, in units
  bool near = false;                    // out: a hairpin value within nearUnits of 6
  bool invalid = false;                 // out: with `letters`, a character outside ResidueAlphabet
};

}  // namespace draveth::whole_detail

#endif  // DRAVETH_CORE_WHOLE_SCORE_JOB_

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "core/whole_score.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "core/face_log_lookup-inl.hpp"

HWY_BEFORE_NAMESPACE();
namespace draveth {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;
using whole_detail::SequenceJob;

std::size_t WholeScoreLanes() {
  return hn::Lanes(hn::ScalableTag<std::int32_t>());
}

namespace {

using DW = hn::ScalableTag<std::int32_t>;
using VW = hn::Vec<DW>;

// Face logs of every position up to the stride: a residue at an odd 1-based position (even
// 0-based) gives face A the first column of its pair. Positions past the end take 'A'.
void FaceLogs(SequenceJob& job) {
  const DW d;
  const std::size_t lanes = hn::Lanes(d);
  // Letter - 'A' indexes 32 entries.
  const FaceLogLookup endFirst(job.logs, kLogTableSize);
  const FaceLogLookup endSecond(job.logs + kLogTableSize, kLogTableSize);
  const FaceLogLookup innerFirst(job.logs + 2 * kLogTableSize, kLogTableSize);
  const FaceLogLookup innerSecond(job.logs + 3 * kLogTableSize, kLogTableSize);
  const FaceLogLookup isResidue(job.letterIsResidue, kLogTableSize);
  std::int32_t* endA = job.work;
  std::int32_t* endB = endA + job.stride;
  std::int32_t* innerA = endB + job.stride;
  std::int32_t* innerB = innerA + job.stride;
  const hn::Rebind<std::uint8_t, DW> d8;
  HWY_ALIGN std::uint8_t tail[hn::MaxLanes(d)] = {};
  const VW one = hn::Set(d, 1);
  const VW iota = hn::Iota(d, 0);
  const VW firstLetter = hn::Set(d, 'A');
  const VW tableEnd = hn::Set(d, kLogTableSize);
  auto invalid = hn::Zero(d);
  for (std::size_t j = 0; j < job.stride; j += lanes) {
    const std::uint8_t* from = job.letters + j;
    if (j + lanes > job.length) {
      const std::size_t left = j < job.length ? job.length - j : 0;
      std::fill(tail, tail + lanes, std::uint8_t{'A'});
      if (left > 0) std::copy(job.letters + j, job.letters + j + left, tail);
      from = tail;
    }
    // Letter - 'A' indexes the tables; a byte outside 'A' .. 'A' + 31 is looked up as 0 and
    // marked, as is a letter that is no residue.
    VW index = hn::Sub(hn::PromoteTo(d, hn::LoadU(d8, from)), firstLetter);
    const auto inTable = hn::And(hn::Gt(index, hn::Set(d, -1)), hn::Lt(index, tableEnd));
    index = hn::IfThenElseZero(inTable, index);
    const auto rows = FaceLogLookup::Prepare(index, kLogTableSize);
    const VW residue = isResidue(rows);
    invalid = hn::Or(invalid, hn::VecFromMask(d, hn::Not(hn::And(inTable, hn::Eq(residue, one)))));
    const auto odd =
        hn::Eq(hn::And(hn::Add(iota, hn::Set(d, static_cast<std::int32_t>(j))), one), one);
    const VW first = endFirst(rows);
    const VW second = endSecond(rows);
    hn::StoreU(hn::IfThenElse(odd, second, first), d, endA + j);
    hn::StoreU(hn::IfThenElse(odd, first, second), d, endB + j);
    if (job.useCisa) {
      const VW innerF = innerFirst(rows);
      const VW innerS = innerSecond(rows);
      hn::StoreU(hn::IfThenElse(odd, innerS, innerF), d, innerA + j);
      hn::StoreU(hn::IfThenElse(odd, innerF, innerS), d, innerB + j);
    }
  }
  job.invalid = !hn::AllFalse(d, hn::Ne(invalid, hn::Zero(d)));
}

// Sum of values[s + k] for k in [from, to), per lane s.
HWY_INLINE VW WindowSum(const std::int32_t* values, int from, int to) {
  const DW d;
  VW sum = hn::Zero(d);
  for (int k = from; k < to; ++k) sum = hn::Add(sum, hn::LoadU(d, values + k));
  return sum;
}

// Strand values of the windows s = 0 .. L - W - 1 (and padding after them), clamped below.
void StrandValues(SequenceJob& job, std::size_t windows) {
  const DW d;
  const std::size_t lanes = hn::Lanes(d);
  const int w = job.strandWindow;
  const std::int32_t* endA = job.work;
  const std::int32_t* endB = endA + job.stride;
  const std::int32_t* innerA = endB + job.stride;
  const std::int32_t* innerB = innerA + job.stride;
  std::int32_t* strands = job.work + 4 * job.stride;
  const VW floor = hn::Set(d, kStrandFloorUnits);
  for (std::size_t s = 0; s < windows; s += lanes) {
    VW a, b;
    if (job.useCisa) {
      // The three first and three last places take the end pair, the others the inner pair.
      a = hn::Add(hn::Add(WindowSum(endA + s, 0, 3), WindowSum(endA + s, w - 3, w)),
                  WindowSum(innerA + s, 3, w - 3));
      b = hn::Add(hn::Add(WindowSum(endB + s, 0, 3), WindowSum(endB + s, w - 3, w)),
                  WindowSum(innerB + s, 3, w - 3));
    } else {
      a = WindowSum(endA + s, 0, w);
      b = WindowSum(endB + s, 0, w);
    }
    hn::StoreU(hn::Max(hn::Max(a, b), floor), d, strands + s);
  }
}

// In place: values[q] = max(values[q .. q + width - 1]) for q <= size - width, by doubling
// spans (the maximum of two spans of k gives one of 2k) and one last overlapping pair. A pass
// computes every q whose span lies within `size` (and the rest of its last vector, which no
// later result reads); ascending order reads every value before the pass overwrites it.
void SlidingMaximum(std::int32_t* values, std::size_t size, int width) {
  const DW d;
  const std::size_t lanes = hn::Lanes(d);
  const std::size_t count = size - static_cast<std::size_t>(width) + 1;
  int span = 1;
  for (; 2 * span <= width; span *= 2) {
    for (std::size_t q = 0; q + 2 * span <= size; q += lanes) {
      hn::StoreU(hn::Max(hn::LoadU(d, values + q), hn::LoadU(d, values + q + span)), d, values + q);
    }
  }
  const int shift = width - span;
  if (shift == 0) return;
  for (std::size_t q = 0; q < count; q += lanes) {
    hn::StoreU(hn::Max(hn::LoadU(d, values + q), hn::LoadU(d, values + q + shift)), d, values + q);
  }
}

// Sums the hairpin values above 6 exactly and notes one within nearUnits of 6. Sums go
// through two 16-bit halves in 32-bit lanes, flushed before they could overflow.
void Hairpins(SequenceJob& job, const std::int32_t* maxima, std::size_t count) {
  const DW d;
  const hn::RebindToUnsigned<DW> du;
  const std::size_t lanes = hn::Lanes(d);
  const std::size_t offset = static_cast<std::size_t>(job.strandWindow + job.hairpinWindow);
  const VW threshold = hn::Set(d, kThresholdLogUnits);
  const VW nearLimit = hn::Set(d, job.nearUnits + 1);
  const auto lowMask = hn::Set(du, 0xFFFFu);
  auto near = hn::Zero(d);
  HWY_ALIGN std::uint32_t highPart[hn::MaxLanes(d)];
  HWY_ALIGN std::uint32_t lowPart[hn::MaxLanes(d)];
  constexpr std::size_t kFlushEvery = std::size_t{1} << 15;  // 2^15 values < 2^16 per half
  job.sum = 0;
  for (std::size_t begin = 0; begin < count; begin += kFlushEvery * lanes) {
    const std::size_t end = std::min(count, begin + kFlushEvery * lanes);
    auto high = hn::Zero(du), low = hn::Zero(du);
    for (std::size_t p = begin; p < end; p += lanes) {
      const auto valid = hn::FirstN(d, end - p);
      const VW value = hn::Add(hn::LoadU(d, maxima + p), hn::LoadU(d, maxima + p + offset));
      const auto close = hn::And(valid, hn::Lt(hn::Abs(hn::Sub(value, threshold)), nearLimit));
      near = hn::Or(near, hn::VecFromMask(d, close));
      const auto counted =
          hn::BitCast(du, hn::IfThenElseZero(hn::And(valid, hn::Gt(value, threshold)), value));
      high = hn::Add(high, hn::ShiftRight<16>(counted));
      low = hn::Add(low, hn::And(counted, lowMask));
    }
    hn::StoreU(high, du, highPart);
    hn::StoreU(low, du, lowPart);
    for (std::size_t lane = 0; lane < lanes; ++lane) {
      job.sum += (std::int64_t{highPart[lane]} << 16) + lowPart[lane];
    }
  }
  job.near = !hn::AllFalse(d, hn::Ne(near, hn::Zero(d)));
}

}  // namespace

void RunSequence(SequenceJob& job) {
  const auto w = static_cast<std::size_t>(job.strandWindow);
  const std::size_t windows = job.length - w;
  FaceLogs(job);
  StrandValues(job, windows);
  std::int32_t* strands = job.work + 4 * job.stride;
  SlidingMaximum(strands, windows, job.strandWindow);
  const std::int64_t hairpins =
      static_cast<std::int64_t>(windows) - 2 * job.strandWindow - job.hairpinWindow;
  Hairpins(job, strands, static_cast<std::size_t>(hairpins));
}

}  // namespace HWY_NAMESPACE
}  // namespace draveth
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include "core/simd_entries.hpp"

namespace draveth {

namespace {

using whole_detail::SequenceJob;

struct SequenceFunctions {
  SimdTarget target;
  std::size_t (*lanes)();
  void (*run)(SequenceJob&);
};

// The instruction sets this file was compiled for, best first.
constexpr SequenceFunctions kSequenceFunctions[] = {
    DRAVETH_SIMD_ENTRIES(WholeScoreLanes, RunSequence)};

const SequenceFunctions& SequenceFunctionsFor(SimdTarget target) {
  return SimdEntryFor<SequenceFunctions>(kSequenceFunctions, target, "the whole-score lanes");
}

// Settings and lengths the integer lanes take; anything else (and every error) goes to the
// double scorer, which also raises the errors.
bool IntegerLanesTake(std::size_t length, const ScoringSettings& settings) {
  const int w = settings.strandWindow;
  const int h = settings.hairpinWindow;
  return w >= 6 && w <= kLargestIntegerWindow && h >= -w && length < kConstantMemoryLength &&
         HairpinCount(static_cast<std::int64_t>(length), w, h) >= 0;
}

}  // namespace

WholeScorer::WholeScorer(SimdTarget target) : target_(target), scorer_(ScoringSettings{}) {
  RequireRunnable(target);
  SequenceFunctionsFor(target);
}

void WholeScorer::SetBoundsForTest(std::int32_t nearThresholdUnits,
                                   long double scoreError) noexcept {
  testBounds_ = IntegerBounds{nearThresholdUnits, scoreError};
}

const WholeScorer::LengthTerms& WholeScorer::TermsFor(std::size_t length,
                                                      const ScoringSettings& settings) {
  const BoundsKey key{settings.strandWindow, settings.hairpinWindow, settings.useCisa};
  if (!(key == boundsKey_)) {
    boundsKey_ = key;
    termsByLength_.assign(termsByLength_.size(), std::nullopt);
  }
  if (length >= termsByLength_.size()) termsByLength_.resize(length + 1);
  std::optional<LengthTerms>& terms = termsByLength_[length];
  if (!terms) {
    const long double logLength = std::log(static_cast<long double>(length));
    terms = LengthTerms{IntegerBoundsFor(settings, length), logLength,
                        static_cast<double>(std::ldexp(1.0L, -kLogUnitBits) / logLength)};
  }
  return *terms;
}

std::optional<long double> WholeScorer::DecideInLanes(std::string_view sequence,
                                                      const ScoringSettings& settings) {
  const SequenceFunctions& functions = SequenceFunctionsFor(target_);
  const std::size_t lanes = functions.lanes();
  const std::size_t length = sequence.size();
  // Room past the end for the widest window and a whole vector (see the work area above).
  const std::size_t stride = (length + 2 * lanes + 64) / lanes * lanes;
  if (work_.size() < 5 * stride) work_.resize(5 * stride);
  const LengthTerms& terms = TermsFor(length, settings);
  const IntegerBounds bounds = testBounds_.value_or(terms.bounds);
  const UnitLogs& logs = UnitLogsFor(settings.useCisa);
  SequenceJob job{reinterpret_cast<const std::uint8_t*>(sequence.data()),
                  static_cast<std::uint32_t>(length),
                  settings.strandWindow,
                  settings.hairpinWindow,
                  settings.useCisa,
                  logs.letterUnits.data(),
                  bounds.nearThresholdUnits,
                  work_.data(),
                  stride,
                  logs.letterIsResidue.data()};
  functions.run(job);
  if (job.invalid) return std::nullopt;  // the double scorer's check names the character
  if (job.near) {
    ++stats_.thresholdRescores;
    return std::nullopt;
  }
  if (const auto whole = QuickWholeScore(job.sum, terms.scorePerUnit, bounds.scoreError)) {
    return *whole;
  }
  const long double score =
      static_cast<long double>(job.sum) * std::ldexp(1.0L, -kLogUnitBits) / terms.logLength;
  if (const auto whole = DecidedWholeScore(score, bounds.scoreError)) return *whole;
  ++stats_.roundingRescores;
  return std::nullopt;
}

long double WholeScorer::Score(std::string_view sequence, const ScoringSettings& settings) {
  ++stats_.sequences;
  if (!IntegerLanesTake(sequence.size(), settings)) {
    ++stats_.doubleOnly;
  } else if (const auto whole = DecideInLanes(sequence, settings)) {
    return *whole;
  }
  ResidueRows(sequence, rows_);  // throws for a character outside ResidueAlphabet
  scorer_.setSettings(settings);
  return scorer_.Score(rows_, true);
}

long double WholeBarrelScore(std::string_view sequence, const ScoringSettings& settings) {
  thread_local WholeScorer scorer;
  return scorer.Score(sequence, settings);
}

}  // namespace draveth

#endif  // HWY_ONCE
