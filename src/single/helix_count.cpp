#include "single/helix_count.hpp"

#include <algorithm>
#include <vector>

namespace draveth {
namespace {

constexpr std::size_t kHalfWindow = 9;   // 19-residue windows
constexpr std::size_t kMinimumSpan = 9;  // minima over nine slots

// Slot p: X[p], X[p-1] .. X[p-9], then X[p+1] .. X[p+9], in this order (the order fixes the
// rounding of the double sums).
std::vector<double> WindowSums(std::span<const double> x) {
  const std::size_t n = x.size();
  std::vector<double> sums(n - 8, 0.0);
  for (std::size_t p = kHalfWindow; p + 10 <= n; ++p) {
    double sum = 0.0;
    for (std::size_t j = 0; j <= kHalfWindow; ++j) sum += x[p - j];
    for (std::size_t j = 1; j <= kHalfWindow; ++j) sum += x[p + j];
    sums[p] = sum;
  }
  return sums;
}

}  // namespace

int CountPredictedHelices(std::span<const double> octanol) {
  const std::size_t n = octanol.size();
  if (n < 17) return 0;
  const std::vector<double> sums = WindowSums(octanol);
  double lowest = 0.0;
  std::size_t mark = 0;
  int helices = 0;
  for (std::size_t i = 0; i + 17 <= n; ++i) {
    const auto first = sums.begin() + static_cast<std::ptrdiff_t>(i);
    const double current = *std::min_element(first, first + kMinimumSpan);
    if (current < lowest) {
      lowest = current;
      mark = i + 9;
    }
    if (i >= mark + 8 && current < 0) {
      ++helices;
      lowest = 0.0;
    }
  }
  return helices;
}

}  // namespace draveth
