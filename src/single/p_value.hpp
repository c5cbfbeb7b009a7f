// The P value of the analyzer's randomized test: the two-sided tail of the standard normal
// distribution beyond z, by a rectangle rule in extended precision. Standard library only.
#pragma once

#include <cstdint>
#include <string>

namespace draveth {

inline constexpr std::int64_t kMaxIntegrationSteps = 1'000'000;
inline constexpr char kNotSignificantText[] = "P > 0.05";

// n for a z of `zHundredths` / 100: one million from z = 4.5 up, else z / 4.5 x 1e6 rounded.
std::int64_t IntegrationSteps(std::int64_t zHundredths);

// |1 - 2 sum| with sum = the sum over k = 0 .. n of phi(k z / n) z / n (n + 1 rectangles),
// phi the standard normal density. n >= 1. The density values come from a multiplicative
// recurrence re-anchored at regular intervals; the result stays within 1e-12 of the sum of
// directly evaluated terms.
long double RectangleTailProbability(long double z, std::int64_t steps);

// "P > 0.05" for a z below 1.96 (after rounding to hundredths), else "P = " and the tail
// probability with six decimals and `decimalSeparator`.
std::string PValueText(std::int64_t zHundredths, char decimalSeparator);

}  // namespace draveth
