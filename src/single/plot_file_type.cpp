/*
 * Picks a picture type by comparing the end of the path, in upper case, with fixed endings.
 */
#include "single/plot_file_type.hpp"

#include "text/text_ops.hpp"

namespace draveth::plots {

namespace {

bool EndsWith(std::string_view path, std::string_view ending) {
  // The length test must come first, or the unsigned subtraction would wrap for a short path.
  // `ending` must be given in upper case, since only the path is converted.
  return path.size() >= ending.size() &&
         ToUpperAscii(path.substr(path.size() - ending.size())) == ending;
}

}  // namespace

std::optional<PlotFileType> PlotFileTypeOf(std::string_view path) {
  if (EndsWith(path, ".BMP")) return PlotFileType::kBmp;
  if (EndsWith(path, ".PNG")) return PlotFileType::kPng;
  return std::nullopt;
}

PlotFileType SavedPlotFileType(std::string_view path) {
  if (EndsWith(path, ".PNG")) return PlotFileType::kPng;
  if (EndsWith(path, ".JPG") || EndsWith(path, ".JPEG")) return PlotFileType::kJpeg;
  return PlotFileType::kBmp;
}

}  // namespace draveth::plots
