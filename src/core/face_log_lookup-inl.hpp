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

#include "core/integer_logs.hpp"
#include "core/residues.hpp"

HWY_BEFORE_NAMESPACE();
namespace draveth {
namespace HWY_NAMESPACE {

// One table of up to 32 values looked up per lane. With 8 or more lanes the table sits in
// registers, a lane-permute per block of `lanes` entries (cheaper than a memory gather); with
// sixteen lanes two blocks are one two-table permute; with fewer lanes it is gathered. A
// lookup and the Rows it is given are made for the same number of entries.
class FaceLogLookup {
 public:
  using D = hwy::HWY_NAMESPACE::ScalableTag<std::int32_t>;
  using V = hwy::HWY_NAMESPACE::Vec<D>;
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL || HWY_TARGET == HWY_AVX2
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
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
    // vpermt2d reads the low five bits of each index from the 32 values of two registers.
    if (blockCount_ == 2) {
      return V{_mm512_permutex2var_epi32(blocks_[0].raw, rows.rows.raw, blocks_[1].raw)};
    }
#endif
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

#if HWY_TARGET == HWY_WASM
// The four face log tables (end first, end second, inner first, inner second) looked up
// together for four lanes: each lane's row brings its four logs in one 16-byte load, and a
// 4 x 4 transpose turns the rows into the four tables' vectors. WebAssembly has no gather:
// four one-table gathers cost sixteen scalar loads and twelve lane inserts instead.
class FaceLogQuads {
 public:
  using D = hwy::HWY_NAMESPACE::Full128<std::int32_t>;
  using V = hwy::HWY_NAMESPACE::Vec<D>;

  // `logs`: the four tables of kLogTableSize values one after the other.
  explicit FaceLogQuads(const std::int32_t* logs) {
    constexpr auto kRows = static_cast<std::size_t>(kLogTableSize);
    for (std::size_t row = 0; row < kRows; ++row) {
      for (std::size_t table = 0; table < 4; ++table) {
        quads_[row * 4 + table] = logs[table * kRows + row];
      }
    }
  }

  struct Logs {
    V endFirst, endSecond, innerFirst, innerSecond;
  };

  // The logs of the four rows `rows[0..3]` (each below kLogTableSize).
  HWY_INLINE Logs operator()(const std::uint8_t* rows) const {
    namespace hn = hwy::HWY_NAMESPACE;
    const D d;
    const hn::Full128<std::uint64_t> d64;
    const V r0 = hn::Load(d, quads_ + 4 * std::size_t{rows[0]});
    const V r1 = hn::Load(d, quads_ + 4 * std::size_t{rows[1]});
    const V r2 = hn::Load(d, quads_ + 4 * std::size_t{rows[2]});
    const V r3 = hn::Load(d, quads_ + 4 * std::size_t{rows[3]});
    // [e0 e1 s0 s1], [e2 e3 s2 s3] and the same of the inner pair: then whole 64-bit halves.
    const auto ends01 = hn::BitCast(d64, hn::InterleaveLower(r0, r1));
    const auto ends23 = hn::BitCast(d64, hn::InterleaveLower(r2, r3));
    const auto inner01 = hn::BitCast(d64, hn::InterleaveUpper(d, r0, r1));
    const auto inner23 = hn::BitCast(d64, hn::InterleaveUpper(d, r2, r3));
    return {hn::BitCast(d, hn::InterleaveLower(ends01, ends23)),
            hn::BitCast(d, hn::InterleaveUpper(d64, ends01, ends23)),
            hn::BitCast(d, hn::InterleaveLower(inner01, inner23)),
            hn::BitCast(d, hn::InterleaveUpper(d64, inner01, inner23))};
  }

 private:
  HWY_ALIGN std::int32_t quads_[4 * kLogTableSize];
};
#endif

}  // namespace HWY_NAMESPACE
}  // namespace draveth
HWY_AFTER_NAMESPACE();

#endif  // DRAVETH_CORE_FACE_LOG_LOOKUP_INL_
