/*
 * Recognises unsupported compression by comparing the input's first bytes with a small table, and
 * words the refusal.
 */
#include "text/compressed_formats.hpp"

#include <array>

namespace draveth {

namespace {

struct ForeignFormat {
  std::string_view magic;
  const char* name;
};
// The xz magic is split into two literals because the hex escape would otherwise take in the digit
// 7.
constexpr std::array<ForeignFormat, 4> kForeignFormats = {{
    {"BZh", "bzip2"},
    {"\xFD"
     "7zXZ",
     "xz"},
    {"\x28\xB5\x2F\xFD", "zstd"},
    {"PK\x03\x04", "zip"},
}};

}  // namespace

const char* ForeignFormatOf(std::string_view head) {
  for (const ForeignFormat& foreign : kForeignFormats) {
    if (head.starts_with(foreign.magic)) return foreign.name;
  }
  return nullptr;
}

std::string ForeignFormatReason(const char* name) {
  return std::string("not a text file: ") + name +
         "-compressed data (only gzip and bgzip compression are read)";
}

}  // namespace draveth
