// The picture types the command line writes, chosen by the file name's ending. No Qt: the
// command checks a name before it starts the plot program.
#pragma once

#include <optional>
#include <string_view>

namespace draveth::plots {

enum class PlotFileType { kBmp, kPng };

// kBmp for a name ending in ".bmp", kPng for ".png" (letters in either case); nothing for
// any other name, which the caller refuses.
std::optional<PlotFileType> PlotFileTypeOf(std::string_view path);

}  // namespace draveth::plots
