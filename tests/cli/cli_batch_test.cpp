// `draveth batch` end to end: the built binary in a fresh folder, its standard output, standard
// error, exit code and written files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_deadline.hpp"
#include "support/compressed_files.hpp"
#include "support/example_sequences.hpp"
#include "support/run_program.hpp"
#include "support/temp_folder.hpp"

namespace {

using draveth::test_files::Example100;

namespace fs = std::filesystem;
using draveth::test_files::DeadlineIn;
using draveth::test_files::DravethCall;
using draveth::test_files::DravethProcess;
using draveth::test_files::kCancelLimit;
using draveth::test_files::kSetUpLimit;
using draveth::test_files::PollUntil;
using draveth::test_files::ProgramRun;
using draveth::test_files::Quote;
using draveth::test_files::ReadableBy;
using draveth::test_files::ReadBytes;
using draveth::test_files::ReapBy;
using draveth::test_files::RunDraveth;
using draveth::test_files::ShellWords;
using draveth::test_files::TempFolder;
using RunResult = ProgramRun;
using draveth::test_files::WriteBgzf;
using draveth::test_files::WriteGzip;

// Inputs and golden files are read from here by absolute position, not through the test's folder,
// so a run with its working folder elsewhere still finds them.
const fs::path kData = DRAVETH_TEST_DATA;

// Records enough that the randomized test on one thread runs for seconds, far longer than a
// test waits for the job's first log line or rows (even in a sanitizer build).
constexpr int kLongRecords = 2000;

// Builds each record from 20 copies of the 100-residue example, so its 2000 residues stay under
// the default length limit of 4000. The whole file comes to about 4 MB, and the stream closes on
// return, so a job started next sees it complete.
void WriteLongRecords(const fs::path& path) {
  std::string sequence;
  for (int i = 0; i < 20; ++i) sequence += Example100();  // 2000 residues
  std::ofstream input(path, std::ios::binary);
  for (int i = 0; i < kLongRecords; ++i) input << ">record " << i << '\n' << sequence << '\n';
}

// GoogleTest builds a new fixture object for each test and each parameter, so no run sees files
// left by another and relative names such as `results.csv` can be reused freely.
class CliBatchTest : public ::testing::Test {
 protected:
  // Runs `draveth batch <args>` in the test's folder; `stdinFile` feeds standard input and
  // `stdoutTarget` replaces the captured standard output when given.
  RunResult Run(const std::string& args, const std::string& stdinFile = "/dev/null",
                const std::string& stdoutTarget = "") {
    // The arguments are shell text, which is why paths go through Quote and why a case can pass an
    // empty value as '' or a blank inside ' 5'.
    DravethCall call;
    call.args = ShellWords("batch " + args);
    call.folder = dir_;
    call.stdinFile = stdinFile;
    call.stdoutTarget = stdoutTarget;
    return RunDraveth(call);
  }

  // Must stay declared before dir_: members are initialized in declaration order, and dir_ takes
  // its value from this one.
  TempFolder folder_;
  const fs::path dir_ = folder_.path();
};

// One run compared byte for byte with a stored file; both file names are relative to kData.
struct GoldenCase {
  std::string name;
  std::string args;  // the input file is appended
  std::string input;
  std::string golden;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages instead of a dump of the struct's bytes. It has to stay in the struct's namespace.
std::ostream& operator<<(std::ostream& out, const GoldenCase& c) {
  return out << c.name;
}

class GoldenFiles : public CliBatchTest, public ::testing::WithParamInterface<GoldenCase> {};

// The comparison covers the whole output, line endings included. With -q a successful run must
// also leave standard error empty, so a stray warning fails the test too.
TEST_P(GoldenFiles, StandardOutputIsTheWholeResultsFile) {
  const GoldenCase& c = GetParam();
  const RunResult r = Run(c.args + " -q " + Quote((kData / c.input).string()));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, ReadBytes(kData / c.golden));
  EXPECT_EQ(r.err, "");
}

// ChoicesIgnoreCase shares its golden file with PdbHeadersAbla, which is what proves that PDB and
// abla mean the same as pdb and ABLA. The last argument turns each name into part of the test's
// name, so names must be unique and hold just letters, digits or underscores.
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

// A sequence without a header line still makes a record: it gets number 1, an empty identifier
// after `gi.`, the organism Unidentified and a single blank as its name.
TEST_F(CliBatchTest, HeaderlessStandardInputGivesTwoLinesAndTheLog) {
  const fs::path in = dir_ / "seq.txt";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // program opens it.
  std::ofstream(in) << Example100() << "\n";
  const RunResult r = Run("-", in.string());
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out,
            "ID,GI,Organism,Name,BBProb (BBScore),Length\r\n"
            "1,gi.,Unidentified, ,0.791 (95),100\r\n");
  // Clock times and the runtime vary, so they are matched by shape. The fixed `0:00:` still
  // requires the run to end within a minute.
  const std::regex log(
      "Analysis started: \\d\\d:\\d\\d:\\d\\d\n1 genes analyzed\nAnalysis Completed: "
      "\\d\\d:\\d\\d:\\d\\d\nTotal runtime: 0:00:\\d\\d(\\.\\d+)?\nData saved to: -\n");
  // regex_match has to consume the whole text, so an extra line before, between or after the
  // expected ones fails.
  EXPECT_TRUE(std::regex_match(r.err, log)) << r.err;
}

