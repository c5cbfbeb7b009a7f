// `draveth batch --shard`, `draveth index` and `draveth merge` end to end: the parts of a run,
// merged, are the bytes of the whole run; parts that do not belong together are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/compressed_files.hpp"
#include "support/run_program.hpp"
#include "support/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using draveth::test_files::DravethCall;
using draveth::test_files::ProgramRun;
using draveth::test_files::ReadBytes;
using draveth::test_files::RunDraveth;
using draveth::test_files::TempFolder;

const fs::path kData = DRAVETH_TEST_DATA;

// The fixtures' records several times over, with LF and CR LF line ends and text before the
// first header, so that part cuts land inside headers, sequences and CR LF pairs.
std::string MixedInput() {
  std::string bytes = "a line before the first header\n";
  for (int copy = 0; copy < 4; ++copy) {
    for (const char* name : {"batch_tmb_mixed.fasta", "batch_headers.fasta"}) {
      std::string text = ReadBytes(kData / name);
      if (copy % 2 == 1) {
        std::string crlf;
        for (const char c : text) {
          if (c == '\n') crlf += '\r';
          crlf += c;
        }
        text = crlf;
      }
      bytes += text;
    }
  }
  return bytes;
}

class CliShardTest : public ::testing::Test {
 protected:
  ProgramRun Run(const std::vector<std::string>& args) {
    DravethCall call;
    call.args = args;
    call.folder = dir_;
    return RunDraveth(call);
  }
  // Runs every part of `n` of `input` and merges them; returns the merged bytes.
  std::string ShardAndMerge(const std::string& input, int n, const std::vector<std::string>& opts) {
    std::vector<std::string> merge = {"merge", "-o", "merged.csv", "--input", input};
    for (int k = 1; k <= n; ++k) {
      const std::string part = "part" + std::to_string(k) + ".csv";
      std::vector<std::string> args = {
          "batch", input, "-q", "--shard", std::to_string(k) + "/" + std::to_string(n), "-o", part};
      args.insert(args.end(), opts.begin(), opts.end());
      const ProgramRun r = Run(args);
      EXPECT_EQ(r.exitCode, 0) << r.err;
      // A part is a results file of its own: it starts with the header line.
      EXPECT_TRUE(ReadBytes(dir_ / part).starts_with("ID,GI,")) << part;
      merge.push_back(part);
    }
    const ProgramRun r = Run(merge);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return ReadBytes(dir_ / "merged.csv");
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }

  TempFolder folder_;
  const fs::path dir_ = folder_.path();
};

TEST_F(CliShardTest, MergedPartsAreTheWholeRunForPlainAndBgzfInput) {
  const std::string bytes = MixedInput();
  Write("in.fasta", bytes);
  draveth::test_files::WriteBgzf(dir_ / "in.fasta.gz", bytes);
  const std::vector<std::string> opts = {"--mrs", "--seed", "11", "--threads", "2"};
  std::vector<std::string> whole = {"batch", "in.fasta", "-q", "-o", "whole.csv"};
  whole.insert(whole.end(), opts.begin(), opts.end());
  ASSERT_EQ(Run(whole).exitCode, 0);
  const std::string expected = ReadBytes(dir_ / "whole.csv");
  ASSERT_GT(expected.size(), 1000U);

  // BGZF is split through its index; plain text with and without one.
  ASSERT_EQ(Run({"index", "in.fasta.gz", "--interval", "300"}).exitCode, 0);
  EXPECT_TRUE(fs::exists(dir_ / "in.fasta.gz.gzi"));
  for (const int n : {1, 2, 3, 7}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(ShardAndMerge("in.fasta", n, opts), expected);
    EXPECT_EQ(ShardAndMerge("in.fasta.gz", n, opts), expected);
  }
  ASSERT_EQ(Run({"index", "in.fasta", "--interval", "200"}).exitCode, 0);
  EXPECT_EQ(ShardAndMerge("in.fasta", 7, opts), expected);
}

