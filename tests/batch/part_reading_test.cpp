// Parts of an input read on their own: whatever the line ends, header placement and part
// count, the parts' records joined are the whole input's records, numbered alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "batch/header_fields.hpp"
#include "batch/input_index.hpp"
#include "batch/part_plan.hpp"
#include "batch/record_range.hpp"
#include "batch/record_reader.hpp"
#include "batch/record_split.hpp"
#include "batch/record_starts.hpp"
#include "support/compressed_files.hpp"
#include "support/temp_folder.hpp"
#include "text/text_file.hpp"

namespace draveth {
namespace {

using test_files::TempFolder;

struct PartRecords {
  std::vector<std::string> records;
  std::int64_t firstNumber = 0;  // records before the part
};

PartRecords ReadPart(const std::string& path, PartNumber part) {
  const PartPlan plan = PlanPart(path, part, 1);
  PartRecords result;
  if (plan.empty) return result;
  result.firstNumber = plan.range.headerLinesBefore;
  RecordReader reader(path, 1, plan.range);
  std::string record;
  while (reader.Next(record)) result.records.push_back(record);
  return result;
}

// A record as its row sees it: the header and the text after the header line. (A header
// line too long to hold whole arrives from its ">" on: what stands before belongs to no
// record.)
std::vector<std::string> AsScored(const std::vector<std::string>& records) {
  std::vector<std::string> scored;
  for (const std::string& record : records) {
    const HeaderLine line = FindHeaderLine(record);
    scored.push_back(line.header + "|" + record.substr(line.sequenceStart));
  }
  return scored;
}

// Every part of `n`, joined: the same records as the whole input, each part numbered from
// where the one before it ended.
void ExpectPartsMakeWhole(const std::string& path, const std::string& bytes, int n) {
  const std::vector<std::string> whole = SplitRecords(DecodeTextLines(bytes));
  std::vector<std::string> joined;
  for (int k = 1; k <= n; ++k) {
    const PartRecords part = ReadPart(path, {k, n});
    if (!part.records.empty()) {
      EXPECT_EQ(part.firstNumber, static_cast<std::int64_t>(joined.size()))
          << "part " << k << "/" << n;
    }
    joined.insert(joined.end(), part.records.begin(), part.records.end());
  }
  EXPECT_EQ(AsScored(joined), AsScored(whole)) << "N=" << n;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

const std::string kHugeRecord = ">a\nAA\n>b\n" + std::string(3000, 'C') + "\n>c\nDD\n";

// Inputs whose cuts fall in awkward places for some part count.
const std::vector<std::pair<const char*, std::string>> kTrickyInputs = {
    {"empty", ""},
    {"no header at all", "MKLV\nAAGG\nTTT\n"},
    {"one header", ">only\nAAAA\nCCCC\nGGGG\n"},
    {"text before the first header", "junk line\nmore junk\n>a\nAC\n>b\nGT\n"},
    {"CR LF", ">a\r\nACDE\r\nFG\r\n>b\r\nHI\r\n>c\r\nKL\r\n"},
    {"CR only", ">a\rACDE\rFG\r>b\rHI\r>c\rKL"},
    {"'>' inside a line", "x>y\nAB\nCD>E\nFG\n>h\nIK\n"},
    {"no final line break", ">a\nAC\n>b\nGT"},
    {"empty lines", "\n\n>a\n\nAC\n\r\n>b\n\n"},
    {"UTF-8 mark", "\xEF\xBB\xBF>a\nAC\n>b\nGT\n"},
    {"mark-like bytes starting a later header", ">a\nAC\n\xEF\xBB\xBF>b \xC3\xA9\nGT\n"},
    {"Windows-1252 header", ">a \xE9t\xE9\nAC\n>b\nGT\n"},
    {"a record far longer than a part", kHugeRecord},
};

TEST(PartReading, TrickyInputsGiveTheWholeRecordsForEveryPartCount) {
  TempFolder folder;
  const std::string path = (folder.path() / "in.fasta").string();
  for (const auto& [name, bytes] : kTrickyInputs) {
    SCOPED_TRACE(name);
    WriteFile(path, bytes);
    for (int n = 1; n <= 7; ++n) ExpectPartsMakeWhole(path, bytes, n);
  }
}

// Lines longer than the reader's blocks: a cut inside such a line, and a header line whose
// ">" comes a block after its start (the line's first bytes have been read by then).
TEST(PartReading, LinesLongerThanABlock) {
  TempFolder folder;
  const std::string path = (folder.path() / "in.fasta").string();
  const std::string longLine(std::size_t{3} << 20, 'A');
  std::string bytes;
  for (int i = 0; i < 3; ++i) {
    bytes += ">r" + std::to_string(i) + "\r\n" + longLine + "\r\n";
    bytes += longLine + " header late>" + std::to_string(i) + "\nCDE\n";
  }
  WriteFile(path, bytes);
  for (const int n : {2, 3, 7}) ExpectPartsMakeWhole(path, bytes, n);
}

TEST(PartReading, AHugeRecordLeavesPartsWithoutARecordStartEmpty) {
  TempFolder folder;
  const std::string path = (folder.path() / "in.fasta").string();
  WriteFile(path, kHugeRecord);
  int empty = 0;
  for (int k = 1; k <= 7; ++k) empty += PlanPart(path, {k, 7}, 1).empty ? 1 : 0;
  EXPECT_GE(empty, 4);
}

// Random texts of headers, residues and every kind of line end, cut into 1..7 parts, with
// and without an index (a small interval so that the search starts from its entries), plain
// and BGZF.
TEST(PartReading, RandomInputsGiveTheWholeRecords) {
  TempFolder folder;
  const std::string plain = (folder.path() / "in.fasta").string();
  const std::string packed = (folder.path() / "in.fasta.gz").string();
  std::mt19937 random(2026);
  const std::vector<std::string> pieces = {">", "A", "CD", "\n", "\r\n", "\r", "x", ">h "};
  for (int round = 0; round < 150; ++round) {
    std::string bytes;
    const int length = static_cast<int>(random() % 60);
    for (int i = 0; i < length; ++i) bytes += pieces[random() % pieces.size()];
    SCOPED_TRACE(testing::PrintToString(bytes));
    const bool bgzf = round % 3 == 0;
    const std::string& path = bgzf ? packed : plain;
    std::filesystem::remove(IndexPathFor(path));
    if (bgzf) {
      test_files::WriteBgzf(path, bytes);
      (void)BuildInputIndex(path, 1 + random() % 9);
    } else {
      WriteFile(path, bytes);
      if (round % 2 == 0) (void)BuildInputIndex(path, 1 + random() % 9);
    }
    for (int n = 1; n <= 7; ++n) ExpectPartsMakeWhole(path, bytes, n);
  }
}

// The scan gives the same cut however the bytes arrive; the long lines take the scan's
// word-at-a-time path, which bytes fed one by one never do.
TEST(RecordStartScanner, FindsTheSameStartWhateverTheBlockSizes) {
  const std::string residues(45, 'A');
  const std::vector<std::string> inputs = {
      "pre\r\n>a\r\nAC\r\r\n>b\rGT\n>c>d\nEF\r",
      residues + "\r\n>a " + residues + "\r\n" + residues + ">\r" + residues + "\n\n>b" + residues +
          ">c\r\n" + residues + "\r>d\n" + residues,
  };
  for (const std::string& bytes : inputs) {
    for (std::uint64_t target = 1; target <= bytes.size(); ++target) {
      SCOPED_TRACE(target);
      RecordStartScanner whole(0, 0, target);
      std::string passedWhole;
      const auto sinkWhole = [&](std::string_view b) { passedWhole.append(b); };
      (void)whole.Feed(bytes, sinkWhole);
      RecordStartScanner bytewise(0, 0, target);
      std::string passedBytewise;
      const auto sinkBytewise = [&](std::string_view b) { passedBytewise.append(b); };
      for (std::size_t i = 0; i < bytes.size() && !bytewise.Found(); ++i) {
        (void)bytewise.Feed(std::string_view(bytes).substr(i, 1), sinkBytewise);
      }
      EXPECT_EQ(whole.Found(), bytewise.Found());
      EXPECT_EQ(whole.Start(), bytewise.Start());
      EXPECT_EQ(whole.HeaderLinesBefore(), bytewise.HeaderLinesBefore());
      EXPECT_EQ(passedWhole, passedBytewise);
      // What is passed on is the text before the ">" that shows the start.
      EXPECT_EQ(passedWhole, whole.Found() ? bytes.substr(0, whole.Offset() - 1) : bytes);
    }
  }
}

// The header lines of a text, found the plain way: each line's start (breaks LF, CR LF and
// CR) and whether it holds a ">".
std::vector<std::pair<std::uint64_t, bool>> LinesOf(const std::string& bytes) {
  std::vector<std::pair<std::uint64_t, bool>> lines;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t end = bytes.find_first_of("\r\n", i);
    const std::size_t stop = end == std::string::npos ? bytes.size() : end;
    lines.emplace_back(i, bytes.substr(i, stop - i).find('>') != std::string::npos);
    i = stop == bytes.size() ? stop : stop + (bytes.compare(stop, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

// What a piece [from, to) must give, found the plain way from the lines: the records that
// start in it, from the first one's start up to the ">" of the next record start, and its
// header lines. `known`: the header lines before it were given; else every header line of the
// piece is taken for a record start.
struct PieceBytes {
  bool hasRecords = false;
  std::uint64_t firstStart = 0;
  std::string passed;
  bool endedAtStart = false;
  std::int64_t headerLines = 0;
  std::int64_t recordsBefore = 0;
};

PieceBytes ExpectedPiece(const std::string& bytes, std::uint64_t from, std::uint64_t to,
                         bool known) {
  const auto lines = LinesOf(bytes);
  // Record starts, with the header lines before each: offset 0, and every header line but
  // the text's first (when the piece does not know whether one came before: every one).
  std::vector<std::pair<std::uint64_t, std::int64_t>> starts;
  if (from == 0) starts.emplace_back(0, 0);
  std::int64_t headers = 0;
  PieceBytes piece;
  for (const auto& [start, header] : lines) {
    if (!header) continue;
    if (start >= from && start < to) ++piece.headerLines;
    if (headers >= 1 || (!known && from > 0)) starts.emplace_back(start, headers);
    ++headers;
  }
  std::size_t k = 0;
  while (k < starts.size() && starts[k].first < from) ++k;
  if (k == starts.size() || starts[k].first >= to) return piece;
  piece.hasRecords = true;
  piece.firstStart = starts[k].first;
  piece.recordsBefore = known || from == 0 ? starts[k].second : 1;
  while (k < starts.size() && starts[k].first < to) ++k;
  std::size_t end = bytes.size();
  if (k < starts.size()) {
    piece.endedAtStart = true;
    end = bytes.find('>', starts[k].first);
  }
  piece.passed = bytes.substr(piece.firstStart, end - piece.firstStart);
  return piece;
}

// The piece as RecordRange finds it, fed from its ReadOffset() in blocks of `block` bytes.
PieceBytes ScannedPiece(const std::string& bytes, std::uint64_t from, std::uint64_t to,
                        std::int64_t headerLinesBefore, std::size_t block,
                        RecordRange::Purpose purpose = RecordRange::Purpose::kRecords) {
  RecordRange range(from, to, headerLinesBefore, purpose);
  PieceBytes piece;
  const auto sink = [&](std::string_view b) { piece.passed.append(b); };
  for (int step = 0; !range.Ended(); ++step) {
    if (step > 100000) {
      ADD_FAILURE() << "no end";
      break;
    }
    const std::uint64_t at = range.ReadOffset();
    if (at >= bytes.size()) {
      range.EndOfText();
      break;
    }
    (void)range.Feed(std::string_view(bytes).substr(at, block), sink);
  }
  // (The whole text has nothing to count for pieces after it.)
  const bool whole = from == 0 && to == RecordRange::kToTheEnd;
  EXPECT_EQ(range.Counted(), !whole);
  piece.hasRecords = range.HasRecords();
  piece.firstStart = range.FirstStart();
  piece.endedAtStart = range.EndedAtRecordStart();
  piece.headerLines = range.HeaderLines();
  piece.recordsBefore = range.RecordsBefore();
  return piece;
}

void ExpectPiecesFound(const std::string& bytes) {
  const auto lines = LinesOf(bytes);
  const auto headersBefore = [&](std::uint64_t offset) {
    std::int64_t n = 0;
    for (const auto& [start, header] : lines) n += header && start < offset ? 1 : 0;
    return n;
  };
  for (int n = 1; n <= 7; ++n) {
    for (int k = 0; k < n; ++k) {
      const std::uint64_t from = PartTarget(bytes.size(), k, n);
      const std::uint64_t to =
          k + 1 == n ? RecordRange::kToTheEnd : PartTarget(bytes.size(), k + 1, n);
      if (from >= to || (from > 0 && from >= bytes.size())) continue;
      SCOPED_TRACE("piece " + std::to_string(k + 1) + "/" + std::to_string(n));
      for (const bool known : {true, false}) {
        SCOPED_TRACE(known ? "header lines before known" : "header lines before not known");
        const PieceBytes expected = ExpectedPiece(bytes, from, to, known);
        for (const std::size_t block : {std::size_t{1}, std::size_t{7}, bytes.size() + 1}) {
          SCOPED_TRACE(block);
          const PieceBytes got =
              ScannedPiece(bytes, from, to, known ? headersBefore(from) : -1, block);
          EXPECT_EQ(got.hasRecords, expected.hasRecords);
          EXPECT_EQ(got.passed, expected.passed);
          if (from > 0 || to != RecordRange::kToTheEnd) {
            EXPECT_EQ(got.headerLines, expected.headerLines);
          }
          if (!expected.hasRecords) continue;
          EXPECT_EQ(got.firstStart, expected.firstStart);
          EXPECT_EQ(got.endedAtStart, expected.endedAtStart);
          EXPECT_EQ(got.recordsBefore, expected.recordsBefore);
        }
        if (to == RecordRange::kToTheEnd) continue;  // no piece after it needs the count
        const PieceBytes counted =
            ScannedPiece(bytes, from, to, -1, 5, RecordRange::Purpose::kCount);
        EXPECT_EQ(counted.headerLines, expected.headerLines) << "the count alone";
        EXPECT_EQ(counted.passed, "") << "the count alone";
      }
    }
  }
}

const std::string kManyRecords = [] {
  const std::string residues(70, 'W');
  std::string many;
  for (int i = 0; i < 40; ++i) {
    many += (i % 3 == 0 ? "x >" : ">") + std::to_string(i) + (i % 2 ? "\r\n" : "\n");
    for (int k = 0; k < i % 4; ++k) many += residues + (i % 5 == 0 ? "\r" : "\n");
  }
  return many;
}();

// A piece of any byte range finds the records that start in it, whatever blocks its bytes
// arrive in and whether the header lines before it are known; it counts its header lines,
// also when asked for the count alone.
TEST(RecordRange, FindsTheRecordsThatStartInAByteRange) {
  for (const auto& [name, bytes] : kTrickyInputs) {
    SCOPED_TRACE(name);
    ExpectPiecesFound(bytes);
  }
  SCOPED_TRACE("many records of several lines");
  ExpectPiecesFound(kManyRecords);
}

TEST(RecordRange, RandomTexts) {
  std::mt19937 random(27);
  const std::vector<std::string> pieces = {">",  "A", "CD",  "\n",        "\r\n",
                                           "\r", "x", ">h ", "KLMNPQRSTV"};
  for (int round = 0; round < 120; ++round) {
    std::string bytes;
    const int length = static_cast<int>(random() % 50);
    for (int i = 0; i < length; ++i) bytes += pieces[random() % pieces.size()];
    SCOPED_TRACE(testing::PrintToString(bytes));
    ExpectPiecesFound(bytes);
  }
}

// A start line whose ">" comes long after its start, begun in bytes fed before: the piece is
// fed again from the line's start. A line through several pieces leaves them without records.
TEST(RecordRange, ReadsALateStartLineAgainFromItsStart) {
  const std::string line(5000, 'A');
  const std::string bytes = ">a\n" + line + "\n" + line + " late>b\nCD\n" + line + "\n>c\nEF\n";
  const std::uint64_t from = 3000;
  RecordRange range(from, 9000, 1);
  std::string passed;
  std::vector<std::uint64_t> reads;
  while (!range.Ended()) {
    reads.push_back(range.ReadOffset());
    (void)range.Feed(std::string_view(bytes).substr(range.ReadOffset(), 1000),
                     [&](std::string_view b) { passed.append(b); });
  }
  const std::uint64_t lateStart = 3 + line.size() + 1;
  EXPECT_EQ(range.FirstStart(), lateStart);
  EXPECT_NE(std::find(reads.begin(), reads.end(), lateStart), reads.end()) << "read again";
  EXPECT_EQ(passed, bytes.substr(lateStart, bytes.find(">c") - lateStart));
  ExpectPiecesFound(bytes);
}

TEST(InputIndex, IsRefusedOnceTheInputChanges) {
  TempFolder folder;
  const std::string path = (folder.path() / "in.fasta").string();
  WriteFile(path, ">a\nAC\n>b\nGT\n");
  (void)BuildInputIndex(path, 4);
  ASSERT_TRUE(LoadInputIndex(path).has_value());
  // Same size, other bytes at the head, the time set back to the indexed one.
  const auto time = std::filesystem::last_write_time(path);
  WriteFile(path, ">x\nAC\n>b\nGT\n");
  std::filesystem::last_write_time(path, time);
  EXPECT_THROW((void)LoadInputIndex(path), RefusedInputError);
  (void)BuildInputIndex(path, 4);
  EXPECT_TRUE(LoadInputIndex(path).has_value());
  // Appended records change the size.
  std::ofstream(path, std::ios::app) << ">c\nKL\n";
  EXPECT_THROW((void)LoadInputIndex(path), RefusedInputError);
  // An edit past the checked head that keeps the size shows only in the modification time.
  std::string big = ">a\n" + std::string(std::size_t{70} << 10, 'A') + "\n>b\nGT\n";
  WriteFile(path, big);
  (void)BuildInputIndex(path, 4);
  ASSERT_TRUE(LoadInputIndex(path).has_value());
  const auto indexed = std::filesystem::last_write_time(path);
  big[big.size() - 3] = 'K';
  WriteFile(path, big);
  std::filesystem::last_write_time(path, indexed + std::chrono::seconds(2));
  EXPECT_THROW((void)LoadInputIndex(path), RefusedInputError);
  // A damaged side file is an error of its own, naming it.
  WriteFile(IndexPathFor(path), "draveth-index 1\ninput 1 2\n");
  EXPECT_THROW((void)LoadInputIndex(path), TextFileError);
}

TEST(PartPlan, RefusesWhatCannotBeSplit) {
  TempFolder folder;
  const std::string gz = (folder.path() / "in.gz").string();
  test_files::WriteGzip(gz, ">a\nAC\n>b\nGT\n");
  EXPECT_THROW((void)PlanPart(gz, {1, 2}, 1), RefusedInputError);
  const std::string bgzf = (folder.path() / "in.bgz").string();
  test_files::WriteBgzf(bgzf, ">a\nAC\n>b\nGT\n");
  EXPECT_THROW((void)PlanPart(bgzf, {1, 2}, 1), RefusedInputError);  // no index yet
  const std::string utf16 = (folder.path() / "in16.fasta").string();
  WriteFile(utf16, std::string("\xFF\xFE>\0a\0\n\0", 8));
  EXPECT_THROW((void)PlanPart(utf16, {1, 2}, 1), RefusedInputError);
  EXPECT_THROW((void)PlanPart("-", {1, 2}, 1), RefusedInputError);
}

TEST(PartNumber, ReadsKOfN) {
  EXPECT_EQ(ParsePartNumber("2/3")->k, 2);
  EXPECT_EQ(ParsePartNumber("2/3")->n, 3);
  for (const char* bad : {"0/3", "4/3", "3", "a/b", "1/", "/2", "1/2x", "-1/2", "1/1000001"}) {
    EXPECT_FALSE(ParsePartNumber(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace draveth
