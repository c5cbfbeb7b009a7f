#include "core/simd_target.hpp"

#include <hwy/highway.h>
#include <hwy/targets.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#if HWY_ARCH_X86
#include <cpuid.h>
#endif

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

std::int64_t RunnableHighwayTargets() noexcept {
#if HWY_ARCH_X86
  // Highway's own detection lives in libhwy, whose start-up code times a clock for several
  // milliseconds in every program that loads it; `draveth --help` must not pay for that.
  // The same checks from CPUID: each target needs the features its code is compiled with,
  // and the operating system must save the vector registers it uses.
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return 0;
  const auto bit = [](unsigned word, int index) { return ((word >> index) & 1u) != 0; };
  const bool sse4 = bit(edx, 26) && bit(ecx, 9) && bit(ecx, 19) && bit(ecx, 20) && bit(ecx, 1) &&
                    bit(ecx, 25);  // SSE2, SSSE3, SSE4.1, SSE4.2, PCLMUL, AES
  std::uint64_t xcr0 = 0;
  if (bit(ecx, 27)) {  // OSXSAVE
    unsigned low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    xcr0 = (std::uint64_t{high} << 32) | low;
  }
  unsigned ebx7 = 0;
  if (__get_cpuid_max(0, nullptr) >= 7) {
    unsigned eax7 = 0, ecx7 = 0, edx7 = 0;
    __cpuid_count(7, 0, eax7, ebx7, ecx7, edx7);
  }
  const bool avxState = (xcr0 & 0x6) == 0x6;       // XMM and YMM registers
  const bool avx512State = (xcr0 & 0xE6) == 0xE6;  // and the mask and ZMM registers
  const bool avx2 = sse4 && avxState && bit(ecx, 28) && bit(ecx, 12) && bit(ecx, 29) &&
                    bit(ebx7, 5) && bit(ebx7, 3) && bit(ebx7, 8);  // AVX, FMA, F16C, AVX2, BMI
  const bool avx3 = avx2 && avx512State && bit(ebx7, 16) && bit(ebx7, 17) && bit(ebx7, 30) &&
                    bit(ebx7, 31);  // AVX512 F, DQ, BW, VL
  std::int64_t targets = 0;
  if (sse4) targets |= HWY_SSE4;
  if (avx2) targets |= HWY_AVX2;
  if (avx3) targets |= HWY_AVX3;
  return targets;
#elif HWY_ARCH_WASM
  // The module does not load where WebAssembly SIMD is missing.
  return HWY_WASM;
#else
  return hwy::SupportedTargets();
#endif
}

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
  const std::int64_t runnable = RunnableHighwayTargets() & HWY_TARGETS;
  std::vector<SimdTarget> targets;
  for (const TargetEntry& entry : kTargets) {
    if (entry.target == SimdTarget::Scalar || (runnable & entry.hwyTarget) != 0) {
      targets.push_back(entry.target);
    }
  }
  return targets;
}

void RequireRunnable(SimdTarget target) {
  const std::vector<SimdTarget> available = AvailableSimdTargets();
  if (std::find(available.begin(), available.end(), target) == available.end()) {
    throw SimdChoiceError("this machine cannot run " + std::string(SimdTargetName(target)));
  }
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
