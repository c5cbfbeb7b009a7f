// The lanes of the shuffle kernel, compiled once per instruction set (Highway's
// foreach_target re-includes this file), and the host side that picks a target, checks what
// the integers cannot decide and rescores those copies in double precision.
//
// Exactness: the lanes hold the face logs as whole numbers of 2^-24 (integer_logs.hpp); a copy
// whose hairpin value or rounded score the bounds derived in integer_logs.cpp leave undecided
// is rescored in double precision.
//
// Integer ranges (see integer_logs.cpp) also hold for the running sums here: they a window's sum is
// taken from (prefix sums, and the end and inner combinations of CIS/anti) wrap in 32 bits, but
// give that sum modulo 2^32, hence exactly. Strand values are clamped below at -60 (a hairpin
// holding one is below -60 + 27 * 1.73 < 6, so it counts neither way), which keeps hairpin values
// and their distance to 6 in 32 bits.

#ifndef DRAVETH_CORE_SHUFFLE_KERNEL_LANE_JOB_
#define DRAVETH_CORE_SHUFFLE_KERNEL_LANE_JOB_

#include "core/shuffle_kernel.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <type_traits>

#include "core/integer_logs.hpp"
#include "core/mrs_test.hpp"
#include "core/residues.hpp"
#include "core/rounding.hpp"

namespace draveth::kernel_detail {

inline constexpr int kMaxSpanBits = 4;  // sliding maxima double up to 16 <= W
// Rings of recent values: two per face and the doubling levels hold kShortRing values (more
// than W); the maxima over W hold a power of two above W + H.
inline constexpr int kShortRings = 2 + kMaxSpanBits;
inline constexpr std::uint32_t kShortRing = 32;
inline constexpr std::uint8_t kLaneNear = 1;    // a hairpin value too close to 6.0
inline constexpr std::uint8_t kLaneRedrew = 2;  // the bounded draw redrew in this lane
// Free-position entries below this fit in 16 bits.
inline constexpr std::uint32_t kShortSlotLength = 1u << 16;

struct LaneJob {
  const std::uint8_t* rows;
  std::uint32_t length;
  int strandWindow;
  int hairpinWindow;
  bool useCisa;
  // Four tables of kLogTableSize: end pair first and second column, inner pair first and
  // second, in 2^-24 units (ABLA: the end pair is the ABLA pair, the inner one unused).
  const std::int32_t* logs;
  std::int32_t nearUnits;
  const std::uint64_t* states;  // word-major: states[word * lanes + lane]
  // length * lanes free-position entries: 16-bit ones while their values fit, else 32-bit.
  std::uint16_t* shortSlots;
  std::uint32_t* slots;
  std::uint8_t* shuffled;   // length * lanes: residue rows of the copies
  std::uint32_t liveLanes;  // lanes 0 .. liveLanes - 1 hold copies that count
  std::uint32_t hairpins;   // hairpin values per copy
  std::uint32_t ringSize;   // values in the ring of maxima over W
  // (kShortRings * kShortRing + ringSize) * lanes: the latest running values
  std::uint32_t* rings;
  std::int64_t* sums;   // lanes: sum of the hairpin values above 6, in units
  std::uint8_t* flags;  // lanes: kLaneNear | kLaneRedrew
};

}  // namespace draveth::kernel_detail

#endif  // DRAVETH_CORE_SHUFFLE_KERNEL_LANE_JOB_

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "core/shuffle_kernel.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "core/face_log_lookup-inl.hpp"

HWY_BEFORE_NAMESPACE();
namespace draveth {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;
using kernel_detail::LaneJob;

std::size_t KernelLanes() {
  return hn::Lanes(hn::ScalableTag<std::uint32_t>());
}

namespace {

using D32 = hn::ScalableTag<std::uint32_t>;
using DI32 = hn::ScalableTag<std::int32_t>;
using D64 = hn::Repartition<std::uint64_t, D32>;
using DI64 = hn::Repartition<std::int64_t, D32>;
using V32 = hn::Vec<D32>;
using VI32 = hn::Vec<DI32>;
using V64 = hn::Vec<D64>;

template <int k>
HWY_INLINE V64 RotateLeft64(V64 v) {
  return hn::Or(hn::ShiftLeft<k>(v), hn::ShiftRight<64 - k>(v));
}

// xoshiro256** in every 64-bit lane, as RandomSource::Next does it for one generator.
struct LaneGenerators {
  V64 s0, s1, s2, s3;

