// The web page's pieces of a batch input: whatever byte ranges a text is cut into, and
// whenever a piece learns the header lines before it (from the start, before its first bytes,
// halfway or once scored), the pieces' rows and notes joined are the whole text's.
#include "wasm/web_batch_part.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch/record_starts.hpp"

namespace draveth::web {
namespace {

std::vector<std::string> FixtureSequences() {
  std::ifstream in(std::string(DRAVETH_TEST_DATA) + "/batch_tmb_mixed.fasta");
  std::vector<std::string> sequences;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '>') sequences.push_back(line);
  }
  return sequences;
}

// Records of every shape a piece boundary can meet: text before the first header line longer
// than a small piece, LF and CR LF, sequences on one line and on many, a header line with
// text before its ">", records of 60 residues (too short for W 19, H 4: a note each).
std::string MixedText() {
  const std::vector<std::string> sequences = FixtureSequences();
  std::string text = std::string(2500, 'L') + "\nlead-in\n";
  for (int i = 0; i < 60; ++i) {
    const char* end = i % 3 == 0 ? "\r\n" : "\n";
    text += std::string(i % 7 == 3 ? "note >" : ">") + "r|" + std::to_string(i) + "|x [o]" + end;
    std::string sequence = sequences[static_cast<std::size_t>(i) % sequences.size()];
    if (i % 5 == 0) sequence.resize(60);
    const std::size_t line = i % 2 == 0 ? 60 : sequence.size();
    for (std::size_t at = 0; at < sequence.size(); at += line) {
      text += sequence.substr(at, line) + end;
    }
  }
  return text;
}

struct Output {
  std::string rows;
  std::string notes;
};

// When a piece learns the header lines before it.
enum class Told { kAtStart, kBeforeBytes, kHalfway, kOnceScored };

// Feeds `part` from its ReadOffset() in blocks; `afterFeed` after each block.
template <typename AfterFeed>
void FeedAll(BatchPart& part, const std::string& text, const AfterFeed& afterFeed) {
  while (!part.Done()) {
    const std::uint64_t at = part.ReadOffset();
    if (at >= text.size()) {
      part.Finish();
      break;
    }
    (void)part.Feed(std::string_view(text).substr(at, 997));
    afterFeed(at);
  }
}

Output Whole(const RecordScoring& scoring, const std::string& text) {
  BatchPart part(scoring, "mixed.fasta");
  FeedAll(part, text, [](std::uint64_t) {});
  return {part.TakeRows(), part.TakeNotes()};
}

Output InPieces(const RecordScoring& scoring, const std::string& text, int count, Told told) {
  Output out;
  std::int64_t before = 0;  // header lines before the piece
  for (int k = 0; k < count; ++k) {
    const std::uint64_t from = PartTarget(text.size(), k, count);
    const std::uint64_t to =
        k + 1 == count ? RecordRange::kToTheEnd : PartTarget(text.size(), k + 1, count);
    BatchPart part(scoring, "mixed.fasta", from, to, told == Told::kAtStart ? before : -1);
    if (told == Told::kBeforeBytes) part.NumberFrom(before);
    FeedAll(part, text, [&](std::uint64_t at) {
      if (told == Told::kHalfway && at >= from + (to - from) / 2) part.NumberFrom(before);
    });
    if (!part.Numbered()) part.NumberFrom(before);
    out.rows += part.TakeRows();
    out.notes += part.TakeNotes();
    before += part.HeaderLines();
  }
  return out;
}

TEST(WebBatchPieces, JoinedRowsAreTheWholeTextsWheneverTheNumbersCome) {
  const std::string text = MixedText();
  RecordScoring windows;
  windows.scoring = ScoringSettings{19, 4, true};
  for (const RecordScoring& scoring : {RecordScoring{}, windows}) {
    SCOPED_TRACE(scoring.scoring.strandWindow);
    const Output whole = Whole(scoring, text);
    ASSERT_NE(whole.rows.find("\r\n60,"), std::string::npos) << "60 records";
    if (scoring.scoring.strandWindow == 19) {
      ASSERT_NE(whole.notes.find("Record 11 not scored"), std::string::npos);
    }
    for (const int count : {2, 3, 5, 9}) {
      for (const Told told :
           {Told::kAtStart, Told::kBeforeBytes, Told::kHalfway, Told::kOnceScored}) {
        SCOPED_TRACE(testing::Message() << count << " pieces, told " << static_cast<int>(told));
        const Output pieces = InPieces(scoring, text, count, told);
        EXPECT_EQ(pieces.rows, whole.rows);
        EXPECT_EQ(pieces.notes, whole.notes);
      }
    }
  }
}

// The seeded randomized test draws record N's shuffles from stream N: its pieces know their
// numbers before they score, and cannot start without them.
TEST(WebBatchPieces, ASeededRandomizedTestScoresWithTheNumbersKnown) {
  std::string text;
  const std::vector<std::string> sequences = FixtureSequences();
  for (int i = 0; i < 9; ++i) {
    text += ">s|" + std::to_string(i) + "|y\n" + sequences[static_cast<std::size_t>(i) % 3] + "\n";
  }
  RecordScoring scoring;
  scoring.performMrs = true;
  scoring.mrsSeed = 5;
  const Output whole = Whole(scoring, text);
  EXPECT_EQ(InPieces(scoring, text, 4, Told::kAtStart).rows, whole.rows);
  EXPECT_THROW(BatchPart(scoring, "s.fasta", 10, 20, -1), std::invalid_argument);
}

}  // namespace
}  // namespace draveth::web
