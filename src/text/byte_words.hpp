// Text eight bytes at a time in a 64-bit word, for scans over long texts that look for a few
// byte values: loading a word and marking the bytes of one value without a loop per byte.
// Standard library only.
#pragma once

#include <cstdint>
#include <cstring>

namespace draveth {

// The high bit of every byte: a byte from 0x80 on has it set.
inline constexpr std::uint64_t kByteTops = 0x8080808080808080ULL;

// The 8 bytes from `p` (any alignment); on a little-endian machine the first is the lowest.
inline std::uint64_t LoadWord(const void* p) noexcept {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The high bit of each byte of `word` that equals `byte`, and no other bit: exact, since no
// carry crosses from one byte into the next.
inline std::uint64_t BytesEqual(std::uint64_t word, unsigned char byte) noexcept {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  const std::uint64_t x = word ^ (kOnes * byte);
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

}  // namespace draveth
