// Plain text routines with one meaning everywhere. Positions are 1-based and count bytes
// (a character outside ASCII takes several bytes of UTF-8); Utf8CharacterCount counts
// characters. Standard library only, no Qt.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace draveth {

// How many times `sub` occurs in `text`; after a match at p the search resumes at p + 1,
// so overlapping matches count. An empty `sub` occurs 0 times.
std::size_t CountOccurrences(std::string_view sub, std::string_view text);

// 1-based position of the last exact (case-sensitive) occurrence of `sub` in `text`;
// 0 when there is none, when `sub` is empty or longer than `text`.
std::size_t LastOccurrence(std::string_view sub, std::string_view text);

// 1-based position of the first occurrence of `sub` at or after position `from` (1-based);
// 0 when there is none.
std::size_t FirstOccurrence(std::string_view sub, std::string_view text, std::size_t from = 1);

// `text` without any occurrence of `c`.
std::string RemoveCharacter(std::string_view text, char c);

// Every line followed by `lineEnd` (the last one too), in one string.
std::string JoinWithLineEnds(const std::vector<std::string>& lines, std::string_view lineEnd);

// ASCII a..z to A..Z; every other byte unchanged.
std::string ToUpperAscii(std::string_view text);

// True for the bytes 0x80 .. 0xBF, which continue a UTF-8 character.
constexpr bool IsUtf8ContinuationByte(char c) noexcept {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Number of UTF-8 characters in `text`: the bytes that do not continue a character.
std::size_t Utf8CharacterCount(std::string_view text);

// Whether every byte of `text` is below 0x80 (then its characters are its bytes).
bool IsAscii(std::string_view text);

// The one reading of a whole number in a text, for every option, box and file field that takes
// one: an optional "+" or "-", then decimal digits and nothing else (no blanks, no fraction).
// The sign is the number's: "-0" and "+0" are 0 wherever 0 is in range. Nothing when the text
// is not one or its value lies outside [min, max].
template <std::integral T = std::int32_t>
std::optional<T> ParseWholeNumber(std::string_view text, T min = std::numeric_limits<T>::min(),
                                  T max = std::numeric_limits<T>::max());

namespace detail {
// The sign and the digits' value of a whole number's text; nothing when it is not one or its
// digits exceed 2^64 - 1.
struct SignedMagnitude {
  bool negative = false;
  std::uint64_t magnitude = 0;
};
std::optional<SignedMagnitude> ReadSignedMagnitude(std::string_view text);
}  // namespace detail

template <std::integral T>
std::optional<T> ParseWholeNumber(std::string_view text, T min, T max) {
  const std::optional<detail::SignedMagnitude> read = detail::ReadSignedMagnitude(text);
  if (!read) return std::nullopt;
  // Compare in the widest types, so that no conversion wraps.
  if (read->negative) {
    if (read->magnitude == 0) return min <= 0 && 0 <= max ? std::optional<T>(T{0}) : std::nullopt;
    if (read->magnitude > std::uint64_t{1} << 63) return std::nullopt;
    const std::int64_t value = static_cast<std::int64_t>(0 - read->magnitude);
    if (std::cmp_less(value, min) || std::cmp_greater(value, max)) return std::nullopt;
    return static_cast<T>(value);
  }
  if (std::cmp_less(read->magnitude, min) || std::cmp_greater(read->magnitude, max)) {
    return std::nullopt;
  }
  return static_cast<T>(read->magnitude);
}

}  // namespace draveth
