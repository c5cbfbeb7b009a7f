#include "text/text_ops.hpp"

#include <gtest/gtest.h>

namespace draveth {
namespace {

TEST(CountOccurrences, CountsOverlappingMatches) {
  EXPECT_EQ(CountOccurrences("aa", "aaaa"), 3u);
  EXPECT_EQ(CountOccurrences(">", "a>b>c"), 2u);
  EXPECT_EQ(CountOccurrences(">", "abc"), 0u);
  EXPECT_EQ(CountOccurrences("", "abc"), 0u);
}

TEST(LastOccurrence, GivesOneBasedPositionOrZero) {
  EXPECT_EQ(LastOccurrence("ab", "abab"), 3u);
  EXPECT_EQ(LastOccurrence("[", "[x[y"), 3u);
  EXPECT_EQ(LastOccurrence("a", "a"), 1u);
  EXPECT_EQ(LastOccurrence("A", "abc"), 0u) << "case-sensitive";
  EXPECT_EQ(LastOccurrence("abcd", "abc"), 0u);
  EXPECT_EQ(LastOccurrence("", "abc"), 0u);
}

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

TEST(JoinWithLineEnds, EndsEveryLineTheLastOneToo) {
  EXPECT_EQ(JoinWithLineEnds({"a", "", "b"}, "\r\n"), "a\r\n\r\nb\r\n");
  EXPECT_EQ(JoinWithLineEnds({}, "\r\n"), "");
}

TEST(ToUpperAscii, ChangesOnlyAsciiLetters) {
  EXPECT_EQ(ToUpperAscii("acz-AZ 1\xC3\xA9"), "ACZ-AZ 1\xC3\xA9");
}

}  // namespace
}  // namespace draveth
