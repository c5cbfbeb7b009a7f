// Line decoding as blocks arrive: per-line UTF-8 or Windows-1252, marks, line ends split
// between blocks, and input that is not text.
#include "text/line_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace draveth {
namespace {

using Lines = std::vector<std::string>;

// Decodes `bytes` fed in pieces of `piece` bytes (0: all at once).
Lines Decode(const std::string& bytes, std::size_t piece = 0) {
  Lines lines;
  LineDecoder decoder([&lines](std::string_view line) { lines.emplace_back(line); });
  if (piece == 0) piece = bytes.size() + 1;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    decoder.Feed(std::string_view(bytes).substr(at, piece));
  }
  decoder.Finish();
  return lines;
}

TEST(LineDecoder, EachLineIsUtf8WhenValidAndWindows1252Otherwise) {
  // One stray Windows-1252 byte changes its own line only.
  EXPECT_EQ(Decode(">caf\xC3\xA9 [Org]\n>caf\xE9\n>na\xC3\xAFve \x93q\x94\n"),
            (Lines{">caf\xC3\xA9 [Org]", ">caf\xC3\xA9",
                   ">na\xC3\x83\xC2\xAFve \xE2\x80\x9Cq\xE2\x80\x9D"}));
  // A UTF-8 sequence cut by the end of its line is not valid UTF-8.
  EXPECT_EQ(Decode("\xC3\n\xA9\n"), (Lines{"\xC3\x83", "\xC2\xA9"}));
  // After a UTF-8 byte-order mark the lines are decided the same way.
  EXPECT_EQ(Decode("\xEF\xBB\xBF\xC3\xA9\n\xE9"), (Lines{"\xC3\xA9", "\xC3\xA9"}));
}

// Only well-formed UTF-8 counts as UTF-8: surrogates, overlong forms, code points above
// U+10FFFF and cut sequences make the line Windows-1252, so that no invalid byte reaches a
// results file.
TEST(LineDecoder, Utf8ValidityByTheStandardsRules) {
  struct Case {
    std::string_view bytes;
    bool valid;
  };
  const Case cases[] = {
      {"plain ASCII", true},
      {"\xC2\x80", true},                   // U+0080, the lowest two-byte form
      {"\xDF\xBF", true},                   // U+07FF
      {"\xE0\xA0\x80", true},               // U+0800, the lowest three-byte form
      {"\xED\x9F\xBF", true},               // U+D7FF, just below the surrogates
      {"\xEE\x80\x80", true},               // U+E000, just above them
      {"\xEF\xBF\xBF", true},               // U+FFFF
      {"\xF0\x90\x80\x80", true},           // U+10000, the lowest four-byte form
      {"\xF4\x8F\xBF\xBF", true},           // U+10FFFF, the highest code point
      {"\xED\xA0\x80", false},              // U+D800, a high surrogate
      {"\xED\xBF\xBF", false},              // U+DFFF, a low surrogate
      {"\xED\xA0\xBD\xED\xB8\x80", false},  // a surrogate pair encoded one by one (CESU-8)
      {"\xC0\x80", false},                  // overlong NUL
      {"\xC1\xBF", false},                  // overlong U+007F
      {"\xE0\x9F\xBF", false},              // overlong U+07FF
      {"\xF0\x8F\xBF\xBF", false},          // overlong U+FFFF
      {"\xF4\x90\x80\x80", false},          // U+110000
      {"\xF5\x80\x80\x80", false},          // a lead byte only code points above U+10FFFF have
      {"\xF8\x88\x80\x80\x80", false},      // a five-byte form
      {"\x80", false},                      // a continuation byte without a lead byte
      {"\xFE\xFF", false},
      {"a\xC3", false},  // sequences cut by the end of the text
      {"a\xE2\x82", false},
      {"a\xF0\x9F\x98", false},
      {"\xC3\x41", false},  // a lead byte and then "A" instead of a continuation byte
      {"\xE2\x82\x41", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << testing::PrintToString(std::string(c.bytes));
    // A header line holding them is kept as it is, or read as Windows-1252.
    std::string windows1252 = ">";
    AppendCp1252AsUtf8(windows1252, c.bytes);
    EXPECT_EQ(Decode(">" + std::string(c.bytes) + "\n"),
              (Lines{c.valid ? ">" + std::string(c.bytes) : windows1252}))
        << testing::PrintToString(std::string(c.bytes));
  }
  // A surrogate's bytes read as Windows-1252: i with acute, no-break space, euro sign.
  EXPECT_EQ(Decode(">\xED\xA0\x80\n"), (Lines{">\xC3\xAD\xC2\xA0\xE2\x82\xAC"}));
}

// Windows-1252 bytes 0x80..0x9F are mostly letters and signs outside Latin-1; the five it
// leaves undefined keep their own code points. From 0xA0 on it is Latin-1.
TEST(LineDecoder, Windows1252HighBytesBecomeTheirCharacters) {
  std::string bytes;
  for (int c = 0x80; c <= 0xA0; ++c) bytes += static_cast<char>(c);
  bytes += "\xFF";
  const std::u8string expected =
      u8"€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F\u0090‘’“”•–—˜™š›œ\u009DžŸ\u00A0ÿ";
  EXPECT_EQ(Decode(bytes), (Lines{std::string(expected.begin(), expected.end())}));
}

// Every way of cutting the bytes into blocks gives the lines of the whole.
TEST(LineDecoder, BlockBoundariesChangeNothing) {
  const std::vector<std::string> inputs = {
      "a\r\nb\rc\nd\r\r\ne",
      "\xEF\xBB\xBF>x\r\nm\xC3\xA9\xE9\r",
      std::string("\xFF\xFE>\0a\0\r\0\n\0\x3D\xD8\x00\xDE\n\0", 16),  // with a surrogate pair
      std::string("\xFE\xFF\0>\0a\0\r\0\n\0b", 12),
      "caf\xC3\xA9 line one\nsecond \x80 line\n\nlast",
  };
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    const Lines whole = Decode(input);
    for (std::size_t piece = 1; piece <= 5; ++piece) EXPECT_EQ(Decode(input, piece), whole);
  }
  EXPECT_EQ(Decode("a\r\nb", 2), (Lines{"a", "b"}));  // the CR LF split between two blocks
}

