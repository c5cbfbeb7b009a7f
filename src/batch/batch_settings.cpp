#include "batch/batch_settings.hpp"

#include <charconv>
#include <limits>

namespace draveth {

std::int32_t ReadWholeNumber(std::string_view text, std::int32_t fallback) {
  // from_chars takes a "-" but not a "+".
  if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return fallback;
  return value;
}

std::optional<std::int32_t> LengthLimitFromText(std::string_view text) {
  const std::int32_t n = ReadWholeNumber(text, -1);
  if (n == -1) return std::nullopt;
  if (n == 0) return std::numeric_limits<std::int32_t>::max();
  return n;
}

}  // namespace draveth
