// The shuffle half of the shuffle kernel: every lane makes one shuffled copy of the same
// sequence, exactly as ShuffleRows makes it with that lane's generator (the same
// xoshiro256** stream and the same unbiased bounded draws). Included once per instruction
// set from shuffle_kernel.cpp through hwy/foreach_target.h (the guard flips with each target).
#if defined(DRAVETH_CORE_LANE_SHUFFLE_INL_) == defined(HWY_TARGET_TOGGLE)
#ifdef DRAVETH_CORE_LANE_SHUFFLE_INL_
#undef DRAVETH_CORE_LANE_SHUFFLE_INL_
#else
#define DRAVETH_CORE_LANE_SHUFFLE_INL_
#endif

#include <hwy/highway.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/lane_jobs.hpp"

HWY_BEFORE_NAMESPACE();
namespace draveth {
namespace HWY_NAMESPACE {
namespace lane_shuffle {

namespace hn = hwy::HWY_NAMESPACE;
using lane_jobs::LaneJob;

using D32 = hn::ScalableTag<std::uint32_t>;
using D64 = hn::Repartition<std::uint64_t, D32>;
using DI64 = hn::Repartition<std::int64_t, D32>;
using V32 = hn::Vec<D32>;
using V64 = hn::Vec<D64>;

template <int k>
HWY_INLINE V64 RotateLeft64(V64 v) {
  return hn::Or(hn::ShiftLeft<k>(v), hn::ShiftRight<64 - k>(v));
}

#if HWY_TARGET == HWY_WASM
// WebAssembly has no 64-bit lane multiply that engines run natively (they emulate i64x2.mul
// with several 32-bit ones), but LLVM turns (x << 2) + x back into x * 5, and a
// 32 x 32 -> 64-bit multiply by a splat into one. A value passed through an empty asm
// statement is unknown to the compiler, which then keeps the shift and add, and the widening
// multiply (i64x2.extmul), as written.
template <typename T>
HWY_INLINE T HiddenFromCompiler(T value) {
  __asm__("" : "+r"(value));
  return value;
}
#endif

// xoshiro256** in every 64-bit lane, as RandomSource::Next does it for one generator.
struct LaneGenerators {
  V64 s0, s1, s2, s3;

  HWY_INLINE V64 Next() {
#if HWY_TARGET == HWY_WASM
    const V64 times5 = hn::Add(V64{HiddenFromCompiler(hn::ShiftLeft<2>(s1).raw)}, s1);
    const V64 rotated = RotateLeft64<7>(times5);
    const V64 result = hn::Add(V64{HiddenFromCompiler(hn::ShiftLeft<3>(rotated).raw)}, rotated);
#else
    const V64 times5 = hn::Add(hn::ShiftLeft<2>(s1), s1);
    const V64 rotated = RotateLeft64<7>(times5);
    const V64 result = hn::Add(hn::ShiftLeft<3>(rotated), rotated);
#endif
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

inline LaneGenerators LoadGenerators(const std::uint64_t* states, std::size_t lanes,
                                     std::size_t first) {
  const D64 d64;
  return {hn::LoadU(d64, states + 0 * lanes + first), hn::LoadU(d64, states + 1 * lanes + first),
          hn::LoadU(d64, states + 2 * lanes + first), hn::LoadU(d64, states + 3 * lanes + first)};
}

// RandomSource::Below32(bound) on the 32-bit draws in the low halves of `low` (lanes 0 ..
// half - 1) and `high` (the other half): the multiply-and-shift result, and for a lane whose
// draw RandomSource would reject and redraw, the kLaneRedrew flag (the lane is then done
// again alone; its pick here is still below the bound, so it stays harmless).
#if HWY_TARGET == HWY_WASM
// The same, with the four draws side by side: widening multiplies, and the test for a redraw
// on the products' low halves as 32-bit lanes (WebAssembly has no unsigned 64-bit compare).
HWY_INLINE V32 BoundedDraw(V64 low, V64 high, std::uint32_t bound, std::uint8_t* flags) {
  const D32 d32;
  const V32 draws = hn::ConcatEven(d32, hn::BitCast(d32, high), hn::BitCast(d32, low));
  const V32 boundV{HiddenFromCompiler(hn::Set(d32, bound).raw)};
  // Lanes 0 and 1, then 2 and 3, widened and multiplied: LLVM emits i64x2.extmul for this.
  using U32x4 = std::uint32_t __attribute__((vector_size(16)));
  using U64x2 = std::uint64_t __attribute__((vector_size(16)));
  const auto a = reinterpret_cast<U32x4>(draws.raw);
  const auto b = reinterpret_cast<U32x4>(boundV.raw);
  const V64 productLow{reinterpret_cast<__v128_u>(
      __builtin_convertvector(__builtin_shufflevector(a, a, 0, 1), U64x2) *
      __builtin_convertvector(__builtin_shufflevector(b, b, 0, 1), U64x2))};
  const V64 productHigh{reinterpret_cast<__v128_u>(
      __builtin_convertvector(__builtin_shufflevector(a, a, 2, 3), U64x2) *
      __builtin_convertvector(__builtin_shufflevector(b, b, 2, 3), U64x2))};
  const V32 lowHalves =
      hn::ConcatEven(d32, hn::BitCast(d32, productHigh), hn::BitCast(d32, productLow));
  if (HWY_UNLIKELY(!hn::AllFalse(d32, hn::Lt(lowHalves, boundV)))) {
    const std::uint32_t threshold = (0u - bound) % bound;
    HWY_ALIGN std::uint32_t halves[hn::MaxLanes(d32)];
    hn::Store(lowHalves, d32, halves);
    for (std::size_t lane = 0; lane < hn::Lanes(d32); ++lane) {
      if (halves[lane] < threshold) flags[lane] |= lane_jobs::kLaneRedrew;
    }
  }
  return hn::ConcatOdd(d32, hn::BitCast(d32, productHigh), hn::BitCast(d32, productLow));
}
#else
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
        flags[lane] |= lane_jobs::kLaneRedrew;
      }
    }
  }
#if HWY_TARGET == HWY_SCALAR
  return hn::Set(d32, static_cast<std::uint32_t>(hn::GetLane(productLow) >> 32));
#else
  return hn::ConcatOdd(d32, hn::BitCast(d32, productHigh), hn::BitCast(d32, productLow));
#endif
}
#endif  // HWY_TARGET == HWY_WASM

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

// ShuffleLanes with the narrowest free-position entries the copies' length allows.
inline void ShuffleInLanes(const LaneJob& job) {
  if (std::size_t{job.length} * hn::Lanes(D32()) <= lane_jobs::kShortSlotLength) {
    ShuffleLanes<std::uint16_t, true>(job, job.shortSlots);
  } else if (job.length <= lane_jobs::kShortSlotLength) {
    ShuffleLanes<std::uint16_t, false>(job, job.shortSlots);
  } else {
    ShuffleLanes<std::uint32_t, true>(job, job.slots);
  }
}

}  // namespace lane_shuffle
}  // namespace HWY_NAMESPACE
}  // namespace draveth
HWY_AFTER_NAMESPACE();

#endif  // DRAVETH_CORE_LANE_SHUFFLE_INL_
