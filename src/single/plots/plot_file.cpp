#include "single/plots/plot_file.hpp"

#include <QBuffer>
#include <QIODevice>

#include "single/plots/bmp_encoding.hpp"
#include "text/text_file.hpp"
#include "text/text_ops.hpp"

namespace draveth::plots {

namespace {

bool EndsWith(std::string_view path, std::string_view ending) {
  return path.size() >= ending.size() &&
         ToUpperAscii(path.substr(path.size() - ending.size())) == ending;
}

}  // namespace

std::optional<PlotFileType> PlotFileTypeOf(std::string_view path) {
  if (EndsWith(path, ".BMP")) return PlotFileType::kBmp;
  if (EndsWith(path, ".PNG")) return PlotFileType::kPng;
  return std::nullopt;
}

QByteArray EncodePlotFile(const QImage& image, PlotFileType type) {
  if (type == PlotFileType::kBmp) return EncodeBmp(image);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return {};
  return bytes;
}

void WritePlotFile(const std::string& path, const QImage& image) {
  const std::optional<PlotFileType> type = PlotFileTypeOf(path);
  if (!type) throw TextFileError(path, "the picture's name must end in .bmp or .png", true);
  const QByteArray bytes = EncodePlotFile(image, *type);
  if (bytes.isEmpty()) throw TextFileError(path, "the picture could not be encoded", true);
  WriteFileBytes(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace draveth::plots
