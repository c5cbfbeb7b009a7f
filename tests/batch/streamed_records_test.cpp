// Long records that may be scored stream instead of being held: every row equals the row of
// the whole record text, whatever the record's shape (lines of any length and ending, one line
// of megabytes, a long line that turns out a header line, a late header that changes the
// splitting rule, titles and blanks that stop the streaming, text before the header), on one
// thread and on several; and the cutter holds only a little of such a record at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "batch/record_cutter.hpp"
#include "batch/scoring_pipeline.hpp"
#include "support/batch_rows.hpp"
#include "support/temp_folder.hpp"

namespace draveth {
namespace {

using test_files::TempFolder;

constexpr std::size_t kMegabyte = std::size_t{1} << 20;

std::vector<std::string> ExpectedRows(const std::string& bytes, const RecordScoring& scoring) {
  return test_rows::OfWholeRecords(bytes, scoring);
}

std::vector<std::string> PipelineRows(const std::string& path, const RecordScoring& scoring,
                                      int threads) {
  PipelineOptions options;
  options.threads = threads;
  options.streamFromBytes = kMegabyte;  // the records here are a few megabytes
  return test_rows::OfPipeline(path, scoring, options);
}

// `bytes` letters of a beta-barrel protein over and over (strong hairpins all along, so that
// a wrong residue anywhere changes the score), as lines of `line` bytes (0: one line), each
// ended by `end`. A line of hundreds of kilobytes ends where the cutter gives text away.
std::string Barrel(std::size_t bytes, std::size_t line, const std::string& end) {
  static const std::string kProtein =
      "MYRKSTLAMLIALLTSAASAHAQTDISTIEARLNALEKRLQEAENRAQTAENRAGAAEKKVQQLTAQQQKNQNSTQEVAQRTARL"
      "GAVRYTGNFRVGYEYHSESDWYNKTAQDTFDLGVGYKFSGFTWKLGLGYTFNSDDRYTDSLEKAYDYLSKSELNLGKGFKVGPYV"
      "AYRYLWDNDASHGVLGKQNLYLGAGLTWEFGGNWSLHGEYQYAHIRHHHQSNNVLNIDRLSGLKDVNMGEYKVGVRYNF";
  std::string text;
  text.reserve(bytes + (line ? bytes / line + 1 : 1) * end.size());
  for (std::size_t i = 0; i < bytes; ++i) {
    text.push_back(kProtein[i % kProtein.size()]);
    if (line != 0 && (i + 1) % line == 0) text += end;
  }
  if (line == 0 || bytes % line != 0) text += end;
  return text;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return text;
}

struct Case {
  const char* name;
  std::string bytes;
};

std::vector<Case> Cases() {
  const std::string lines = Barrel(2 * kMegabyte, 60, "\n");
  const std::string oneLine = Barrel(2 * kMegabyte + 77, 0, "\n");
  const std::string crlf = Barrel(2 * kMegabyte, 61, "\r\n");
  const std::string shortRecord = ">sp|P1|SHORT short one [E. coli]\n" + Barrel(400, 60, "\n");
  return {
      {"lines among short records",
       shortRecord + ">gi|2|ref| long [Salmonella]\n" + lines + shortRecord + lines + shortRecord},
      {"one line of megabytes", ">one line\n" + oneLine + shortRecord},
      {"the only record, CR LF lines", ">only\r\n" + crlf},
      {"a late header turns one record into many",
       "before\n>first\n" + Barrel(kMegabyte + kMegabyte / 2, 70, "\n") + "COMPLETE SEQ\nUENCE\n" +
           Barrel(kMegabyte, 70, "\n") + ">second\n" + Barrel(500, 0, "\n")},
      {"a long line that turns out a header line",
       ">huge\n" + lines + std::string(2 * kMegabyte + 5, 'A') + " x>gi|9|z| next [Z]\n" +
           Barrel(500, 0, "\n")},
      {"a long line that stays sequence", ">huge\n" + lines + oneLine + shortRecord},
      {"lower case", ">lower\n" + Lower(lines) + shortRecord},
      {"a title late", ">titled\n" + lines + "MKNC_000913 Escherichia coli complete genome\n" +
                           Barrel(kMegabyte, 60, "\n") + shortRecord},
      {"a title whose letter before the mark ends the line before",
       shortRecord + ">titled\n" + lines + Barrel(300000, 0, "") +
           "MKN\nC_000913 x complete genome\n" + Barrel(200000, 60, "\n") + shortRecord},
      {"a phrase before the first mark, across lines",
       shortRecord + ">phrase\n" + lines + Barrel(300000, 0, "") + "MKCOMPLETE\n SEQUENCE\n" +
           Barrel(200000, 60, "\n") + "NC_5 y\n" + Barrel(100000, 60, "\n") +
           "COMPLETE SEQUENCE\n" + Barrel(100000, 60, "\n")},
      {"a title late in the one-record form",
       ">titled\r\n" + crlf + "AC_1 x COMPLETE SEQ\r\nUENCE\r\n" + Barrel(300000, 60, "\r\n")},
      {"a blank late", ">blank\n" + lines + "ACDEF GHIKL\n" + Barrel(200000, 60, "\n") +
                           ">next\nNC_1 complete genome\n" + Barrel(300, 60, "\n")},
      {"text before the first header", "junk NC_1 line\n>after\n" + lines},
      {"large text, short sequence",
       ">digits\n" + std::string(2 * kMegabyte, '7') + "\n" + Barrel(500, 60, "\n")},
  };
}

struct Setting {
  ScoringSettings scoring;
  std::int32_t limit;
  std::vector<int> threads;
};

TEST(StreamedRecords, GiveTheRowsOfTheWholeRecords) {
  TempFolder folder;
  const std::string path = (folder.path() / "in.fasta").string();
  // No limit, and one between the size from which records stream and theirs: a record that
  // streams past the limit gets the default row with its whole length.
  const std::int32_t none = std::numeric_limits<std::int32_t>::max();
  const auto below = static_cast<std::int32_t>(kMegabyte + kMegabyte / 2);
  const Setting settings[] = {
      {{10, 5, true}, none, {1, 3}}, {{10, 5, true}, below, {3}}, {{6, -6, false}, none, {3}}};
  for (const Case& c : Cases()) {
    std::ofstream(path, std::ios::binary) << c.bytes;
    for (const Setting& setting : settings) {
      RecordScoring scoring;
      scoring.scoring = setting.scoring;
      scoring.maxLength = setting.limit;
      const std::vector<std::string> expected = ExpectedRows(c.bytes, scoring);
      for (const int threads : setting.threads) {
        SCOPED_TRACE(std::string(c.name) + ", w " + std::to_string(setting.scoring.strandWindow) +
                     ", limit " + std::to_string(setting.limit) + ", threads " +
                     std::to_string(threads));
        EXPECT_EQ(PipelineRows(path, scoring, threads), expected);
      }
    }
  }
}

// One record that streams, small enough for the thread sanitizer: its scoring runs inside
// the pipeline's reading stage, spread over the threads, while records before it are scored.
TEST(StreamedRecordThreads, ScoreAsTheWholeRecord) {
  TempFolder folder;
  const std::string path = (folder.path() / "in.fasta").string();
  const std::string shortRecord = ">short\n" + Barrel(300, 60, "\n");
  std::string bytes;
  for (int i = 0; i < 50; ++i) bytes += shortRecord;
  bytes += ">long\n" + Barrel(kMegabyte + kMegabyte / 2, 60, "\n") + shortRecord;
  std::ofstream(path, std::ios::binary) << bytes;
  RecordScoring scoring;
  scoring.maxLength = std::numeric_limits<std::int32_t>::max();
  EXPECT_EQ(PipelineRows(path, scoring, 3), ExpectedRows(bytes, scoring));
}

// Collects what the cutter gives away, keeping a mark as the reader's sink does.
class CollectingSink final : public SequenceTextSink {
 public:
  explicit CollectingSink(std::size_t* given) : given_(given) {}
  void Add(std::string_view text) override { *given_ += text.size(); }
  void Mark() override { marked_ = *given_; }
  void BackToMark() override { *given_ = marked_; }

