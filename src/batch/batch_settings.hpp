// The checks that a batch job's settings pass before a job starts, shared by the batch
// window and the command line so both refuse the same values with the same messages.
// No Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace draveth {

inline constexpr std::string_view kStrandWindowInvalid = "ERROR: Strand window invalid.";
inline constexpr std::string_view kHairpinWindowInvalid = "ERROR: Hairpin window invalid.";
inline constexpr std::string_view kLengthLimitInvalid =
    "ERROR: Invalid sequence length value. Must be an integer.";

// `text` as a 32-bit signed whole number (an optional "+" or "-", then decimal digits and
// nothing else); `fallback` when it is not one, also when it does not fit: ParseWholeNumber
// with a fallback.
std::int32_t ReadWholeNumber(std::string_view text, std::int32_t fallback);

// Strand window W: 6 .. 20.
constexpr bool StrandWindowValid(std::int32_t w) noexcept {
  return w >= 6 && w <= 20;
}

// Hairpin window H for a strand window W: -W .. W - 3.
constexpr bool HairpinWindowValid(std::int32_t h, std::int32_t w) noexcept {
  return h >= -w && h < w - 2;
}

// The longest sequence scored for the length-limit text: 0 is "no limit" (INT32_MAX), any
// other number is itself (a negative one scores nothing); nothing when the text is not a
// whole number, or is -1 (which stands for "not a number").
std::optional<std::int32_t> LengthLimitFromText(std::string_view text);

}  // namespace draveth
