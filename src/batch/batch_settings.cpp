/*
 * Turns the text of batch settings into numbers, with -1 as the mark for unreadable text.
 */
#include "batch/batch_settings.hpp"

#include <limits>

#include "text/text_ops.hpp"

namespace draveth {

std::int32_t ReadWholeNumber(std::string_view text, std::int32_t fallback) {
  return ParseWholeNumber(text).value_or(fallback);
}

std::optional<std::int32_t> LengthLimitFromText(std::string_view text) {
  const std::int32_t n = ReadWholeNumber(text, -1);
  // "abc" and "-1" both give nothing, "0" gives 2147483647 and "-5" gives -5.
  if (n == -1) return std::nullopt;
  if (n == 0) return std::numeric_limits<std::int32_t>::max();
  return n;
}

}  // namespace draveth
