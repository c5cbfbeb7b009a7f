// `draveth analyze --plot FILE` run as a program in a fresh folder, without a display: the
// picture file, the exit code, the messages, and what a refused or failed run leaves behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "support/pixel_probe.hpp"
#include "support/run_program.hpp"

namespace draveth::plots {
namespace {

using testing::CountInk;
using testing::CountNonWhite;
using testing::Ink;

// Runs the analysis with a picture option and judges the result by the file's bytes, its decoded
// pixels, the exit code and both output streams. The fixture owns a temporary folder in which the
// program runs, so the relative picture names passed to Analyze are the ones that Bytes and Write
// resolve through Path. Successful runs are checked for size, format and ink. Refused ones first
// get a file in the picture's place, whose bytes must come through unchanged.
const QString kOuterMembraneProtein =
    QStringLiteral(DRAVETH_TEST_DATA "/single_tmb_record.fasta");  // 505 residues

// The Qt counterpart of test_files::ProgramRun, which Analyze fills from the captured bytes; -1
// stands until a run has ended.
struct ProgramRun {
  int exitCode = -1;
  QString out;
  QString err;
};

class PlotOption : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

  QString Path(const QString& name) const { return folder_.filePath(name); }

  // Runs `draveth analyze --seed 7 ARGS` in the folder with no display and, unless `platform`
  // names one, no Qt platform.
  ProgramRun Analyze(const QStringList& args, const QString& platform = QString()) const {
    test_files::DravethCall call;
    call.args = {"analyze", "--seed", "7"};
    // The arguments travel as bytes in the file system's encoding, since some of them are file
    // names.
    for (const QString& arg : args) call.args.push_back(QFile::encodeName(arg).toStdString());
    call.folder = QFile::encodeName(folder_.path()).toStdString();
    // QT_QPA_PLATFORM is also in the set list when a platform is given, so the value reaches the
    // program only if removals are applied before settings.
    call.unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    if (!platform.isEmpty()) call.setEnvironment = {{"QT_QPA_PLATFORM", platform.toStdString()}};
    const test_files::ProgramRun finished = test_files::RunDraveth(call);
    ProgramRun run;
    run.exitCode = finished.exitCode;
    run.out = QString::fromStdString(finished.out);
    run.err = QString::fromStdString(finished.err);
    return run;
  }

