#include "single/p_value.hpp"

#include <cmath>
#include <numbers>

#include "core/number_format.hpp"
#include "core/randomized_score.hpp"

namespace draveth {
namespace {

// exp() at every step would dominate the analysis (a million calls); the ratio of
// consecutive terms is a running product instead, anchored afresh every kAnchorInterval
// steps so that the rounding drift stays far below the six printed decimals.
constexpr std::int64_t kAnchorInterval = 4096;

long double Density(long double x) {
  return std::exp(-x * x / 2) / std::sqrt(2 * std::numbers::pi_v<long double>);
}

}  // namespace

std::int64_t IntegrationSteps(std::int64_t zHundredths) {
  if (zHundredths >= 450) return kMaxIntegrationSteps;
  // z / 4.5 * 1e6 = zHundredths * 20000 / 9; never a tie, since 9 never divides 2 * that.
  const std::int64_t scaled = zHundredths * 20000;
  const std::int64_t quotient = scaled / 9;
  const std::int64_t remainder = scaled % 9;
  return remainder * 2 > 9 ? quotient + 1 : quotient;
}

long double RectangleTailProbability(long double z, std::int64_t steps) {
  const long double width = z / static_cast<long double>(steps);
  const long double d2 = width * width;
  const long double stepFactor = std::exp(-d2);  // ratio of consecutive ratios
  long double sum = 0;
  long double term = 0;   // phi(k width)
  long double ratio = 0;  // phi((k + 1) width) / phi(k width) = exp(-(2k + 1) d2 / 2)
  for (std::int64_t k = 0; k <= steps; ++k) {
    if (k % kAnchorInterval == 0) {
      const long double kk = static_cast<long double>(k);
      term = Density(kk * width);
      ratio = std::exp(-(2 * kk + 1) * d2 / 2);
    }
    sum += term * width;
    term *= ratio;
    ratio *= stepFactor;
  }
  return std::fabs(1 - 2 * sum);
}

std::string PValueText(std::int64_t zHundredths, char decimalSeparator) {
  if (!IsSignificant(zHundredths)) return kNotSignificantText;
  const long double z = static_cast<long double>(zHundredths) / 100;
  const long double p = RectangleTailProbability(z, IntegrationSteps(zHundredths));
  return "P = " + FormatFixed(p, 6, decimalSeparator);
}

}  // namespace draveth
