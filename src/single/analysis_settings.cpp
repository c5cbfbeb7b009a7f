#include "single/analysis_settings.hpp"

#include <charconv>
#include <cstdint>

namespace draveth {

std::optional<std::string> HairpinWindowRefusal(int strandWindow, int hairpinWindow) {
  if (hairpinWindow >= -strandWindow) return std::nullopt;
  return "Inappropriate hairpin turn window. With a beta-strand window of " +
         std::to_string(strandWindow) + " the value must be " + std::to_string(-strandWindow) +
         " or greater.";
}

void CheckHairpinCount(int length, int strandWindow, int hairpinWindow) {
  const std::int64_t count = static_cast<std::int64_t>(length) - 3LL * strandWindow - hairpinWindow;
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
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string NotAnIntegerMessage(std::string_view text) {
  return "'" + std::string(text) + "' is not a valid integer value.";
}

}  // namespace draveth
