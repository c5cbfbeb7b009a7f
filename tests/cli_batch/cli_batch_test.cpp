// `draveth batch` end to end: the built binary in a fresh folder, its standard output, standard
// error, exit code and written files.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/example_sequences.hpp"
#include "common/temp_folder.hpp"
#include "core/simd_target.hpp"

namespace {

using draveth::test_files::Example100;

namespace fs = std::filesystem;
using draveth::test_files::ReadBytes;
using draveth::test_files::TempFolder;

// Run changes into the temp folder before the binary opens its input, so this path has to be
// absolute; a relative one would be looked up in that folder.
const fs::path kData = DRAVETH_TEST_DATA;

// Makes text one shell word. Inside single quotes only the quote itself is special, so each one
// closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

struct RunResult {
  // Stays -1 when the command did not exit normally, a value that matches none of the exit codes
  // the tests expect.
  int exitCode = -1;
  std::string out;
  std::string err;
};

// GoogleTest builds a new fixture object for each test, so every test starts with its own folder;
// several Run calls inside one test share it.
class CliBatchTest : public ::testing::Test {
 protected:
  // Runs `draveth batch <args>` in the test's folder; `stdinFile` feeds standard input and
  // `stdoutTarget` replaces the captured standard output when given.
  RunResult Run(const std::string& args, const std::string& stdinFile = "/dev/null",
                const std::string& stdoutTarget = "") {
    const fs::path out = dir_ / "stdout.bin";
    const fs::path err = dir_ / "stderr.txt";
    // The arguments are pasted in unquoted so that the shell splits them into options; callers
    // must pass paths through Quote. The redirections belong to the binary alone and are opened
    // after the cd, and a failed cd keeps the binary from starting.
    const std::string command = "cd " + Quote(dir_.string()) + " && " + Quote(DRAVETH_BINARY) +
                                " batch " + args + " <" + Quote(stdinFile) + " >" +
                                Quote(stdoutTarget.empty() ? out.string() : stdoutTarget) + " 2>" +
                                Quote(err.string());
    const int status = std::system(command.c_str());
    RunResult result;
    // std::system returns a wait status, not an exit code, so it has to be decoded before a
    // comparison with 0, 1 or 2.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadBytes(out);
    result.err = ReadBytes(err);
    // Removing the captures leaves only what the test and the binary wrote, and a later Run cannot
    // read stale text. With a stdoutTarget, stdout.bin was never created; fs::remove then returns
    // false without throwing.
    fs::remove(out);
    fs::remove(err);
    return result;
  }

  TempFolder folder_;
  // Initialized from folder_, so it must stay declared after it: members are built in declaration
  // order.
  const fs::path dir_ = folder_.path();
};

struct GoldenCase {
  std::string name;
  std::string args;  // the input file is appended
  std::string input;
  std::string golden;
};

// GoogleTest prints a parameter through this operator, so a failing case shows its name instead of
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const GoldenCase& c) {
  return out << c.name;
}

class GoldenFiles : public CliBatchTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(GoldenFiles, StandardOutputIsTheWholeResultsFile) {
  const GoldenCase& c = GetParam();
  // The -q is what lets the last check demand an empty standard error; without it the log lines
  // would appear there.
  const RunResult r = Run(c.args + " -q " + Quote((kData / c.input).string()));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, ReadBytes(kData / c.golden));
  EXPECT_EQ(r.err, "");
}

// The last two cases read the same input, so their golden files differ only through the source and
// abundance options. The names become part of the test names and must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, GoldenFiles,
    ::testing::Values(GoldenCase{"RealRecords", "", "batch_tmb_mixed.fasta", "batch_tmb_mixed.csv"},
                      GoldenCase{"GenBankHeaders", "", "batch_headers.fasta", "batch_headers.csv"},
                      GoldenCase{"PdbHeadersAbla", "--source pdb --abundances ABLA",
                                 "batch_headers.fasta", "batch_headers_pdb_abla.csv"}),
    [](const auto& info) { return info.param.name; });

TEST_F(CliBatchTest, HeaderlessStandardInputGivesTwoLinesAndTheLog) {
  const fs::path in = dir_ / "seq.txt";
  std::ofstream(in) << Example100() << "\n";
  // The "-" argument selects standard input, which Run redirects from the file just written.
  const RunResult r = Run("-", in.string());
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out,
            "ID,GI,Organism,Name,BBProb (BBScore),Length\r\n"
            "1,gi.,Unidentified, ,0.791 (95),100\r\n");
  // The whole log has to match, so an extra progress line would fail. Clock times vary and are
  // matched by shape only, while the runtime pattern also demands a run shorter than one minute.
  const std::regex log(
      "Analysis started: \\d\\d:\\d\\d:\\d\\d\n1 genes analyzed\nAnalysis Completed: "
      "\\d\\d:\\d\\d:\\d\\d\nTotal runtime: 0:00:\\d\\d(\\.\\d+)?\nData saved to: -\n");
  EXPECT_TRUE(std::regex_match(r.err, log)) << r.err;
}

