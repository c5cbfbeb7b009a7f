// The per-instruction-set work of the whole-numbered scorer: lanes hold consecutive
// positions of the one sequence (the layout of the work area is in lane_jobs.hpp). Included
// once per instruction set from whole_numbered_score.cpp through hwy/foreach_target.h (the
// guard flips with each target).
#if defined(DRAVETH_CORE_WHOLE_NUMBERED_LANES_INL_) == defined(HWY_TARGET_TOGGLE)
#ifdef DRAVETH_CORE_WHOLE_NUMBERED_LANES_INL_
#undef DRAVETH_CORE_WHOLE_NUMBERED_LANES_INL_
#else
#define DRAVETH_CORE_WHOLE_NUMBERED_LANES_INL_
#endif

#include <hwy/highway.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

#include "core/byte_lookup-inl.hpp"
#include "core/face_log_lookup-inl.hpp"
#include "core/hairpin_sums-inl.hpp"
#include "core/integer_logs.hpp"
#include "core/lane_jobs.hpp"

HWY_BEFORE_NAMESPACE();
namespace draveth {
namespace HWY_NAMESPACE {
namespace whole_numbered_lanes {

namespace hn = hwy::HWY_NAMESPACE;
using lane_jobs::SequenceJob;

using DW = hn::ScalableTag<std::int32_t>;
using VW = hn::Vec<DW>;

// The job's work area as its arrays (see lane_jobs.hpp): the face logs of end A, end B, inner A
// and inner B per position, then the strand values. Copied out of the job, so that the stores
// into them cannot alias its fields for the compiler.
struct WorkArrays {
  std::int32_t* endA;
  std::int32_t* endB;
  std::int32_t* innerA;
  std::int32_t* innerB;
  std::int32_t* strands;
};
inline WorkArrays ArraysOf(const SequenceJob& job) {
  std::int32_t* const work = job.work;
  const std::size_t stride = job.stride;
  return {work, work + stride, work + 2 * stride, work + 3 * stride, work + 4 * stride};
}

// Face logs of positions 0 .. count - 1 (count a whole number of vectors): a residue at an
// odd 1-based position (even 0-based) gives face A the first column of its pair. Positions
// past the end take 'A'. The inner pair's logs only with kCisa.
#if HWY_TARGET == HWY_WASM
// WebAssembly has no gather: sixteen letters at a time are checked and turned into rows with
// byte vectors, and each four rows bring their four tables' logs in four loads (FaceLogQuads).
template <bool kCisa>
void FaceLogsOf(SequenceJob& job, std::size_t count) {
  const DW d;
  const hn::Full128<std::uint8_t> d8;
  constexpr std::size_t kLanes = hn::MaxLanes(DW());
  constexpr std::size_t kLetters = hn::MaxLanes(d8);
  const FaceLogQuads quads(job.logs);
  // Whether letter - 'A' is a residue, as two tables of sixteen bytes (0xFF: a residue).
  HWY_ALIGN std::uint8_t isResidue[kLogTableSize];
  for (std::size_t k = 0; k < std::size_t{kLogTableSize}; ++k) {
    isResidue[k] = job.letterIsResidue[k] != 0 ? 0xFF : 0;
  }
  const auto residueLow = hn::Load(d8, isResidue);
  const auto residueHigh = hn::Load(d8, isResidue + kLetters);
  const auto firstLetter = hn::Set(d8, 'A');
  const auto lastIndex = hn::Set(d8, kLogTableSize - 1);
  const auto fifteen = hn::Set(d8, 15);
  const auto sixteen = hn::Set(d8, 16);
  const std::uint8_t* const letters = job.letters;
  const std::size_t length = job.length;
  const WorkArrays work = ArraysOf(job);
  const VW one = hn::Set(d, 1);
  const auto oddLanes = hn::Eq(hn::And(hn::Iota(d, 0), one), one);
  auto letterIsResidue = hn::Set(d8, 0xFF);
  HWY_ALIGN std::uint8_t padded[kLetters];
  HWY_ALIGN std::uint8_t rows[kLetters];
  for (std::size_t j = 0; j < count; j += kLetters) {
    const std::uint8_t* from = letters + j;
    if (j + kLetters > length) {
      // The last letters, 'A' past the end.
      std::fill(padded, padded + kLetters, std::uint8_t{'A'});
      if (j < length) std::copy_n(letters + j, length - j, padded);
      from = padded;
    }
    const auto index = hn::Sub(hn::LoadU(d8, from), firstLetter);
    const auto low = hn::And(index, fifteen);
    const auto listed = hn::IfThenElse(hn::Eq(hn::And(index, sixteen), sixteen),
                                       LookupBytes(residueHigh, low), LookupBytes(residueLow, low));
    // (Unsigned "at most" as a minimum that changes nothing.)
    letterIsResidue = hn::And(letterIsResidue,
                              hn::IfThenElseZero(hn::Eq(hn::Min(index, lastIndex), index), listed));
    hn::Store(hn::And(index, lastIndex), d8, rows);
    const std::size_t end = std::min(kLetters, count - j);
    for (std::size_t k = 0; k < end; k += kLanes) {
      const FaceLogQuads::Logs logs = quads(rows + k);
      const std::size_t at = j + k;
      hn::Store(hn::IfThenElse(oddLanes, logs.endSecond, logs.endFirst), d, work.endA + at);
      hn::Store(hn::IfThenElse(oddLanes, logs.endFirst, logs.endSecond), d, work.endB + at);
      if constexpr (kCisa) {
        hn::Store(hn::IfThenElse(oddLanes, logs.innerSecond, logs.innerFirst), d, work.innerA + at);
        hn::Store(hn::IfThenElse(oddLanes, logs.innerFirst, logs.innerSecond), d, work.innerB + at);
      }
    }
  }
  job.invalid = !hn::AllTrue(d8, hn::Eq(letterIsResidue, hn::Set(d8, 0xFF)));
}
#else
template <bool kCisa>
void FaceLogsOf(SequenceJob& job, std::size_t count) {
  const DW d;
  const hn::RebindToUnsigned<DW> du;
  const std::size_t lanes = hn::Lanes(d);
  // Letter - 'A' indexes 32 entries.
  const FaceLogLookup endFirst(job.logs, kLogTableSize);
  const FaceLogLookup endSecond(job.logs + kLogTableSize, kLogTableSize);
  const FaceLogLookup innerFirst(job.logs + 2 * kLogTableSize, kLogTableSize);
  const FaceLogLookup innerSecond(job.logs + 3 * kLogTableSize, kLogTableSize);
  const FaceLogLookup isResidue(job.letterIsResidue, kLogTableSize);
  // Locals, not the job's fields: the stores below could alias those for the compiler.
  const std::uint8_t* const letters = job.letters;
  const std::size_t length = job.length;
  const WorkArrays work = ArraysOf(job);
  const hn::Rebind<std::uint8_t, DW> d8;
  const VW one = hn::Set(d, 1);
  // With an even number of lanes every vector starts at an even position: the odd lanes are
  // the odd positions. A single lane alternates.
  const auto oddLanes = hn::Eq(hn::And(hn::Iota(d, 0), one), one);
  const VW firstLetter = hn::Set(d, 'A');
  const VW lastIndex = hn::Set(d, kLogTableSize - 1);
  // The largest letter - 'A' seen (unsigned: a byte below 'A' is huge) and whether every
  // letter was a residue: two operations per vector instead of a mask per vector.
  auto largest = hn::Zero(du);
  VW allResidues = one;
  auto indexAt = [&](const std::uint8_t* from) HWY_ATTR {
    return hn::Sub(hn::PromoteTo(d, hn::LoadU(d8, from)), firstLetter);
  };
  // `index`: the letters of positions j .. j + lanes - 1, less 'A'.
  auto vectorAt = [&](VW index, std::size_t j) HWY_ATTR {
    const auto odd =
        lanes % 2 == 0 ? oddLanes : hn::Eq(hn::Set(d, static_cast<std::int32_t>(j & 1)), one);
    largest = hn::Max(largest, hn::BitCast(du, index));
    // A byte outside 'A' .. 'A' + 31 is looked up in the table anyway (and marked above).
    const auto rows = FaceLogLookup::Prepare(hn::And(index, lastIndex), kLogTableSize);
    allResidues = hn::And(allResidues, isResidue(rows));
    const VW first = endFirst(rows);
    const VW second = endSecond(rows);
    hn::Store(hn::IfThenElse(odd, second, first), d, work.endA + j);
    hn::Store(hn::IfThenElse(odd, first, second), d, work.endB + j);
    if constexpr (kCisa) {
      const VW innerF = innerFirst(rows);
      const VW innerS = innerSecond(rows);
      hn::Store(hn::IfThenElse(odd, innerS, innerF), d, work.innerA + j);
      hn::Store(hn::IfThenElse(odd, innerF, innerS), d, work.innerB + j);
    }
  };
  std::size_t j = 0;
  for (; j + lanes <= length && j < count; j += lanes) vectorAt(indexAt(letters + j), j);
  if (j < count && length >= lanes) {
    // The vectors that reach past the end: the last whole vector of letters moved down by a
    // lane permute, 'A' (index 0) past the end. No copy through memory, whose byte stores a
    // vector load would wait for.
    const VW last = indexAt(letters + length - lanes);
    for (; j < count; j += lanes) {
      const std::size_t left = j < length ? length - j : 0;
      const VW from =
          hn::And(hn::Add(hn::Iota(d, 0), hn::Set(d, static_cast<std::int32_t>(lanes - left))),
                  hn::Set(d, static_cast<std::int32_t>(lanes - 1)));
      vectorAt(hn::IfThenElseZero(hn::FirstN(d, left),
                                  hn::TableLookupLanes(last, hn::IndicesFromVec(d, from))),
               j);
    }
  }
  // A sequence shorter than a vector reads a copy padded with 'A'.
  HWY_ALIGN std::uint8_t tail[hn::MaxLanes(d)];
  for (; j < count; j += lanes) {
    const std::size_t left = j < length ? length - j : 0;
    std::fill(tail, tail + lanes, std::uint8_t{'A'});
    if (left > 0) std::copy_n(letters + j, left, tail);
    vectorAt(indexAt(tail), j);
  }
  const auto outside = hn::Gt(largest, hn::BitCast(du, lastIndex));
  job.invalid = !hn::AllFalse(du, outside) || !hn::AllTrue(d, hn::Eq(allResidues, one));
}
#endif

inline void FaceLogs(SequenceJob& job, std::size_t count) {
  if (job.useCisa) {
    FaceLogsOf<true>(job, count);
  } else {
    FaceLogsOf<false>(job, count);
  }
}

// Sum of values[s + k] for k in [From, To), per lane s, unrolled (a tree for more parallel
// additions; whole numbers add exactly in any order).
template <int From, int To>
HWY_INLINE VW WindowSum(const std::int32_t* values) {
  const DW d;
  if constexpr (To - From == 0) {
    return hn::Zero(d);
  } else if constexpr (To - From == 1) {
    return hn::LoadU(d, values + From);
  } else {
    constexpr int kMiddle = From + (To - From) / 2;
    return hn::Add(WindowSum<From, kMiddle>(values), WindowSum<kMiddle, To>(values));
  }
}

// Strand values of the windows s = 0 .. L - W - 1 (and padding after them), clamped below,
// for W known at compile time.
template <int W, bool kCisa>
void StrandValuesOf(SequenceJob& job, std::size_t windows) {
  const DW d;
  const std::size_t lanes = hn::Lanes(d);
  const WorkArrays work = ArraysOf(job);
  const VW floor = hn::Set(d, kStrandFloorUnits);
  for (std::size_t s = 0; s < windows; s += lanes) {
    VW a, b;
    if constexpr (kCisa) {
      // The three first and three last places take the end pair, the others the inner pair.
      a = hn::Add(hn::Add(WindowSum<0, 3>(work.endA + s), WindowSum<W - 3, W>(work.endA + s)),
                  WindowSum<3, W - 3>(work.innerA + s));
      b = hn::Add(hn::Add(WindowSum<0, 3>(work.endB + s), WindowSum<W - 3, W>(work.endB + s)),
                  WindowSum<3, W - 3>(work.innerB + s));
    } else {
      a = WindowSum<0, W>(work.endA + s);
      b = WindowSum<0, W>(work.endB + s);
    }
    hn::Store(hn::Max(hn::Max(a, b), floor), d, work.strands + s);
  }
}

using StrandValuesFn = void (*)(SequenceJob&, std::size_t);

template <bool kCisa, int... Offsets>
constexpr std::array<StrandValuesFn, sizeof...(Offsets)> StrandValuesTable(
    std::integer_sequence<int, Offsets...>) {
  return {&StrandValuesOf<kMinIntegerWindow + Offsets, kCisa>...};
}

// The strand values of every W the lanes take.
inline void StrandValues(SequenceJob& job, std::size_t windows) {
  using Offsets = std::make_integer_sequence<int, kLargestIntegerWindow - kMinIntegerWindow + 1>;
  static constexpr auto kCisa = StrandValuesTable<true>(Offsets{});
  static constexpr auto kAbla = StrandValuesTable<false>(Offsets{});
  const auto at = static_cast<std::size_t>(job.strandWindow - kMinIntegerWindow);
  (job.useCisa ? kCisa : kAbla)[at](job, windows);
}

// In place: values[q] = max(values[q .. q + span - 1]) for the largest power of two span <= W,
// by doubling spans (the maximum of two spans of k gives one of 2k). A pass computes every q
// whose span lies within `size` (and the rest of its last vector, which no later result
// reads); ascending order reads every value before the pass overwrites it. Returns the span.
inline int DoubledMaximum(std::int32_t* values, std::size_t size, int width) {
  const DW d;
  const std::size_t lanes = hn::Lanes(d);
  int span = 1;
  for (; 2 * span <= width; span *= 2) {
    for (std::size_t q = 0; q + 2 * span <= size; q += lanes) {
      hn::StoreU(hn::Max(hn::LoadU(d, values + q), hn::LoadU(d, values + q + span)), d, values + q);
    }
  }
  return span;
}

// Sums the hairpin values above 6 exactly and notes one within nearUnits of 6. `doubled`
// holds maxima over `span` strand values: the maximum over W at q is that at q and at
// q + W - span (one overlapping pair), taken here rather than in a pass of its own.
inline void Hairpins(SequenceJob& job, const std::int32_t* doubled, int span, std::size_t count) {
  const DW d;
  const std::size_t lanes = hn::Lanes(d);
  const std::size_t offset = static_cast<std::size_t>(job.strandWindow + job.hairpinWindow);
  const std::size_t shift = static_cast<std::size_t>(job.strandWindow - span);
  const std::int32_t* near = doubled;
  const std::int32_t* nearShifted = doubled + shift;
  const std::int32_t* far = doubled + offset;
  const std::int32_t* farShifted = doubled + offset + shift;
  auto value = [&](std::size_t p) {
    return hn::Add(hn::Max(hn::LoadU(d, near + p), hn::LoadU(d, nearShifted + p)),
                   hn::Max(hn::LoadU(d, far + p), hn::LoadU(d, farShifted + p)));
  };
  // A value below 6 and farther from it than nearUnits neither counts nor is near: a vector
  // of only such values (most are) is passed over after one comparison. Hairpin values are
  // at least twice the strand floor, so the clamp below passes none of them over wrongly.
  const std::int64_t belowLowest = std::int64_t{kThresholdLogUnits} - job.nearUnits - 1;
  const VW passedOver = hn::Set(d, static_cast<std::int32_t>(std::clamp<std::int64_t>(
                                       belowLowest, std::numeric_limits<std::int32_t>::min(),
                                       std::numeric_limits<std::int32_t>::max())));
  HairpinSums sums(job.nearUnits);
  HWY_ALIGN std::int64_t laneSums[hn::MaxLanes(d)] = {};
  for (std::size_t begin = 0; begin < count; begin += HairpinSums::kFlushEvery * lanes) {
    const std::size_t end = std::min(count, begin + HairpinSums::kFlushEvery * lanes);
    std::size_t p = begin;
    for (; p + lanes <= end; p += lanes) {
      const VW v = value(p);
      if (!hn::AllFalse(d, hn::Gt(v, passedOver))) sums.Add(v);
    }
    if (p < end) sums.Add(value(p), hn::FirstN(d, end - p));
    sums.Flush(laneSums);
  }
  job.sum = 0;
  for (std::size_t lane = 0; lane < lanes; ++lane) job.sum += laneSums[lane];
  job.near = !hn::AllFalse(d, sums.Near());
}

// Positions whose face logs the strand values read: every window's W positions, for the
// windows of whole vectors.
inline std::size_t FaceLogPositions(std::size_t windows, int strandWindow) {
  const std::size_t lanes = hn::Lanes(DW());
  const std::size_t read = (windows + lanes - 1) / lanes * lanes + strandWindow;
  return (read + lanes - 1) / lanes * lanes;
}

inline void ScoreSequenceInLanes(SequenceJob& job) {
  const auto w = static_cast<std::size_t>(job.strandWindow);
  const std::size_t windows = job.length - w;
  FaceLogs(job, FaceLogPositions(windows, job.strandWindow));
  StrandValues(job, windows);
  std::int32_t* const strands = ArraysOf(job).strands;
  const int span = DoubledMaximum(strands, windows, job.strandWindow);
  const std::int64_t hairpins =
      static_cast<std::int64_t>(windows) - 2 * job.strandWindow - job.hairpinWindow;
  Hairpins(job, strands, span, static_cast<std::size_t>(hairpins));
}

}  // namespace whole_numbered_lanes
}  // namespace HWY_NAMESPACE
}  // namespace draveth
HWY_AFTER_NAMESPACE();

#endif  // DRAVETH_CORE_WHOLE_NUMBERED_LANES_INL_
