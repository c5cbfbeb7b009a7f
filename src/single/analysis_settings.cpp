/*
 * Checks the window settings before any scoring and reads whole numbers typed as text. A hairpin
 * window too small for W is reported as a returned text, while one too large for the sequence is
 * thrown.
 */
#include "single/analysis_settings.hpp"

#include <cstdint>

#include "core/scoring.hpp"
#include "text/text_ops.hpp"

namespace draveth {

std::optional<std::string> HairpinWindowRefusal(int strandWindow, int hairpinWindow) {
  // -W itself is accepted: for W = 10, H = -10 passes and -11 is refused.
  if (hairpinWindow >= -strandWindow) return std::nullopt;
  return "Inappropriate hairpin turn window. With a beta-strand window of " +
         std::to_string(strandWindow) + " the value must be " + std::to_string(-strandWindow) +
         " or greater.";
}

void CheckHairpinCount(int length, int strandWindow, int hairpinWindow) {
  // A count of 0 still passes: with W = 10 and H = 5, L = 35 is accepted and L = 34 throws (34 -
  // 30 - 5 = -1).
  const std::int64_t count = HairpinCount(length, strandWindow, hairpinWindow);
  if (count >= 0) return;
  throw AnalysisSettingsError(
      "Hairpin turn window too large: a sequence of " + std::to_string(length) +
      " residues with a beta-strand window of " + std::to_string(strandWindow) +
      " and a hairpin turn window of " + std::to_string(hairpinWindow) +
      " has no hairpin positions (L - 3W - H = " + std::to_string(count) + ").");
}

std::optional<int> ParseIntegerText(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // Text made only of spaces arrives here as an empty view; tabs are not trimmed.
  return ParseWholeNumber(text);
}

std::string NotAnIntegerMessage(std::string_view text) {
  return "'" + std::string(text) + "' is not a valid integer value.";
}

}  // namespace draveth
