// Text eight bytes at a time in a 64-bit word, for scans over long texts that look for a few
// byte values: loading a word and marking the bytes of one value without a loop per byte.
// Standard library only.
#pragma once

#include <bit>
#include <cstddef>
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

// Of the bytes whose high bit `marks` (not 0) has set, as BytesEqual gives them for a word
// from LoadWord: the index (0 .. 7) of the first in the text, and of the last.
inline std::size_t FirstMarkedByte(std::uint64_t marks) noexcept {
  const int bit = std::endian::native == std::endian::little ? std::countr_zero(marks)
                                                             : std::countl_zero(marks);
  return static_cast<std::size_t>(bit) / 8;
}
inline std::size_t LastMarkedByte(std::uint64_t marks) noexcept {
  const int bit = std::endian::native == std::endian::little ? 63 - std::countl_zero(marks)
                                                             : 63 - std::countr_zero(marks);
  return static_cast<std::size_t>(bit) / 8;
}

}  // namespace draveth
