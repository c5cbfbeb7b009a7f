// The scoring half of the shuffle kernel: the barrel score's integer sums of the shuffled
// copies, one copy per lane, in one pass over the lane-interleaved rows. Included once per
// instruction set from shuffle_kernel.cpp through hwy/foreach_target.h (the guard flips with
// each target).
//
// Integer ranges (see integer_logs.cpp) also hold for the running sums here: the running sums
// a window's sum is taken from (prefix sums, and the end and inner combinations of CISA) wrap
// in 32 bits, but give that sum modulo 2^32, hence exactly. Strand values are clamped below at
// -60 (a hairpin holding one is below -60 + 27 * 1.73 < 6, so it counts neither way), which
// keeps hairpin values and their distance to 6 in 32 bits.
#if defined(DRAVETH_CORE_LANE_SCORING_INL_) == defined(HWY_TARGET_TOGGLE)
#ifdef DRAVETH_CORE_LANE_SCORING_INL_
#undef DRAVETH_CORE_LANE_SCORING_INL_
#else
#define DRAVETH_CORE_LANE_SCORING_INL_
#endif

#include <hwy/highway.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/face_log_lookup-inl.hpp"
#include "core/hairpin_sums-inl.hpp"
#include "core/integer_logs.hpp"
#include "core/lane_jobs.hpp"

HWY_BEFORE_NAMESPACE();
namespace draveth {
namespace HWY_NAMESPACE {
namespace lane_scoring {

namespace hn = hwy::HWY_NAMESPACE;
using lane_jobs::LaneJob;

using D32 = hn::ScalableTag<std::uint32_t>;
using DI32 = hn::ScalableTag<std::int32_t>;
using V32 = hn::Vec<D32>;
using VI32 = hn::Vec<DI32>;

// The latest values of one running series per lane, in a ring of `size` (a power of two)
// vectors: value t sits at (t mod size).
class LaneRing {
 public:
  LaneRing(std::uint32_t* base, std::uint32_t size) : base_(base), mask_(size - 1) {}
  HWY_INLINE std::uint32_t* At(std::uint32_t t) const {
    return base_ + std::size_t{t & mask_} * hn::Lanes(D32());
  }
  HWY_INLINE V32 Load(std::uint32_t t) const { return hn::LoadU(D32(), At(t)); }
  HWY_INLINE void Store(V32 v, std::uint32_t t) const { hn::StoreU(v, D32(), At(t)); }