TEST_F(CliBatchTest, OutputOptionWritesTheFileAndNothingToStandardOutput) {
  const RunResult r = Run("-q -o results.csv " + Quote((kData / "batch_tmb_mixed.fasta").string()));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadBytes(dir_ / "results.csv"), ReadBytes(kData / "batch_tmb_mixed.csv"));
}

// The MRS run adds three columns: `MRSProb (MRS)`, `SD` and `MRSPassed`. The check on the first
// row stops after the BBProb column, before the values that depend on the shuffles; the golden
// cases pin those.
TEST_F(CliBatchTest, MrsProgressAndSummaryGoToStandardError) {
  const RunResult r = Run("--mrs --seed 3 " + Quote((kData / "batch_tmb_mixed.fasta").string()));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(
      r.out.starts_with("ID,GI,Organism,Name,BBProb (BBScore),MRSProb (MRS),SD,MRSPassed,Length\r\n"
                        "1,gi.P0A927,Unidentified,\"\",0.997 (195),"));
  // Progress starts from zero before a record is done, and the last count is followed directly by
  // the summary line. The leading newline means that each message begins a line of its own.
  EXPECT_NE(r.err.find("\n0 of 3 Analyzed\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\n3 of 3 Analyzed\n3 genes analyzed\n"), std::string::npos) << r.err;
}

// Shuffles must depend on the seed and the record, not on which thread takes the record or in what
// order records finish.
TEST_F(CliBatchTest, SameSeedGivesTheSameBytesForOneAndTwoThreads) {
  const std::string file = Quote((kData / "batch_tmb_mixed.fasta").string());
  const RunResult one = Run("-q --mrs --seed 42 --threads 1 " + file);
  const RunResult two = Run("-q --mrs --seed 42 --threads 2 " + file);
  EXPECT_EQ(one.exitCode, 0);
  EXPECT_EQ(two.exitCode, 0);
  EXPECT_EQ(one.out, two.out);
  // A header and three rows. Without this, two equally empty outputs would pass the comparison
  // above.
  EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 4);
}

// Settings that must be turned down; `message` is the text after the `draveth batch: ` prefix,
// which the test adds.
struct RefusedCase {
  std::string name;
  std::string args;
  std::string message;
};

std::ostream& operator<<(std::ostream& out, const RefusedCase& c) {
  return out << c.name;
}

class RefusedSettings : public CliBatchTest, public ::testing::WithParamInterface<RefusedCase> {};

// The input is a good file, so the setting is the one reason to refuse. Standard error must be
// exactly one message, and the output file must not have been created, not even empty.
TEST_P(RefusedSettings, ExitWithTwoAndTheMessageAndWriteNothing) {
  const std::string input = Quote((kData / "batch_tmb_mixed.fasta").string());
  const RunResult r = Run(GetParam().args + " -o results.csv " + input);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, "draveth batch: " + GetParam().message + "\n");
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(fs::exists(dir_ / "results.csv"));
}

// Three fixed messages that do not quote the value; the range messages below end where the
// offending value is appended in quotes.
const std::string kStrand = "ERROR: Strand window invalid.";
const std::string kHairpin = "ERROR: Hairpin window invalid.";
const std::string kLength = "ERROR: Invalid sequence length value. Must be an integer.";
// The limits follow the strand window W: from -W to W - 3. With the default W of 10 that gives -10
// to 7; with W = 6 it gives -6 to 3, as HairpinRangeFollowsW expects.
const std::string kHairpinRange = "--hairpin-window: must be a whole number from -10 to 7, not ";
// The upper limit is the largest 32-bit signed integer. The value -1 gets the older-style kLength
// message instead, while -2 gets this one.
const std::string kLengthRange =
    "--max-length: must be a whole number from 0 (no limit) to 2147483647, not ";
