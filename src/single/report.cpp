/*
 * Formats the finished results as the report's lines, in a fixed order, leaving the wording of the
 * P value to PValueText.
 */
#include "single/report.hpp"

#include "core/scoring.hpp"
#include "single/p_value.hpp"

namespace draveth {

std::vector<std::string> ReportLines(const ReportValues& values, char decimalSeparator) {
  constexpr char kPairSeparator[] = " \u00B1 ";
  // The observed score is one value without a spread, so -1 goes where the MRS line passes its
  // standard deviation.
  return {
      "\u03B2-Barrel Prob (Score) = " +
          FormatScorePair(values.barrelScore, -1, kPairSeparator, decimalSeparator),
      "MRS = " + FormatScorePair(values.mrs.mean, values.mrs.sd, kPairSeparator, decimalSeparator),
      PValueText(values.mrs.zHundredths, decimalSeparator),
      "Total hairpin turns = " + std::to_string(values.hairpinTurns),
      "Total predicted TM helices = " + std::to_string(values.predictedHelices),
  };
}

}  // namespace draveth
