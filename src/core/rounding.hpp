// Rounding used everywhere in Draveth: to the nearest value, a tie going to the even
// neighbour, at whole numbers, tens and hundredths; and truncation toward zero for pixels.
// The one place where rounding is defined; nothing else calls std::round or nearbyint.
#pragma once

#include <cstdint>

namespace draveth {

// Nearest whole number, ties to even (66.5 -> 66, 67.5 -> 68, -2.5 -> -2).
long double RoundHalfEven(long double value) noexcept;

// Nearest multiple of 10, ties to even tens digit (25 -> 20, 35 -> 40, 45 -> 40, 15 -> 20).
long double RoundToTens(long double value) noexcept;

// Nearest multiple of 0.01, ties to even hundredth. The result is the long double nearest to
// RoundHundredthsCount(value) / 100.
long double RoundToHundredths(long double value) noexcept;

// The whole number of hundredths that RoundToHundredths rounds to: value * 100 rounded
// half-even. Comparisons against thresholds such as 1.96 use this integer, not the real.
std::int64_t RoundHundredthsCount(long double value) noexcept;

// Nearest integer for pixel positions, ties to even.
std::int32_t RoundToInt(long double value) noexcept;

// Drops the fraction toward zero.
std::int32_t TruncToInt(long double value) noexcept;

}  // namespace draveth
