// The BMP file the Save button and `draveth analyze --plot` write: a 14-byte file header, a
// 40-byte information header, then uncompressed 24-bit rows from the bottom up, each padded to
// a multiple of four bytes.
#include "plots/bmp_encoding.hpp"

#include <cstdint>

namespace draveth::plots {

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kPixelsPerMetre = 3780;  // 96 dpi
constexpr std::uint32_t kUncompressed = 0;       // BI_RGB

void AppendLittleEndian(QByteArray& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

QByteArray EncodeBmp(const QImage& image) {
  if (image.isNull()) return {};
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  const auto width = static_cast<std::uint32_t>(rgb.width());
  const auto height = static_cast<std::uint32_t>(rgb.height());
  const std::uint32_t rowSize = (width * 3 + 3) / 4 * 4;
  const std::uint32_t pixelOffset = kFileHeaderSize + kInfoHeaderSize;
  const std::uint32_t imageSize = rowSize * height;

  QByteArray bytes;
  bytes.reserve(static_cast<qsizetype>(pixelOffset + imageSize));
  bytes.append("BM");
  AppendLittleEndian(bytes, pixelOffset + imageSize, 4);
  AppendLittleEndian(bytes, 0, 4);  // reserved
  AppendLittleEndian(bytes, pixelOffset, 4);

  AppendLittleEndian(bytes, kInfoHeaderSize, 4);
  AppendLittleEndian(bytes, width, 4);
  AppendLittleEndian(bytes, height, 4);  // positive: bottom-up rows
  AppendLittleEndian(bytes, 1, 2);       // planes
  AppendLittleEndian(bytes, 24, 2);      // bits per pixel
  AppendLittleEndian(bytes, kUncompressed, 4);
  AppendLittleEndian(bytes, imageSize, 4);
  AppendLittleEndian(bytes, kPixelsPerMetre, 4);
  AppendLittleEndian(bytes, kPixelsPerMetre, 4);
  AppendLittleEndian(bytes, 0, 4);  // colours used: none, no palette
  AppendLittleEndian(bytes, 0, 4);  // important colours: all

  // Pixel rows written in place: the padding bytes stay the zeros they were created as.
  bytes.append(QByteArray(static_cast<qsizetype>(imageSize), '\0'));
  auto* out = reinterpret_cast<unsigned char*>(bytes.data()) + pixelOffset;
  for (int y = rgb.height() - 1; y >= 0; --y, out += rowSize) {
    const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) {
      out[3 * x] = static_cast<unsigned char>(qBlue(row[x]));
      out[3 * x + 1] = static_cast<unsigned char>(qGreen(row[x]));
      out[3 * x + 2] = static_cast<unsigned char>(qRed(row[x]));
    }
  }
  return bytes;
}

}  // namespace draveth::plots