// The upper limit is 2^64 - 1. AcceptedEdgeSettingsRun takes that value, and the case one above it
// is refused here rather than wrapping round to 0.
const std::string kSeedRange =
    "--seed: must be a whole number from 0 to 18446744073709551615, not ";
const std::string kThreadsRange = "--threads: must be a whole number from 1 to 4096, not ";

// Cases sit just outside the accepted ranges: strand windows 5 and 21 around 6 to 20, hairpin 8
// for W = 10 and -7 for W = 6. When both windows are bad, the strand window is the one reported.
// HairpinBeyondInt is 2^32 + 5, which would become the valid value 5 if it were cut to 32 bits. A
// number out of range and text that is no number at all can have different messages, so check both
// when changing the parser.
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
        RefusedCase{"LengthMinusOne", "--max-length -1", kLength},
        // What the window would read as a default or score nothing with, refused here.
        RefusedCase{"HairpinNotANumber", "--hairpin-window abc", kHairpinRange + "'abc'"},
        RefusedCase{"HairpinFraction", "--hairpin-window 5.5", kHairpinRange + "'5.5'"},
        RefusedCase{"HairpinEmpty", "--hairpin-window ''", kHairpinRange + "''"},
        RefusedCase{"HairpinTrailingJunk", "--hairpin-window 5x", kHairpinRange + "'5x'"},
        RefusedCase{"HairpinBlankAround", "--hairpin-window ' 5'", kHairpinRange + "' 5'"},
        RefusedCase{"HairpinBeyondInt", "--hairpin-window 4294967301",
                    kHairpinRange + "'4294967301'"},
        RefusedCase{"HairpinRangeFollowsW", "--strand-window 6 --hairpin-window x",
                    "--hairpin-window: must be a whole number from -6 to 3, not 'x'"},
        RefusedCase{"LengthMinusTwo", "--max-length -2", kLengthRange + "'-2'"},
        RefusedCase{"SeedBeyond64Bits", "--seed 18446744073709551616",
                    kSeedRange + "'18446744073709551616'"},
        RefusedCase{"SeedFarBeyond", "--seed " + std::string(300, '9'),
                    kSeedRange + "'" + std::string(300, '9') + "'"},
        RefusedCase{"SeedNegative", "--seed -1", kSeedRange + "'-1'"},
        RefusedCase{"SeedFraction", "--seed 1.5", kSeedRange + "'1.5'"},
        RefusedCase{"SeedEmpty", "--seed ''", kSeedRange + "''"},
        RefusedCase{"ThreadsZero", "--threads 0", kThreadsRange + "'0'"},
        RefusedCase{"ThreadsTooMany", "--threads 4097", kThreadsRange + "'4097'"},
        RefusedCase{"ThreadsWord", "--threads two", kThreadsRange + "'two'"},
        RefusedCase{"ThreadsExponent", "--threads 1e2", kThreadsRange + "'1e2'"},
        RefusedCase{"ThreadsHuge", "--threads 99999999999999999999999",
                    kThreadsRange + "'99999999999999999999999'"}),
    [](const auto& info) { return info.param.name; });

// The bundled UniProt excerpt that a newcomer's first run scores: every record has its
// Organism and Name.
TEST_F(CliBatchTest, UniProtExampleFillsEveryColumn) {
  // The examples folder lies two levels above the test data, so this test also fails if the
  // example is moved or renamed.
  const fs::path example =
      fs::path(DRAVETH_TEST_DATA) / ".." / ".." / "examples" / "uniprot_excerpt.fasta";
  const RunResult r = Run("-q --source uniprot " + Quote(example.string()));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::istringstream rows(r.out);
  std::string row;
  // Reads past the column header, which the row pattern would not match.
  std::getline(rows, row);
  int count = 0;
  // The quoted fields need at least one character, so an empty name fails, and so does the
  // unquoted Unidentified of a record without an organism. The pattern ends in \r because rows end
  // in \r\n and getline removes just the \n.
  const std::regex filled(R"(\d+,gi\.[A-Z0-9]+,"[^"]+","[^"]+",[01]\.\d{3} \(\d+\),\d+\r)");
  while (std::getline(rows, row)) {
    ++count;
    EXPECT_TRUE(std::regex_match(row, filled)) << row;
  }
  // The loop would pass on output with no rows, so a minimum count is needed; it is a floor,
  // leaving room to extend the example.
  EXPECT_GE(count, 10);
}

// Here the wording is left open: exit code 2, a non-empty standard error and an empty standard
// output are enough.
TEST_F(CliBatchTest, UsageErrorsExitWithTwo) {
  const std::string input = Quote((kData / "batch_tmb_mixed.fasta").string());
  for (const std::string args : {"--abundances XYZ", "--source embl", "--no-such-option", ""}) {
    SCOPED_TRACE(args);
    // The empty case gets no input file either, so it tests a call with its required argument
    // absent.
    const RunResult r = Run(args + (args.empty() ? "" : " " + input));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
  }
}

