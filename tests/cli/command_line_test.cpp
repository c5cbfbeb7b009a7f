// What every `draveth` subcommand shares: the version, help that shows the options' defaults,
// usage errors as "draveth <subcommand>: <message>" with exit code 2, and choices that ignore
// case.
#include <gtest/gtest.h>

#include <string>

#include "support/run_program.hpp"
#include "support/temp_folder.hpp"

namespace {

using draveth::test_files::DravethCall;
using draveth::test_files::ProgramRun;
using draveth::test_files::RunDraveth;
using draveth::test_files::TempFolder;

// Starts the program as a child process and checks the exit code together with the text on
// standard output and standard error. The tests here go through Draveth, which gives each run a
// new temporary folder as its working folder, so no run meets files left by another. The folder
// object outlives the call to RunDraveth and goes only when the captured result is on its way
// back. For that reason the one input file used here is named through DRAVETH_TEST_DATA, not by a
// bare name.
ProgramRun Draveth(std::vector<std::string> args) {
  const TempFolder folder;
  DravethCall call;
  call.args = std::move(args);
  call.folder = folder.path();
  return RunDraveth(call);
}

TEST(CommandLine, VersionIsTheProjectVersion) {
  const ProgramRun run = Draveth({"--version"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, std::string("draveth ") + DRAVETH_VERSION + "\n");
}

struct HelpCase {
  std::string subcommand;
  std::vector<std::string> expected;
};

TEST(CommandLine, HelpShowsEachDefault) {
  for (const HelpCase& c : {HelpCase{"analyze",
                                     {"--strand-window", "(default 10)", "--hairpin-window",
                                      "(default 5)", "--abundances", "(default CISA)", "--plot"}},
                            HelpCase{"batch",
                                     {"(default 10)", "(default 5)", "(default CISA)",
                                      "(default genbank)", "(default 4000)", "(default off)"}}}) {
    SCOPED_TRACE(c.subcommand);
    const ProgramRun run = Draveth({c.subcommand, "--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const std::string& text : c.expected) {
      EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
    }
    // A second rendering of the same value, next to "(default 10)", would show up as "=10".
    EXPECT_EQ(run.out.find("=10"), std::string::npos) << "a default shown twice";
  }
}

TEST(CommandLine, UsageErrorsNameTheSubcommand) {
  for (const std::string subcommand : {"analyze", "batch"}) {
    const ProgramRun run = Draveth({subcommand, "--no-such-option", "x"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    // With a start position of 0, rfind tries the beginning only, so 0 means that standard error
    // opens with this prefix; for "batch" that is "draveth batch: ".
    EXPECT_EQ(run.err.rfind("draveth " + subcommand + ": ", 0), 0u) << run.err;
  }
  const ProgramRun none = Draveth({});
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_EQ(none.err.rfind("draveth: ", 0), 0u) << none.err;
}

TEST(CommandLine, AnalyzeAbundancesIgnoreCase) {
  const std::string example = DRAVETH_TEST_DATA "/single_example100.txt";
  // The seed is the same in both runs, so the spelling of the choice is the only difference
  // between them.
  const ProgramRun upper = Draveth({"analyze", "--seed", "1", "--abundances", "ABLA", example});
  const ProgramRun lower = Draveth({"analyze", "--seed", "1", "--abundances", "abla", example});
  ASSERT_EQ(upper.exitCode, 0) << upper.err;
  EXPECT_EQ(lower.exitCode, 0) << lower.err;
  EXPECT_EQ(lower.out, upper.out);
  // Equal outputs would also come from an option ignored in both spellings, so the report itself
  // is checked as well.
  EXPECT_NE(upper.out.rfind("\u03B2-Barrel Prob (Score) = ", 0), std::string::npos);
  EXPECT_EQ(upper.out.find("(95)"), std::string::npos) << "the ABLA columns were used";
}

}  // namespace
