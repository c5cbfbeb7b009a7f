// `draveth batch --shard`, `draveth index` and `draveth merge` end to end: the parts of a run,
// merged, are the bytes of the whole run; parts that do not belong together are refused.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/compressed_files.hpp"
#include "support/run_program.hpp"
#include "support/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using draveth::test_files::DravethCall;
using draveth::test_files::DravethProcess;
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
  // A damaged index is refused as a stale one is: made again, it serves.
  Write("in.fasta.dri", "draveth-index 1\ninput 1 2\n");
  const ProgramRun damaged = Run({"batch", "in.fasta", "--shard", "1/2", "-o", "p.csv"});
  EXPECT_EQ(damaged.exitCode, 2);
  EXPECT_NE(damaged.err.find("'in.fasta.dri': not an index"), std::string::npos) << damaged.err;
  EXPECT_FALSE(fs::exists(dir_ / "p.csv"));
}

// A pipe, a socket or a device cannot be indexed or split, nor serve as an index: refused at
// once, before anything opens it (a pipe would be read up by the index's checksum and then
// waited on for ever). A program still running after a minute has hung: it is killed and the
// case fails.
TEST_F(CliShardTest, StreamsAreRefusedAtOnceWhereAFileIsNeeded) {
  Write("in.fasta", MixedInput());
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir_ / "in.fasta.dri").c_str(), 0600), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (dir_ / "socket").string();
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  fs::create_symlink("/dev/zero", dir_ / "zero");
  struct Case {
    std::vector<std::string> args;
    std::string file;  // the file the message names
  };
  for (const Case& c : std::vector<Case>{
           {{"index", "pipe"}, "pipe"},
           {{"index", "socket"}, "socket"},
           {{"index", "zero"}, "zero"},
           {{"batch", "pipe", "--shard", "1/2"}, "pipe"},
           {{"batch", "zero", "--shard", "2/2"}, "zero"},
           {{"batch", "in.fasta", "--shard", "2/2"}, "in.fasta.dri"},
       }) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    DravethCall call;
    call.args = c.args;
    call.folder = dir_;
    DravethProcess program(call);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (program.Running() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (program.Running()) {
      program.Signal(SIGKILL);
      ADD_FAILURE() << "hung";
    }
    const ProgramRun r = program.Wait();
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("'" + c.file + "': a stream cannot be split into parts"),
              std::string::npos)
        << r.err;
  }
  ::close(sock);
  EXPECT_FALSE(fs::exists(dir_ / "zero.dri"));
  EXPECT_FALSE(fs::exists(dir_ / "pipe.dri"));
}

// A part checks the index entry it starts from: it must be a record start (the start of a line
// that holds a ">"), and the header lines counted from it must agree with the index. An edit
// that keeps the size, the time and the first 64 KiB, or an entry changed by hand, is refused
// instead of numbering the rows wrongly.
TEST_F(CliShardTest, APartRefusesAnIndexThatDoesNotMatchItsInput) {
  std::string bytes;
  while (bytes.size() < 200000) bytes += MixedInput();
  Write("in.fasta", bytes);
  ASSERT_EQ(Run({"index", "in.fasta", "--interval", "20000"}).exitCode, 0);
  const std::string index = ReadBytes(dir_ / "in.fasta.dri");
  ASSERT_EQ(Run({"batch", "in.fasta", "-q", "--shard", "5/5", "-o", "good.csv"}).exitCode, 0);

  // Every header line past the first 64 KiB loses its ">" to a letter: same size, same time.
  std::string edited = bytes;
  for (std::size_t at = edited.find('>', 70000); at != std::string::npos;
       at = edited.find('>', at + 1)) {
    edited[at] = 'M';
  }
  // Every entry but the first (offset 0) moved by one byte, or its record count raised by one.
  const auto changeEntries = [&index](std::uint64_t addOffset, std::int64_t addCount) {
    std::istringstream lines(index);
    std::string changed;
    std::string line;
    for (int n = 0; std::getline(lines, line); ++n) {
      if (n >= 5) {  // magic, input, text, entries, the entry at 0
        std::istringstream fields(line);
        std::uint64_t offset = 0;
        std::int64_t count = 0;
        fields >> offset >> count;
        line = std::to_string(offset + addOffset) + " " + std::to_string(count + addCount);
      }
      changed += line + "\n";
    }
    return changed;
  };
  const std::string moved = changeEntries(1, 0);
  const std::string recounted = changeEntries(0, 1);
  ASSERT_NE(moved, index);
  struct Case {
    std::string name;
    std::string input;
    std::string index;
  };
  for (const Case& c : std::vector<Case>{{"edited past the checksum", edited, index},
                                         {"entry moved", bytes, moved},
                                         {"entry recounted", bytes, recounted}}) {
    SCOPED_TRACE(c.name);
    const auto time = fs::last_write_time(dir_ / "in.fasta");
    Write("in.fasta", c.input);
    fs::last_write_time(dir_ / "in.fasta", time);
    Write("in.fasta.dri", c.index);
    int refused = 0;
    for (int k = 1; k <= 5; ++k) {
      const std::string part = std::to_string(k) + "/5";
      const ProgramRun r = Run({"batch", "in.fasta", "-q", "--shard", part, "-o", "p.csv"});
      if (r.exitCode == 0) continue;
      ++refused;
      EXPECT_EQ(r.exitCode, 2) << part << r.err;
      EXPECT_NE(r.err.find("the index does not match in.fasta: run draveth index again"),
                std::string::npos)
          << r.err;
    }
    EXPECT_GT(refused, 0);
  }
  // Made again, the index serves.
  Write("in.fasta", bytes);
  ASSERT_EQ(Run({"index", "in.fasta", "--interval", "20000"}).exitCode, 0);
  ASSERT_EQ(Run({"batch", "in.fasta", "-q", "--shard", "5/5", "-o", "again.csv"}).exitCode, 0);
  EXPECT_EQ(ReadBytes(dir_ / "again.csv"), ReadBytes(dir_ / "good.csv"));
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
      {"out of order", {"p1.csv", "p3.csv", "p2.csv"}, "p3.csv", "out of order: p2.csv"},
      {"folder", {"p1.csv", "folder", "p3.csv"}, "folder", "a folder, not a results file"},
  };
  fs::create_directory(dir_ / "folder");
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