// The counterpart of the refused cases: values exactly on the limits must run and score the three
// records.
TEST_F(CliBatchTest, AcceptedEdgeSettingsRun) {
  const std::string input = Quote((kData / "batch_tmb_mixed.fasta").string());
  // Hairpin -6 and 17 are the two ends for W = 6 and W = 20, since 20 - 3 = 17. A leading plus is
  // accepted, and so is -0 as a seed although -1 is refused. A maximum length of 0 means no limit,
  // so it must not drop the records.
  for (const std::string args :
       {"--strand-window 6 --hairpin-window -6", "--strand-window 20 --hairpin-window 17",
        "--max-length 0", "--max-length 2147483647", "--hairpin-window +5",
        "--mrs --seed 18446744073709551615", "--mrs --seed 0", "--threads 1",
        "--mrs --seed -0 --threads +2", "--max-length +4000"}) {
    SCOPED_TRACE(args);
    const RunResult r = Run("-q " + args + " " + input);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // One header line plus three rows; a setting that silently lost a record would give fewer.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 4);
  }
}

// The input has to be opened before the output is touched. Opening `results.csv` for writing first
// would truncate the earlier results before the failure is known.
TEST_F(CliBatchTest, UnreadableInputLeavesTheExistingOutputUntouched) {
  std::ofstream(dir_ / "results.csv") << "earlier results";
  const RunResult r = Run("-o results.csv missing.fasta");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "draveth batch: cannot read 'missing.fasta': No such file or directory\n");
  EXPECT_EQ(ReadBytes(dir_ / "results.csv"), "earlier results");
}

// A target that fails, either on opening or later on writing, with the message that follows the
// `draveth batch: ` prefix.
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

// A failed write must end in exit code 1 even when the scoring itself went well; otherwise a
// script would take cut-off results for complete ones.
TEST_P(UnwritableOutput, ExitsWithOneAndNamesTheFile) {
  const UnwritableCase& c = GetParam();
  const std::string input = Quote((kData / "batch_tmb_mixed.fasta").string());
  // Without -o the rows go to standard output, which Run then points at the case's stdoutTarget.
  const std::string args = (c.output.empty() ? "" : "-o " + c.output + " ") + input;
  const RunResult r = Run("-q " + args, "/dev/null", c.stdoutTarget);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "draveth batch: " + c.message + "\n");
}

// The missing folder fails when the file is opened. /dev/full opens normally and fails on writing
// with "No space left on device", so those two cases need the program to check its writes and the
// final flush.
INSTANTIATE_TEST_SUITE_P(
    Targets, UnwritableOutput,
    ::testing::Values(UnwritableCase{"MissingFolder", "no/such/out.csv", "",
                                     "cannot write 'no/such/out.csv': No such file or directory"},
                      UnwritableCase{"FullDevice", "/dev/full", "",
                                     "cannot write '/dev/full': No space left on device"},
                      UnwritableCase{"FullStandardOutput", "", "/dev/full",
                                     "cannot write 'standard output': No space left on device"}),
    [](const auto& info) { return info.param.name; });

// Looks for each piece of text anywhere in the help, so layout and order may change, but a changed
// default has to be changed here as well.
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
  WriteLongRecords(dir_ / "long.fasta");
  DravethCall call;
  // One thread keeps the job long, and -q is left out because the test waits for a progress line.
  call.args = {"batch", "--mrs", "--threads", "1", "-o", "results.csv", "long.fasta"};
  call.folder = dir_;
  DravethProcess job(call);  // killed as it goes when a wait fails
  // Wait until the job has started (its first log line), then interrupt it.
  const std::string firstLine = "0 of " + std::to_string(kLongRecords) + " Analyzed";
  // Also stops when the job has ended, so an early crash is reported at once instead of after the
  // full time limit.
  const bool started = PollUntil(DeadlineIn(kSetUpLimit), [&] {
    return job.ErrorSoFar().find(firstLine) != std::string::npos || !job.Running();
  });
  // The wait can succeed because the job died, so it must still be running here; otherwise the
  // signal would test nothing.
  ASSERT_TRUE(started && job.Running())
      << "not started, or ended before the interrupt: " << job.ErrorSoFar();
  job.Signal(SIGINT);
  // Polls with a limit before Wait, so a job that ignores the signal gives a clear failure and not
  // a hanging test.
  ASSERT_TRUE(PollUntil(DeadlineIn(kCancelLimit), [&] { return !job.Running(); }))
      << "still running " << kCancelLimit.count() << " s after SIGINT";
  const RunResult r = job.Wait();
  // 128 + 2, the shell's convention for a program ended by SIGINT, which is signal 2.
  EXPECT_EQ(r.exitCode, 130);
  EXPECT_FALSE(fs::exists(dir_ / "results.csv"));
  // The summary belongs to a finished job; a cancelled one prints the cancel line in its place.
  EXPECT_EQ(r.err.find("genes analyzed"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("**Analysis Canceled "), std::string::npos) << r.err;
}

