// The picture files the command line writes: the file type chosen by the name's ending, and the
// file's bytes (written with WriteFileBytes, so a failed write leaves an existing file intact).
#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>
#include <string>
#include <string_view>

#include "single/plot_file_type.hpp"

namespace draveth::plots {

// The file's bytes: EncodeBmp's bytes (the Save button's file) or a PNG. Empty for a null
// image or a picture that could not be encoded.
QByteArray EncodePlotFile(const QImage& image, PlotFileType type);

// Writes `image` to `path` in the type its ending names, through WriteFileBytes (an existing
// file survives a failed write). Throws TextFileError naming the file when the ending is
// neither ".bmp" nor ".png", the picture cannot be encoded, or the file cannot be written.
void WritePlotFile(const std::string& path, const QImage& image);

}  // namespace draveth::plots
