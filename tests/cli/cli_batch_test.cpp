// `draveth batch` end to end: the built binary in a fresh folder, its standard output, standard
// error, exit code and written files.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/example_sequences.hpp"
#include "support/run_program.hpp"
#include "support/temp_folder.hpp"

namespace {

using draveth::test_files::Example100;

namespace fs = std::filesystem;
using draveth::test_files::DravethCall;
using draveth::test_files::DravethProcess;
using draveth::test_files::ProgramRun;
using draveth::test_files::Quote;
using draveth::test_files::ReadBytes;
using draveth::test_files::RunDraveth;
using draveth::test_files::ShellWords;
using draveth::test_files::TempFolder;
using RunResult = ProgramRun;

const fs::path kData = DRAVETH_TEST_DATA;

class CliBatchTest : public ::testing::Test {
 protected:
  // Runs `draveth batch <args>` in the test's folder; `stdinFile` feeds standard input and
  // `stdoutTarget` replaces the captured standard output when given.
  RunResult Run(const std::string& args, const std::string& stdinFile = "/dev/null",
                const std::string& stdoutTarget = "") {
    DravethCall call;
    call.args = ShellWords("batch " + args);
    call.folder = dir_;
    call.stdinFile = stdinFile;
    call.stdoutTarget = stdoutTarget;
    return RunDraveth(call);
  }

  TempFolder folder_;
  const fs::path dir_ = folder_.path();
};

struct GoldenCase {
  std::string name;
  std::string args;  // the input file is appended
  std::string input;
  std::string golden;
};

std::ostream& operator<<(std::ostream& out, const GoldenCase& c) {
  return out << c.name;
}

class GoldenFiles : public CliBatchTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(GoldenFiles, StandardOutputIsTheWholeResultsFile) {
  const GoldenCase& c = GetParam();
  const RunResult r = Run(c.args + " -q " + Quote((kData / c.input).string()));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, ReadBytes(kData / c.golden));
  EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, GoldenFiles,
    ::testing::Values(GoldenCase{"RealRecords", "", "batch_tmb_mixed.fasta", "batch_tmb_mixed.csv"},
                      GoldenCase{"GenBankHeaders", "", "batch_headers.fasta", "batch_headers.csv"},
                      GoldenCase{"PdbHeadersAbla", "--source pdb --abundances ABLA",
                                 "batch_headers.fasta", "batch_headers_pdb_abla.csv"},
                      GoldenCase{"ChoicesIgnoreCase", "--source PDB --abundances abla",
                                 "batch_headers.fasta", "batch_headers_pdb_abla.csv"},
                      // Seeded randomized columns, pinned: a seed keeps its meaning across
                      // versions, and every record draws its own shuffles.
                      GoldenCase{"SeededMrs", "--mrs --seed 7", "batch_tmb_mixed.fasta",
                                 "batch_tmb_mixed_mrs_seed7.csv"},
                      GoldenCase{"SeededMrsAblaOtherWindows",
                                 "--mrs --seed 2026 --abundances ABLA --strand-window 12 "
                                 "--hairpin-window -4 --threads 2",
                                 "batch_tmb_mixed.fasta",
                                 "batch_tmb_mixed_mrs_seed2026_abla_w12_h-4.csv"},
                      GoldenCase{"UniProtHeaders", "--source UniProt",
                                 "batch_headers_uniprot.fasta", "batch_headers_uniprot.csv"}),
    [](const auto& info) { return info.param.name; });

TEST_F(CliBatchTest, HeaderlessStandardInputGivesTwoLinesAndTheLog) {
  const fs::path in = dir_ / "seq.txt";
  std::ofstream(in) << Example100() << "\n";
  const RunResult r = Run("-", in.string());
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out,
            "ID,GI,Organism,Name,BBProb (BBScore),Length\r\n"
            "1,gi.,Unidentified, ,0.791 (95),100\r\n");
  const std::regex log(
      "Analysis started: \\d\\d:\\d\\d:\\d\\d\n1 genes analyzed\nAnalysis Completed: "
      "\\d\\d:\\d\\d:\\d\\d\nTotal runtime: 0:00:\\d\\d(\\.\\d+)?\nData saved to: -\n");
  EXPECT_TRUE(std::regex_match(r.err, log)) << r.err;
}

