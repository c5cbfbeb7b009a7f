// Plain text routines with one meaning everywhere. Positions are 1-based and count bytes
// (a character outside ASCII takes several bytes of UTF-8); Utf8CharacterCount counts
// characters. Standard library only, no Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

// `text` as a 32-bit signed whole number: an optional "+" or "-", then decimal digits and
// nothing else (no blanks). Nothing when it is not one or does not fit.
std::optional<std::int32_t> ParseWholeNumber(std::string_view text);

}  // namespace draveth
