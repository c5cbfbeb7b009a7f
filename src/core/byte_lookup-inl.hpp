// Sixteen-entry byte tables looked up per byte lane, for the Highway code of the core.
// Included once per instruction set from a file compiled through hwy/foreach_target.h: the
// guard below flips with each target, as Highway's -inl headers do.
//
// On WebAssembly, this Highway's TableLookupBytes goes through memory a byte at a time (it
// avoided a V8 swizzle bug fixed in 2021): about sixteen times the cost of the one
// i8x16.swizzle instruction that every browser with SIMD runs correctly now. Elsewhere it is
// Highway's own.
#if defined(DRAVETH_CORE_BYTE_LOOKUP_INL_) == defined(HWY_TARGET_TOGGLE)
#ifdef DRAVETH_CORE_BYTE_LOOKUP_INL_
#undef DRAVETH_CORE_BYTE_LOOKUP_INL_
#else
#define DRAVETH_CORE_BYTE_LOOKUP_INL_
#endif

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace draveth {
namespace HWY_NAMESPACE {

// table[index] per byte lane, for indices below 16 (others give an unspecified byte on some
// targets: mask them first); within each 128-bit block on wider vectors.
template <class V>
HWY_INLINE V LookupBytes(V table, V index) {
#if HWY_TARGET == HWY_WASM
  return V{wasm_i8x16_swizzle(table.raw, index.raw)};
#else
  return hwy::HWY_NAMESPACE::TableLookupBytes(table, index);
#endif
}

}  // namespace HWY_NAMESPACE
}  // namespace draveth
HWY_AFTER_NAMESPACE();

#endif  // DRAVETH_CORE_BYTE_LOOKUP_INL_
