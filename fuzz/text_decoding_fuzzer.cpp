// Decoding of input files: byte-order marks (UTF-8, UTF-16 LE/BE), UTF-8 or Windows-1252
// without one, and the three kinds of line ends. Every line must come out as valid UTF-8 without
// a line-break character (checked for structure: lead bytes and continuation bytes).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "text/line_decoder.hpp"
#include "text/text_file.hpp"

namespace {

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    if (c < 0x80) {
      extra = 0;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
    } else {
      return false;
    }
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  try {
    lines = draveth::DecodeTextLines(bytes);
  } catch (const draveth::NotTextError&) {
    return 0;  // NUL bytes outside UTF-16 (or a NUL character): refused, as documented
  }
  for (const std::string& line : lines) {
    if (line.find_first_of("\r\n") != std::string::npos) std::abort();
    if (!IsValidUtf8(line)) std::abort();
  }
  return 0;
}
