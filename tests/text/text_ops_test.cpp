/*
 * Checks the text helpers by calling them with small literal inputs; there is no fixture and no
 * shared state, so the tests can run in any order. The search helpers count positions from 1 and
 * use 0 for "not found", while ParseWholeNumber gives an empty optional for text it refuses. Two
 * tests loop over many lengths or positions instead, because a search or check that works on
 * eight-byte words can go wrong at a word border or in the tail.
 */
#include "text/text_ops.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace draveth {
namespace {

// In "aaaa" the matches of "aa" start at 1, 2 and 3; stepping past each match would give 2. An
// empty search text counts as 0, not as a match at every position.
TEST(CountOccurrences, CountsOverlappingMatches) {
  EXPECT_EQ(CountOccurrences("aa", "aaaa"), 3u);
  EXPECT_EQ(CountOccurrences(">", "a>b>c"), 2u);
  EXPECT_EQ(CountOccurrences(">", "abc"), 0u);
  EXPECT_EQ(CountOccurrences("", "abc"), 0u);
}

// "ab" starts at 1 and 3 in "abab", so the answer is 3. A search text longer than the text, or an
// empty one, gives 0.
TEST(LastOccurrence, GivesOneBasedPositionOrZero) {
  EXPECT_EQ(LastOccurrence("ab", "abab"), 3u);
  EXPECT_EQ(LastOccurrence("[", "[x[y"), 3u);
  EXPECT_EQ(LastOccurrence("a", "a"), 1u);
  EXPECT_EQ(LastOccurrence("A", "abc"), 0u) << "case-sensitive";
  EXPECT_EQ(LastOccurrence("abcd", "abc"), 0u);
  EXPECT_EQ(LastOccurrence("", "abc"), 0u);
}

// A single character is searched eight bytes at a time from the end: every position of the
// last match in texts of several words, with bytes that differ from it in one bit, high bytes
// and a high character.
TEST(LastOccurrence, FindsTheLastCharacterAtEveryPositionOfLongTexts) {
  for (const char c : {'|', '[', '\xC3'}) {
    // XOR with the sought character turns this byte into 0x01, the value that common word-wide
    // zero-byte tests can take for a match when it stands next to a real one.
    const char near = static_cast<char>(c ^ 0x01);
    // Up to 40 bytes covers zero to five whole words with every length of tail.
    for (std::size_t size = 1; size <= 40; ++size) {
      for (std::size_t at = 0; at <= size; ++at) {
        std::string text(size, near);
        // Bytes with the top bit set, which a word-wide test that reports through that bit could
        // confuse with a match.
        for (std::size_t i = 0; i < size; i += 3) text[i] = '\x80';
        // With size 8 and at 5 the matches are at indexes 2 and 5, so 6 is expected. With at 8 the
        // one at index 4 stays the last, so 5 is expected.
        if (at > 0) text[at / 2] = c;  // an earlier match
        if (at < size) text[at] = c;   // the last one, unless at == size
        // rfind serves as the plain reference; adding 1 turns its index into a position.
        const std::size_t expected = text.rfind(c) == std::string::npos ? 0 : text.rfind(c) + 1;
        EXPECT_EQ(LastOccurrence(std::string(1, c), text), expected) << size << " " << at;
      }
    }
  }
}

// The bars stand at positions 2 and 4. The start is inclusive, so from 4 the answer is still 4; a
// start past the end finds nothing, and 0 acts like 1.
TEST(FirstOccurrence, SearchesFromAOneBasedPosition) {
  EXPECT_EQ(FirstOccurrence("|", "a|b|c"), 2u);
  EXPECT_EQ(FirstOccurrence("|", "a|b|c", 3), 4u);
  EXPECT_EQ(FirstOccurrence("|", "a|b|c", 4), 4u);
  EXPECT_EQ(FirstOccurrence("|", "a|b|c", 5), 0u);
  EXPECT_EQ(FirstOccurrence("|", "a|b|c", 6), 0u);
  EXPECT_EQ(FirstOccurrence("|", "a|b|c", 0), 2u);
}

TEST(RemoveCharacter, RemovesEveryOccurrence) {
  EXPECT_EQ(RemoveCharacter(">a>>b>", '>'), "ab");
  EXPECT_EQ(RemoveCharacter("", '>'), "");
}

// The line end is a terminator and not a separator, so an empty list gives an empty text without a
// lone break.
TEST(JoinWithLineEnds, EndsEveryLineTheLastOneToo) {
  EXPECT_EQ(JoinWithLineEnds({"a", "", "b"}, "\r\n"), "a\r\n\r\nb\r\n");
  EXPECT_EQ(JoinWithLineEnds({}, "\r\n"), "");
}

// The bytes C3 A9 must pass through unchanged, since altering one of them would break or change
// the UTF-8 character.
TEST(ToUpperAscii, ChangesOnlyAsciiLetters) {
  EXPECT_EQ(ToUpperAscii("acz-AZ 1\xC3\xA9"), "ACZ-AZ 1\xC3\xA9");
}

TEST(Utf8CharacterCount, CountsCharactersNotBytes) {
  EXPECT_EQ(Utf8CharacterCount(""), 0u);
  EXPECT_EQ(Utf8CharacterCount("abc"), 3u);
  // The characters take 1, 2, 3 and 4 bytes, ten in all, which covers every UTF-8 length.
  EXPECT_EQ(Utf8CharacterCount("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), 4u);  // a, é, €, emoji
}

struct WholeNumberCase {
  std::string text;
  std::optional<std::int32_t> value;
};

TEST(IsAscii, AnyByteFrom0x80OnAnywhereMakesItNot) {
  EXPECT_TRUE(IsAscii(""));
  const std::string plain(21, 'A');  // two whole words and a tail
  EXPECT_TRUE(IsAscii(plain));
  // 0x7F is the highest ASCII value and must still pass; 0x80 below is the first that must not.
  EXPECT_TRUE(IsAscii(std::string(21, '\x7F')));
  for (const char high : {'\x80', '\xC3', '\xFF'}) {
    // Moving the one high byte through all 21 places tests both words and the five-byte tail.
    for (std::size_t at = 0; at < plain.size(); ++at) {
      std::string text = plain;
      text[at] = high;
      EXPECT_FALSE(IsAscii(text)) << "byte " << at;
    }
  }
}

TEST(ParseWholeNumber, TakesOnlyASignAndDigits) {
  // The lowest value is written as a subtraction because 2147483648 does not fit an int literal.
  // One above the highest value is refused, not clamped or wrapped.
  for (const WholeNumberCase& c : std::vector<WholeNumberCase>{{"10", 10},
                                                               {"+7", 7},
                                                               {"-7", -7},
                                                               {"007", 7},
                                                               {"2147483647", 2147483647},
                                                               {"-2147483648", -2147483647 - 1},
                                                               {"2147483648", std::nullopt},
                                                               {"", std::nullopt},
                                                               {"+", std::nullopt},
                                                               {"-", std::nullopt},
                                                               {"+-5", std::nullopt},
                                                               {"--5", std::nullopt},
                                                               {" 5", std::nullopt},
                                                               {"5 ", std::nullopt},
                                                               {"1.5", std::nullopt},
                                                               {"ten", std::nullopt},
                                                               {"0x10", std::nullopt}}) {
    EXPECT_EQ(ParseWholeNumber(c.text), c.value) << "'" << c.text << "'";
  }
}

// One reading for every range: the sign belongs to the number, so "-0" is 0 wherever 0 is in
// range and "+2" is 2; the range decides the rest, up to the ends of 64-bit numbers.
TEST(ParseWholeNumber, OneSignRuleForEveryRange) {
  constexpr std::uint64_t kMost = 18446744073709551615ULL;
  EXPECT_EQ(ParseWholeNumber<std::uint64_t>("-0"), 0u);
  EXPECT_EQ(ParseWholeNumber<std::uint64_t>("+0"), 0u);
  EXPECT_EQ(ParseWholeNumber<std::uint64_t>("+7"), 7u);
  EXPECT_EQ(ParseWholeNumber<std::uint64_t>("18446744073709551615"), kMost);
  // One more than kMost, so the last digit overflows 64 bits and must be noticed before it wraps
  // to 0.
  EXPECT_EQ(ParseWholeNumber<std::uint64_t>("18446744073709551616"), std::nullopt);
  EXPECT_EQ(ParseWholeNumber<std::uint64_t>("-1"), std::nullopt);
  EXPECT_EQ(ParseWholeNumber<std::int64_t>("+2", 1, 4096), 2);
  // Reads as 0, which lies below the lower bound of 1; the sign is not the reason for the refusal.
  EXPECT_EQ(ParseWholeNumber<std::int64_t>("-0", 1, 4096), std::nullopt);
  EXPECT_EQ(ParseWholeNumber<std::int64_t>("4097", 1, 4096), std::nullopt);
  // Its magnitude is one more than INT64_MAX, so the digits cannot be gathered as a positive int64
  // and negated afterwards.
  EXPECT_EQ(ParseWholeNumber<std::int64_t>("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(ParseWholeNumber<std::int64_t>("-9223372036854775809"), std::nullopt);
  EXPECT_EQ(ParseWholeNumber<std::int64_t>("9223372036854775808"), std::nullopt);
  // Both bounds are included and may both be negative: -5 lies within -10 to -3, and -2 lies above
  // it.
  EXPECT_EQ(ParseWholeNumber<std::int64_t>("-5", -10, -3), -5);
  EXPECT_EQ(ParseWholeNumber<std::int64_t>("-2", -10, -3), std::nullopt);
  EXPECT_EQ(ParseWholeNumber<int>("-0"), 0);
}

}  // namespace
}  // namespace draveth
