// The analyzer's per-window strand list and per-position hairpin list. Standard library only.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace draveth {

// One line per strand value i: the W residues from position i + 1, a tab, the window centre
// (W + 1) / 2 + i with one decimal, a tab, the value with two decimals.
std::vector<std::string> StrandList(std::string_view sequence, std::span<const double> strand,
                                    int strandWindow, char decimalSeparator);

// One line per hairpin value i: the centre (W + 1) / 2 + (2W + H) / 2 + i in its shortest form
// (18, 16.5), a tab, the value with two decimals.
std::vector<std::string> HairpinList(std::span<const double> hairpin, int strandWindow,
                                     int hairpinWindow, char decimalSeparator);

}  // namespace draveth