 private:
  std::size_t* given_;
  std::size_t marked_ = 0;
};

// While a record of 40 MB streams, the cutter holds a megabyte or two of it, whether it comes
// as lines or as one line in pieces; what it gave away and what it holds at the end make up
// the record's sequence text.
TEST(StreamedRecords, AreNeverHeldWhole) {
  const std::size_t length = 40 * kMegabyte;
  for (const bool pieces : {false, true}) {
    SCOPED_TRACE(pieces ? "one line in pieces" : "lines");
    RecordCutter cutter;
    std::size_t given = 0;
    int sinks = 0;
    cutter.StreamLongRecords(
        [&] {
          ++sinks;
          return std::make_unique<CollectingSink>(&given);
        },
        kMegabyte);
    cutter.ManyRecords();
    cutter.AddLine(">long");
    const std::string line = Barrel(pieces ? kMegabyte / 4 : 60, 0, "");
    std::size_t largest = 0;
    for (std::size_t added = 0; added < length; added += line.size()) {
      if (pieces) {
        cutter.AddLinePiece(line, LineDecoder::PieceEnd::kMore, true);
      } else {
        cutter.AddLine(line);
      }
      largest = std::max(largest, cutter.PendingBytes());
    }
    if (pieces) cutter.AddLinePiece("", LineDecoder::PieceEnd::kLineEnd, true);
    cutter.AddLine(">short");
    cutter.Finish();
    std::string record;
    ASSERT_TRUE(cutter.TakeRecord(record));
    const std::unique_ptr<SequenceTextSink> sink = cutter.TakenStream();
    EXPECT_NE(sink, nullptr);
    EXPECT_EQ(sinks, 1);
    EXPECT_LT(largest, 2 * kMegabyte);
    const std::size_t total = (length + line.size() - 1) / line.size() * line.size();
    EXPECT_EQ(given + record.size() - std::string(">long\n").size(), total);
    ASSERT_TRUE(cutter.TakeRecord(record));
    EXPECT_EQ(record, ">short\n");
    EXPECT_EQ(cutter.TakenStream(), nullptr);
  }
}

}  // namespace
}  // namespace draveth
