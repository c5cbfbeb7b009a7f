// The gzip inflater gives zlib's bytes back for every way the compressed data can arrive
// (whole, in pieces, byte by byte, several members) and refuses damaged, cut and trailing data.
#include "text/gzip_inflate.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

namespace draveth {
namespace {

// One gzip member of `text`, written by zlib at `level`.
std::string Compress(const std::string& text, int level = 6) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib wrap the data in a gzip header and trailer instead of
  // its own format; 15 is the largest window, 32 KiB. A failed setup returns an empty string.
  if (deflateInit2(&z, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  // The bound is asked for after the setup, so it covers the chosen level and the gzip wrapper;
  // with that much room, a single deflate call with Z_FINISH can complete the member.
  std::string out(deflateBound(&z, text.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Returns whole records, so the text may run past `bytes` by part of the last one. The same seed
// gives the same text on each run.
std::string Fasta(std::size_t bytes, unsigned seed) {
  std::mt19937 random(seed);
  std::string text;
  for (int i = 0; text.size() < bytes; ++i) {
    text += ">sp|P" + std::to_string(i) + "| protein\n";
    for (int j = 0; j < 200; ++j) text += "ACDEFGHIKLMNPQRSTVWY"[random() % 20];
    text += '\n';
  }
  return text;
}

// Everything the inflater gives, fed `piece` compressed bytes per call, read `out` at a time.
std::string Inflate(const std::string& compressed, std::size_t piece, std::size_t out = 65536) {
  std::size_t at = 0;
  GzipInflate inflate([&](unsigned char* buffer, std::size_t capacity) {
    // The smallest of the three limits wins; once `at` reaches the end this is 0, which tells the
    // inflater that no more input will come.
    const std::size_t n = std::min({piece, capacity, compressed.size() - at});
    std::memcpy(buffer, compressed.data() + at, n);
    at += n;
    return n;
  });
  std::string text, block(out, '\0');
  while (const std::size_t n = inflate.Read(block.data(), block.size())) text.append(block, 0, n);
  // Reached only when no Read threw: the count must then include the last member's trailer too.
  EXPECT_EQ(inflate.CompressedBytesRead(), compressed.size());
  return text;
}

TEST(GzipInflate, GivesZlibsBytesHoweverTheDataArrives) {
  const std::string text = Fasta(3 << 20, 1);
  const std::string small = Fasta(5000, 2);
  // `piece` and `out` go to Inflate; a piece of 1 << 30 exceeds the input, so only the inflater's
  // capacity limits each call.
  struct Case {
    const char* what;
    std::string compressed, expected;
    std::size_t piece, out;
  } cases[] = {
      {"whole", Compress(text), text, 1 << 30, 1 << 20},
      {"level 1, small output blocks", Compress(text, 1), text, 1 << 30, 4096},
      {"level 9 in odd pieces", Compress(text, 9), text, 4093, 65536},
      {"byte by byte", Compress(small), small, 1, 7},
      {"three members", Compress(small) + Compress(text) + Compress(small), small + text + small,
       1 << 20, 65536},
      {"an empty member between two", Compress(small) + Compress("") + Compress(small),
       small + small, 3, 100},
      {"stored (level 0)", Compress(small, 0), small, 1 << 20, 65536},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Inflate(c.compressed, c.piece, c.out), c.expected) << c.what;
  }
}

TEST(GzipInflate, RefusesDamagedCutAndTrailingData) {
  const std::string good = Compress(Fasta(200000, 3));
  std::string flipped = good;
  // XOR with a nonzero mask changes each of the 16 bytes.
  for (std::size_t i = good.size() / 2; i < good.size() / 2 + 16; ++i) flipped[i] ^= 0x5A;
  std::string badCrc = good;
  // A member ends with four bytes of CRC-32 and four of length, low byte first: size - 6 falls in
  // the CRC, size - 2 in the length, where flipping the bit shifts the value by 65536.
  badCrc[good.size() - 6] ^= 1;
  std::string badLength = good;
  badLength[good.size() - 2] ^= 1;
  struct Case {
    const char* what;
    std::string compressed;
  } cases[] = {
      {"damaged deflate data", flipped},
      {"wrong CRC-32", badCrc},
      {"wrong length", badLength},
      {"cut in the middle", good.substr(0, good.size() / 2)},
      {"cut in the trailer", good.substr(0, good.size() - 3)},
      {"cut in the header", good.substr(0, 5)},
      {"a second member cut short", good + good.substr(0, 40)},
      {"trailing text after the member", good + "trailing"},
      {"not gzip at all", std::string(">sp|P1| plain text\nACDE\n")},
  };
  for (const Case& c : cases) {
    // With 13-byte pieces, the eight-byte trailer can be split between two calls.
    for (std::size_t piece : {std::size_t{1} << 20, std::size_t{13}}) {
      EXPECT_THROW(Inflate(c.compressed, piece), GzipDataError) << c.what << ", pieces " << piece;
    }
  }
}

TEST(GzipInflate, PassesTheSourcesErrorsThrough) {
  GzipInflate inflate(
      [](unsigned char*, std::size_t) -> std::size_t { throw std::runtime_error("disk on fire"); });
  char block[16];
  // The inner catch checks the message, then rethrows, since EXPECT_THROW fails if nothing leaves
  // the block.
  EXPECT_THROW(
      {
        try {
          inflate.Read(block, sizeof block);
        } catch (const std::runtime_error& error) {
          EXPECT_STREQ(error.what(), "disk on fire");
          throw;
        }
      },
      std::runtime_error);
}

}  // namespace
}  // namespace draveth
