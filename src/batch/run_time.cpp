/*
 * Turns an elapsed time into the summary's runtime text: the time-point overload reduces its span
 * to milliseconds and passes them to the other, which does all the clamping, rounding and
 * formatting.
 */
#include "batch/run_time.hpp"

#include "core/number_format.hpp"
#include "core/rounding.hpp"

namespace draveth {

std::string FormatRunTime(std::int64_t milliseconds, char decimalSeparator) {
  if (milliseconds < 0) milliseconds = 0;
  // (T mod 1000) / 10 is a whole number of hundredths plus k/10, exact in long double.
  const auto hundredthsOfSecond = static_cast<std::int64_t>(
      RoundHalfEven(static_cast<long double>(milliseconds % 1000) / 10.0L));
  // Adding before splitting lets a rounded 100 carry upwards: 3,599,995 ms gives 359,900 + 100 =
  // 360,000, hence 1:00:00.
  const std::int64_t total = milliseconds / 1000 * 100 + hundredthsOfSecond;
  const std::int64_t wholeSeconds = total / 100;
  // Hours are not wrapped at 24, so long runs keep counting up.
  const std::int64_t hours = wholeSeconds / 3600;
  const std::int64_t minutes = wholeSeconds / 60 % 60;
  const std::int64_t seconds = wholeSeconds % 60;
  const long double secondsValue = static_cast<long double>(seconds * 100 + total % 100) / 100.0L;
  std::string text = "Total runtime: " + std::to_string(hours) + ':';
  if (minutes < 10) text += '0';
  text += std::to_string(minutes) + ':';
  // Padding goes by the whole seconds, since the fraction follows in the same number: 5.27 becomes
  // 05.27.
  if (seconds < 10) text += '0';
  text += FormatGeneral(secondsValue, 15, decimalSeparator);
  return text;
}

std::string FormatRunTime(std::chrono::system_clock::time_point start,
                          std::chrono::system_clock::time_point end, char decimalSeparator) {
  // The cast truncates toward zero; a negative span is clamped in the other overload.
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(end - start);
  return FormatRunTime(static_cast<std::int64_t>(elapsed.count()), decimalSeparator);
}

}  // namespace draveth
