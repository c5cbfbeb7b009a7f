// The exact sum of the hairpin values above 6 per lane, and whether any lies within the
// decision bound of 6, for the integer kernels of the core. Included once per instruction
// set from a file compiled through hwy/foreach_target.h (the guard flips with each target).
//
// A counted value is below 2^31 units; it is added as two 16-bit halves into 32-bit lanes,
// which hold 2^15 additions each before Flush moves them into 64-bit sums.
#if defined(DRAVETH_CORE_HAIRPIN_SUMS_INL_) == defined(HWY_TARGET_TOGGLE)
#ifdef DRAVETH_CORE_HAIRPIN_SUMS_INL_
#undef DRAVETH_CORE_HAIRPIN_SUMS_INL_
#else
#define DRAVETH_CORE_HAIRPIN_SUMS_INL_
#endif

#include <hwy/highway.h>

#include <cstddef>
#include <cstdint>

#include "core/integer_logs.hpp"

HWY_BEFORE_NAMESPACE();
namespace draveth {
namespace HWY_NAMESPACE {

class HairpinSums {
 public:
  using DI = hwy::HWY_NAMESPACE::ScalableTag<std::int32_t>;
  using DU = hwy::HWY_NAMESPACE::RebindToUnsigned<DI>;
  using VI = hwy::HWY_NAMESPACE::Vec<DI>;
  using MI = hwy::HWY_NAMESPACE::Mask<DI>;

  // Additions per lane between two flushes.
  static constexpr std::size_t kFlushEvery = std::size_t{1} << 15;

  // A value within `nearUnits` of 6.0 (inclusive) is near.
  explicit HairpinSums(std::int32_t nearUnits)
      : threshold_(hwy::HWY_NAMESPACE::Set(DI(), kThresholdLogUnits)),
        nearLimit_(hwy::HWY_NAMESPACE::Set(DI(), nearUnits + 1)),
        near_(hwy::HWY_NAMESPACE::FirstN(DI(), 0)),
        high_(hwy::HWY_NAMESPACE::Zero(DU())),
        low_(hwy::HWY_NAMESPACE::Zero(DU())) {}

  // Adds every lane of `value` (hairpin values in units).
  HWY_INLINE void Add(VI value) {
    namespace hn = hwy::HWY_NAMESPACE;
    near_ = hn::Or(near_, hn::Lt(hn::Abs(hn::Sub(value, threshold_)), nearLimit_));
    AddCounted(hn::IfThenElseZero(hn::Gt(value, threshold_), value));
  }

  // Adds the lanes of `value` that `valid` marks; the others count neither way.
  HWY_INLINE void Add(VI value, MI valid) {
    namespace hn = hwy::HWY_NAMESPACE;
    const MI close = hn::Lt(hn::Abs(hn::Sub(value, threshold_)), nearLimit_);
    near_ = hn::Or(near_, hn::And(valid, close));
    AddCounted(hn::IfThenElseZero(hn::And(valid, hn::Gt(value, threshold_)), value));
  }

  // Adds the running halves to sums[lane] (one per lane) and starts them again.
  void Flush(std::int64_t* sums) {
    namespace hn = hwy::HWY_NAMESPACE;
    const DU du;
    HWY_ALIGN std::uint32_t highPart[hn::MaxLanes(du)];
    HWY_ALIGN std::uint32_t lowPart[hn::MaxLanes(du)];
    hn::Store(high_, du, highPart);
    hn::Store(low_, du, lowPart);
    for (std::size_t lane = 0; lane < hn::Lanes(du); ++lane) {
      sums[lane] += (std::int64_t{highPart[lane]} << 16) + lowPart[lane];
    }
    high_ = hn::Zero(du);
    low_ = hn::Zero(du);
  }

  // Lanes that saw a near value.
  MI Near() const { return near_; }

 private:
  HWY_INLINE void AddCounted(VI counted) {
    namespace hn = hwy::HWY_NAMESPACE;
    const auto bits = hn::BitCast(DU(), counted);
    high_ = hn::Add(high_, hn::ShiftRight<16>(bits));
    low_ = hn::Add(low_, hn::And(bits, hn::Set(DU(), 0xFFFFu)));
  }

  VI threshold_, nearLimit_;
  MI near_;
  hwy::HWY_NAMESPACE::Vec<DU> high_, low_;
};

}  // namespace HWY_NAMESPACE
}  // namespace draveth
HWY_AFTER_NAMESPACE();

#endif  // DRAVETH_CORE_HAIRPIN_SUMS_INL_
