// The BMP bytes the Save button and the command line write: header fields (96 dpi), an
// uncompressed bottom-up pixel array, and a file that reads back pixel for pixel.
#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <string>
#include <vector>

#include "plots/plot_file.hpp"
#include "plots/score_plots.hpp"

namespace draveth::plots {
namespace {

std::uint32_t ReadLittleEndian(const QByteArray& bytes, int offset, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = (value << 8) | static_cast<std::uint8_t>(bytes.at(offset + i));
  }
  return value;
}

QByteArray EncodeBmp(const QImage& image) {
  return EncodePlotFile(image, PlotFileType::kBmp);
}

QImage SampleComposite() {
  std::vector<PlotPoint> strand;
  std::vector<PlotPoint> hairpin;
  for (int i = 0; i < 90; ++i) strand.push_back(StrandPoint(i, (i % 7) - 2.0, 10, 100));
  for (int i = 0; i < 65; ++i) hairpin.push_back(HairpinPoint(i, (i % 5) + 4.0, 10, 5, 100));
  return RenderAnalysisComposite(100, strand, hairpin, 31.4159L, '.');
}

struct HeaderField {
  const char* name;
  int offset;
  int size;
  std::uint32_t value;
};

class BmpHeaderTest : public ::testing::TestWithParam<HeaderField> {};

TEST_P(BmpHeaderTest, HoldsTheCompositeDescription) {
  static const QByteArray bytes = EncodeBmp(SampleComposite());
  const HeaderField& field = GetParam();
  EXPECT_EQ(ReadLittleEndian(bytes, field.offset, field.size), field.value);
}

// 560 x 350 at 24 bits: rows of 1680 bytes (already a multiple of 4), 588,000 pixel bytes.
INSTANTIATE_TEST_SUITE_P(
    Composite, BmpHeaderTest,
    ::testing::Values(HeaderField{"Signature", 0, 2, 0x4D42},  // "BM"
                      HeaderField{"FileSize", 2, 4, 54 + 588000}, HeaderField{"Reserved", 6, 4, 0},
                      HeaderField{"PixelOffset", 10, 4, 54},
                      HeaderField{"InfoHeaderSize", 14, 4, 40}, HeaderField{"Width", 18, 4, 560},
                      HeaderField{"HeightBottomUp", 22, 4, 350}, HeaderField{"Planes", 26, 2, 1},
                      HeaderField{"BitsPerPixel", 28, 2, 24}, HeaderField{"Uncompressed", 30, 4, 0},
                      HeaderField{"ImageSize", 34, 4, 588000},
                      HeaderField{"HorizontalResolution96Dpi", 38, 4, 3780},
                      HeaderField{"VerticalResolution96Dpi", 42, 4, 3780},
                      HeaderField{"NoPalette", 46, 4, 0},
                      HeaderField{"AllColoursImportant", 50, 4, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EncodeBmpTest, FileSizeMatchesTheBytes) {
  const QByteArray bytes = EncodeBmp(SampleComposite());
  EXPECT_EQ(bytes.size(), 54 + 588000);
}

TEST(EncodeBmpTest, ReadsBackPixelForPixel) {
  const QImage composite = SampleComposite();
  const QImage decoded = QImage::fromData(EncodeBmp(composite), "BMP");
  ASSERT_FALSE(decoded.isNull());
  EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB32), composite);
}

// 3 x 2 pixels: rows of 9 bytes padded to 12, the bottom row first, blue-green-red order.
TEST(EncodeBmpTest, PadsRowsAndStoresThemBottomUp) {
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(Qt::white);
  image.setPixel(0, 1, qRgb(10, 20, 30));
  image.setPixel(2, 0, qRgb(0, 128, 0));
  const QByteArray bytes = EncodeBmp(image);
  ASSERT_EQ(bytes.size(), 54 + 2 * 12);
  EXPECT_EQ(ReadLittleEndian(bytes, 34, 4), 24u);
  EXPECT_EQ(bytes.mid(54, 3), QByteArray("\x1e\x14\x0a", 3));      // (0, 1)
  EXPECT_EQ(bytes.mid(63, 3), QByteArray(3, '\0'));                // padding
  EXPECT_EQ(bytes.mid(66 + 6, 3), QByteArray("\x00\x80\x00", 3));  // (2, 0)
  EXPECT_EQ(QImage::fromData(bytes, "BMP").convertToFormat(QImage::Format_RGB32), image);
}

TEST(EncodeBmpTest, NullImageGivesNoBytes) {
  EXPECT_TRUE(EncodeBmp(QImage()).isEmpty());
}

// The way the window's Save and the command line write the file: its header says 96 dpi, and
// it reads back as the composite.
TEST(EncodeBmpTest, WrittenFileReadsBackAsTheComposite) {
  const QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.filePath(QStringLiteral("plots.bmp")).toStdString();
  const QImage composite = SampleComposite();
  WritePlotFile(path, composite, PlotFileType::kBmp);
  QFile written(QString::fromStdString(path));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QByteArray bytes = written.readAll();
  EXPECT_EQ(bytes, EncodeBmp(composite));
  EXPECT_EQ(ReadLittleEndian(bytes, 38, 4), 3780u);
  EXPECT_EQ(ReadLittleEndian(bytes, 42, 4), 3780u);
  const QImage reread(QString::fromStdString(path), "BMP");
  ASSERT_FALSE(reread.isNull());
  EXPECT_EQ(reread.convertToFormat(QImage::Format_RGB32), composite);
  EXPECT_EQ(qRound(reread.dotsPerMeterX() * 0.0254), 96);
}

// Any picture the plots may hand over is written as the same 24-bit, 96 dpi file: with alpha
// or without, 32 or 24 bits per pixel in memory, whatever resolution it carries (a picture
// takes the resolution of the screen it was made for).
TEST(EncodeBmpTest, EveryInputFormatGivesTheSameFile) {
  const QImage composite = SampleComposite();
  const QByteArray expected = EncodeBmp(composite);
  for (const QImage::Format format :
       {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888}) {
    EXPECT_EQ(EncodeBmp(composite.convertToFormat(format)), expected) << "format " << format;
  }
  QImage at144Dpi = composite;
  at144Dpi.setDotsPerMeterX(5669);
  at144Dpi.setDotsPerMeterY(5669);
  EXPECT_EQ(EncodeBmp(at144Dpi), expected);
}

}  // namespace
}  // namespace draveth::plots
