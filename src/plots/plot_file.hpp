// The picture files of the plots: the file type chosen by the name's ending, and the file's
// bytes (written with WriteFileBytes, so a failed write leaves an existing file intact).
#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>
#include <string>
#include <string_view>

#include "single/plot_file_type.hpp"

namespace draveth::plots {

// The file's bytes: an uncompressed 24-bit BMP (bottom-up rows, 96 dpi), a PNG, or a JPEG of
// quality 95. Empty for a null image or a picture that could not be encoded.
QByteArray EncodePlotFile(const QImage& image, PlotFileType type);

// Writes `image` to `path` as `type`, through WriteFileBytes (an existing file survives a
// failed write). Throws TextFileError naming the file when the picture cannot be encoded or
// the file cannot be written.
void WritePlotFile(const std::string& path, const QImage& image, PlotFileType type);

// As above, in the type that PlotFileTypeOf gives; also throws TextFileError when the ending
// is neither ".bmp" nor ".png".
void WritePlotFile(const std::string& path, const QImage& image);

}  // namespace draveth::plots
