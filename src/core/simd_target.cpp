#include "core/simd_target.hpp"

#include <hwy/highway.h>
#include <hwy/targets.h>

#include <array>
#include <cstdlib>

namespace draveth {

namespace {

struct TargetEntry {
  SimdTarget target;
  std::int64_t hwyTarget;  // Highway's bit for the code generated for this target
};

// Best first. "scalar" is Highway's portable emulation, built for every machine.
constexpr std::array<TargetEntry, 5> kTargets = {{
    {SimdTarget::Avx512, HWY_AVX3},
    {SimdTarget::Avx2, HWY_AVX2},
    {SimdTarget::Sse4, HWY_SSE4},
    {SimdTarget::Neon, HWY_NEON},
    {SimdTarget::Scalar, HWY_EMU128},
}};

std::string ChoicesText(const std::vector<SimdTarget>& targets) {
  std::string text;
  for (SimdTarget target : targets) {
    if (!text.empty()) text += ", ";
    text += SimdTargetName(target);
  }
  return text;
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
  }
  return "scalar";
}

std::vector<SimdTarget> AvailableSimdTargets() {
  // The kernel is compiled for HWY_TARGETS; the machine runs SupportedTargets().
  const std::int64_t runnable = hwy::SupportedTargets() & HWY_TARGETS;
  std::vector<SimdTarget> targets;
  for (const TargetEntry& entry : kTargets) {
    if (entry.target == SimdTarget::Scalar || (runnable & entry.hwyTarget) != 0) {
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
  struct Resolved {
    std::optional<SimdTarget> target;
    std::string error;
  };
  static const Resolved resolved = []() -> Resolved {
    try {
      return {SimdTargetForChoice(std::getenv("DRAVETH_SIMD")), {}};
    } catch (const SimdChoiceError& error) {
      return {std::nullopt, error.what()};
    }
  }();
  if (!resolved.target) throw SimdChoiceError(resolved.error);
  return *resolved.target;
}

std::optional<std::string> SimdEnvironmentRefusal() {
  try {
    ActiveSimdTarget();
  } catch (const SimdChoiceError& error) {
    return std::string(error.what());
  }
  return std::nullopt;
}

}  // namespace draveth
