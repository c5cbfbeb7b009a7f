#include "core/simd_target.hpp"

#include <hwy/highway.h>
#include <hwy/targets.h>

#include <cstdint>
#include <cstdlib>

namespace draveth {

namespace {

// One program may be built for a single target (a browser build without dynamic dispatch):
// then there is nothing to choose and Highway's run-time functions are not needed.
constexpr bool kDispatches = (HWY_TARGETS & (HWY_TARGETS - 1)) != 0;

struct TargetEntry {
  SimdTarget target;
  std::int64_t bits;  // Highway's target bit(s)
};

// Best first. "scalar" is Highway's portable code (its emulation of 128-bit vectors where it
// is built, else its one-lane target); every build has it.
constexpr TargetEntry kTargets[] = {
    {SimdTarget::Avx512, HWY_AVX3}, {SimdTarget::Avx2, HWY_AVX2},
    {SimdTarget::Sse4, HWY_SSE4},   {SimdTarget::Neon, HWY_NEON},
    {SimdTarget::Wasm, HWY_WASM},   {SimdTarget::Scalar, HWY_EMU128 | HWY_SCALAR},
};

std::int64_t BitsOf(SimdTarget target) {
  for (const TargetEntry& entry : kTargets) {
    if (entry.target == target) return entry.bits & HWY_TARGETS;
  }
  return 0;
}

// What this machine runs, read before any choice masks it.
std::int64_t MachineTargets() {
  if constexpr (!kDispatches) {
    return HWY_TARGETS;
  } else {
    static const std::int64_t machine = hwy::SupportedTargets();
    return machine;
  }
}

// Makes Highway's dispatch pick `bits` (nothing: the best the machine runs).
void DispatchTo(std::int64_t bits) {
  if constexpr (kDispatches) {
    MachineTargets();
    hwy::SetSupportedTargetsForTest(bits);
    hwy::GetChosenTarget().Update(hwy::SupportedTargets());
  }
}

std::string ChoicesText(const std::vector<SimdTarget>& targets) {
  std::string text;
  for (SimdTarget target : targets) {
    if (!text.empty()) text += ", ";
    text += SimdTargetName(target);
  }
  return text;
}

struct EnvironmentChoice {
  std::optional<SimdTarget> forced;  // DRAVETH_SIMD named a usable target
  std::optional<std::string> error;  // DRAVETH_SIMD named none
};

// DRAVETH_SIMD, read and handed to Highway once per process.
const EnvironmentChoice& Environment() {
  static const EnvironmentChoice choice = []() -> EnvironmentChoice {
    const char* value = std::getenv("DRAVETH_SIMD");
    try {
      const SimdTarget target = SimdTargetForChoice(value);
      if (value == nullptr || *value == '\0') return {};
      DispatchTo(BitsOf(target));
      return {target, std::nullopt};
    } catch (const SimdChoiceError& error) {
      return {std::nullopt, std::string(error.what())};
    }
  }();
  return choice;
}

}  // namespace

std::string_view SimdTargetName(SimdTarget target) noexcept {
  switch (target) {
    case SimdTarget::Scalar:
      return "scalar";
    case SimdTarget::Sse4:
      return "sse4";
    case SimdTarget::Avx2:
      return "avx2";
    case SimdTarget::Avx512:
      return "avx512";
    case SimdTarget::Neon:
      return "neon";
    case SimdTarget::Wasm:
      return "wasm";
  }
  return "scalar";
}

std::vector<SimdTarget> AvailableSimdTargets() {
  const std::int64_t runnable = MachineTargets() & HWY_TARGETS;
  std::vector<SimdTarget> targets;
  for (const TargetEntry& entry : kTargets) {
    // The portable code is compiled wherever there is a choice; a one-target build has none
    // and runs its one target whatever is asked.
    if ((entry.target == SimdTarget::Scalar && kDispatches) || (runnable & entry.bits) != 0) {
      targets.push_back(entry.target);
    }
  }
  return targets;
}

SimdTarget SimdTargetForChoice(const char* choice) {
  const std::vector<SimdTarget> available = AvailableSimdTargets();
  if (choice == nullptr || *choice == '\0') return available.front();
  const std::string_view name(choice);
  for (const TargetEntry& entry : kTargets) {
    if (SimdTargetName(entry.target) != name) continue;
    for (SimdTarget target : available) {
      if (target == entry.target) return target;
    }
    throw SimdChoiceError("DRAVETH_SIMD=" + std::string(name) + ": this machine cannot run " +
                          std::string(name) + "; it can run " + ChoicesText(available) +
                          " (or leave DRAVETH_SIMD unset for the best)");
  }
  throw SimdChoiceError("DRAVETH_SIMD=" + std::string(name) +
                        ": not an instruction set; choose one of " + ChoicesText(available) +
                        " (or leave DRAVETH_SIMD unset for the best)");
}

SimdTarget ActiveSimdTarget() {
  const EnvironmentChoice& environment = Environment();
  if (environment.error) throw SimdChoiceError(*environment.error);
  if constexpr (kDispatches) {
    // The best target both compiled and in Highway's (possibly masked) supported set, as
    // HWY_DYNAMIC_DISPATCH picks it.
    const std::int64_t dispatched = hwy::SupportedTargets() & HWY_TARGETS;
    for (const TargetEntry& entry : kTargets) {
      if ((dispatched & entry.bits) != 0) return entry.target;
    }
  }
  return AvailableSimdTargets().front();
}

std::optional<std::string> SimdEnvironmentRefusal() {
  return Environment().error;
}

ScopedSimdTarget::ScopedSimdTarget(SimdTarget target) {
  Environment();
  SimdTargetForChoice(std::string(SimdTargetName(target)).c_str());  // throws if unavailable
  DispatchTo(BitsOf(target));
}

ScopedSimdTarget::~ScopedSimdTarget() {
  const EnvironmentChoice& environment = Environment();
  DispatchTo(environment.forced ? BitsOf(*environment.forced) : 0);
}

}  // namespace draveth
