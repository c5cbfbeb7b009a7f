/*
 * Generates random numbers with xoshiro256**: SplitMix expands a 64-bit seed into the state, Next
 * advances it, and the Below functions map its output to a range without bias. Each draw changes
 * the source without locking, so threads need sources of their own, and the order of calls decides
 * the values.
 */
#include "core/random_source.hpp"

#include <chrono>
#include <functional>
#include <thread>

namespace draveth {

namespace {

__extension__ typedef unsigned __int128 Uint128;

std::uint64_t SplitMix(std::uint64_t& x) noexcept {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Works on a copy, so the caller's value is not advanced; it scatters neighbouring inputs such as
// counts 0 and 1.
std::uint64_t Mix(std::uint64_t x) noexcept {
  return SplitMix(x);
}

constexpr std::uint64_t RotateLeft(std::uint64_t x, int k) noexcept {
  return (x << k) | (x >> (64 - k));
}

}  // namespace

RandomSource::RandomSource(std::uint64_t seed) noexcept {
  std::uint64_t x = seed;
  // An all-zero state would yield zeros forever. x differs at each step and SplitMix maps distinct
  // x to distinct words, so at most one word is zero.
  for (auto& word : state_) word = SplitMix(x);
}

RandomSource RandomSource::FromClock() noexcept {
  // Two shuffles started within the clock's resolution on the same thread still differ by
  // the counter; two threads at the same instant differ by their ids. The counter is per
  // thread, so parallel shuffles do not contend for one cache line.
  thread_local std::uint64_t counter = 0;
  const auto ticks = static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
  const auto thread =
      static_cast<std::uint64_t>(std::hash<std::thread::id>{}(std::this_thread::get_id()));
  const std::uint64_t count = counter++;
  return RandomSource(Mix(ticks) ^ Mix(thread + 0x632BE59BD9B4E019ULL) ^
                      Mix(count + 0xA5A5A5A5ULL));
}

RandomSource RandomSource::FromSeed(std::uint64_t seed, std::uint64_t stream,
                                    std::uint64_t index) noexcept {
  return RandomSource(Mix(Mix(seed) ^ Mix(stream + 0x6A09E667F3BCC909ULL)) ^
                      Mix(index + 0xBB67AE8584CAA73BULL));
}

std::uint64_t RandomSource::Next() noexcept {
  const std::uint64_t result = RotateLeft(state_[1] * 5, 7) * 9;
  // Taken before state_[1] changes below; the order of these updates is part of the generator.
  const std::uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = RotateLeft(state_[3], 45);
  return result;
}

std::uint64_t RandomSource::Below(std::uint64_t bound) noexcept {
  // Multiply-and-shift with rejection of the few low products that would favour some results.
  Uint128 product = static_cast<Uint128>(Next()) * bound;
  auto low = static_cast<std::uint64_t>(product);
  if (low < bound) {
    // This is 2^64 mod bound, through unsigned wrap. It is below bound, so the slow division is
    // needed only when low < bound. A bound of 0 never gets here and returns 0.
    const std::uint64_t threshold = (0 - bound) % bound;
    while (low < threshold) {
      product = static_cast<Uint128>(Next()) * bound;
      low = static_cast<std::uint64_t>(product);
    }
  }
  return static_cast<std::uint64_t>(product >> 64);
}

// Splits one Next() over two calls, low half first, then high half.
std::uint32_t RandomSource::Next32() noexcept {
  if (haveSpare_) {
    haveSpare_ = false;
    return static_cast<std::uint32_t>(spare_ >> 32);
  }
  spare_ = Next();
  haveSpare_ = true;
  return static_cast<std::uint32_t>(spare_);
}

std::uint32_t RandomSource::Below32(std::uint32_t bound) noexcept {
  std::uint64_t product = static_cast<std::uint64_t>(Next32()) * bound;
  auto low = static_cast<std::uint32_t>(product);
  if (low < bound) {
    // For bound 10 this is 2^32 mod 10 = 6, so low parts 0 to 5 are drawn again.
    const std::uint32_t threshold = (0u - bound) % bound;
    while (low < threshold) {
      product = static_cast<std::uint64_t>(Next32()) * bound;
      low = static_cast<std::uint32_t>(product);
    }
  }
  // With bound 10, a draw of 3000000000 gives the product 30000000000, whose high half is 6.
  return static_cast<std::uint32_t>(product >> 32);
}

}  // namespace draveth
