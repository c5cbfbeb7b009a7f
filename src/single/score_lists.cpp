/*
 * Builds the text lines of the two score lists, one for each value and in the order of the series,
 * adding the index to the centre of the first window.
 */
#include "single/score_lists.hpp"

#include "core/number_format.hpp"

namespace draveth {

// The centres are single-precision values: halves of whole numbers up to a few thousand,
// which a float holds exactly.

std::vector<std::string> StrandList(std::string_view sequence, std::span<const double> strand,
                                    int strandWindow, char decimalSeparator) {
  std::vector<std::string> lines;
  lines.reserve(strand.size());
  // For W = 10 the first centre is 5.5, then 6.5, 7.5 and so on; the division must be in floating
  // point to keep the half.
  const float firstCentre = static_cast<float>(strandWindow + 1) / 2.0f;
  const auto width = static_cast<std::size_t>(strandWindow);
  for (std::size_t i = 0; i < strand.size(); ++i) {
    const float centre = firstCentre + static_cast<float>(i);
    // substr shortens a window that runs past the end but throws once i exceeds the sequence
    // length, so `strand` must come from this same sequence.
    std::string line(sequence.substr(i, width));
    line += '\t';
    line += FormatFixed(centre, 1, decimalSeparator);
    line += '\t';
    line += FormatFixed(strand[i], 2, decimalSeparator);
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> HairpinList(std::span<const double> hairpin, int strandWindow,
                                     int hairpinWindow, char decimalSeparator) {
  std::vector<std::string> lines;
  lines.reserve(hairpin.size());
  // For W = 10 and H = 5 this is 5.5 + 12.5 = 18; with H = 2 it is 5.5 + 11 = 16.5. Two halves can
  // make a whole number, hence the general format below.
  const float firstCentre = static_cast<float>(strandWindow + 1) / 2.0f +
                            static_cast<float>(2 * strandWindow + hairpinWindow) / 2.0f;
  for (std::size_t i = 0; i < hairpin.size(); ++i) {
    const float centre = firstCentre + static_cast<float>(i);
    lines.push_back(FormatGeneral(centre, 15, decimalSeparator) + '\t' +
                    FormatFixed(hairpin[i], 2, decimalSeparator));
  }
  return lines;
}

}  // namespace draveth
