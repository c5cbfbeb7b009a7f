// Face logs (2^-24 units) of a vector of residue rows, for the Highway code of the core.
// Included once per instruction set from a file compiled through hwy/foreach_target.h: the
// guard below flips with each target, as Highway's -inl headers do.
#if defined(DRAVETH_CORE_FACE_LOG_LOOKUP_INL_) == defined(HWY_TARGET_TOGGLE)
#ifdef DRAVETH_CORE_FACE_LOG_LOOKUP_INL_
#undef DRAVETH_CORE_FACE_LOG_LOOKUP_INL_
#else
#define DRAVETH_CORE_FACE_LOG_LOOKUP_INL_
#endif

#include <hwy/highway.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/residues.hpp"

HWY_BEFORE_NAMESPACE();
namespace draveth {
namespace HWY_NAMESPACE {

// One table of up to 32 values looked up per lane. With 8 or more lanes the table sits in
// registers, a lane-permute per block of `lanes` entries (cheaper than a memory gather); with
// fewer lanes it is gathered. A lookup and the Rows it is given are made for the same number
// of entries.
class FaceLogLookup {
 public:
  using D = hwy::HWY_NAMESPACE::ScalableTag<std::int32_t>;
  using V = hwy::HWY_NAMESPACE::Vec<D>;
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX2
  static constexpr bool kInRegisters = true;
#else
  static constexpr bool kInRegisters = false;
#endif
  static constexpr std::size_t kMaxBlocks = 4;

  // `table` holds `entries` values (at most kMaxBlocks * 8), padded to whole blocks.
  explicit FaceLogLookup(const std::int32_t* table, std::size_t entries = kResidueCount)
      : table_(table), blockCount_(Blocks(entries)) {
    if constexpr (kInRegisters) {
      for (std::size_t b = 0; b < blockCount_; ++b) {
        blocks_[b] = hwy::HWY_NAMESPACE::LoadU(D(), table + b * hwy::HWY_NAMESPACE::Lanes(D()));
      }
    }
  }

  static std::size_t Blocks(std::size_t entries = kResidueCount) {
    const std::size_t lanes = hwy::HWY_NAMESPACE::Lanes(D());
    return std::min<std::size_t>(kMaxBlocks, (entries + lanes - 1) / lanes);
  }

  // What every lookup of one row vector shares: the lane within a block and the block masks.
  struct Rows {
    V rows;
    decltype(hwy::HWY_NAMESPACE::IndicesFromVec(D(), hwy::HWY_NAMESPACE::Zero(D()))) within;
    hwy::HWY_NAMESPACE::Mask<D> inBlock[kMaxBlocks];
  };
  static Rows Prepare(V rows, std::size_t entries = kResidueCount) {
    namespace hn = hwy::HWY_NAMESPACE;
    const D d;
    Rows prepared{rows, hn::IndicesFromVec(d, hn::Zero(d)), {}};
    if constexpr (kInRegisters) {
      const auto lanes = static_cast<std::int32_t>(hn::Lanes(d));
      prepared.within = hn::IndicesFromVec(d, hn::And(rows, hn::Set(d, lanes - 1)));
      for (std::size_t b = 1; b < Blocks(entries); ++b) {
        prepared.inBlock[b] = hn::Gt(rows, hn::Set(d, static_cast<std::int32_t>(b) * lanes - 1));
      }
    }
    return prepared;
  }

  HWY_INLINE V operator()(const Rows& rows) const {
    namespace hn = hwy::HWY_NAMESPACE;
    if constexpr (kInRegisters) {
      V value = hn::TableLookupLanes(blocks_[0], rows.within);
      for (std::size_t b = 1; b < blockCount_; ++b) {
        value =
            hn::IfThenElse(rows.inBlock[b], hn::TableLookupLanes(blocks_[b], rows.within), value);
      }
      return value;
    } else {
      return hn::GatherIndex(D(), table_, rows.rows);
    }
  }

 private:
  const std::int32_t* table_;
  std::size_t blockCount_;
  V blocks_[kMaxBlocks];
};

}  // namespace HWY_NAMESPACE
}  // namespace draveth
HWY_AFTER_NAMESPACE();

#endif  // DRAVETH_CORE_FACE_LOG_LOOKUP_INL_
