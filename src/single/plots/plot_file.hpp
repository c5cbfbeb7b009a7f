// The picture files of the plots: the file type chosen by the name's ending, and the file's
// bytes (written with WriteFileBytes, so a failed write leaves an existing file intact).
#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>
#include <string>
#include <string_view>

namespace draveth::plots {

enum class PlotFileType { kBmp, kPng, kJpeg };

// The command line's types: kBmp for a name ending in ".bmp", kPng for ".png" (letters in
// either case); nothing for any other name, which the caller refuses.
std::optional<PlotFileType> PlotFileTypeOf(std::string_view path);

// The type Pelk's Save button writes for a chosen name, so that the contents match the name:
// kPng for ".png", kJpeg for ".jpg" or ".jpeg" (either case), kBmp for every other name.
PlotFileType SavedPlotFileType(std::string_view path);

// The file's bytes: EncodeBmp's bytes, a PNG, or a JPEG of quality 95. Empty for a null image
// or a picture that could not be encoded.
QByteArray EncodePlotFile(const QImage& image, PlotFileType type);

// Writes `image` to `path` as `type`, through WriteFileBytes (an existing file survives a
// failed write). Throws TextFileError naming the file when the picture cannot be encoded or
// the file cannot be written.
void WritePlotFile(const std::string& path, const QImage& image, PlotFileType type);

// As above, in the type that PlotFileTypeOf gives; also throws TextFileError when the ending
// is neither ".bmp" nor ".png".
void WritePlotFile(const std::string& path, const QImage& image);

}  // namespace draveth::plots
