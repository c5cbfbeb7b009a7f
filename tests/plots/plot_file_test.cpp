// Picture files: the type from the name's ending, and the bytes.
#include "plots/plot_file.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "plots/bmp_encoding.hpp"
#include "plots/score_plots.hpp"

namespace draveth::plots {
namespace {

struct NameCase {
  const char* name;
  const char* path;
  std::optional<PlotFileType> type;
};

class PlotFileTypeTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(PlotFileTypeTest, FollowsTheEnding) {
  EXPECT_EQ(PlotFileTypeOf(GetParam().path), GetParam().type);
}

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

TEST(EncodePlotFileTest, BmpIsTheSaveButtonsBytes) {
  const QImage composite = BuildComposite(DrawAxes(0), DrawAxes(6));
  EXPECT_EQ(EncodePlotFile(composite, PlotFileType::kBmp), EncodeBmp(composite));
}

TEST(EncodePlotFileTest, PngReadsBackPixelForPixel) {
  const QImage composite = BuildComposite(DrawAxes(0), DrawAxes(6));
  const QByteArray bytes = EncodePlotFile(composite, PlotFileType::kPng);
  ASSERT_TRUE(bytes.startsWith("\x89PNG"));
  EXPECT_EQ(QImage::fromData(bytes, "PNG").convertToFormat(QImage::Format_RGB32), composite);
}

TEST(EncodePlotFileTest, JpegReadsBackAtItsSize) {
  const QImage composite = BuildComposite(DrawAxes(0), DrawAxes(6));
  const QByteArray bytes = EncodePlotFile(composite, PlotFileType::kJpeg);
  ASSERT_TRUE(bytes.startsWith("\xff\xd8\xff"));
  EXPECT_EQ(QImage::fromData(bytes, "JPEG").size(), composite.size());
}

TEST(EncodePlotFileTest, NullImageGivesNoBytes) {
  EXPECT_TRUE(EncodePlotFile(QImage(), PlotFileType::kPng).isEmpty());
  EXPECT_TRUE(EncodePlotFile(QImage(), PlotFileType::kJpeg).isEmpty());
  EXPECT_TRUE(EncodePlotFile(QImage(), PlotFileType::kBmp).isEmpty());
}

}  // namespace
}  // namespace draveth::plots
