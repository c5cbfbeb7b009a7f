// End-to-end tests of `draveth analyze`: the built binary runs in a fresh folder; each case
// checks the exit code, standard output, standard error and the files written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/example_sequences.hpp"
#include "support/run_program.hpp"
#include "support/temp_folder.hpp"

namespace {

using draveth::test_files::DravethCall;
using draveth::test_files::ReadBytes;
using draveth::test_files::RunDraveth;
using draveth::test_files::ShellWords;
using draveth::test_files::TempFolder;
using RunResult = draveth::test_files::ProgramRun;

namespace fs = std::filesystem;

const std::string kExample = std::string(DRAVETH_TEST_DATA) + "/single_example100.txt";
const std::string kRecord = std::string(DRAVETH_TEST_DATA) + "/single_tmb_record.fasta";
const std::string kUnreadable =
    "Unreadable sequence. Sequence must contain only single-letter code amino acids except in "
    "properly formatted FASTA sequence.";

std::vector<std::string> Lines(const std::string& text, const std::string& end = "\n") {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at = text.find(end); at != std::string::npos; at = text.find(end, start)) {
    lines.push_back(text.substr(start, at - start));
    start = at + end.size();
  }
  return lines;
}

class AnalyzeCommand : public ::testing::Test {
 protected:
  fs::path Path(const std::string& name) const { return folder_ / name; }

  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name), std::ios::binary) << text;
  }

  // Runs `draveth analyze ARGS` in the folder, standard input from `stdinFile` (or nothing).
  RunResult Analyze(const std::string& args, const std::string& stdinFile = "/dev/null") const {
    DravethCall call;
    call.args = ShellWords("analyze " + args);
    call.folder = folder_;
    call.stdinFile = stdinFile;
    return RunDraveth(call);
  }

  TempFolder temp_;
  const fs::path folder_ = temp_.path();
};

TEST_F(AnalyzeCommand, ReportsTheExampleOnStandardOutput) {
  const RunResult run = Analyze("--seed 5 '" + kExample + "'");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 5u) << run.out;
  EXPECT_EQ(lines[0], "\u03B2-Barrel Prob (Score) = 0.795 (95)");
  EXPECT_EQ(lines[1].rfind("MRS = ", 0), 0u);
  EXPECT_NE(lines[1].find(" \u00B1 "), std::string::npos);
  EXPECT_EQ(lines[3], "Total hairpin turns = 2");
  EXPECT_EQ(lines[4], "Total predicted TM helices = 2");
  EXPECT_NE(run.err.find("No FASTA descriptor."), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Sequence Length: 100"), std::string::npos) << run.err;
}

TEST_F(AnalyzeCommand, SeededRunsRepeatAndStandardInputWorks) {
  const RunResult first = Analyze("--seed 11 '" + kExample + "'");
  const RunResult second = Analyze("--seed 11 -", kExample);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(first.out, second.out);
}

// The whole report of a seeded run, pinned: the seed's shuffles, their mean, deviation and the
// P value must stay what they were when the file was made.
TEST_F(AnalyzeCommand, SeededReportKeepsItsBytes) {
  const std::string data = DRAVETH_TEST_DATA;
  const RunResult run = Analyze("--seed 9 '" + data + "/single_p0a927.fasta'");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, ReadBytes(data + "/single_p0a927_seed9_report.txt"));
}

TEST_F(AnalyzeCommand, AblaColumnsAndFastaDescriptor) {
  const RunResult abla = Analyze("--abundances ABLA --seed 1 '" + kExample + "'");
  ASSERT_EQ(abla.exitCode, 0) << abla.err;
  EXPECT_EQ(Lines(abla.out).at(0), "\u03B2-Barrel Prob (Score) = 0.855 (105)");

  const RunResult record = Analyze("--seed 1 '" + kRecord + "'");
  ASSERT_EQ(record.exitCode, 0) << record.err;
  EXPECT_NE(record.err.find("FASTA Descriptor: >1a0s_P|P22340|SCRY_SALTM"), std::string::npos)
      << record.err;
  EXPECT_EQ(Lines(record.out).size(), 5u);
}

TEST_F(AnalyzeCommand, WritesBothListsWithCrLf) {
  const RunResult run =
      Analyze("--seed 1 --strand-list strand.txt --hairpin-list hairpin.txt '" + kExample + "'");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto strand = Lines(ReadBytes(Path("strand.txt")), "\r\n");
  const auto hairpin = Lines(ReadBytes(Path("hairpin.txt")), "\r\n");
  ASSERT_EQ(strand.size(), 90u);
  ASSERT_EQ(hairpin.size(), 65u);
  EXPECT_EQ(strand[0].substr(0, 15), "YVYVYVYVYV\t5.5\t");
  EXPECT_EQ(strand[89].substr(0, 15), "XXXXXXXXXX\t94.5");
  EXPECT_EQ(hairpin[0], "18\t11.50");
}

