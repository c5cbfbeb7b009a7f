// What every `draveth` subcommand refuses before it reads or writes anything (exit 2): an
// output that is one of the inputs or another output (by the file it leads to, so links
// count), and an empty value where a file or part is named. And output that cannot be written
// is a failure even when it is only the help.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/example_sequences.hpp"
#include "support/run_program.hpp"
#include "support/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using draveth::test_files::DravethCall;
using draveth::test_files::Example100;
using draveth::test_files::ProgramRun;
using draveth::test_files::ReadBytes;
using draveth::test_files::RunDraveth;
using draveth::test_files::ShellWords;
using draveth::test_files::TempFolder;

// Gives the program command lines it has to refuse, or an output it cannot write to, and checks
// the exit code and the message. The fixture fills a fresh folder with sequence files and two
// result parts before each test, and Run splits a command line into words and starts the program
// there. Where a refusal must leave no trace, Files is taken before and after the run and the two
// maps are compared, which shows a created, removed or changed file alike. These two parts hold
// records 1 and 2 under the same header line, so they fit together and a merge is refused for its
// file names alone.
constexpr char kPart1[] =
    "ID,GI,Organism,Name,BBProb (BBScore),Length\r\n1,gi.,U, ,0.046 (0),5\r\n";
constexpr char kPart2[] =
    "ID,GI,Organism,Name,BBProb (BBScore),Length\r\n2,gi.,U, ,0.046 (0),5\r\n";

class RefusedArguments : public ::testing::Test {
 protected:
  void SetUp() override {
    Write("a.fa", ">one\n" + Example100() + "\n>two\n" + Example100() + "\n");
    Write("s.fa", ">one\n" + Example100() + "\n");
    Write("p1.csv", kPart1);
    Write("p2.csv", kPart2);
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  // The command line is split by ShellWords, and the cases below count on '' arriving as an empty
  // argument. An empty stdoutTarget leaves standard output captured in the result.
  ProgramRun Run(const std::string& args, const std::string& stdoutTarget = "") {
    DravethCall call;
    call.args = ShellWords(args);
    call.folder = dir_;
    call.stdoutTarget = stdoutTarget;
    return RunDraveth(call);
  }
  // Every file in the folder with its bytes.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      // The type check follows links, so link.csv is listed with the bytes of a.fa and a write
      // through the link would show under both names. Folders and devices get a fixed text instead
      // of being read.
      files[entry.path().filename().string()] =
          entry.is_regular_file() ? ReadBytes(entry.path()) : "(not a file)";
    }
    return files;
  }

  TempFolder folder_;
  // Initialized from folder_, so it has to stay declared after it.
  const fs::path dir_ = folder_.path();
};

struct OverlapCase {
  std::string name;
  std::string args;
  std::vector<std::string> named;  // both files the message names, as given
};

TEST_F(RefusedArguments, AnOutputThatIsAnInputOrAnotherOutputIsRefusedBeforeWriting) {
  fs::create_symlink("a.fa", dir_ / "link.csv");
  // A hard link is a second name for the same file with no target path to resolve, so comparing
  // resolved paths would not find this overlap; the file's identity has to be compared.
  fs::create_hard_link(dir_ / "a.fa", dir_ / "hard.fa");
  Write("c.fa", ">one\nAC\n>two\nGT\n");
  const std::vector<OverlapCase> cases = {
      {"batch into its input", "batch -o a.fa a.fa", {"'a.fa' (-o)", "'a.fa' (INPUT)"}},
      {"batch part into its input", "batch --shard 1/1 -o a.fa a.fa", {"'a.fa' (-o)", "'a.fa'"}},
      {"batch through a link", "batch -o link.csv a.fa", {"'link.csv' (-o)", "'a.fa' (INPUT)"}},
      {"batch into a hard link", "batch -o hard.fa a.fa", {"'hard.fa' (-o)", "'a.fa' (INPUT)"}},
      {"merge into its input",
       "merge p1.csv p2.csv --input c.fa -o c.fa",
       {"'c.fa' (-o)", "'c.fa' (--input)"}},
      {"merge into a part", "merge p1.csv p2.csv -o p1.csv", {"'p1.csv' (-o)", "'p1.csv' (PART)"}},
      {"analyze list into its input",
       "analyze --strand-list s.fa s.fa",
       {"'s.fa' (--strand-list)", "'s.fa' (INPUT)"}},
      {"analyze list and picture",
       "analyze --strand-list x.png --plot x.png s.fa",
       {"'x.png' (--plot)", "'x.png' (--strand-list)"}},
      {"analyze two lists",
       "analyze --strand-list l.txt --hairpin-list ./l.txt s.fa",
       {"'./l.txt' (--hairpin-list)", "'l.txt' (--strand-list)"}},
  };
  // Neither x.png nor l.txt exists while these cases run, so for them the overlap must be found
  // from the paths: "./l.txt" and "l.txt" lead to one place.
  for (const OverlapCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = Files();
    const ProgramRun run = Run(c.args);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    for (const std::string& name : c.named) {
      EXPECT_NE(run.err.find(name), std::string::npos) << run.err;
    }
    EXPECT_NE(run.err.find("is the same file as"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Files(), before);
  }
  // Different files are fine, also two outputs in different folders with one name.
  fs::create_directory(dir_ / "sub");
  // Runs after the loop because it creates l.txt, which the two-lists case needs to be absent.
  const ProgramRun fine = Run("analyze --seed 1 --strand-list l.txt --hairpin-list sub/l.txt s.fa");
  EXPECT_EQ(fine.exitCode, 0) << fine.err;
}

TEST_F(RefusedArguments, EmptyValuesNameNothingAndAreRefused) {
  // Empty values come in two spellings: a separate empty word, and an option that ends in "=".
  const std::vector<std::string> cases = {
      "batch -o '' a.fa",
      "batch --shard '' a.fa",
      "batch ''",
      "merge p1.csv p2.csv --input ''",
      "merge p1.csv p2.csv -o ''",
      "merge p1.csv ''",
      "analyze --strand-list '' a.fa",
      "analyze --hairpin-list '' a.fa",
      "analyze ''",
      "index ''",
      "batch --source= a.fa",
      "batch --output= a.fa",
  };
  for (const std::string& args : cases) {
    SCOPED_TRACE(args);
    const auto before = Files();
    const ProgramRun run = Run(args);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find("an empty value names nothing"), std::string::npos) << run.err;
    // This text would mean that "--source= a.fa" took the next word as its value and checked a.fa
    // against the list of choices.
    EXPECT_EQ(run.err.find("a.fa not in"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Files(), before);
  }
}

// Help, the version and the report are the program's output: a full device fails them.
TEST_F(RefusedArguments, OutputIntoAFullDeviceFails) {
  // On Linux each write to /dev/full fails as on a disk without space. Short output may stay in a
  // buffer until it is flushed, so the program notices the failure only if it checks the flush
  // too.
  fs::create_symlink("/dev/full", dir_ / "full");
  const std::string full = (dir_ / "full").string();
  struct Case {
    std::string args;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {"--help", "draveth: cannot write to standard output"},
           {"--version", "draveth: cannot write to standard output"},
           {"batch --help", "draveth batch: cannot write to standard output"},
           {"analyze --seed 1 s.fa", "draveth analyze: cannot write to standard output"}}) {
    SCOPED_TRACE(c.args);
    const ProgramRun run = Run(c.args, full);
    // The command line itself is valid here, so the code is 1 for a failed run and not 2 for a
    // refused one.
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

}  // namespace