 private:
  std::uint32_t* base_;
  std::uint32_t mask_;
};

// Strand values, their sliding maxima, hairpin values and the sum of those above 6, in one
// pass over the shuffled rows; only short rings of recent values are kept.
//
// Strand value of the window s .. s + W - 1 (the larger face's sum, clamped below). With ABLA
// a face's sum is a difference of prefix sums P(s + W) - P(s). With CIS/anti the three first
// and three last places take the end pair and the others the inner pair: with T(t) the end
// logs of places t .. t + 2 and I(t) the prefix sum of the inner logs, the sum is
//   T(s) + T(s + W - 3) + I(s + W - 3) - I(s + 3) = Y(s) + X(s + W - 3),
//   Y(t) = T(t) - I(t + 3),  X(t) = T(t) + I(t),
// both known once residue t + 2 is in: one ring load per face and window. All sums wrap in
// 32 bits; a window's true sum fits in 31, so the wrapped difference is exact.
//
// Sliding maximum over W strand values: maxima over 2, 4, .. K = 2^kSpanBits <= W values by
// doubling (the newest over 2n values from the newest over n and the one n places back), then
// the maximum over W as the larger of two overlapping spans of K. Hairpin p adds the maxima
// at p and p + W + H.
//
// Flattened: the step is too large for the compiler to inline on its own, and a call per
// residue would pass all the running vectors through memory.
template <bool kCisa, int kSpanBits>
HWY_FLATTEN void ScoreLanes(const LaneJob& job) {
  const D32 d32;
  const DI32 di32;
  const std::size_t lanes = hn::Lanes(d32);
  const std::uint32_t w = static_cast<std::uint32_t>(job.strandWindow);
  const std::uint32_t gap = static_cast<std::uint32_t>(job.strandWindow + job.hairpinWindow);
  const std::uint32_t count = job.hairpins;
  constexpr std::uint32_t kSpan = 1u << kSpanBits;
#if HWY_TARGET == HWY_WASM
  const FaceLogQuads faceLogs(job.logs);
#else
  const FaceLogLookup endFirst(job.logs);
  const FaceLogLookup endSecond(job.logs + kLogTableSize);
  const FaceLogLookup innerFirst(job.logs + 2 * kLogTableSize);
  const FaceLogLookup innerSecond(job.logs + 3 * kLogTableSize);
#endif
  // A fixed size where it suffices: a constant mask costs less per access.
  auto ring = [&](int index) {
    return LaneRing(job.rings + std::size_t{lane_jobs::kShortRing} * lanes * index,
                    lane_jobs::kShortRing);
  };
  // Per face: Y (CIS/anti) or the prefix sums (ABLA); the doubling levels; the maxima over W.
  const LaneRing faceA = ring(0), faceB = ring(1);
  const LaneRing levels[lane_jobs::kMaxSpanBits + 1] = {ring(2), ring(2), ring(3), ring(4),
                                                        ring(5)};
  const LaneRing maxima(
      job.rings + std::size_t{lane_jobs::kShortRing} * lanes * lane_jobs::kShortRings,
      job.ringSize);
  const VI32 floor = hn::Set(di32, kStrandFloorUnits);
  V32 sumA = hn::Zero(d32), sumB = hn::Zero(d32);  // ABLA prefix sums
  faceA.Store(sumA, 0);
  faceB.Store(sumB, 0);
  // CIS/anti: end logs of the two places before, inner prefix sums I(j), I(j - 1), I(j - 2).
  V32 endA1 = hn::Zero(d32), endA2 = hn::Zero(d32), endB1 = hn::Zero(d32), endB2 = hn::Zero(d32);
  V32 innerA0 = hn::Zero(d32), innerA1 = hn::Zero(d32), innerA2 = hn::Zero(d32);
  V32 innerB0 = hn::Zero(d32), innerB1 = hn::Zero(d32), innerB2 = hn::Zero(d32);
  V32 previousStrand = hn::Zero(d32);
  HairpinSums sums(job.nearUnits);
  for (std::size_t lane = 0; lane < lanes; ++lane) job.sums[lane] = 0;
  // Residue j (0-based) goes in; the window s = j + 1 - W ends there, the maximum over W
  // strand values starting at q = s + 1 - W is complete, and so is hairpin p = q - W - H.
  // Values for indices below zero are computed from zeros and never counted.
  auto step = [&](std::uint32_t j, auto evenTag, bool counted) HWY_ATTR {
    // A residue at an odd 1-based position (even j) gives face A the pair's first column.
    constexpr bool kEven = decltype(evenTag)::value;
#if HWY_TARGET == HWY_WASM
    const FaceLogQuads::Logs logs = faceLogs(job.shuffled + std::size_t{j} * lanes);
    const V32 first = hn::BitCast(d32, logs.endFirst);
    const V32 second = hn::BitCast(d32, logs.endSecond);
#else
    const auto rows = FaceLogLookup::Prepare(hn::PromoteTo(
        di32, hn::LoadU(hn::Rebind<std::uint8_t, DI32>(), job.shuffled + std::size_t{j} * lanes)));
    const V32 first = hn::BitCast(d32, endFirst(rows));
    const V32 second = hn::BitCast(d32, endSecond(rows));
#endif
    const V32 endA = kEven ? first : second;
    const V32 endB = kEven ? second : first;
    const std::uint32_t s = j + 1 - w;
    V32 a, b;
    if constexpr (kCisa) {
#if HWY_TARGET == HWY_WASM
      const V32 innerF = hn::BitCast(d32, logs.innerFirst);
      const V32 innerS = hn::BitCast(d32, logs.innerSecond);
#else
      const V32 innerF = hn::BitCast(d32, innerFirst(rows));
      const V32 innerS = hn::BitCast(d32, innerSecond(rows));
#endif
      const V32 tripleA = hn::Add(hn::Add(endA2, endA1), endA);
      const V32 tripleB = hn::Add(hn::Add(endB2, endB1), endB);
      endA2 = endA1;
      endA1 = endA;
      endB2 = endB1;
      endB1 = endB;
      const V32 nextA = hn::Add(innerA0, kEven ? innerF : innerS);
      const V32 nextB = hn::Add(innerB0, kEven ? innerS : innerF);
      // Y(j - 2) to the ring; X(j - 2) completes window s with Y(s).
      faceA.Store(hn::Sub(tripleA, nextA), j - 2);
      faceB.Store(hn::Sub(tripleB, nextB), j - 2);
      a = hn::Add(faceA.Load(s), hn::Add(tripleA, innerA2));
      b = hn::Add(faceB.Load(s), hn::Add(tripleB, innerB2));
      innerA2 = innerA1;
      innerA1 = innerA0;
      innerA0 = nextA;
      innerB2 = innerB1;
      innerB1 = innerB0;
      innerB0 = nextB;
    } else {
      sumA = hn::Add(sumA, endA);
      sumB = hn::Add(sumB, endB);
      faceA.Store(sumA, j + 1);
      faceB.Store(sumB, j + 1);
      a = hn::Sub(sumA, faceA.Load(s));
      b = hn::Sub(sumB, faceB.Load(s));
    }
    const V32 strand =
        hn::BitCast(d32, hn::Max(hn::Max(hn::BitCast(di32, a), hn::BitCast(di32, b)), floor));
    // The newest maximum over 2^k values starts at s + 1 - 2^k.
    VI32 newest = hn::Max(hn::BitCast(di32, strand), hn::BitCast(di32, previousStrand));
    previousStrand = strand;
    for (int k = 1; k < kSpanBits; ++k) {
      const std::uint32_t start = s + 1 - (1u << k);
      levels[k].Store(hn::BitCast(d32, newest), start);
      newest = hn::Max(newest, hn::BitCast(di32, levels[k].Load(start - (1u << k))));
    }
    const std::uint32_t q = s + 1 - w;
    levels[kSpanBits].Store(hn::BitCast(d32, newest), s + 1 - kSpan);
    const VI32 maximum = hn::Max(newest, hn::BitCast(di32, levels[kSpanBits].Load(q)));
    maxima.Store(hn::BitCast(d32, maximum), q);
    if (!counted) return;
    sums.Add(hn::Add(maximum, hn::BitCast(di32, maxima.Load(q - gap))));
  };
  // Hairpin p is complete after residue p + 3W + H - 2.
  const std::uint32_t firstCounted = 3 * w + static_cast<std::uint32_t>(job.hairpinWindow) - 2;
  const std::uint32_t end = count == 0 ? 0 : firstCounted + count;
  for (std::uint32_t begin = 0; begin < end;) {
    const auto stop = static_cast<std::uint32_t>(
        std::min<std::size_t>(end, std::size_t{begin} + HairpinSums::kFlushEvery));
    std::uint32_t j = begin;
    for (; j + 1 < stop; j += 2) {
      step(j, std::true_type{}, j >= firstCounted);
      step(j + 1, std::false_type{}, j + 1 >= firstCounted);
    }
    if (j < stop) step(j, std::true_type{}, j >= firstCounted);
    sums.Flush(job.sums);
    begin = stop;
  }
  HWY_ALIGN std::int32_t nearLanes[hn::MaxLanes(di32)];
  hn::Store(hn::VecFromMask(di32, sums.Near()), di32, nearLanes);
  for (std::size_t lane = 0; lane < lanes; ++lane) {
    if (nearLanes[lane] != 0) job.flags[lane] |= lane_jobs::kLaneNear;
  }
}

// ScoreLanes with the widest doubling span that fits in W.
template <bool kCisa>
void ScoreWithWidestSpan(const LaneJob& job) {
  if (job.strandWindow < 8) {
    ScoreLanes<kCisa, 2>(job);
  } else if (job.strandWindow < 16) {
    ScoreLanes<kCisa, 3>(job);
  } else {
    ScoreLanes<kCisa, 4>(job);
  }
}

inline void ScoreInLanes(const LaneJob& job) {
  if (job.useCisa) {
    ScoreWithWidestSpan<true>(job);
  } else {
    ScoreWithWidestSpan<false>(job);
  }
}

}  // namespace lane_scoring
}  // namespace HWY_NAMESPACE
}  // namespace draveth
HWY_AFTER_NAMESPACE();

#endif  // DRAVETH_CORE_LANE_SCORING_INL_
