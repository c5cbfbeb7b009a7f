/*
 * Applies one half-even rule at several scales: tens and hundredths scale the value, round it
 * through RoundHalfEven and scale back, so a change to tie handling reaches them all.
 */
#include "core/rounding.hpp"

#include <cmath>

namespace draveth {

long double RoundHalfEven(long double value) noexcept {
  // Written out rather than relying on the floating-point environment's rounding mode.
  const long double floor = std::floor(value);
  const long double diff = value - floor;
  if (diff < 0.5L) return floor;
  if (diff > 0.5L) return floor + 1.0L;
  // An odd negative floor leaves -1, hence the test against 0: -2.5 has floor -3 and diff 0.5, and
  // goes up to -2.
  return std::fmod(floor, 2.0L) == 0.0L ? floor : floor + 1.0L;
}

long double RoundToTens(long double value) noexcept {
  return RoundHalfEven(value / 10.0L) * 10.0L;
}

std::int64_t RoundHundredthsCount(long double value) noexcept {
  return static_cast<std::int64_t>(RoundHalfEven(value * 100.0L));
}

long double RoundToHundredths(long double value) noexcept {
  return static_cast<long double>(RoundHundredthsCount(value)) / 100.0L;
}

std::int32_t RoundToInt(long double value) noexcept {
  return static_cast<std::int32_t>(RoundHalfEven(value));
}

std::int32_t TruncToInt(long double value) noexcept {
  return static_cast<std::int32_t>(std::trunc(value));
}

}  // namespace draveth
