/*
 * Builds the refusal text for number options, with the user's text filtered on the way.
 */
#include "cli/number_options.hpp"

namespace draveth::cli {

std::string OneLine(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    // Without the cast, UTF-8 bytes would be negative where char is signed and become '?'.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return shown;
}

std::string NumberRefusal(std::string_view option, std::string_view range, std::string_view text) {
  return std::string(option) + ": must be a whole number from " + std::string(range) + ", not '" +
         OneLine(text) + "'";
}

}  // namespace draveth::cli
