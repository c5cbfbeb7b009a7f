// The per-instruction-set entry points of a file compiled through hwy/foreach_target.h, as a
// table to pick from by SimdTarget. Include in the file's HWY_ONCE part, after the per-target
// code: each entry names that target's functions (N_AVX3::Run, N_AVX2::Run, ...).
#pragma once

#include <hwy/highway.h>

#include <span>
#include <string>

#include "core/simd_target.hpp"

#if HWY_TARGETS & HWY_AVX3
#define DRAVETH_AVX3_ENTRY(LANES, RUN) {SimdTarget::Avx512, &N_AVX3::LANES, &N_AVX3::RUN},
#else
#define DRAVETH_AVX3_ENTRY(LANES, RUN)
#endif
#if HWY_TARGETS & HWY_AVX2
#define DRAVETH_AVX2_ENTRY(LANES, RUN) {SimdTarget::Avx2, &N_AVX2::LANES, &N_AVX2::RUN},
#else
#define DRAVETH_AVX2_ENTRY(LANES, RUN)
#endif
#if HWY_TARGETS & HWY_SSE4
#define DRAVETH_SSE4_ENTRY(LANES, RUN) {SimdTarget::Sse4, &N_SSE4::LANES, &N_SSE4::RUN},
#else
#define DRAVETH_SSE4_ENTRY(LANES, RUN)
#endif
#if HWY_TARGETS & HWY_NEON
#define DRAVETH_NEON_ENTRY(LANES, RUN) {SimdTarget::Neon, &N_NEON::LANES, &N_NEON::RUN},
#else
#define DRAVETH_NEON_ENTRY(LANES, RUN)
#endif
// "scalar" is Highway's portable emulation where it is built, else its scalar target.
#if HWY_TARGETS & HWY_EMU128
#define DRAVETH_SCALAR_ENTRY(LANES, RUN) {SimdTarget::Scalar, &N_EMU128::LANES, &N_EMU128::RUN},
#elif HWY_TARGETS & HWY_SCALAR
#define DRAVETH_SCALAR_ENTRY(LANES, RUN) {SimdTarget::Scalar, &N_SCALAR::LANES, &N_SCALAR::RUN},
#else
// A build for WebAssembly SIMD alone (the web engine): its code is the baseline there.
#define DRAVETH_SCALAR_ENTRY(LANES, RUN) {SimdTarget::Scalar, &N_WASM::LANES, &N_WASM::RUN},
#endif

// The entries of every instruction set the file was compiled for, best first, as the
// initialisers of an array of {SimdTarget, lanes function, run function}.
#define DRAVETH_SIMD_ENTRIES(LANES, RUN) \
  DRAVETH_AVX3_ENTRY(LANES, RUN)         \
  DRAVETH_AVX2_ENTRY(LANES, RUN)         \
  DRAVETH_SSE4_ENTRY(LANES, RUN) DRAVETH_NEON_ENTRY(LANES, RUN) DRAVETH_SCALAR_ENTRY(LANES, RUN)

namespace draveth {

// The entry of `target` in `table`. Throws SimdChoiceError naming `what` when the file was
// not compiled for it.
template <typename Entry>
const Entry& SimdEntryFor(std::span<const Entry> table, SimdTarget target, const char* what) {
  for (const Entry& entry : table) {
    if (entry.target == target) return entry;
  }
  throw SimdChoiceError(std::string(what) + " was not built for " +
                        std::string(SimdTargetName(target)));
}

}  // namespace draveth