  // A file that cannot be opened gives an empty array, so a missing picture fails the caller's
  // size or prefix check.
  QByteArray Bytes(const QString& name) const {
    QFile file(Path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Opening for writing alone truncates an earlier file. A failed ASSERT leaves only this helper;
  // the calling test goes on, marked as failed.
  void Write(const QString& name, const QByteArray& bytes) const {
    QFile file(Path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  QTemporaryDir folder_;
};

TEST_F(PlotOption, WritesTheCompositeAsAnUncompressedBmp) {
  const ProgramRun run =
      Analyze({QStringLiteral("--plot"), QStringLiteral("plots.bmp"), kOuterMembraneProtein});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(run.out.count(QLatin1Char('\n')), 5) << "the report still goes to standard output";
  EXPECT_FALSE(run.err.contains(QStringLiteral("QStandardPaths"))) << run.err.toStdString();

  const QByteArray bytes = Bytes(QStringLiteral("plots.bmp"));
  // 14 bytes of file header and 40 of info header, then three bytes a pixel: 54 + 588000 = 588054.
  // A row takes 560 * 3 = 1680 bytes, already a multiple of four, so BMP's row padding adds
  // nothing.
  ASSERT_EQ(bytes.size(), 54 + 560 * 350 * 3);
  EXPECT_TRUE(bytes.startsWith("BM"));
  EXPECT_EQ(bytes.at(28), 24);  // bits per pixel
  // The four bytes at offset 30 are the compression field, where zero means plain pixel rows.
  EXPECT_EQ(bytes.mid(30, 4), QByteArray(4, '\0')) << "uncompressed";

  const QImage picture = QImage::fromData(bytes, "BMP");
  ASSERT_EQ(picture.size(), QSize(560, 350));
  // The blue plot fills rows 1 to 173 and the green one rows 175 to 347, both in columns 1 to 544.
  // Row 174 between them and the 15 columns from 545 on must stay white, so a plot that is shifted
  // or drawn too large fails here.
  EXPECT_GT(CountInk(picture, QRect(1, 1, 544, 173), Ink::kBlue), 500);
  EXPECT_GT(CountInk(picture, QRect(1, 175, 544, 173), Ink::kGreen), 500);
  EXPECT_EQ(CountNonWhite(picture, QRect(0, 174, 560, 1)), 0);
  EXPECT_EQ(CountNonWhite(picture, QRect(545, 0, 15, 350)), 0);
}

// A platform that cannot start without a display must not abort the command.
TEST_F(PlotOption, IgnoresADisplayPlatformThatCannotStart) {
  // The xcb platform needs an X display, and Analyze has removed DISPLAY from the environment.
  const ProgramRun run =
      Analyze({QStringLiteral("--plot"), QStringLiteral("plots.bmp"), kOuterMembraneProtein},
              QStringLiteral("xcb"));
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(Bytes(QStringLiteral("plots.bmp")).size(), 54 + 560 * 350 * 3);
}

TEST_F(PlotOption, PngHoldsTheSamePicture) {
  ASSERT_EQ(Analyze({QStringLiteral("--plot"), QStringLiteral("plots.bmp"), kOuterMembraneProtein})
                .exitCode,
            0);
  // The ending in capitals also checks that the format is chosen without regard to case.
  const ProgramRun run =
      Analyze({QStringLiteral("--plot"), QStringLiteral("Plots.PNG"), kOuterMembraneProtein});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QByteArray png = Bytes(QStringLiteral("Plots.PNG"));
  ASSERT_TRUE(png.startsWith("\x89PNG"));
  // Both pictures are brought to one pixel format, so the comparison is about colours and not
  // about how each file type stores them.
  EXPECT_EQ(QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32),
            QImage::fromData(Bytes(QStringLiteral("plots.bmp")), "BMP")
                .convertToFormat(QImage::Format_RGB32));
}

TEST_F(PlotOption, OverwritesAnEarlierPicture) {
  Write(QStringLiteral("plots.bmp"), "old");
  ASSERT_EQ(Analyze({QStringLiteral("--plot"), QStringLiteral("plots.bmp"), kOuterMembraneProtein})
                .exitCode,
            0);
  // The exact size shows that the old bytes were replaced: appending to them would give three
  // bytes more.
  EXPECT_EQ(Bytes(QStringLiteral("plots.bmp")).size(), 54 + 560 * 350 * 3);
}

// Exit code 2 goes with a picture name that is refused for its ending, 1 with a run that fails on
// its input or on writing.
struct RefusedCase {
  const char* name;
  const char* plotName;  // relative to the run's folder
  bool unreadableInput;
  int exitCode;
  const char* message;  // part of standard error
};

class PlotOptionRefusal : public PlotOption, public ::testing::WithParamInterface<RefusedCase> {};

// A refused or failed run writes no picture, keeps a file that was there, and prints no
// report.
TEST_P(PlotOptionRefusal, LeavesAnExistingFileAsItWas) {
  const RefusedCase& c = GetParam();
  const QString plotName = QString::fromLatin1(c.plotName);
  // A name with a slash points into a folder that does not exist, so no earlier file can be put
  // there; the check afterwards is then that nothing was created.
  const bool inFolder = !plotName.contains(QLatin1Char('/'));
  if (inFolder) Write(plotName, "earlier");
  Write(QStringLiteral("bad.txt"), "12345 is no sequence\n");
  const QString input = c.unreadableInput ? QStringLiteral("bad.txt") : kOuterMembraneProtein;

  const ProgramRun run = Analyze({QStringLiteral("--plot"), plotName, input});
  EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QString::fromLatin1(c.message))) << run.err.toStdString();
  EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
  if (inFolder) {
    EXPECT_EQ(Bytes(plotName), QByteArray("earlier"));
  } else {
    EXPECT_FALSE(QFile::exists(Path(plotName)));
  }
}

// The last argument turns each case's name into the test's suffix, as in
// "Runs/PlotOptionRefusal.LeavesAnExistingFileAsItWas/OtherEnding". GoogleTest takes only letters,
// digits and underscores there, and each name must be unique.
INSTANTIATE_TEST_SUITE_P(
    Runs, PlotOptionRefusal,
    ::testing::Values(RefusedCase{"OtherEnding", "plots.jpg", false, 2, "must end in .bmp or .png"},
                      RefusedCase{"NoEnding", "plots", false, 2, "must end in .bmp or .png"},
                      RefusedCase{"UnreadableSequence", "plots.bmp", true, 1,
                                  "Unreadable sequence"},
                      RefusedCase{"MissingFolder", "missing/plots.bmp", false, 1,
                                  "cannot write 'missing/plots.bmp'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlotOption, AFolderInThePicturesPlaceIsAnErrorAndStays) {
  ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("plots.bmp")));
  const ProgramRun run =
      Analyze({QStringLiteral("--plot"), QStringLiteral("plots.bmp"), kOuterMembraneProtein});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains(QStringLiteral("cannot write 'plots.bmp'")))
      << run.err.toStdString();
  // An implementation that removes or renames over whatever stands at the target would fail here.
  EXPECT_TRUE(QFileInfo(Path(QStringLiteral("plots.bmp"))).isDir());
}

}  // namespace
}  // namespace draveth::plots
