#include "plots/plot_file.hpp"

#include <QBuffer>
#include <QIODevice>

#include "plots/score_plots.hpp"
#include "text/text_file.hpp"
#include "text/text_ops.hpp"

namespace draveth::plots {

namespace {

constexpr int kJpegQuality = 95;  // lines and small text stay sharp
constexpr int kDotsPerMetreAt96Dpi = 3780;

QByteArray EncodeWithQt(const QImage& image, const char* format, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format, quality)) return {};
  return bytes;
}

// Qt writes a picture without alpha as uncompressed 24-bit rows from the bottom up, each
// padded to four bytes; the header's resolution is the picture's own, so it is set to 96 dpi.
QByteArray EncodeBmp(const QImage& image) {
  if (image.isNull()) return {};
  QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  rgb.setDotsPerMeterX(kDotsPerMetreAt96Dpi);
  rgb.setDotsPerMeterY(kDotsPerMetreAt96Dpi);
  return EncodeWithQt(rgb, "BMP", -1);
}

}  // namespace

QByteArray EncodePlotFile(const QImage& image, PlotFileType type) {
  switch (type) {
    case PlotFileType::kBmp:
      return EncodeBmp(image);
    case PlotFileType::kPng:
      return EncodeWithQt(image, "PNG", -1);
    case PlotFileType::kJpeg:
      return EncodeWithQt(image, "JPEG", kJpegQuality);
  }
  return {};
}

void WritePlotFile(const std::string& path, const QImage& image, PlotFileType type) {
  const QByteArray bytes = EncodePlotFile(image, type);
  if (bytes.isEmpty()) throw TextFileError(path, "the picture could not be encoded", true);
  WriteFileBytes(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void WritePlotFile(const std::string& path, const QImage& image) {
  const std::optional<PlotFileType> type = PlotFileTypeOf(path);
  if (!type) throw TextFileError(path, "the picture's name must end in .bmp or .png", true);
  WritePlotFile(path, image, *type);
}

}  // namespace draveth::plots