// The same fixtures as plain, gzip and BGZF files give the same bytes, from a file whatever
// its name says, and from standard input.
TEST_F(CliBatchTest, GzipAndBgzfInputsGiveTheSameResults) {
  // Reuses golden files made from plain text, so a difference can come just from how the
  // compressed input was read.
  const std::vector<GoldenCase> cases = {
      {"RealRecords", "", "batch_tmb_mixed.fasta", "batch_tmb_mixed.csv"},
      {"PdbHeadersAbla", "--source pdb --abundances ABLA", "batch_headers.fasta",
       "batch_headers_pdb_abla.csv"}};
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = ReadBytes(kData / c.input);
    const std::string golden = ReadBytes(kData / c.golden);
    // The names give no hint of compression: gzip data in a .fasta file and BGZF data in a .txt
    // file. Detection must therefore look at the contents.
    WriteGzip(dir_ / "gzip.fasta", text);
    WriteBgzf(dir_ / "bgzf.txt", text);
    for (const std::string file : {"gzip.fasta", "bgzf.txt"}) {
      SCOPED_TRACE(file);
      const RunResult fromFile = Run("-q " + c.args + " " + file);
      EXPECT_EQ(fromFile.exitCode, 0) << fromFile.err;
      EXPECT_EQ(fromFile.out, golden);
      // The same compressed bytes through `-`, where there is no file name to look at.
      const RunResult fromStdin = Run("-q " + c.args + " -", (dir_ / file).string());
      EXPECT_EQ(fromStdin.exitCode, 0) << fromStdin.err;
      EXPECT_EQ(fromStdin.out, golden);
    }
  }
}

// One Windows-1252 byte changes its own line, not every header of the file.
TEST_F(CliBatchTest, EachLineIsDecodedOnItsOwn) {
  // The first header holds é as the UTF-8 bytes C3 A9; the second holds a lone EF, which is not
  // valid UTF-8 and is ï in Windows-1252. The output must be UTF-8 for both, so EF becomes C3 AF.
  // Decoding the whole file as Windows-1252 would turn the first é into two characters.
  std::ofstream(dir_ / "mixed.fasta", std::ios::binary)
      << ">gi|1|x| caf\xC3\xA9 au lait [Org\xC3\xA9]\n"
      << Example100() << "\n>gi|2|x| na\xEFve [Org]\n"
      << Example100() << "\n";
  const RunResult r = Run("-q mixed.fasta");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "ID,GI,Organism,Name,BBProb (BBScore),Length\r\n"
            "1,gi.1,\"Org\xC3\xA9\",\"caf\xC3\xA9 au lait\",0.791 (95),100\r\n"
            "2,gi.2,\"Org\",\"na\xC3\xAFve\",0.791 (95),100\r\n");
}

// `write` creates the input at the path it is given, because these bytes are easier to build than
// to keep as fixtures; `reason` is the end of the expected message.
struct NotTextCase {
  std::string name;
  std::function<void(const fs::path&)> write;
  std::string reason;
};

std::ostream& operator<<(std::ostream& out, const NotTextCase& c) {
  return out << c.name;
}

class InputNotText : public CliBatchTest, public ::testing::WithParamInterface<NotTextCase> {};

// Input that is not text: exit 1, the file and what was found, and nothing written.
TEST_P(InputNotText, IsRefusedAndNothingIsWritten) {
  const fs::path in = dir_ / "input.fasta";
  GetParam().write(in);
  // Earlier results make a premature opening of the output visible as changed content.
  std::ofstream(dir_ / "results.csv") << "earlier results";
  const RunResult r = Run("-q -o results.csv input.fasta");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "draveth batch: cannot read 'input.fasta': " + GetParam().reason + "\n");
  EXPECT_EQ(ReadBytes(dir_ / "results.csv"), "earlier results");
  // Just the input and the earlier results may be in the folder, so a temporary output file left
  // behind fails the test.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

