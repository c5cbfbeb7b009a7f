// Records over the length limit are counted as they stream, not held: every row equals the
// row of the whole record text, whatever the record's shape (one line of megabytes, a header
// line that arrives in pieces, titles, no header at all, line ends), and a record whose text
// is large but whose cleaned sequence is within the limit is still scored.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <string>
#include <vector>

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

std::vector<std::string> PipelineRows(const std::string& path, const RecordScoring& scoring) {
  return test_rows::OfPipeline(path, scoring);
}

// `bytes` residue letters as lines of `line` bytes each (0: one line), each ended by `end`.
std::string Residues(std::size_t bytes, std::size_t line, const std::string& end) {
  static const std::string kLetters = "MKVLAGTSDEQRNHWYFPIC";
  std::string text;
  text.reserve(bytes + bytes / (line ? line : bytes) * end.size() + end.size());
  for (std::size_t i = 0; i < bytes; ++i) {
    text.push_back(kLetters[(i * 7 + i / 13) % kLetters.size()]);
    if (line != 0 && (i + 1) % line == 0) text += end;
  }
  if (line == 0) text += end;
  return text;
}

struct Case {
  const char* name;
  std::string bytes;
};

std::vector<Case> Cases() {
  const std::string big = Residues(10 * kMegabyte, 0, "\n");
  const std::string lines = Residues(10 * kMegabyte, 60, "\r\n");
  const std::string shortRecord = ">gi|5|x| short [E. coli]\n" + Residues(300, 60, "\n");
  const std::string junk(10 * kMegabyte, '7');
  return {
      {"one record on one line", ">gi|1|a| huge [H]\n" + big},
      {"one record without a final line break", ">one\n" + big.substr(0, big.size() - 1)},
      {"among short records, CR LF lines",
       shortRecord + ">gi|2|b| lines [L]\r\n" + lines + shortRecord},
      {"first of many, one line", ">first\n" + big + shortRecord + shortRecord},
      {"a long line that turns out a header line",
       shortRecord + ">huge\n" + big.substr(0, big.size() - 1) + " late>gi|9|z| [Z]\n" +
           Residues(500, 0, "\n")},
      {"a header line of megabytes", ">" + std::string(3 * kMegabyte, 'h') + " [\xE9t\xE9]\n" +
                                         Residues(400, 0, "\n") + shortRecord},
      {"long header fields over a counted record",
       ">gi|77|ref| " + std::string(3 * kMegabyte, 'n') + " [Org " + std::string(kMegabyte, 'o') +
           "]\n" + big + shortRecord},
      {"titles early and late", ">titled\nMKNC_1 x COMPLETE SEQUENCE" + big +
                                    "NC_2 y COMPLETE GENOME" + lines + shortRecord},
      {"titles past the limit", ">late\n" + big + "AC_1 x" + big + " COMPLETE SEQUENCE\nNC_2 " +
                                    lines + "COMPLETE GENOME" + shortRecord},
      {"a title that removes the text",
       ">gone\nMKVNC_1 " + big + " COMPLETE SEQUENCE" + Residues(200, 0, "\n") + shortRecord},
      {"no header at all", big + lines},
      {"text before the first header", big + ">after\n" + Residues(700, 0, "\n")},
      {"large text, short sequence",
       ">junk\n" + junk + "\n" + Residues(500, 0, "\n") + shortRecord},
  };
}

TEST(TalliedRecords, GiveTheRowsOfTheWholeRecords) {
  TempFolder folder;
  const std::string path = (folder.path() / "in.fasta").string();
  RecordScoring scoring;
  scoring.maxLength = 1000;
  scoring.mrsSeed = 5;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    std::ofstream(path, std::ios::binary) << c.bytes;
    for (const bool mrs : {false, true}) {
      scoring.performMrs = mrs;
      EXPECT_EQ(PipelineRows(path, scoring), ExpectedRows(c.bytes, scoring));
    }
  }
}

// A limit above the size from which records may be counted: a record is counted only once its
// text holds more bytes than the limit (before that it cannot be over it), and without a limit
// (its largest value) the huge records are scored whole. The rows stay those of the whole
// records either way.
TEST(TalliedRecords, LimitsAboveTheCountingSizeGiveTheSameRows) {
  TempFolder folder;
  const std::string path = (folder.path() / "in.fasta").string();
  RecordScoring scoring;
  for (const std::int32_t limit : {static_cast<std::int32_t>(10 * kMegabyte + kMegabyte / 2),
                                   std::numeric_limits<std::int32_t>::max()}) {
    scoring.maxLength = limit;
    for (const Case& c : Cases()) {
      const std::string name = c.name;
      if (name != "first of many, one line" && name != "titles past the limit" &&
          name != "large text, short sequence") {
        continue;  // the others show nothing more here, and each scores megabytes
      }
      SCOPED_TRACE(name + ", limit " + std::to_string(limit));
      std::ofstream(path, std::ios::binary) << c.bytes;
      EXPECT_EQ(PipelineRows(path, scoring), ExpectedRows(c.bytes, scoring));
    }
  }
}

}  // namespace
}  // namespace draveth