// The relative output name lands in the test's folder because Run changes there first. The
// expected bytes are the RealRecords golden, so both output routes must agree.
TEST_F(CliBatchTest, OutputOptionWritesTheFileAndNothingToStandardOutput) {
  const RunResult r = Run("-q -o results.csv " + Quote((kData / "batch_tmb_mixed.fasta").string()));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadBytes(dir_ / "results.csv"), ReadBytes(kData / "batch_tmb_mixed.csv"));
}

TEST_F(CliBatchTest, MrsProgressAndSummaryGoToStandardError) {
  const RunResult r = Run("--mrs --seed 3 " + Quote((kData / "batch_tmb_mixed.fasta").string()));
  EXPECT_EQ(r.exitCode, 0);
  // The prefix ends before the randomized columns, whose values this test does not pin.
  EXPECT_TRUE(
      r.out.starts_with("ID,GI,Organism,Name,BBProb (BBScore),MRSProb (MRS),SD,MRSPassed,Length\r\n"
                        "1,gi.P0A927,Unidentified,\"\",0.997 (195),"));
  EXPECT_NE(r.err.find("\n0 of 3 Analyzed\n"), std::string::npos) << r.err;
  // The search text spans the line breaks, so the summary has to follow directly after the last
  // progress line.
  EXPECT_NE(r.err.find("\n3 of 3 Analyzed\n3 genes analyzed\n"), std::string::npos) << r.err;
}

TEST_F(CliBatchTest, SameSeedGivesTheSameBytesForOneAndTwoThreads) {
  const std::string file = Quote((kData / "batch_tmb_mixed.fasta").string());
  const RunResult one = Run("-q --mrs --seed 42 --threads 1 " + file);
  const RunResult two = Run("-q --mrs --seed 42 --threads 2 " + file);
  EXPECT_EQ(one.exitCode, 0);
  EXPECT_EQ(two.exitCode, 0);
  EXPECT_EQ(one.out, two.out);
  // One header line plus three records. This also rules out two empty outputs passing as equal.
  EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 4);
}

// Every instruction set this machine runs, and the portable scalar code, write the same bytes
// for the same seed, with and without the randomized test's ABLA and negative-gap settings.
TEST_F(CliBatchTest, EveryInstructionSetGivesTheSameBytes) {
  const std::string file = Quote((kData / "batch_tmb_mixed.fasta").string());
  const std::vector<std::string> settings = {
      "-q --mrs --seed 42 ",
      "-q --mrs --seed 3 --abundances ABLA --strand-window 8 "
      "--hairpin-window -8 --threads 1 "};
  for (const std::string& args : settings) {
    ::unsetenv("DRAVETH_SIMD");
    // With the variable unset the binary chooses its own instruction set, and that output is the
    // reference. The ASSERT below can return early without leaking a setting, since the variable
    // is unset at that point.
    const RunResult best = Run(args + file);
    ASSERT_EQ(best.exitCode, 0) << best.err;
    for (draveth::SimdTarget target : draveth::AvailableSimdTargets()) {
      const std::string name(draveth::SimdTargetName(target));
      ::setenv("DRAVETH_SIMD", name.c_str(), 1);
      // The child started by std::system inherits this process's environment, which is how the
      // forced choice reaches it. The variable is unset after the loops so that later tests in
      // this process do not inherit it.
      const RunResult forced = Run(args + file);
      EXPECT_EQ(forced.exitCode, 0) << name << forced.err;
      EXPECT_EQ(forced.out, best.out) << name;
    }
  }
  ::unsetenv("DRAVETH_SIMD");
}

TEST_F(CliBatchTest, AnInstructionSetThisMachineLacksIsRefused) {
  const std::string file = Quote((kData / "batch_tmb_mixed.fasta").string());
  // An unknown name, a name in the wrong letter case, and a real target that is refused only where
  // the machine lacks it; the loop skips "neon" where it is available.
  for (const char* choice : {"sse5", "AVX2", "neon"}) {
    const auto available = draveth::AvailableSimdTargets();
    if (std::string(choice) == "neon" && std::find(available.begin(), available.end(),
                                                   draveth::SimdTarget::Neon) != available.end()) {
      continue;
    }
    ::setenv("DRAVETH_SIMD", choice, 1);
    const RunResult refused = Run("-q --mrs --seed 1 -o results.csv " + file);
    EXPECT_EQ(refused.exitCode, 2) << choice;
    EXPECT_NE(refused.err.find(std::string("DRAVETH_SIMD=") + choice), std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("scalar"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(dir_ / "results.csv"));
  }
  ::unsetenv("DRAVETH_SIMD");
}

// The message is the complete expected standard error apart from its final newline, so a second
// message or a log line would fail the case.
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
  EXPECT_EQ(r.err, GetParam().message + "\n");
  EXPECT_EQ(r.out, "");
  // Run's own captures are separate files, so this shows that the refusal came before the
  // requested output was created.
  EXPECT_FALSE(fs::exists(dir_ / "results.csv"));
}