// Returns the fixture's gzip bytes for a case to damage. The scratch file is removed again, so it
// does not add to the folder count that the test checks.
std::string FixtureGzip(const fs::path& scratch) {
  WriteGzip(scratch, ReadBytes(kData / "batch_tmb_mixed.fasta"));
  std::string bytes = ReadBytes(scratch);
  fs::remove(scratch);
  return bytes;
}

// Offsets count from 0 and name the first NUL in the input.
const std::string kNulReason = "not a text file: NUL byte at byte offset ";

// Two inputs hold NUL bytes and two are damaged gzip files. Both kinds of gzip damage share one
// message, since a reader cannot tell them apart reliably.
INSTANTIATE_TEST_SUITE_P(
    Inputs, InputNotText,
    ::testing::Values(NotTextCase{"Binary",
                                  [](const fs::path& p) {
                                    // The explicit length of 12 keeps the NUL, at which a plain C
                                    // string would end. Ten bytes come before it, hence offset 10.
                                    // The literal is split after \x7F because the E that follows
                                    // is a hex digit and would be read as part of the escape.
                                    std::ofstream(p, std::ios::binary) << std::string(
                                        ">a\nMKV\x7F"
                                        "ELF\0\1",
                                        12);
                                  },
                                  kNulReason + "10 (UTF-16 text needs a byte-order mark)"},
                      NotTextCase{"Utf16WithoutMark",
                                  [](const fs::path& p) {
                                    // Three UTF-16 little-endian characters without a byte-order
                                    // mark: the second byte is already NUL, hence offset 1.
                                    std::ofstream(p, std::ios::binary)
                                        << std::string(">\0a\0\n\0", 6);
                                  },
                                  kNulReason + "1 (UTF-16 text needs a byte-order mark)"},
                      NotTextCase{"CorruptGzip",
                                  [](const fs::path& p) {
                                    std::string bytes = FixtureGzip(p);
                                    // Leaves the first 20 and the last 12 bytes alone, so the file
                                    // is still recognized as gzip and its trailer is whole; the
                                    // damage lies in the compressed data between them.
                                    for (std::size_t i = 20; i < bytes.size() - 12; ++i)
                                      bytes[i] ^= 0x21;
                                    std::ofstream(p, std::ios::binary) << bytes;
                                  },
                                  "corrupt or truncated gzip data"},
                      NotTextCase{"TruncatedGzip",
                                  [](const fs::path& p) {
                                    // Nine bytes are cut: the 8-byte gzip trailer with checksum
                                    // and length, and one byte of the compressed data before it.
                                    const std::string bytes = FixtureGzip(p);
                                    std::ofstream(p, std::ios::binary)
                                        << bytes.substr(0, bytes.size() - 9);
                                  },
                                  "corrupt or truncated gzip data"}),
    [](const auto& info) { return info.param.name; });

// -o naming standard output (like /dev/stdout, here a link of our own to /proc/self/fd/1)
// behaves as -o -: the rows go to standard output, the link stays.
TEST_F(CliBatchTest, OutputNamingStandardOutputWritesThere) {
  // /proc/self is resolved by the process that opens the link, so it leads to the program's own
  // standard output. Putting a finished file in place by renaming would replace the link, which
  // the last check would show.
  fs::create_symlink("/proc/self/fd/1", dir_ / "stdout-link");
  const RunResult r = Run("-q -o stdout-link " + Quote((kData / "batch_tmb_mixed.fasta").string()));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, ReadBytes(kData / "batch_tmb_mixed.csv"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "stdout-link"));
}