TEST_F(CliBatchTest, OutputOptionWritesTheFileAndNothingToStandardOutput) {
  const RunResult r = Run("-q -o results.csv " + Quote((kData / "batch_tmb_mixed.fasta").string()));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadBytes(dir_ / "results.csv"), ReadBytes(kData / "batch_tmb_mixed.csv"));
}

TEST_F(CliBatchTest, MrsProgressAndSummaryGoToStandardError) {
  const RunResult r = Run("--mrs --seed 3 " + Quote((kData / "batch_tmb_mixed.fasta").string()));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(
      r.out.starts_with("ID,GI,Organism,Name,BBProb (BBScore),MRSProb (MRS),SD,MRSPassed,Length\r\n"
                        "1,gi.P0A927,Unidentified,\"\",0.997 (195),"));
  EXPECT_NE(r.err.find("\n0 of 3 Analyzed\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\n3 of 3 Analyzed\n3 genes analyzed\n"), std::string::npos) << r.err;
}

TEST_F(CliBatchTest, SameSeedGivesTheSameBytesForOneAndTwoThreads) {
  const std::string file = Quote((kData / "batch_tmb_mixed.fasta").string());
  const RunResult one = Run("-q --mrs --seed 42 --threads 1 " + file);
  const RunResult two = Run("-q --mrs --seed 42 --threads 2 " + file);
  EXPECT_EQ(one.exitCode, 0);
  EXPECT_EQ(two.exitCode, 0);
  EXPECT_EQ(one.out, two.out);
  EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 4);
}

struct RefusedCase {
  std::string name;
  std::string args;
  std::string message;
};

std::ostream& operator<<(std::ostream& out, const RefusedCase& c) {
  return out << c.name;
}

class RefusedSettings : public CliBatchTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedSettings, ExitWithTwoAndTheMessageAndWriteNothing) {
  const std::string input = Quote((kData / "batch_tmb_mixed.fasta").string());
  const RunResult r = Run(GetParam().args + " -o results.csv " + input);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, "draveth batch: " + GetParam().message + "\n");
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(fs::exists(dir_ / "results.csv"));
}

const std::string kStrand = "ERROR: Strand window invalid.";
const std::string kHairpin = "ERROR: Hairpin window invalid.";
const std::string kLength = "ERROR: Invalid sequence length value. Must be an integer.";

INSTANTIATE_TEST_SUITE_P(
    Settings, RefusedSettings,
    ::testing::Values(
        RefusedCase{"StrandFive", "--strand-window 5", kStrand},
        RefusedCase{"StrandTwentyOne", "--strand-window 21", kStrand},
        RefusedCase{"StrandNotANumber", "--strand-window ab", kStrand},
        RefusedCase{"HairpinTooWide", "--strand-window 10 --hairpin-window 8", kHairpin},
        RefusedCase{"HairpinBelowMinusW", "--strand-window 6 --hairpin-window -7", kHairpin},
        RefusedCase{"BothWindowsBad", "--strand-window 30 --hairpin-window 40", kStrand},
        RefusedCase{"LengthNotANumber", "--max-length abc", kLength},
        RefusedCase{"LengthMinusOne", "--max-length -1", kLength}),
    [](const auto& info) { return info.param.name; });

// The bundled UniProt excerpt that a newcomer's first run scores: every record has its
// Organism and Name.
TEST_F(CliBatchTest, UniProtExampleFillsEveryColumn) {
  const fs::path example =
      fs::path(DRAVETH_TEST_DATA) / ".." / ".." / "examples" / "uniprot_excerpt.fasta";
  const RunResult r = Run("-q --source uniprot " + Quote(example.string()));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::istringstream rows(r.out);
  std::string row;
  std::getline(rows, row);
  int count = 0;
  const std::regex filled(R"(\d+,gi\.[A-Z0-9]+,"[^"]+","[^"]+",[01]\.\d{3} \(\d+\),\d+\r)");
  while (std::getline(rows, row)) {
    ++count;
    EXPECT_TRUE(std::regex_match(row, filled)) << row;
  }
  EXPECT_GE(count, 10);
}

TEST_F(CliBatchTest, UsageErrorsExitWithTwo) {
  const std::string input = Quote((kData / "batch_tmb_mixed.fasta").string());
  for (const std::string args :
       {"--abundances XYZ", "--source embl", "--threads 0", "--seed -4", "--no-such-option", ""}) {
    SCOPED_TRACE(args);
    const RunResult r = Run(args + (args.empty() ? "" : " " + input));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
  }
}

