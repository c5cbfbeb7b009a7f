// The instruction sets the SIMD code of the core runs on, and the user's choice among them.
// Part of the scoring core: standard library and Highway only.
//
// The kernels are compiled for every instruction set below and Highway's dynamic dispatch
// runs the best one this machine has. DRAVETH_SIMD forces one of "scalar", "sse4", "avx2",
// "avx512" ("neon" on Arm, "wasm" in a browser) through Highway's mask of supported targets;
// unset or empty keeps Highway's choice. Every choice gives the same scores: it only changes
// the speed, so the variable is for tests and for users who want to check that.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace draveth {

enum class SimdTarget { Scalar, Sse4, Avx2, Avx512, Neon, Wasm };

// The name used in DRAVETH_SIMD: "scalar", "sse4", "avx2", "avx512", "neon", "wasm".
std::string_view SimdTargetName(SimdTarget target) noexcept;

// The instruction sets both built into this program and run by this machine, best first.
// Ends with Scalar (Highway's portable code) where the program dispatches; a program built
// for one target (a browser's WebAssembly) has that one only.
std::vector<SimdTarget> AvailableSimdTargets();

// A DRAVETH_SIMD value that names no instruction set, or one this machine cannot run.
class SimdChoiceError : public std::runtime_error {
 public:
  explicit SimdChoiceError(const std::string& what) : std::runtime_error(what) {}
};

// The target for a DRAVETH_SIMD value: null or empty gives the best available one.
// Throws SimdChoiceError for an unknown or unavailable name; the message names the value
// and the choices this machine has.
SimdTarget SimdTargetForChoice(const char* choice);

// The target the kernels dispatch to now. The first call hands DRAVETH_SIMD to Highway's
// dispatch (once per process); throws SimdChoiceError for a bad value, at every call.
SimdTarget ActiveSimdTarget();

// The message for a bad DRAVETH_SIMD, or nothing when the environment is usable. For
// front ends that refuse to start on a bad choice.
std::optional<std::string> SimdEnvironmentRefusal();

// While it lives, the kernels dispatch to `target` (one of AvailableSimdTargets, else
// SimdChoiceError); afterwards to the environment's choice again. For tests and benchmarks
// that run every instruction set: the choice is the whole process's, so none may be scoring
// on another thread meanwhile.
class ScopedSimdTarget {
 public:
  explicit ScopedSimdTarget(SimdTarget target);
  ~ScopedSimdTarget();
  ScopedSimdTarget(const ScopedSimdTarget&) = delete;
  ScopedSimdTarget& operator=(const ScopedSimdTarget&) = delete;
};

}  // namespace draveth