// Lines longer than the piece size arrive in pieces, raw, with the whole line's validity at
// its end; put back together and transcoded where invalid, they are the lines decoded whole.
Lines DecodeInPieces(const std::string& bytes, std::size_t block, std::size_t pieceBytes) {
  Lines lines;
  std::string pieced;
  LineDecoder decoder([&lines](std::string_view line) { lines.emplace_back(line); });
  decoder.SetPieceSink(
      [&](std::string_view bytes, LineDecoder::PieceEnd end, bool validUtf8) {
        pieced.append(bytes);
        if (end == LineDecoder::PieceEnd::kMore) return;
        EXPECT_EQ(end, LineDecoder::PieceEnd::kLineEnd);
        EXPECT_EQ(validUtf8, IsValidUtf8(pieced)) << pieced;
        std::string line;
        if (validUtf8) {
          line = pieced;
        } else {
          AppendCp1252AsUtf8(line, pieced);
        }
        lines.push_back(line);
        pieced.clear();
      },
      pieceBytes);
  for (std::size_t at = 0; at < bytes.size(); at += block) {
    decoder.Feed(std::string_view(bytes).substr(at, block));
  }
  decoder.Finish();
  return lines;
}

TEST(LineDecoder, LongLinesInPiecesAreTheLinesWhole) {
  const std::vector<std::string> inputs = {
      "caf\xC3\xA9 \xE2\x82\xAC\xF0\x9F\x98\x80 long line\nshort\n\xC3\xA9\xC3\xA9\xC3\xA9\xC3",
      "bad \xE9 byte in a long line\r\nend \xC3\xA9 cut \xE2\x82",
      "\xED\xA0\x80 surrogate\n\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\n",
  };
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    const Lines whole = Decode(input);
    for (std::size_t block = 1; block <= 7; block += 3) {
      for (std::size_t pieceBytes = 1; pieceBytes <= 6; ++pieceBytes) {
        EXPECT_EQ(DecodeInPieces(input, block, pieceBytes), whole);
      }
    }
  }
}

TEST(LineDecoder, Utf16PairsAndLoneSurrogates) {
  EXPECT_EQ(Decode(std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6)), (Lines{"\xF0\x9F\x98\x80"}));
  EXPECT_EQ(Decode(std::string("\xFF\xFE\x3D\xD8x\0", 6)), (Lines{"\xEF\xBF\xBDx"}));
  EXPECT_EQ(Decode(std::string("\xFF\xFEx\0\x3D\xD8", 6)), (Lines{"x\xEF\xBF\xBD"}));
}

// The line scan skips plain bytes many at a time: a break, a high byte, a NUL or a control
// byte that is no break (a tab, before a break further on) at every position of a long line
// is seen where it is.
TEST(LineDecoder, SpecialBytesAtEveryPositionOfLongLines) {
  constexpr std::size_t kLength = 80;
  for (std::size_t at = 0; at < kLength; ++at) {
    SCOPED_TRACE(at);
    const std::string before(at, 'M');
    const std::string after(kLength - at, 'K');
    EXPECT_EQ(Decode(before + "\n" + after), (Lines{before, after}));
    EXPECT_EQ(Decode(before + "\r" + after), (Lines{before, after}));
    EXPECT_EQ(Decode(before + "\xE9" + after), (Lines{before + "\xC3\xA9" + after}));
    EXPECT_EQ(Decode(before + "\t" + after + "\nW"), (Lines{before + "\t" + after, "W"}));
    try {
      Decode(before + std::string(1, '\0') + after);
      ADD_FAILURE() << "accepted";
    } catch (const NotTextError& error) {
      EXPECT_TRUE(
          std::string(error.what())
              .starts_with("not a text file: NUL byte at byte offset " + std::to_string(at) + " "));
    }
  }
}

TEST(LineDecoder, NulOutsideUtf16IsNotText) {
  for (const std::string& bytes :
       {std::string(">a\nb\0c", 6), std::string("\0\0\0\0", 4), std::string(">\0a\0", 4)}) {
    try {
      Decode(bytes, 2);
      ADD_FAILURE() << "accepted";
    } catch (const NotTextError& error) {
      EXPECT_TRUE(
          std::string(error.what()).starts_with("not a text file: NUL byte at byte offset "));
      EXPECT_NE(std::string(error.what()).find("UTF-16 text needs a byte-order mark"),
                std::string::npos);
    }
  }
  try {
    Decode(std::string("ab\nc\0", 5));
  } catch (const NotTextError& error) {
    EXPECT_EQ(std::string(error.what()),
              "not a text file: NUL byte at byte offset 4 (UTF-16 text needs a byte-order mark)");
  }
  // In UTF-16 a NUL byte is half of a character.
  EXPECT_EQ(Decode(std::string("\xFE\xFF\0a", 4)), (Lines{"a"}));
}

}  // namespace
}  // namespace draveth
