/*
 * Encodes a plot completely in memory and touches the file only once the bytes exist, so a refused
 * name or a failed encoding leaves the disk alone.
 */
#include "single/plots/plot_file.hpp"

#include <QBuffer>
#include <QIODevice>

#include "single/plots/bmp_encoding.hpp"
#include "single/plots/score_plots.hpp"
#include "text/text_file.hpp"
#include "text/text_ops.hpp"

namespace draveth::plots {

QByteArray EncodePlotFile(const QImage& image, PlotFileType type) {
  if (type == PlotFileType::kBmp) return EncodeBmp(image);
  QByteArray bytes;
  // The buffer writes straight into `bytes`, which must therefore outlive it; declaring it after
  // `bytes` ensures that.
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return {};
  return bytes;
}

void WritePlotFile(const std::string& path, const QImage& image) {
  const std::optional<PlotFileType> type = PlotFileTypeOf(path);
  if (!type) throw TextFileError(path, "the picture's name must end in .bmp or .png", true);
  const QByteArray bytes = EncodePlotFile(image, *type);
  // EncodePlotFile reports failure only by an empty array, so without this test a failed encoding
  // would be written as an empty file.
  if (bytes.isEmpty()) throw TextFileError(path, "the picture could not be encoded", true);
  WriteFileBytes(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace draveth::plots
