// The picture types of the score plots, chosen by the file name's ending: those the command
// line writes, and those Pelk's Save button writes. No Qt: the command checks a name before
// it starts the plot program.
#pragma once

#include <optional>
#include <string_view>

namespace draveth::plots {

enum class PlotFileType { kBmp, kPng, kJpeg };

// kBmp for a name ending in ".bmp", kPng for ".png" (letters in either case); nothing for
// any other name, which the caller refuses.
std::optional<PlotFileType> PlotFileTypeOf(std::string_view path);

// The type Pelk's Save button writes for a chosen name, so that the contents match the name:
// kPng for ".png", kJpeg for ".jpg" or ".jpeg" (either case), kBmp for every other name.
PlotFileType SavedPlotFileType(std::string_view path);

}  // namespace draveth::plots
