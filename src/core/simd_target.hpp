// The instruction sets the shuffle kernel can run on, and the user's choice among them.
// Part of the scoring core: standard library and Highway only.
//
// DRAVETH_SIMD forces one of "scalar", "sse4", "avx2", "avx512" (and "neon" on Arm); unset
// or empty means the best one this machine runs. Every choice gives the same scores: it only
// changes the speed, so the variable is for tests and for users who want to check that.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace draveth {

enum class SimdTarget { Scalar, Sse4, Avx2, Avx512, Neon };

// The name used in DRAVETH_SIMD: "scalar", "sse4", "avx2", "avx512", "neon".
std::string_view SimdTargetName(SimdTarget target) noexcept;

// The instruction sets both built into this program and run by this machine, best first.
// Always holds Scalar.
std::vector<SimdTarget> AvailableSimdTargets();

// The bits of Highway's targets (HWY_SSE4, HWY_AVX2, HWY_AVX3, ...) this machine runs, as
// hwy::SupportedTargets would give them, leaving out the scalar one.
std::int64_t RunnableHighwayTargets() noexcept;

// A DRAVETH_SIMD value that names no instruction set, or one this machine cannot run.
class SimdChoiceError : public std::runtime_error {
 public:
  explicit SimdChoiceError(const std::string& what) : std::runtime_error(what) {}
};

// Throws SimdChoiceError ("this machine cannot run avx512") when AvailableSimdTargets does not
// list `target`.
void RequireRunnable(SimdTarget target);

// The target for a DRAVETH_SIMD value: null or empty gives the best available one.
// Throws SimdChoiceError for an unknown or unavailable name; the message names the value
// and the choices this machine has.
SimdTarget SimdTargetForChoice(const char* choice);

// The target chosen by the environment, read once per process. Throws as
// SimdTargetForChoice does (every call, for a bad value).
SimdTarget ActiveSimdTarget();

// The message for a bad DRAVETH_SIMD, or nothing when the environment is usable. For
// front ends that refuse to start on a bad choice.
std::optional<std::string> SimdEnvironmentRefusal();

}  // namespace draveth