// All outputs or none: a picture that cannot be written leaves no new list behind and an
// earlier list as it was, whether the picture fails at its folder or at its device.
TEST_F(AnalyzeCommand, FailingPlotLeavesNoListBehind) {
  std::filesystem::create_symlink("/dev/full", Path("full.bmp"));  // written in place, a device
  for (const std::string plot : {"missing/plots.bmp", "full.bmp"}) {
    SCOPED_TRACE(plot);
    Write("strand.txt", "earlier list");
    std::filesystem::remove(Path("hairpin.txt"));
    const RunResult run = Analyze("--strand-list strand.txt --hairpin-list hairpin.txt --plot '" +
                                  plot + "' '" + kExample + "'");
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("cannot write '" + plot + "'"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadBytes(Path("strand.txt")), "earlier list");
    EXPECT_FALSE(std::filesystem::exists(Path("hairpin.txt")));
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      EXPECT_EQ(entry.path().filename().string().find("incomplete"), std::string::npos);
    }
  }
}

// All outputs or none, also when an output fails late: with a file size limit (as on a disk
// that fills) one output cannot be written in full while the others could. No earlier file may
// change: the picture program hands its bytes back instead of putting its file in place itself
// (a small PNG with a strand list too long for the limit), and every output is complete and
// closed before any is put in place (two short lists with a BMP too large for the limit).
TEST_F(AnalyzeCommand, AnOutputThatFailsLateLeavesEveryEarlierFile) {
  std::string sequence;
  for (int i = 0; i < 40; ++i) sequence += draveth::test_files::Example100();
  Write("long.txt", sequence + "\n");  // a strand list of about 100 KB, a PNG of a few KB
  struct Case {
    std::string plot;
    std::string input;
    std::string failing;
  };
  for (const Case& c :
       std::vector<Case>{{"p.png", "long.txt", "strand.txt"}, {"p.bmp", kExample, "p.bmp"}}) {
    SCOPED_TRACE(c.plot);
    Write(c.plot, "earlier picture");
    Write("strand.txt", "earlier strand list");
    Write("hairpin.txt", "earlier hairpin list");
    // dash and bash count `ulimit -f` in 512- or 1024-byte blocks: 32 or 64 KB. SIGXFSZ is
    // ignored, so that the write fails with EFBIG instead of ending the program.
    const std::string command = "cd '" + folder_.string() +
                                "' && trap '' XFSZ && ulimit -f 64 && exec '" +
                                std::string(DRAVETH_BINARY) + "' analyze --seed 1 --plot " +
                                c.plot + " --hairpin-list hairpin.txt --strand-list strand.txt '" +
                                c.input + "' > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    const std::string err = ReadBytes(Path("err.txt"));
    EXPECT_EQ(WEXITSTATUS(status), 1) << err;
    EXPECT_NE(err.find("cannot write '" + c.failing + "': File too large"), std::string::npos)
        << err;
    EXPECT_EQ(ReadBytes(Path("out.txt")), "");
    EXPECT_EQ(ReadBytes(Path(c.plot)), "earlier picture");
    EXPECT_EQ(ReadBytes(Path("strand.txt")), "earlier strand list");
    EXPECT_EQ(ReadBytes(Path("hairpin.txt")), "earlier hairpin list");
    for (const auto& entry : fs::directory_iterator(folder_)) {
      EXPECT_EQ(entry.path().filename().string().find("incomplete"), std::string::npos);
    }
  }
}

struct FailureCase {
  const char* name;
  std::string args;      // after "analyze"; FILE stands for a fixture file in the folder
  std::string fileText;  // written as FILE
  int exitCode;
  std::string errorPart;   // a part of standard error
  std::size_t copies = 1;  // FILE holds fileText this many times over
};

