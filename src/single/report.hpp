// The analyzer's five-line report. Standard library only; texts are UTF-8 ("β", "±").
#pragma once

#include <string>
#include <vector>

#include "core/randomized_score.hpp"

namespace draveth {

struct ReportValues {
  long double barrelScore = 0;  // observed, unrounded
  MrsResult mrs;                // of the 1000-shuffle test, absolute z
  int hairpinTurns = 0;
  int predictedHelices = 0;
};

// "β-Barrel Prob (Score) = ...", "MRS = ... ± ...", the P text, "Total hairpin turns = n",
// "Total predicted TM helices = n"; numbers with `decimalSeparator` ("P > 0.05" keeps ".").
std::vector<std::string> ReportLines(const ReportValues& values, char decimalSeparator);

}  // namespace draveth
