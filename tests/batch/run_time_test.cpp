/*
 * Checks that a run time, given in milliseconds or as two time points, is written as hours,
 * minutes and seconds with at most two decimals and no trailing zeros. The form that takes
 * milliseconds also takes the decimal separator, so the table can try a comma.
 */
#include "batch/run_time.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace draveth {
namespace {

struct RunTimeCase {
  std::string name;
  std::int64_t milliseconds;
  char separator;
  std::string expected;
};

std::ostream& operator<<(std::ostream& out, const RunTimeCase& c) {
  return out << c.name;
}

class FormatRunTimeCases : public ::testing::TestWithParam<RunTimeCase> {};

TEST_P(FormatRunTimeCases, WritesHoursMinutesAndShortestSeconds) {
  EXPECT_EQ(FormatRunTime(GetParam().milliseconds, GetParam().separator), GetParam().expected);
}

// Rounding to hundredths has to carry: 59996 ms round to 60.00 s and give 0:01:00, not 0:00:60.
// Halves go to the even hundredth, so 5 ms become 0 and 15 ms become 0.02 s.
INSTANTIATE_TEST_SUITE_P(
    Examples, FormatRunTimeCases,
    ::testing::Values(RunTimeCase{"Hundredths", 5270, '.', "Total runtime: 0:00:05.27"},
                      RunTimeCase{"OneDecimal", 3723500, '.', "Total runtime: 1:02:03.5"},
                      RunTimeCase{"WholeMinutes", 600000, '.', "Total runtime: 0:10:00"},
                      RunTimeCase{"Zero", 0, '.', "Total runtime: 0:00:00"},
                      RunTimeCase{"HalfGoesToEvenDown", 5, '.', "Total runtime: 0:00:00"},
                      RunTimeCase{"HalfGoesToEvenUp", 15, '.', "Total runtime: 0:00:00.02"},
                      RunTimeCase{"CarryIntoMinutes", 59996, '.', "Total runtime: 0:01:00"},
                      RunTimeCase{"CarryIntoHours", 3599996, '.', "Total runtime: 1:00:00"},
                      RunTimeCase{"CommaSeparator", 5270, ',', "Total runtime: 0:00:05,27"},
                      RunTimeCase{"LongJob", 36000000 + 61000, '.', "Total runtime: 10:01:01"}),
    [](const auto& info) { return info.param.name; });

TEST(FormatRunTime, AcrossMidnightCountsElapsedTime) {
  using namespace std::chrono;
  const sys_days day = year{2026} / December / 15;
  const system_clock::time_point start = day + 23h + 59min + 50s;
  // The 10 s before midnight and the 5 s after it make 15; clock times without their dates would
  // give a negative span.
  const system_clock::time_point end = day + days{1} + 5s;
  EXPECT_EQ(FormatRunTime(start, end), "Total runtime: 0:00:15");
}

}  // namespace
}  // namespace draveth
