// The token that stands for a long stretch of text in the skeletons of the sequence tally and
// of long header lines: the byte 0x01 and the stretch's index in eleven digits (bytes 0x02
// to 0x09, base 8). No rule of the cleaning or of the header fields looks at these bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace draveth {

inline constexpr char kStretchMark = '\x01';
inline constexpr std::size_t kStretchTokenBytes = 12;

inline void AppendStretchToken(std::string& text, std::size_t index) {
  char token[kStretchTokenBytes];
  token[0] = kStretchMark;
  for (std::size_t d = kStretchTokenBytes - 1; d >= 1; --d) {
    token[d] = static_cast<char>('\x02' + static_cast<char>(index % 8));
    index /= 8;
  }
  text.append(token, kStretchTokenBytes);
}

// The index of the token that starts at text[0] (which is kStretchMark).
inline std::size_t StretchTokenIndex(std::string_view text) {
  std::size_t index = 0;
  for (std::size_t d = 1; d < kStretchTokenBytes; ++d) {
    index = index * 8 + static_cast<std::size_t>(text[d] - '\x02');
  }
  return index;
}

}  // namespace draveth
