// Number formatting that never consults the C locale: the decimal separator is a parameter
// ('.' for files and the command line, the user's separator in windows). No digit grouping.
#pragma once

#include <string>

namespace draveth {

// Fixed number of decimals, like "%.3f": the exact binary value rounded to `decimals`
// places, an exact tie going to the even digit. `decimals` 0 gives no separator.
// A negative value that rounds to zero keeps its sign ("-0.00"), as "%.2f" does.
std::string FormatFixed(long double value, int decimals, char decimalSeparator = '.');
// The same text for a double (or a float): formatted without going through extended precision,
// which the standard library can only print by way of printf, about ten times slower.
std::string FormatFixed(double value, int decimals, char decimalSeparator = '.');

// Shortest general form with at most `significantDigits` significant digits, no trailing
// zeros and no separator for a whole number (like "%.15g" without an exponent for the
// magnitudes Draveth writes): 5.27 -> "5.27", 60 -> "60", 16.5 -> "16.5".
std::string FormatGeneral(long double value, int significantDigits = 15,
                          char decimalSeparator = '.');
std::string FormatGeneral(double value, int significantDigits = 15, char decimalSeparator = '.');

}  // namespace draveth