// Rows already sent into a pipe cannot be taken back: a cancel says how many went out.
TEST_F(CliBatchTest, InterruptAfterRowsWentIntoAPipeSaysHowMany) {
  const fs::path big = dir_ / "long.fasta";
  WriteLongRecords(big);
  // Standard error goes to a file, so it can be read after the child has ended without draining a
  // second pipe.
  const fs::path err = dir_ / "stderr.txt";
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child keeps the write end just as its standard output and leaves through _exit if exec
  // fails, so it does not run the test program's exit handlers. The parent closes its own write
  // end after this block; while that stayed open, the read loop would not see end of file when the
  // child exits.
  if (child == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    ::freopen(err.c_str(), "w", stderr);
    ::execl(DRAVETH_BINARY, DRAVETH_BINARY, "batch", "-q", "--mrs", "--threads", "1", big.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string received;
  char buffer[4096];
  bool interrupted = false;
  // Covers the wait for the first rows; after the signal it is replaced by the limit for
  // cancelling, so a slow start does not use up that time.
  auto deadline = DeadlineIn(kSetUpLimit);
  bool timedOut = false;
  for (;;) {
    if (!ReadableBy(fds[0], deadline)) {
      timedOut = true;
      break;
    }
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    // Zero is end of file, reached once the child has closed its output. Reading goes on after the
    // signal until then, so rows already in the pipe are counted.
    if (n <= 0) break;
    received.append(buffer, static_cast<std::size_t>(n));
    // Three line ends are the header and two rows, proof that output has left the program before
    // it is interrupted.
    if (!interrupted && std::count(received.begin(), received.end(), '\n') >= 3) {
      ::kill(child, SIGINT);
      interrupted = true;
      deadline = DeadlineIn(kCancelLimit);
    }
  }
  ::close(fds[0]);
  int status = 0;
  // After a timeout the deadline has already passed, so the child gets no further time.
  ASSERT_TRUE(ReapBy(child, timedOut ? DeadlineIn({}) : deadline, status))
      << (interrupted ? "still running after SIGINT" : "no rows in time") << ": " << ReadBytes(err);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  // The header line is not a row.
  const auto rows = std::count(received.begin(), received.end(), '\n') - 1;
  EXPECT_GE(rows, 2);
  // Fewer rows than records shows that the job was stopped and did not simply finish.
  EXPECT_LT(rows, kLongRecords);
  // The reported number must equal what the reader received, and with -q this line is the entire
  // standard error.
  EXPECT_EQ(ReadBytes(err), "draveth batch: cancelled after " + std::to_string(rows) +
                                " rows had been sent to standard output\n");
}

// On a terminal the progress bar shows its first state at once, an empty bar, and then counts
// the input's bytes against the file's size; also for a compressed file, which may be read
// ahead before the first record.
TEST_F(CliBatchTest, ProgressBarOnATerminalStartsEmptyAndCountsBytes) {
  const fs::path plain = kData / "batch_tmb_mixed.fasta";
  const fs::path gzip = dir_ / "mixed.fasta.gz";
  WriteGzip(gzip, ReadBytes(plain));
  for (const fs::path& path : {plain, gzip}) {
    SCOPED_TRACE(path.string());
    const std::string input = path.string();
    const std::string out = (dir_ / "out.csv").string();
    int terminal = -1;
    // forkpty puts the child's three standard streams on a new terminal, which is what makes the
    // program draw its bar.
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Standard output moves to a file, so the terminal carries standard error alone and the rows
      // can be compared with the golden file.
      const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) ::_exit(126);
      ::execl(DRAVETH_BINARY, DRAVETH_BINARY, "batch", input.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    std::string shown;
    char buffer[4096];
    // Read to the end before waitpid: a child blocked on a full terminal buffer would not exit. On
    // Linux the read fails with EIO once the child's side is closed, so an error ends the loop as
    // end of file does.
    for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;) {
      shown.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(terminal);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The bar is 30 characters wide: an arrow and 29 blanks when empty, 30 equals signs when full.
    const std::size_t empty = shown.find("[>" + std::string(29, ' ') + "]   0%  0 records");
    const std::size_t full = shown.find("[" + std::string(30, '=') + "] 100%  3 records");
    EXPECT_NE(empty, std::string::npos) << shown;
    EXPECT_NE(full, std::string::npos) << shown;
    EXPECT_LT(empty, full);
    // A small compressed file can be read whole before its first record is scored; the bar must
    // not show 100% at that point.
    EXPECT_EQ(shown.find("100%  0 records"), std::string::npos) << shown;
    EXPECT_EQ(ReadBytes(out), ReadBytes(kData / "batch_tmb_mixed.csv"));
  }
}

// A job waiting for more of its input (a pipe that stays open) still obeys Ctrl+C at once.
TEST_F(CliBatchTest, InterruptWhileWaitingForInputCancels) {
  const fs::path fifo = dir_ / "input.fifo";
  const fs::path err = dir_ / "stderr.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Opening a FIFO for reading blocks until someone opens it for writing, so this waits for the
    // parent's open below, and the parent's waits for this one.
    const int in = ::open(fifo.c_str(), O_RDONLY);
    if (in < 0 || ::dup2(in, STDIN_FILENO) < 0) ::_exit(126);
    ::freopen(err.c_str(), "w", stderr);
    ::chdir(dir_.c_str());
    ::execl(DRAVETH_BINARY, DRAVETH_BINARY, "batch", "-o", "results.csv", "-",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const int writer = ::open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  // One complete record and the header of a second, so the program is left in the middle of a
  // record and has to ask for more.
  const std::string start = ">a\n" + Example100() + "\n>b\n";
  ASSERT_EQ(::write(writer, start.data(), start.size()), static_cast<ssize_t>(start.size()));
  // The job has started and now waits for the rest of the input, which never comes.
  int status = 0;
  bool ended = false;
  const bool started = PollUntil(DeadlineIn(kSetUpLimit), [&] {
    // A successful waitpid reaps the child and fills `status`, so `ended` records it: the child
    // must not be waited for or signalled after that.
    ended = ::waitpid(child, &status, WNOHANG) == child;
    return ended || ReadBytes(err).find("Analysis started") != std::string::npos;
  });
  // Cleans up by hand before failing, since FAIL returns from the test and the child and the open
  // pipe have no owner to release them.
  if (!started || ended) {
    if (!ended) ReapBy(child, DeadlineIn({}), status);
    ::close(writer);
    FAIL() << (ended ? "ended before the interrupt: " : "not started: ") << ReadBytes(err);
  }
  ::kill(child, SIGINT);
  // Closing the write end first would give the program an end of file, and it could then finish
  // normally instead of being cancelled.
  ended = ReapBy(child, DeadlineIn(kCancelLimit), status);  // with the pipe still open
  ::close(writer);
  ASSERT_TRUE(ended) << "still waiting for input " << kCancelLimit.count() << " s after SIGINT";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_FALSE(fs::exists(dir_ / "results.csv"));
  EXPECT_NE(ReadBytes(err).find("cancelled, no results written"), std::string::npos);
}

// Standard input through a pipe, plain and gzip, gives the fixture's bytes.
TEST_F(CliBatchTest, PipedStandardInputIsRead) {
  // Quoted, because the path becomes part of a real shell command.
  const std::string input = Quote((kData / "batch_tmb_mixed.fasta").string());
  WriteGzip(dir_ / "in.gz", ReadBytes(kData / "batch_tmb_mixed.fasta"));
  for (const std::string& producer : {"cat " + input, std::string("cat in.gz")}) {
    SCOPED_TRACE(producer);
    // The shell's exit status is that of the last command in the pipeline, so the check for 0
    // looks at the program and not at cat. The cd makes `in.gz` and `piped.csv` names in the
    // test's folder.
    const std::string command = "cd " + Quote(dir_.string()) + " && " + producer + " | " +
                                Quote(DRAVETH_BINARY) + " batch -q - > piped.csv";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadBytes(dir_ / "piped.csv"), ReadBytes(kData / "batch_tmb_mixed.csv"));
  }
}

}  // namespace

namespace {

// More threads than cores are capped quietly: standard error stays clean (oneTBB would warn
// about workers it cannot add) and the rows are the fixture's, also with a seeded MRS test.
TEST_F(CliBatchTest, ThreadsAboveTheCoresKeepStandardErrorClean) {
  const std::string input = Quote((kData / "batch_tmb_mixed.fasta").string());
  // 4096 is the largest thread count the option accepts. The seeded case shares its golden file
  // with SeededMrs, which gives no thread count, so the cap must not change the shuffles.
  for (const auto& [args, expected] :
       {std::pair<std::string, std::string>{"-q --threads 4096", "batch_tmb_mixed.csv"},
        {"-q --mrs --seed 7 --threads 4096", "batch_tmb_mixed_mrs_seed7.csv"}}) {
    SCOPED_TRACE(args);
    const RunResult r = Run(args + " " + input);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, ReadBytes(kData / expected));
  }
}

// A reader that goes away (`| head`) ends the job at its next write by SIGPIPE, quietly, as
// Unix tools end.
TEST_F(CliBatchTest, ClosedOutputPipeEndsQuietlyBySigpipe) {
  const fs::path big = dir_ / "many.fasta";
  {
    // The inner block closes the stream, and so flushes it, before the job starts. At roughly 37
    // bytes or more a row, 20000 rows are over 700 kB, far beyond the 64 KiB a Linux pipe holds by
    // default, so the job cannot finish writing before the reader has gone.
    std::ofstream input(big, std::ios::binary);
    for (int i = 0; i < 20000; ++i) input << ">r" << i << '\n' << Example100() << '\n';
  }
  const fs::path fifo = dir_ / "rows.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  DravethCall call;
  call.args = {"batch", "-q", big.string()};
  call.folder = dir_;
  call.stdoutTarget = fifo.string();
  DravethProcess job(call);
  // Blocks until the job's side has the FIFO open for writing, so the two ends meet whichever
  // comes first.
  const int reader = ::open(fifo.c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  char first[100];
  // Getting some bytes proves that output was flowing before the read end is closed.
  ASSERT_GT(::read(reader, first, sizeof first), 0);
  ::close(reader);
  const RunResult r = job.Wait();
  // The job must be ended by the signal itself, not turn the failed write into an exit code and a
  // message.
  EXPECT_EQ(r.endSignal, SIGPIPE);
  EXPECT_EQ(r.err, "");
}

}  // namespace
