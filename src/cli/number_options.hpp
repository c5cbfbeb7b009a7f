// Whole numbers on the command line. A number option takes exactly the whole numbers of its
// range as ParseWholeNumber (text/text_ops.hpp) reads them, and nothing else: no blanks, no
// fraction, no exponent, no trailing text, no empty value. A refusal names the option and its
// range on one line. (The windows keep their own box conversions; the command line applies
// them only where it shares the window's message.)
#pragma once

#include <string>
#include <string_view>

namespace draveth::cli {

// "<option>: must be a whole number from <range>, not '<text>'" (`text` through OneLine). `range`
// reads e.g. "1 to 4096".
std::string NumberRefusal(std::string_view option, std::string_view range, std::string_view text);

// `text` with its control characters shown as '?', for a message that stays one line.
std::string OneLine(std::string_view text);

// The seed's range in messages.
inline constexpr std::string_view kSeedRange = "0 to 18446744073709551615";

}  // namespace draveth::cli