TEST_F(CliShardTest, APartWithoutIndexSaysItReadsFromTheStart) {
  Write("in.fasta", MixedInput());
  const ProgramRun r = Run({"batch", "in.fasta", "--shard", "3/3", "-o", "p.csv"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("no index in.fasta.dri: part 3/3 read"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Part 3/3: records from number "), std::string::npos) << r.err;
  ASSERT_EQ(Run({"index", "in.fasta", "--interval", "100"}).exitCode, 0);
  const ProgramRun indexed = Run({"batch", "in.fasta", "--shard", "3/3", "-o", "p.csv"});
  EXPECT_EQ(indexed.err.find("no index"), std::string::npos) << indexed.err;
}

TEST_F(CliShardTest, RefusesWhatCannotBeSplitWithExit2) {
  Write("in.fasta", ">a\nAC\n>b\nGT\n");
  draveth::test_files::WriteGzip(dir_ / "in.gz", ">a\nAC\n>b\nGT\n");
  draveth::test_files::WriteBgzf(dir_ / "in.bgz", ">a\nAC\n>b\nGT\n");
  Write("in16.fasta", std::string("\xFF\xFE>\0a\0\n\0", 8));
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"batch", "in.gz", "--shard", "1/2"}, "recompress it with bgzip"},
      {{"batch", "in.bgz", "--shard", "1/2"}, "run draveth index in.bgz first"},
      {{"batch", "in16.fasta", "--shard", "1/2"}, "UTF-16 text cannot be split"},
      {{"batch", "-", "--shard", "1/2"}, "a stream cannot be split"},
      {{"batch", "in.fasta", "--shard", "3/2"}, "expected K/N"},
      {{"index", "in.gz"}, "recompress it with bgzip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args.back());
    const ProgramRun r = Run(c.args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // A stale index is refused until it is made again.
  ASSERT_EQ(Run({"index", "in.fasta"}).exitCode, 0);
  std::ofstream(dir_ / "in.fasta", std::ios::app) << ">c\nKL\n";
  const ProgramRun stale = Run({"batch", "in.fasta", "--shard", "1/2", "-o", "p.csv"});
  EXPECT_EQ(stale.exitCode, 2);
  EXPECT_NE(stale.err.find("in.fasta.dri"), std::string::npos) << stale.err;
  EXPECT_NE(stale.err.find("stale"), std::string::npos) << stale.err;
  EXPECT_FALSE(fs::exists(dir_ / "p.csv"));
}

TEST_F(CliShardTest, MergeRefusesPartsThatDoNotFitNamingThem) {
  Write("in.fasta", MixedInput());
  for (int k = 1; k <= 3; ++k) {
    ASSERT_EQ(Run({"batch", "in.fasta", "-q", "--shard", std::to_string(k) + "/3", "-o",
                   "p" + std::to_string(k) + ".csv"})
                  .exitCode,
              0);
  }
  ASSERT_EQ(Run({"batch", "in.fasta", "-q", "--mrs", "--shard", "2/3", "-o", "mrs2.csv"}).exitCode,
            0);
  Write("foreign.csv", "name,value\r\na,1\r\n");
  Write("cut.csv", ReadBytes(dir_ / "p2.csv").substr(0, ReadBytes(dir_ / "p2.csv").size() - 1));
  Write("out.csv", "keep me");
  struct Case {
    std::string name;
    std::vector<std::string> parts;
    std::string file;  // the file the message names
    std::string message;
  };
  const std::vector<Case> cases = {
      {"gap", {"p1.csv", "p3.csv"}, "p3.csv", "a gap"},
      {"overlap", {"p1.csv", "p2.csv", "p2.csv", "p3.csv"}, "p2.csv", "repeated or overlapping"},
      {"order", {"p2.csv", "p1.csv", "p3.csv"}, "p2.csv", "start at record 1"},
      {"headers", {"p1.csv", "mrs2.csv", "p3.csv"}, "mrs2.csv", "header line differs"},
      {"foreign", {"p1.csv", "foreign.csv"}, "foreign.csv", "not a results file"},
      {"missing", {"p1.csv", "nothere.csv", "p3.csv"}, "nothere.csv", "no such part"},
      {"cut short", {"p1.csv", "cut.csv", "p3.csv"}, "cut.csv", "not ended by CR LF"},
      {"last part missing", {"p1.csv", "p2.csv"}, "p2.csv", "a part is missing at the end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"merge", "-o", "out.csv", "--input", "in.fasta"};
    args.insert(args.end(), c.parts.begin(), c.parts.end());
    const ProgramRun r = Run(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("'" + c.file + "'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(ReadBytes(dir_ / "out.csv"), "keep me");
  }
}

}  // namespace
