#include "core/number_format.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

namespace draveth {

namespace {

std::string WithSeparator(const char* begin, const char* end, char decimalSeparator) {
  std::string text(begin, end);
  if (decimalSeparator != '.') {
    for (char& c : text) {
      if (c == '.') c = decimalSeparator;
    }
  }
  return text;
}

#if defined(__cpp_lib_to_chars)

// Both precisions print the exact binary value rounded to the digits asked for, so a double
// gives the same text through either.
template <typename Real>
std::string Fixed(Real value, int decimals, char decimalSeparator) {
  // Large enough for any long double in fixed notation (up to ~4933 integer digits). Left
  // uninitialised: to_chars writes every character that is read back, and clearing 5 KB per
  // number cost more than the formatting of a score list.
  std::array<char, 5120> buffer;
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, decimals);
  return WithSeparator(buffer.data(), result.ptr, decimalSeparator);
}

template <typename Real>
std::string General(Real value, int significantDigits, char decimalSeparator) {
  std::array<char, 128> buffer;
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::general, significantDigits);
  return WithSeparator(buffer.data(), result.ptr, decimalSeparator);
}

#else

// A standard library without floating-point to_chars (the WebAssembly one): its printf is
// exact too (the binary value rounded to the digits asked for, ties to even), and to_chars is
// defined as printf in the C locale, which is the only locale such a build ever has.
template <typename Real>
std::string Printed(const char* format, Real value, int digits, char decimalSeparator) {
  std::array<char, 5120> buffer;
  const int length =
      std::snprintf(buffer.data(), buffer.size(), format, digits, static_cast<long double>(value));
  const std::size_t kept = length < 0 ? 0 : std::min<std::size_t>(length, buffer.size() - 1);
  return WithSeparator(buffer.data(), buffer.data() + kept, decimalSeparator);
}

template <typename Real>
std::string Fixed(Real value, int decimals, char decimalSeparator) {
  return Printed("%.*Lf", value, decimals, decimalSeparator);
}

template <typename Real>
std::string General(Real value, int significantDigits, char decimalSeparator) {
  return Printed("%.*Lg", value, significantDigits, decimalSeparator);
}

#endif

}  // namespace

std::string FormatFixed(long double value, int decimals, char decimalSeparator) {
  return Fixed(value, decimals, decimalSeparator);
}

std::string FormatFixed(double value, int decimals, char decimalSeparator) {
  return Fixed(value, decimals, decimalSeparator);
}

std::string FormatGeneral(long double value, int significantDigits, char decimalSeparator) {
  return General(value, significantDigits, decimalSeparator);
}

std::string FormatGeneral(double value, int significantDigits, char decimalSeparator) {
  return General(value, significantDigits, decimalSeparator);
}

}  // namespace draveth