TEST_F(CliBatchTest, AcceptedEdgeSettingsRun) {
  const std::string input = Quote((kData / "batch_tmb_mixed.fasta").string());
  for (const std::string args :
       {"--strand-window 6 --hairpin-window -6", "--strand-window 20 --hairpin-window 17",
        "--max-length 0", "--hairpin-window ab", "--max-length -5"}) {
    SCOPED_TRACE(args);
    const RunResult r = Run("-q " + args + " " + input);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 4);
  }
}

TEST_F(CliBatchTest, UnreadableInputLeavesTheExistingOutputUntouched) {
  std::ofstream(dir_ / "results.csv") << "earlier results";
  const RunResult r = Run("-o results.csv missing.fasta");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "draveth batch: cannot read 'missing.fasta': No such file or directory\n");
  EXPECT_EQ(ReadBytes(dir_ / "results.csv"), "earlier results");
}

struct UnwritableCase {
  std::string name;
  std::string output;  // -o value; empty: standard output goes to `stdoutTarget`
  std::string stdoutTarget;
  std::string message;
};

std::ostream& operator<<(std::ostream& out, const UnwritableCase& c) {
  return out << c.name;
}

class UnwritableOutput : public CliBatchTest,
                         public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableOutput, ExitsWithOneAndNamesTheFile) {
  const UnwritableCase& c = GetParam();
  const std::string input = Quote((kData / "batch_tmb_mixed.fasta").string());
  const std::string args = (c.output.empty() ? "" : "-o " + c.output + " ") + input;
  const RunResult r = Run("-q " + args, "/dev/null", c.stdoutTarget);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "draveth batch: " + c.message + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Targets, UnwritableOutput,
    ::testing::Values(UnwritableCase{"MissingFolder", "no/such/out.csv", "",
                                     "cannot write 'no/such/out.csv': No such file or directory"},
                      UnwritableCase{"FullDevice", "/dev/full", "",
                                     "cannot write '/dev/full': No space left on device"},
                      UnwritableCase{"FullStandardOutput", "", "/dev/full",
                                     "cannot write 'standard output': No space left on device"}),
    [](const auto& info) { return info.param.name; });

TEST_F(CliBatchTest, HelpExplainsEveryOptionWithItsDefault) {
  const RunResult r = Run("--help");
  EXPECT_EQ(r.exitCode, 0);
  for (const std::string text :
       {"-o,--output", "--strand-window", "default 10", "--hairpin-window", "default 5",
        "--abundances", "default CISA", "--source", "default genbank", "--max-length",
        "default 4000", "--mrs", "--seed", "--threads", "default: all cores", "-q,--quiet"}) {
    EXPECT_NE(r.out.find(text), std::string::npos) << text;
  }
}

// Ctrl+C while a long job runs: the job stops, nothing is written, the exit code says so.
TEST_F(CliBatchTest, InterruptCancelsAndWritesNothing) {
  // Enough records for the randomized test on one thread to run far longer than the wait
  // for its first log line (seconds of work, even in a sanitizer build).
  constexpr int kRecords = 2000;
  {
    std::string sequence;
    for (int i = 0; i < 20; ++i) sequence += Example100();  // 2000 residues
    std::ofstream input(dir_ / "long.fasta", std::ios::binary);
    for (int i = 0; i < kRecords; ++i) input << ">record " << i << '\n' << sequence << '\n';
  }
  DravethCall call;
  call.args = {"batch", "--mrs", "--threads", "1", "-o", "results.csv", "long.fasta"};
  call.folder = dir_;
  DravethProcess job(call);
  // Wait until the job has started (its first log line), then interrupt it.
  const std::string started = "0 of " + std::to_string(kRecords) + " Analyzed";
  while (job.ErrorSoFar().find(started) == std::string::npos) {
    ASSERT_TRUE(job.Running()) << "ended before the interrupt: " << job.ErrorSoFar();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  job.Signal(SIGINT);
  const RunResult r = job.Wait();
  EXPECT_EQ(r.exitCode, 130);
  EXPECT_FALSE(fs::exists(dir_ / "results.csv"));
  EXPECT_EQ(r.err.find("genes analyzed"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("**Analysis Canceled "), std::string::npos) << r.err;
}

}  // namespace