  HWY_INLINE V64 Next() {
    const V64 times5 = hn::Add(hn::ShiftLeft<2>(s1), s1);
    const V64 rotated = RotateLeft64<7>(times5);
    const V64 result = hn::Add(hn::ShiftLeft<3>(rotated), rotated);
    const V64 t = hn::ShiftLeft<17>(s1);
    s2 = hn::Xor(s2, s0);
    s3 = hn::Xor(s3, s1);
    s1 = hn::Xor(s1, s2);
    s0 = hn::Xor(s0, s3);
    s2 = hn::Xor(s2, t);
    s3 = RotateLeft64<45>(s3);
    return result;
  }
};

LaneGenerators LoadGenerators(const std::uint64_t* states, std::size_t lanes, std::size_t first) {
  const D64 d64;
  return {hn::LoadU(d64, states + 0 * lanes + first), hn::LoadU(d64, states + 1 * lanes + first),
          hn::LoadU(d64, states + 2 * lanes + first), hn::LoadU(d64, states + 3 * lanes + first)};
}

// RandomSource::Below32(bound) on the 32-bit draws in the low halves of `low` (lanes 0 ..
// half - 1) and `high` (the other half): the multiply-and-shift result, and for a lane whose
// draw RandomSource would reject and redraw, the kLaneRedrew flag (the lane is then done
// again alone; its pick here is still below the bound, so it stays harmless).
HWY_INLINE V32 BoundedDraw(V64 low, V64 high, std::uint32_t bound, std::uint8_t* flags) {
  const D32 d32;
  const D64 d64;
  const DI64 di64;
  const V32 boundV = hn::Set(d32, bound);
  const V64 productLow = hn::MulEven(hn::BitCast(d32, low), boundV);
#if HWY_TARGET == HWY_SCALAR
  // One lane: `low` holds the only generator.
  (void)high;
  const V64 productHigh = productLow;
#else
  const V64 productHigh = hn::MulEven(hn::BitCast(d32, high), boundV);
#endif
  const V64 mask32 = hn::Set(d64, 0xFFFFFFFFull);
  const auto boundI64 = hn::Set(di64, static_cast<std::int64_t>(bound));
  const auto candidates = hn::Or(hn::Lt(hn::BitCast(di64, hn::And(productLow, mask32)), boundI64),
                                 hn::Lt(hn::BitCast(di64, hn::And(productHigh, mask32)), boundI64));
  if (HWY_UNLIKELY(!hn::AllFalse(di64, candidates))) {
    const std::size_t half = hn::Lanes(d64);
    const std::uint32_t threshold = (0u - bound) % bound;
    HWY_ALIGN std::uint64_t products[2 * hn::MaxLanes(d64)];
    hn::StoreU(productLow, d64, products);
    hn::StoreU(productHigh, d64, products + half);
    for (std::size_t lane = 0; lane < hn::Lanes(d32); ++lane) {
      if (static_cast<std::uint32_t>(products[lane]) < threshold) {
        flags[lane] |= kernel_detail::kLaneRedrew;
      }
    }
  }
#if HWY_TARGET == HWY_SCALAR
  return hn::Set(d32, static_cast<std::uint32_t>(hn::GetLane(productLow) >> 32));
#else
  return hn::ConcatOdd(d32, hn::BitCast(d32, productHigh), hn::BitCast(d32, productLow));
#endif
}

// A row of free positions as 32-bit lanes.
HWY_INLINE V32 LoadSlots(const std::uint32_t* row) {
  return hn::LoadU(D32(), row);
}
HWY_INLINE V32 LoadSlots(const std::uint16_t* row) {
  return hn::PromoteTo(D32(), hn::LoadU(hn::Rebind<std::uint16_t, D32>(), row));
}

// ShuffleRows in every lane: residue i goes to the free position drawn among the free ones,
// the last free position takes the drawn one's place in the list; the last residues fill the
// leftmost free positions in order. `slots` (length * lanes) holds the free-position lists:
// with kPlaces, as places in the lane-interleaved copies (position * lanes + lane), which
// spares a multiply per move; 16-bit entries where they fit halve the area the random
// accesses spread over.
template <typename Slot, bool kPlaces>
void ShuffleLanes(const LaneJob& job, Slot* HWY_RESTRICT slots) {
  const D32 d32;
  const hn::Rebind<Slot, D32> dSlot;
  const std::size_t lanes = hn::Lanes(d32);
  // The generators of lanes 0 .. half - 1 sit in `low`, the others in `high`; one lane (the
  // scalar target) has only `low`.
  const std::size_t half = std::max<std::size_t>(lanes / 2, 1);
  const std::uint32_t length = job.length;
  const auto laneIota = hn::Iota(dSlot, 0);
  for (std::uint32_t slot = 0; slot < length; ++slot) {
    const std::size_t row = std::size_t{slot} * lanes;
    const auto entries = kPlaces ? hn::Add(hn::Set(dSlot, static_cast<Slot>(row)), laneIota)
                                 : hn::Set(dSlot, static_cast<Slot>(slot));
    hn::StoreU(entries, dSlot, slots + row);
  }
  auto placeOf = [lanes](std::size_t entry, std::size_t lane) {
    return kPlaces ? entry : entry * lanes + lane;
  };
  LaneGenerators low = LoadGenerators(job.states, lanes, 0);
  LaneGenerators high = lanes > 1 ? LoadGenerators(job.states, lanes, half) : low;
  const V32 laneIndex = hn::Iota(d32, 0);
  const V32 lanesV = hn::Set(d32, static_cast<std::uint32_t>(lanes));
  std::uint32_t freeCount = length;
  // A move is three plain loads and two plain stores per lane: cheaper than vector gathers
  // and scatters, which wait for the previous move's stores or run as slow microcode, while
  // plain loads take a value just stored straight from the store queue.
  std::uint8_t* HWY_RESTRICT shuffled = job.shuffled;
  const std::uint32_t drawn = length > 11 ? length - 11 : 0;
  const std::uint8_t* HWY_RESTRICT rows = job.rows;
  std::uint8_t* HWY_RESTRICT flags = job.flags;
  // Lanes past the live ones hold no copy: they draw but make no moves, so their rows keep
  // earlier (valid) residues.
  const std::size_t live = job.liveLanes;
  // Moves residue `residue` in lanes 0 .. count - 1, to the places the lists hold at `index`.
  auto move = [&](const std::uint32_t* index, std::uint8_t residue, std::size_t count) HWY_ATTR {
    const Slot* HWY_RESTRICT last = slots + std::size_t{freeCount - 1} * lanes;
    for (std::size_t lane = 0; lane < count; ++lane) {
      const std::size_t at = index[lane];
      const std::size_t entry = slots[at];
      slots[at] = last[lane];
      shuffled[placeOf(entry, lane)] = residue;
    }
    --freeCount;
  };
  auto moveLive = [&](const std::uint32_t* indices, std::uint8_t residue) HWY_ATTR {
    if (live == lanes) {
      move(indices, residue, lanes);  // a fixed count: the lane loop unrolls
    } else {
      move(indices, residue, live);
    }
  };
  auto indexOf = [&](V32 pick) HWY_ATTR { return hn::Add(hn::Mul(pick, lanesV), laneIndex); };
  // Short copies (kPlaces): the draws of four moves are made first, into a small table, so
  // the vector work runs ahead of the moves. Long ones, whose lists spill out of the first
  // cache level, draw before each move: the vector work then spaces out the stores that miss.
  constexpr std::uint32_t kAhead = kPlaces ? 4 : 2;  // even: a step gives two draws
  HWY_ALIGN std::uint32_t ahead[kAhead * hn::MaxLanes(d32)];
  for (std::uint32_t i = 0; i < drawn; i += kAhead) {
    const std::uint32_t run = std::min(kAhead, drawn - i);
    // Each 64-bit step gives two draws: its low half first, then its high half.
    for (std::uint32_t t = 0; t < run; t += 2) {
      // Positions still free at the draw: the moves before it in this run are not made yet.
      auto freeAt = [&](std::uint32_t k) { return kPlaces ? freeCount - k : freeCount; };
      const V64 stepLow = low.Next();
      const V64 stepHigh = high.Next();
      hn::Store(indexOf(BoundedDraw(stepLow, stepHigh, freeAt(t), flags)), d32, ahead + t * lanes);
      if constexpr (!kPlaces) moveLive(ahead + t * lanes, rows[i + t]);
      if (t + 1 == run) break;
      hn::Store(indexOf(BoundedDraw(hn::ShiftRight<32>(stepLow), hn::ShiftRight<32>(stepHigh),
                                    freeAt(t + 1), flags)),
                d32, ahead + (t + 1) * lanes);
      if constexpr (!kPlaces) moveLive(ahead + (t + 1) * lanes, rows[i + t + 1]);
    }
    if constexpr (kPlaces) {
      for (std::uint32_t t = 0; t < run; ++t) moveLive(ahead + t * lanes, rows[i + t]);
    }
  }
  // At most 11 positions are left. The residue a position takes is its rank among them:
  // counted by comparing every pair in all lanes at once, with no branches to mispredict.
  const std::uint32_t restCount = std::min<std::uint32_t>(freeCount, 11);
  V32 rest[11];
  for (std::uint32_t k = 0; k < restCount; ++k) {
    rest[k] = LoadSlots(slots + std::size_t{k} * lanes);
  }
  HWY_ALIGN std::uint32_t restSlots[hn::MaxLanes(d32)];
  HWY_ALIGN std::uint32_t restRanks[hn::MaxLanes(d32)];
  const V32 one = hn::Set(d32, 1);
  for (std::uint32_t k = 0; k < restCount; ++k) {
    V32 rank = hn::Zero(d32);
    for (std::uint32_t other = 0; other < restCount; ++other) {
      rank = hn::Add(rank, hn::IfThenElseZero(hn::Lt(rest[other], rest[k]), one));
    }
    hn::Store(rest[k], d32, restSlots);
    hn::Store(rank, d32, restRanks);
    for (std::size_t lane = 0; lane < live; ++lane) {
      shuffled[placeOf(restSlots[lane], lane)] = rows[drawn + restRanks[lane]];
    }
  }
}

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
// at p and p + W + H. Sums go through two 32-bit halves flushed before they could overflow.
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
  const FaceLogLookup endFirst(job.logs);
  const FaceLogLookup endSecond(job.logs + kLogTableSize);
  const FaceLogLookup innerFirst(job.logs + 2 * kLogTableSize);
  const FaceLogLookup innerSecond(job.logs + 3 * kLogTableSize);
  // A fixed size where it suffices: a constant mask costs less per access.
  auto ring = [&](int index) {
    return LaneRing(job.rings + std::size_t{kernel_detail::kShortRing} * lanes * index,
                    kernel_detail::kShortRing);
  };
  // Per face: Y (CIS/anti) or the prefix sums (ABLA); the doubling levels; the maxima over W.
  const LaneRing faceA = ring(0), faceB = ring(1);
  const LaneRing levels[kernel_detail::kMaxSpanBits + 1] = {ring(2), ring(2), ring(3), ring(4),
                                                            ring(5)};
  const LaneRing maxima(
      job.rings + std::size_t{kernel_detail::kShortRing} * lanes * kernel_detail::kShortRings,
      job.ringSize);
  const VI32 floor = hn::Set(di32, kStrandFloorUnits);
  const VI32 threshold = hn::Set(di32, kThresholdLogUnits);
  const VI32 nearLimit = hn::Set(di32, job.nearUnits + 1);
  const V32 lowMask = hn::Set(d32, 0xFFFFu);
  V32 sumA = hn::Zero(d32), sumB = hn::Zero(d32);  // ABLA prefix sums
  faceA.Store(sumA, 0);
  faceB.Store(sumB, 0);
  // CIS/anti: end logs of the two places before, inner prefix sums I(j), I(j - 1), I(j - 2).
  V32 endA1 = hn::Zero(d32), endA2 = hn::Zero(d32), endB1 = hn::Zero(d32), endB2 = hn::Zero(d32);
  V32 innerA0 = hn::Zero(d32), innerA1 = hn::Zero(d32), innerA2 = hn::Zero(d32);
  V32 innerB0 = hn::Zero(d32), innerB1 = hn::Zero(d32), innerB2 = hn::Zero(d32);
  V32 previousStrand = hn::Zero(d32);
  auto near = hn::Lt(hn::Zero(di32), hn::Zero(di32));  // no lane yet
  V32 high = hn::Zero(d32), low = hn::Zero(d32);
  HWY_ALIGN std::uint32_t highPart[hn::MaxLanes(d32)];
  HWY_ALIGN std::uint32_t lowPart[hn::MaxLanes(d32)];
  for (std::size_t lane = 0; lane < lanes; ++lane) job.sums[lane] = 0;
  auto flush = [&]() HWY_ATTR {
    hn::Store(high, d32, highPart);
    hn::Store(low, d32, lowPart);
    for (std::size_t lane = 0; lane < lanes; ++lane) {
      job.sums[lane] += (std::int64_t{highPart[lane]} << 16) + lowPart[lane];
    }
    high = hn::Zero(d32);
    low = hn::Zero(d32);
  };
  // Residue j (0-based) goes in; the window s = j + 1 - W ends there, the maximum over W
  // strand values starting at q = s + 1 - W is complete, and so is hairpin p = q - W - H.
  // Values for indices below zero are computed from zeros and never counted.
  auto step = [&](std::uint32_t j, auto evenTag, bool counted) HWY_ATTR {
    // A residue at an odd 1-based position (even j) gives face A the pair's first column.
    constexpr bool kEven = decltype(evenTag)::value;
    const auto rows = FaceLogLookup::Prepare(hn::PromoteTo(
        di32, hn::LoadU(hn::Rebind<std::uint8_t, DI32>(), job.shuffled + std::size_t{j} * lanes)));
    const V32 first = hn::BitCast(d32, endFirst(rows));
    const V32 second = hn::BitCast(d32, endSecond(rows));
    const V32 endA = kEven ? first : second;
    const V32 endB = kEven ? second : first;
    const std::uint32_t s = j + 1 - w;
    V32 a, b;
    if constexpr (kCisa) {
      const V32 innerF = hn::BitCast(d32, innerFirst(rows));
      const V32 innerS = hn::BitCast(d32, innerSecond(rows));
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
    const VI32 value = hn::Add(maximum, hn::BitCast(di32, maxima.Load(q - gap)));
    const VI32 distance = hn::Abs(hn::Sub(value, threshold));
    near = hn::Or(near, hn::Lt(distance, nearLimit));
    const V32 above = hn::BitCast(d32, hn::IfThenElseZero(hn::Gt(value, threshold), value));
    high = hn::Add(high, hn::ShiftRight<16>(above));
    low = hn::Add(low, hn::And(above, lowMask));
  };
  // Hairpin p is complete after residue p + 3W + H - 2.
  const std::uint32_t firstCounted = 3 * w + static_cast<std::uint32_t>(job.hairpinWindow) - 2;
  const std::uint32_t end = count == 0 ? 0 : firstCounted + count;
  constexpr std::uint32_t kFlushEvery = 1u << 15;  // 2^15 values of < 2^16 each per half
  for (std::uint32_t begin = 0; begin < end;) {
    const std::uint32_t stop = std::min(end, begin + kFlushEvery);
    std::uint32_t j = begin;
    for (; j + 1 < stop; j += 2) {
      step(j, std::true_type{}, j >= firstCounted);
      step(j + 1, std::false_type{}, j + 1 >= firstCounted);
    }
    if (j < stop) step(j, std::true_type{}, j >= firstCounted);
    flush();
    begin = stop;
  }
  HWY_ALIGN std::int32_t nearLanes[hn::MaxLanes(di32)];
  hn::Store(hn::VecFromMask(di32, near), di32, nearLanes);
  for (std::size_t lane = 0; lane < lanes; ++lane) {
    if (nearLanes[lane] != 0) job.flags[lane] |= kernel_detail::kLaneNear;
  }
}

}  // namespace

void RunLanes(const LaneJob& job) {
  if (std::size_t{job.length} * hn::Lanes(D32()) <= kernel_detail::kShortSlotLength) {
    ShuffleLanes<std::uint16_t, true>(job, job.shortSlots);
  } else if (job.length <= kernel_detail::kShortSlotLength) {
    ShuffleLanes<std::uint16_t, false>(job, job.shortSlots);
  } else {
    ShuffleLanes<std::uint32_t, true>(job, job.slots);
  }
  // The widest doubling span that fits in W.
  const int w = job.strandWindow;
  if (job.useCisa) {
    if (w < 8) {
      ScoreLanes<true, 2>(job);
    } else if (w < 16) {
      ScoreLanes<true, 3>(job);
    } else {
      ScoreLanes<true, 4>(job);
    }
  } else {
    if (w < 8) {
      ScoreLanes<false, 2>(job);
    } else if (w < 16) {
      ScoreLanes<false, 3>(job);
    } else {
      ScoreLanes<false, 4>(job);
    }
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace draveth
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include "core/simd_entries.hpp"

namespace draveth {

namespace {

using kernel_detail::LaneJob;

struct LaneFunctions {
  SimdTarget target;
  std::size_t (*lanes)();
  void (*run)(const LaneJob&);
};

// The instruction sets this file was compiled for, best first.
constexpr LaneFunctions kLaneFunctions[] = {DRAVETH_SIMD_ENTRIES(KernelLanes, RunLanes)};

const LaneFunctions& FunctionsFor(SimdTarget target) {
  return SimdEntryFor<LaneFunctions>(kLaneFunctions, target, "the shuffle kernel");
}

}  // namespace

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

ShuffleKernel::ShuffleKernel(const ScoringSettings& settings, SimdTarget target)
    : settings_(WithoutCancel(settings)),
      target_(target),
      lanes_(FunctionsFor(target).lanes()),
      scorer_(settings_) {
  RequireRunnable(target);
}

bool ShuffleKernel::Handles(std::size_t length) const noexcept {
  const int w = settings_.strandWindow;
  const int h = settings_.hairpinWindow;
  return w >= 6 && w <= kLargestIntegerWindow && h >= -w && length <= (1u << 26) &&
         HairpinCount(static_cast<std::int64_t>(length), w, h) >= 0;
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
  for (std::size_t first = 0; first < generators.size(); first += lanes_) {
    checkCancel();
    const std::size_t count = std::min(lanes_, generators.size() - first);
    ScoreGroup(rows, roundToWhole, bounds, generators.subspan(first, count),
               out.subspan(first, count));
  }
}

void ShuffleKernel::ScoreGroup(std::span<const std::uint8_t> rows, bool roundToWhole,
                               const IntegerBounds& bounds,
                               std::span<const RandomSource> generators,
                               std::span<long double> out) {
  const std::size_t lanes = lanes_;
  const std::size_t length = rows.size();
  if (length <= kernel_detail::kShortSlotLength) {
    shortSlots_.resize(length * lanes);
  } else {
    slots_.resize(length * lanes);
  }
  shuffled_.resize(length * lanes);
  const auto gap = static_cast<std::uint32_t>(settings_.strandWindow + settings_.hairpinWindow);
  const std::uint32_t ringSize = std::bit_ceil(gap + 1);
  rings_.resize((kernel_detail::kShortRings * kernel_detail::kShortRing + ringSize) * lanes);
  states_.assign(4 * lanes, 0);
  sums_.assign(lanes, 0);
  flags_.assign(lanes, 0);
  // Lanes past the last generator repeat the first one; their results are dropped.
  for (std::size_t lane = 0; lane < lanes; ++lane) {
    const std::uint64_t* words = generators[lane < generators.size() ? lane : 0].StateWords();
    for (std::size_t word = 0; word < 4; ++word) states_[word * lanes + lane] = words[word];
  }
  LaneJob job{};
  job.rows = rows.data();
  job.length = static_cast<std::uint32_t>(length);
  job.strandWindow = settings_.strandWindow;
  job.hairpinWindow = settings_.hairpinWindow;
  job.useCisa = settings_.useCisa;
  job.logs = UnitLogsFor(settings_.useCisa).units.data();
  job.nearUnits = bounds.nearThresholdUnits;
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
  FunctionsFor(target_).run(job);

  const long double logLength = std::log(static_cast<long double>(length));
  const long double unit = std::ldexp(1.0L, -kLogUnitBits);
  const auto scorePerUnit = static_cast<double>(unit / logLength);
  for (std::size_t lane = 0; lane < generators.size(); ++lane) {
    if ((flags_[lane] & kernel_detail::kLaneRedrew) != 0) {
      ++stats_.redrawRescores;
      ScoreAlone(rows, roundToWhole, generators[lane], out[lane]);
      continue;
    }
    bool rescore = (flags_[lane] & kernel_detail::kLaneNear) != 0;
    if (rescore) ++stats_.thresholdRescores;
    if (!rescore && roundToWhole) {
      if (const auto whole = QuickWholeScore(sums_[lane], scorePerUnit, bounds.scoreError)) {
        out[lane] = *whole;
        continue;
      }
    }
    const long double score = static_cast<long double>(sums_[lane]) * unit / logLength;
    if (!rescore && !roundToWhole) {
      out[lane] = score;
      continue;
    }
    if (!rescore) {
      if (const auto whole = DecidedWholeScore(score, bounds.scoreError)) {
        out[lane] = *whole;
        continue;
      }
      ++stats_.roundingRescores;
    }
    laneRows_.resize(length);
    for (std::size_t j = 0; j < length; ++j) {
      laneRows_[j] = shuffled_[j * lanes + lane];
    }
    out[lane] = scorer_.Score(laneRows_, roundToWhole);
  }
}

}  // namespace draveth

#endif  // HWY_ONCE
