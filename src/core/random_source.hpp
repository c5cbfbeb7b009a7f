// The random source of the randomized test: xoshiro256** with unbiased bounded draws.
// Every shuffle gets a fresh generator: from the clock (mixed with the thread and a process-wide
// counter, so no two shuffles share a seed), or derived from an explicit seed and the
// (stream, index) pair, so that seeded runs repeat exactly whatever the thread count.
#pragma once

#include <cstdint>

namespace draveth {

class RandomSource {
 public:
  explicit RandomSource(std::uint64_t seed) noexcept;

  // A generator seeded from a high-resolution clock reading, the calling thread and a counter.
  static RandomSource FromClock() noexcept;

  // A generator for shuffle `index` of stream `stream` (e.g. a record number) under `seed`.
  static RandomSource FromSeed(std::uint64_t seed, std::uint64_t stream,
                               std::uint64_t index) noexcept;

  std::uint64_t Next() noexcept;

  // Uniform over 0 .. bound - 1 without modulo bias; bound >= 1.
  std::uint64_t Below(std::uint64_t bound) noexcept;

  // The same for bounds up to 2^32, using half a generator step per draw (the shuffles' case).
  std::uint32_t Below32(std::uint32_t bound) noexcept;

  // The four state words of a generator that has not drawn yet, for code that runs the same
  // generator elsewhere (the SIMD shuffle kernel runs one per vector lane). Draws made through
  // Below32 afterwards are not reflected: the half-step spare is not part of these words.
  const std::uint64_t* StateWords() const noexcept { return state_; }

 private:
  std::uint32_t Next32() noexcept;

  std::uint64_t state_[4];
  std::uint64_t spare_ = 0;  // the unused upper half of the last step, when haveSpare_
  bool haveSpare_ = false;
};

}  // namespace draveth