class AnalyzeFailures : public AnalyzeCommand, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(AnalyzeFailures, ExitWithAMessageAndNoReport) {
  const FailureCase& c = GetParam();
  {
    std::ofstream file(Path("FILE"), std::ios::binary);
    for (std::size_t i = 0; i < c.copies; ++i) file << c.fileText;
  }
  // The full device through a link of the test's own (never the device's own name).
  std::filesystem::create_symlink("/dev/full", Path("full"));
  const RunResult run = Analyze(c.args);
  EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
  EXPECT_NE(run.err.find(c.errorPart), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

const std::string k61 = std::string(61, 'A') + "\n";
const std::string kStrandMessage = "Inappropriate beta-strand window. Value must be > 6 and < 20.";

INSTANTIATE_TEST_SUITE_P(
    Cases, AnalyzeFailures,
    ::testing::Values(
        FailureCase{"StrandWindowSix", "--strand-window 6 FILE", k61, 2, kStrandMessage},
        FailureCase{"StrandWindowTwenty", "--strand-window 20 FILE", k61, 2, kStrandMessage},
        FailureCase{"StrandWindowNotNumber", "--strand-window ten FILE", k61, 2,
                    "draveth analyze: --strand-window: 'ten' is not a valid integer value. "
                    "Accepted: whole numbers from 7 to 19.\n"},
        FailureCase{"HairpinNotNumber", "--hairpin-window 1.5 FILE", k61, 2,
                    "--hairpin-window: '1.5' is not a valid integer value. Accepted: whole "
                    "numbers from -10 up"},
        FailureCase{"HairpinEmpty", "--hairpin-window '' FILE", k61, 2,
                    "--hairpin-window: '' is not a valid integer value."},
        FailureCase{"StrandBlankAround", "--strand-window ' 9' FILE", k61, 2,
                    "--strand-window: ' 9' is not a valid integer value."},
        FailureCase{"SeedNegative", "--seed -1 FILE", k61, 2,
                    "draveth analyze: --seed: must be a whole number from 0 to "
                    "18446744073709551615, not '-1'\n"},
        FailureCase{"SeedBeyond64Bits", "--seed 18446744073709551616 FILE", k61, 2,
                    "not '18446744073709551616'"},
        FailureCase{"SeedJunk", "--seed 7x FILE", k61, 2, "not '7x'"},
        FailureCase{"HairpinBelowMinusW", "--hairpin-window=-11 FILE", k61, 2, "-10 or greater"},
        FailureCase{"NegativeHairpinCount", "--strand-window 19 FILE", k61, 2, "L - 3W - H = -1"},
        FailureCase{"UnknownAbundances", "--abundances XYZ FILE", k61, 2, "XYZ"},
        FailureCase{"MissingFile", "missing.fasta", k61, 1, "cannot read 'missing.fasta'"},
        FailureCase{"DigitUnreadable", "FILE", std::string(60, 'A') + "1\n", 1,
                    "'FILE': " + kUnreadable},
        FailureCase{"TooShortShowsLength", "FILE", std::string(59, 'A') + "\n", 1,
                    "Sequence Length: 59"},
        FailureCase{"ListOnFullDevice", "--strand-list full FILE", k61, 1, "cannot write 'full'"},
        // Refused once the text passes the limit: one long line, and many lines (the texts
        // are repeated when written, not built while the tests are listed).
        FailureCase{"HugeLine", "FILE", "MMMMMMMMMMMMMMMM", 1,
                    "'FILE': more than 16 MiB of text, far more than one sequence of at most "
                    "5000 residues; nothing was analyzed",
                    (std::size_t{17} << 20) / 16},
        FailureCase{"HugeText", "--strand-list L FILE", k61, 1, "more than 16 MiB of text",
                    (std::size_t{16} << 20) / 62 + 1}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// The command itself links no Qt library: only draveth-plot does, which `--plot` starts.
TEST_F(AnalyzeCommand, TheCommandLinksNoQt) {
  const std::string command =
      "ldd '" + std::string(DRAVETH_BINARY) + "' > '" + Path("libs.txt").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string libraries = ReadBytes(Path("libs.txt"));
  EXPECT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
  EXPECT_EQ(libraries.find("Qt"), std::string::npos) << libraries;
}

// A copy of draveth without its companion still analyses, and a plot it cannot draw is an
// error that names the missing program; no list and no report come out.
TEST_F(AnalyzeCommand, AMissingPlotProgramIsAnErrorNamingIt) {
  fs::copy_file(DRAVETH_BINARY, Path("draveth"));
  const std::string command = "cd '" + folder_.string() +
                              "' && ./draveth analyze --seed 1 --strand-list s.txt --plot p.bmp '" +
                              kExample + "' > out.txt 2> err.txt";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string err = ReadBytes(Path("err.txt"));
  EXPECT_NE(err.find("draveth analyze: cannot start " + Path("draveth-plot").string()),
            std::string::npos)
      << err;
  EXPECT_EQ(ReadBytes(Path("out.txt")), "");
  EXPECT_FALSE(fs::exists(Path("s.txt")));  // all outputs or none
  EXPECT_FALSE(fs::exists(Path("p.bmp")));
}

}  // namespace
