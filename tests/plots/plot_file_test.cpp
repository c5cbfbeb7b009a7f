// Picture files: the type from the name's ending, and the bytes.
#include "plots/plot_file.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "plots/score_plots.hpp"

namespace draveth::plots {
namespace {

struct NameCase {
  const char* name;
  const char* path;
  // Empty when the name selects no picture type.
  std::optional<PlotFileType> type;
};

class PlotFileTypeTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(PlotFileTypeTest, FollowsTheEnding) {
  EXPECT_EQ(PlotFileTypeOf(GetParam().path), GetParam().type);
}

// Case is ignored and only the last ending counts, so plots.bmp.txt has no type, and plotsbmp has
// none for want of the dot. A .jpg name gives none either, although EncodePlotFile accepts kJpeg
// when it is passed directly.
INSTANTIATE_TEST_SUITE_P(
    Names, PlotFileTypeTest,
    ::testing::Values(NameCase{"Bmp", "plots.bmp", PlotFileType::kBmp},
                      NameCase{"BmpUpperCase", "dir/PLOTS.BMP", PlotFileType::kBmp},
                      NameCase{"Png", "out/plots.png", PlotFileType::kPng},
                      NameCase{"PngMixedCase", "plots.PnG", PlotFileType::kPng},
                      NameCase{"Jpeg", "plots.jpg", std::nullopt},
                      NameCase{"NoDot", "plotsbmp", std::nullopt},
                      NameCase{"BmpInTheMiddle", "plots.bmp.txt", std::nullopt},
                      NameCase{"Empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A 3 x 2 picture, byte for byte: the 14-byte file header, the 40-byte information header
// (24 bits, uncompressed, 3780 dots per metre), then the rows from the bottom up, each of 9
// bytes padded to 12, blue-green-red.
TEST(EncodePlotFileTest, BmpIsTheSaveButtonsBytes) {
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(Qt::white);
  // Opposite corners and three different channel values make a flipped row order or swapped red
  // and blue show up in the bytes.
  image.setPixel(0, 1, qRgb(10, 20, 30));
  image.setPixel(2, 0, qRgb(0, 128, 0));
  // The explicit length is needed because the data holds zero bytes, and without it QByteArray
  // would stop at the first one. The total 78 is 14 + 40 + 2 * 12 and appears in the header as 4e
  // 00 00 00; c4 0e is 0x0ec4, or 3780.
  const QByteArray expected(
      "\x42\x4d\x4e\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00"
      "\x00\x00\x03\x00\x00\x00\x02\x00\x00\x00\x01\x00\x18\x00\x00\x00"
      "\x00\x00\x18\x00\x00\x00\xc4\x0e\x00\x00\xc4\x0e\x00\x00\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x1e\x14\x0a\xff\xff\xff\xff\xff\xff\x00"
      "\x00\x00\xff\xff\xff\xff\xff\xff\x00\x80\x00\x00\x00\x00",
      78);
  EXPECT_EQ(EncodePlotFile(image, PlotFileType::kBmp), expected);
}

TEST(EncodePlotFileTest, PngReadsBackPixelForPixel) {
  const QImage composite = BuildComposite(DrawAxes(0), DrawAxes(6));
  const QByteArray bytes = EncodePlotFile(composite, PlotFileType::kPng);
  ASSERT_TRUE(bytes.startsWith("\x89PNG"));
  // PNG is lossless, so exact equality is fair; the conversion first brings the decoded picture to
  // the composite's format, which QImage's comparison also takes into account.
  EXPECT_EQ(QImage::fromData(bytes, "PNG").convertToFormat(QImage::Format_RGB32), composite);
}

TEST(EncodePlotFileTest, JpegReadsBackAtItsSize) {
  const QImage composite = BuildComposite(DrawAxes(0), DrawAxes(6));
  const QByteArray bytes = EncodePlotFile(composite, PlotFileType::kJpeg);
  ASSERT_TRUE(bytes.startsWith("\xff\xd8\xff"));
  // JPEG is lossy, so the size is compared and not the pixels.
  EXPECT_EQ(QImage::fromData(bytes, "JPEG").size(), composite.size());
}

// A null image yields an empty array for each of the three types, not a header without pixels.
TEST(EncodePlotFileTest, NullImageGivesNoBytes) {
  EXPECT_TRUE(EncodePlotFile(QImage(), PlotFileType::kPng).isEmpty());
  EXPECT_TRUE(EncodePlotFile(QImage(), PlotFileType::kJpeg).isEmpty());
  EXPECT_TRUE(EncodePlotFile(QImage(), PlotFileType::kBmp).isEmpty());
}

}  // namespace
}  // namespace draveth::plots
