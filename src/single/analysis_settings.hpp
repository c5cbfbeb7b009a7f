// Settings of one single-sequence analysis and the checks made on them before any scoring.
// Standard library only, no Qt.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace draveth {

inline constexpr int kMinStrandWindow = 7;  // accepted strand windows: 7 .. 19
inline constexpr int kMaxStrandWindow = 19;
inline constexpr char kStrandWindowMessage[] =
    "Inappropriate beta-strand window. Value must be > 6 and < 20.";

struct AnalysisSettings {
  int strandWindow = 10;  // W, 7 .. 19
  int hairpinWindow = 5;  // H, at least -W; L - 3W - H must not be negative
  bool useCisa = true;    // true: CISA columns, false: ABLA columns
};

// A setting that makes the analysis impossible; what() says which value and why.
class AnalysisSettingsError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

constexpr bool IsStrandWindowAccepted(int strandWindow) noexcept {
  return strandWindow >= kMinStrandWindow && strandWindow <= kMaxStrandWindow;
}

// The refusal text for a hairpin window below -W (its second strand window would start
// before the strand series), or nothing when H is acceptable for this W.
std::optional<std::string> HairpinWindowRefusal(int strandWindow, int hairpinWindow);

// Throws AnalysisSettingsError when L - 3W - H < 0: no hairpin position exists.
void CheckHairpinCount(int length, int strandWindow, int hairpinWindow);

// The whole decimal number in `text` (spaces around it and a sign allowed), or nothing when
// the text is not one or does not fit in an int: ParseWholeNumber after trimming the spaces.
std::optional<int> ParseIntegerText(std::string_view text);

// "'<text>' is not a valid integer value.": the conversion error of a window size box.
std::string NotAnIntegerMessage(std::string_view text);

}  // namespace draveth
