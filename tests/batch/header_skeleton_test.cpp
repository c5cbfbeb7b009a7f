// The header fields of a skeleton header, its tokens put back, against the fields of the
// whole header: random headers of every delimiter, tag, encoding and long stretches between
// them, fed in pieces of every size, for the three header styles.
#include "batch/header_skeleton.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "batch/header_fields.hpp"
#include "text/line_decoder.hpp"

namespace draveth {
namespace {

// The defaulted == compares the three texts together, so one assertion covers them all.
struct Fields {
  std::string gi, organism, name;
  bool operator==(const Fields&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Fields& f) {
  return out << f.gi << " / " << f.organism << " / " << f.name;
}

// A null `stretches` marks a whole header, which has no tokens to expand. For a skeleton the rules
// cut first and only the cut fields are expanded; expanding the header beforehand would hide a
// rule that cuts the skeleton in another place.
Fields FieldsOf(std::string_view header, HeaderStyle style, const HeaderStretches* stretches) {
  HeaderField fields[] = {GiField(header), OrganismField(header, style), NameField(header, style)};
  if (stretches != nullptr) {
    for (HeaderField& field : fields) ExpandHeaderTokens(field.text, *stretches);
  }
  return {RuleText(fields[0]), RuleText(fields[1]), RuleText(fields[2])};
}

// The header as the reader makes it of a whole line: decoded, then cut from its first ">".
std::string WholeHeader(const std::string& line) {
  std::string decoded = line;
  // One invalid byte changes how the whole line is read: with a lone E9 in it, a C3 A9 elsewhere
  // becomes two Windows-1252 characters instead of one "é".
  if (!IsValidUtf8(line)) {
    decoded.clear();
    AppendCp1252AsUtf8(decoded, line);
  }
  return FindHeaderLine(decoded).header;
}

std::string Filler(std::mt19937& random, std::size_t length) {
  // Filler can bring blanks but no "|", bracket, "_", ">" or "=", so it never forms a tag by
  // itself.
  static const std::string kBytes = "abcdefXYZ0123 .,;:()-";
  std::string text(length, 'a');
  for (char& c : text) c = kBytes[random() % kBytes.size()];
  return text;
}

// Neighbouring pieces can join into a tag: after a blank, "O" and then "S=" spell " OS=". The lone
// E9 always makes its line invalid UTF-8, because no piece or filler starts with the continuation
// byte it needs.
const std::vector<std::string> kPieces = {"|",
                                          "[",
                                          "]",
                                          "_",
                                          " ",
                                          ">",
                                          " OS=",
                                          " OX=",
                                          " GN=",
                                          " PE=",
                                          " SV=",
                                          " Tax=",
                                          " TaxID=",
                                          " RepID=",
                                          " n=",
                                          "UniRef90_P1",
                                          "sp",
                                          "tr",
                                          "\xC3\xA9",
                                          "\xE2\x82\xAC",
                                          "\xF0\x9F\x98\x80",
                                          "\xE9",
                                          "\x01",
                                          "=",
                                          "S=",
                                          "O",
                                          "ENTRYNAMEWITHOUTANYBLANKFORTHIRTYBYTES"};

TEST(HeaderSkeleton, FieldsEqualThoseOfTheWholeHeader) {
  std::mt19937 random(3);
  auto stretches = std::make_shared<HeaderStretches>();
  for (int round = 0; round < 4000; ++round) {
    std::string line = ">";
    if (random() % 4 == 0) line += "UniRef50_Q9 ";
    // Zero parts leave just ">" or ">UniRef50_Q9 "; fourteen fillers of 200 bytes after the latter
    // make the longest line, 2813 bytes.
    const int parts = std::uniform_int_distribution<int>(0, 14)(random);
    for (int p = 0; p < parts; ++p) {
      if (random() % 3 == 0) {
        line += Filler(random, std::uniform_int_distribution<std::size_t>(0, 200)(random));
      } else {
        line += kPieces[random() % kPieces.size()];
      }
    }
    SCOPED_TRACE(line);
    HeaderSkeleton skeleton(stretches);
    // Pieces of 1 to 90 bytes can split a tag or a character. The last size may overshoot, as
    // substr clamps it: for 100 bytes and sizes 60 and 70, the second piece holds 40 bytes and
    // `at` ends at 130.
    for (std::size_t at = 0; at < line.size();) {
      const std::size_t size = std::uniform_int_distribution<std::size_t>(1, 90)(random);
      skeleton.Add(std::string_view(line).substr(at, size));
      at += size;
    }
    // Validity is judged on the full line and given only at the end, since a piece that splits a
    // character would look invalid by itself.
    const HeaderSkeleton::Result result = skeleton.Finish(IsValidUtf8(line));
    const std::string whole = WholeHeader(line);
    // Without a skeleton the result must be the whole header itself, byte for byte, so comparing
    // fields would add nothing.
    if (!result.skeleton) {
      ASSERT_EQ(result.header, whole);
      continue;
    }
    for (const HeaderStyle style :
         {HeaderStyle::GenBank, HeaderStyle::ProteinDataBank, HeaderStyle::UniProt}) {
      ASSERT_EQ(FieldsOf(result.header, style, stretches.get()), FieldsOf(whole, style, nullptr))
          << "style " << static_cast<int>(style) << ", skeleton " << result.header;
    }
  }
}

TEST(HeaderSkeleton, AHugeHeaderKeepsOnlyWhatTheRulesLookAt) {
  auto stretches = std::make_shared<HeaderStretches>();
  HeaderSkeleton skeleton(stretches);
  const std::string block(std::size_t{1} << 20, 'x');
  skeleton.Add(">sp|P12345|NAME_HUMAN Some protein OS=Homo sapiens OX=9606 ");
  // Twenty blocks of 1 MiB add 20,971,520 bytes without a delimiter, yet the result must stay
  // below 400.
  for (int i = 0; i < 20; ++i) skeleton.Add(block);
  skeleton.Add(" [Tail]");
  const HeaderSkeleton::Result result = skeleton.Finish(true);
  ASSERT_TRUE(result.skeleton);
  EXPECT_LT(result.header.size(), 400u);
  const Fields fields = FieldsOf(result.header, HeaderStyle::UniProt, stretches.get());
  EXPECT_EQ(fields.gi, "gi.P12345");
  EXPECT_EQ(fields.organism, "\"Homo sapiens\"");
  EXPECT_EQ(fields.name, "\"Some protein\"");
}

// Fields that hold a stretch come back whole: a name of a megabyte between an entry name far
// from its "|" and the organism tag.
TEST(HeaderSkeleton, AFieldThatHoldsAStretchComesBackWhole) {
  auto stretches = std::make_shared<HeaderStretches>();
  // The name is 5 + 1,048,576 + 5 bytes, so under the 400-byte bound below it can only come back
  // through `stretches`.
  const std::string name = "long " + std::string(std::size_t{1} << 20, 'n') + " name";
  const std::vector<std::string> headers = {
      "tr|Q1|ENTRYNAMEWITHOUTANYBLANKFORTHIRTYBYTES " + name + " OS=Mus OX=1",
      // Four-byte characters next to the delimiters the Name rule cuts beside.
      "filler to pass the first bytes of the header|\xF0\x9F\x98\x80" + name +
          "\xF0\x9F\x98\x80[Org]",
  };
  for (const std::string& header : headers) {
    HeaderSkeleton skeleton(stretches);
    // The ">" is added for the skeleton alone; FieldsOf gets the plain header without it. The
    // whole line arrives in one piece here, unlike the small pieces of the random test.
    skeleton.Add(">" + header);
    const HeaderSkeleton::Result result = skeleton.Finish(true);
    ASSERT_TRUE(result.skeleton);
    EXPECT_LT(result.header.size(), 400u);
    for (const HeaderStyle style :
         {HeaderStyle::GenBank, HeaderStyle::ProteinDataBank, HeaderStyle::UniProt}) {
      EXPECT_EQ(FieldsOf(result.header, style, stretches.get()), FieldsOf(header, style, nullptr));
    }
  }
}

}  // namespace
}  // namespace draveth
