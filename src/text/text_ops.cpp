/*
 * Searches, counts and converts text byte by byte, and reads the sign and digits for
 * ParseWholeNumber. The searches work with 0-based offsets and npos inside and add 1 on return,
 * which leaves 0 free to mean not found. The last-character search and the ASCII test take eight
 * bytes at a time and finish the remainder separately. The functions share no state and need no
 * order of calls.
 */
#include "text/text_ops.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "text/byte_words.hpp"

namespace draveth {

std::size_t CountOccurrences(std::string_view sub, std::string_view text) {
  if (sub.empty()) return 0;
  std::size_t count = 0;
  // Stepping by one byte finds "aa" in "aaaa" at offsets 0, 1 and 2, so the count is 3.
  for (std::size_t at = text.find(sub); at != std::string_view::npos; at = text.find(sub, at + 1)) {
    ++count;
  }
  return count;
}

namespace {

// The index of the last `c` in `text`, or npos: eight bytes at a time from the end.
std::size_t LastByte(std::string_view text, char c) {
  std::size_t end = text.size();
  // Going backwards, the first word with a match holds the last one. For 11 bytes the loop reads
  // offsets 3 to 10 and leaves 0 to 2 for rfind.
  for (; end >= 8; end -= 8) {
    const std::uint64_t equal =
        BytesEqual(LoadWord(text.data() + end - 8), static_cast<unsigned char>(c));
    if (equal != 0) return end - 8 + LastMarkedByte(equal);
  }
  return text.substr(0, end).rfind(c);
}

}  // namespace

std::size_t LastOccurrence(std::string_view sub, std::string_view text) {
  // Without the empty test, rfind would match at the end and the result would be size + 1.
  if (sub.empty() || sub.size() > text.size()) return 0;
  // A single character (the header rules' "|", "[", "]") is found without comparing
  // substrings at every position.
  const std::size_t at = sub.size() == 1 ? LastByte(text, sub.front()) : text.rfind(sub);
  return at == std::string_view::npos ? 0 : at + 1;
}

std::size_t FirstOccurrence(std::string_view sub, std::string_view text, std::size_t from) {
  if (from == 0) from = 1;
  // In "abc", 3 is the last usable start; 4 gives 0 even for an empty `sub`.
  if (from > text.size()) return 0;
  const std::size_t at = text.find(sub, from - 1);
  return at == std::string_view::npos ? 0 : at + 1;
}

std::string RemoveCharacter(std::string_view text, char c) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    if (ch != c) out.push_back(ch);
  }
  return out;
}

std::string JoinWithLineEnds(const std::vector<std::string>& lines, std::string_view lineEnd) {
  std::size_t size = 0;
  for (const auto& line : lines) size += line.size() + lineEnd.size();
  std::string text;
  text.reserve(size);
  for (const auto& line : lines) {
    text += line;
    text += lineEnd;
  }
  return text;
}

std::string ToUpperAscii(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return out;
}

std::size_t Utf8CharacterCount(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return !IsUtf8ContinuationByte(c); }));
}

bool IsAscii(std::string_view text) {
  std::size_t at = 0;
  std::uint64_t bytes = 0;
  for (; at + 8 <= text.size(); at += 8) bytes |= LoadWord(text.data() + at);
  for (; at < text.size(); ++at) bytes |= static_cast<unsigned char>(text[at]);
  // A top bit set in any byte survives the ORs, so one test at the end is enough.
  return (bytes & kByteTops) == 0;
}

namespace detail {

std::optional<SignedMagnitude> ReadSignedMagnitude(std::string_view text) {
  SignedMagnitude read;
  if (text.starts_with('+') || text.starts_with('-')) {
    read.negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // from_chars alone would take a sign of its own ("+-5") and stop at trailing text.
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read.magnitude);
  // The digits are already checked, so what fails here is overflow: 18446744073709551615 is read,
  // one more is not.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return read;
}

}  // namespace detail

}  // namespace draveth