const std::string kStrand = "ERROR: Strand window invalid.";
const std::string kHairpin = "ERROR: Hairpin window invalid.";
const std::string kLength = "ERROR: Invalid sequence length value. Must be an integer.";

// Widths 5 and 21 lie just outside 6 and 20, which AcceptedEdgeSettingsRun accepts. For width 6 a
// hairpin of -6 runs and -7 is refused. With both windows bad only the strand message may appear,
// so the strand check comes first.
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

TEST_F(CliBatchTest, UsageErrorsExitWithTwo) {
  const std::string input = Quote((kData / "batch_tmb_mixed.fasta").string());
  for (const std::string args :
       {"--abundances XYZ", "--source embl", "--threads 0", "--seed -4", "--no-such-option", ""}) {
    SCOPED_TRACE(args);
    // The empty entry runs with neither options nor an input file, which makes a missing input a
    // usage error too. The other entries get a valid input, so only the option can be at fault.
    const RunResult r = Run(args + (args.empty() ? "" : " " + input));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
  }
}

TEST_F(CliBatchTest, AcceptedEdgeSettingsRun) {
  const std::string input = Quote((kData / "batch_tmb_mixed.fasta").string());
  // Besides the window limits, this pins values that are accepted although they look odd: a
  // hairpin window that is not a number, and a maximum length of 0 or -5.
  for (const std::string args :
       {"--strand-window 6 --hairpin-window -6", "--strand-window 20 --hairpin-window 17",
        "--max-length 0", "--hairpin-window ab", "--max-length -5"}) {
    SCOPED_TRACE(args);
    const RunResult r = Run("-q " + args + " " + input);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The header and all three records must still be there, so none of these settings may drop a
    // record.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 4);
  }
}

TEST_F(CliBatchTest, UnreadableInputLeavesTheExistingOutputUntouched) {
  // The file exists beforehand so that the test can tell whether the output is opened, and thereby
  // emptied, before the input has been read.
  std::ofstream(dir_ / "results.csv") << "earlier results";
  const RunResult r = Run("-o results.csv missing.fasta");
  // A file that cannot be read or written exits with 1, while refused settings and usage errors
  // exit with 2.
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
  // Without an output value the -o option is left out altogether, so the results go to standard
  // output, which Run points at stdoutTarget.
  const std::string args = (c.output.empty() ? "" : "-o " + c.output + " ") + input;
  const RunResult r = Run("-q " + args, "/dev/null", c.stdoutTarget);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "draveth batch: " + c.message + "\n");
}

// Linux's /dev/full opens normally but fails each write for lack of space, so these two cases fail
// while writing, whereas the missing folder fails on opening.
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
  // Each text is searched for on its own, so this does not check that a default stands beside its
  // option.
  for (const std::string text :
       {"-o,--output", "--strand-window", "default 10", "--hairpin-window", "default 5",
        "--abundances", "default CISA", "--source", "default genbank", "--max-length",
        "default 4000", "--mrs", "--seed", "--threads", "default: all cores", "-q,--quiet"}) {
    EXPECT_NE(r.out.find(text), std::string::npos) << text;
  }
}

// Ctrl+C while a long job runs: the job stops, nothing is written, the exit code says so.
TEST_F(CliBatchTest, InterruptCancelsAndWritesNothing) {
  const fs::path big = fs::path(DRAVETH_SHARED_DATA) / "proteins_6517.fasta";
  if (!fs::exists(big)) GTEST_SKIP() << "no " << big;
  const fs::path err = dir_ / "stderr.txt";
  // Run cannot serve here: std::system blocks until the command ends and gives no process id to
  // signal. The child only redirects, changes folder and execs; its _exit is reached only if execl
  // fails and keeps it from continuing as a second test run.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::freopen(err.c_str(), "w", stderr);
    ::chdir(dir_.c_str());
    ::execl(DRAVETH_BINARY, DRAVETH_BINARY, "batch", "--mrs", "--threads", "1", "-o", "results.csv",
            big.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Wait until the job has started (its first log line), then interrupt it.
  while (ReadBytes(err).find("0 of 6517 Analyzed") == std::string::npos) {
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs. An early end therefore fails the
    // test instead of leaving this loop waiting forever for the log line.
    ASSERT_EQ(::waitpid(child, &status, WNOHANG), 0) << "ended before the interrupt";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::kill(child, SIGINT);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The process must end by its own exit, not be killed by the signal; 130 is the shell convention
  // 128 + 2 for SIGINT.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_FALSE(fs::exists(dir_ / "results.csv"));
  const std::string log = ReadBytes(err);
  EXPECT_EQ(log.find("genes analyzed"), std::string::npos) << log;
  EXPECT_NE(log.find("**Analysis Canceled "), std::string::npos) << log;
}

}  // namespace
