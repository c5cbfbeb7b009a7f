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
#include <cstddef>
#include <cstdint>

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

// Face logs of every position up to the stride: a residue at an odd 1-based position (even
// 0-based) gives face A the first column of its pair. Positions past the end take 'A'.
inline void FaceLogs(SequenceJob& job) {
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
inline void StrandValues(SequenceJob& job, std::size_t windows) {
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
inline void SlidingMaximum(std::int32_t* values, std::size_t size, int width) {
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

// Sums the hairpin values above 6 exactly and notes one within nearUnits of 6.
inline void Hairpins(SequenceJob& job, const std::int32_t* maxima, std::size_t count) {
  const DW d;
  const std::size_t lanes = hn::Lanes(d);
  const std::size_t offset = static_cast<std::size_t>(job.strandWindow + job.hairpinWindow);
  HairpinSums sums(job.nearUnits);
  HWY_ALIGN std::int64_t laneSums[hn::MaxLanes(d)] = {};
  for (std::size_t begin = 0; begin < count; begin += HairpinSums::kFlushEvery * lanes) {
    const std::size_t end = std::min(count, begin + HairpinSums::kFlushEvery * lanes);
    for (std::size_t p = begin; p < end; p += lanes) {
      sums.Add(hn::Add(hn::LoadU(d, maxima + p), hn::LoadU(d, maxima + p + offset)),
               hn::FirstN(d, end - p));
    }
    sums.Flush(laneSums);
  }
  job.sum = 0;
  for (std::size_t lane = 0; lane < lanes; ++lane) job.sum += laneSums[lane];
  job.near = !hn::AllFalse(d, sums.Near());
}

inline void ScoreSequenceInLanes(SequenceJob& job) {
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

}  // namespace whole_numbered_lanes
}  // namespace HWY_NAMESPACE
}  // namespace draveth
HWY_AFTER_NAMESPACE();

#endif  // DRAVETH_CORE_WHOLE_NUMBERED_LANES_INL_
