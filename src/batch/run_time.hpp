// The "Total runtime: " line of the batch job's summary. No Qt.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace draveth {

// "Total runtime: h:mm:ss[.ff]" for `milliseconds` (>= 0) elapsed: the milliseconds are
// rounded to hundredths of a second (a half to the even hundredth) and carried into the
// seconds, minutes and hours, so 59,996 ms gives "Total runtime: 0:01:00". Seconds are
// written in their shortest form with `decimalSeparator`: 5,270 ms -> "0:00:05.27".
std::string FormatRunTime(std::int64_t milliseconds, char decimalSeparator = '.');

// The same for the time from `start` to `end` in whole milliseconds (0 when end < start).
std::string FormatRunTime(std::chrono::system_clock::time_point start,
                          std::chrono::system_clock::time_point end, char decimalSeparator = '.');

}  // namespace draveth
