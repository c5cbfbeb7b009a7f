// Score columns, default rows and whole rows of the results file.
#include "batch/result_rows.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "support/example_sequences.hpp"

namespace draveth {
namespace {

using test_files::Example100;

// Only useCisa is set within scoring, so the window sizes keep their defaults unless a test
// replaces them. The fixed seed keeps results with performMrs on repeatable.
RecordScoring Settings(bool cisa, bool mrs, std::int32_t maxLength) {
  RecordScoring settings;
  settings.scoring.useCisa = cisa;
  settings.performMrs = mrs;
  settings.maxLength = maxLength;
  settings.mrsSeed = 1;
  return settings;
}

struct ScoreCase {
  std::string name;
  std::string sequence;
  RecordScoring settings;
  std::string expected;
};

std::ostream& operator<<(std::ostream& out, const ScoreCase& c) {
  return out << c.name;
}

class ScoreRecordCases : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(ScoreRecordCases, GivesTheScorePartOfTheRow) {
  const ScoreCase& c = GetParam();
  EXPECT_EQ(ScoreRecord(c.sequence, c.settings, 1), c.expected);
}

// A score column is a probability with the score in parentheses, and the length comes last. Fewer
// than 60 residues or more than maxLength give 0.046 (0), or three such columns and N with
// performMrs on, but still the true length. So 100 residues pass a limit of 100, 4001 fail one of
// 4000, and even the shortest record is over a limit of -5.
INSTANTIATE_TEST_SUITE_P(
    Examples, ScoreRecordCases,
    ::testing::Values(
        ScoreCase{"Cisa", Example100(), Settings(true, false, 4000), "0.791 (95),100"},
        ScoreCase{"Abla", Example100(), Settings(false, false, 4000), "0.857 (105),100"},
        ScoreCase{"TooShort", std::string(59, 'Y'), Settings(true, false, 4000), "0.046 (0),59"},
        ScoreCase{"TooShortWithMrs", "", Settings(true, true, 4000),
                  "0.046 (0),0.046 (0),0.046 (0),N,0"},
        ScoreCase{"SixtyIsScored", Example100().substr(0, 60), Settings(true, false, 4000),
                  "0.534 (69),60"},
        ScoreCase{"LimitIsInclusive", Example100(), Settings(true, false, 100), "0.791 (95),100"},
        ScoreCase{"OverLimitWithMrs", std::string(4001, 'A'), Settings(true, true, 4000),
                  "0.046 (0),0.046 (0),0.046 (0),N,4001"},
        ScoreCase{"NoLimitScoresLongRecords", Example100() + std::string(3901, 'X'),
                  Settings(true, false, std::numeric_limits<std::int32_t>::max()),
                  "0.355 (53),4001"},
        ScoreCase{"NegativeLimitScoresNothing", Example100(), Settings(true, false, -5),
                  "0.046 (0),100"}),
    [](const auto& info) { return info.param.name; });

TEST(MrsScorePart, WritesProbabilityMeanDeviationAndVerdict) {
  EXPECT_EQ(MrsScorePart(120, MrsResult{50, 20, 3.5L, 350}, 100),
            "0.923 (120),0.324 (50),0.201 (20),Y,100");
  // The values behind the three score columns are unchanged; with 1.95 in place of 3.5 the verdict
  // turns from Y to N. The length 7 is written as given, with no check against a shortest length.
  EXPECT_EQ(MrsScorePart(120, MrsResult{50, 20, 1.95L, 195}, 7),
            "0.923 (120),0.324 (50),0.201 (20),N,7");
}

// The observed score and the length match the run without performMrs. The columns between them are
// only required to repeat from one call to the next, which the fixed seed has to ensure.
TEST(ScoreRecord, WithMrsKeepsTheObservedScoreInFront) {
  const std::string part = ScoreRecord(Example100(), Settings(true, true, 4000), 3);
  EXPECT_TRUE(part.starts_with("0.791 (95),")) << part;
  EXPECT_TRUE(part.ends_with(",100")) << part;
  EXPECT_EQ(part, ScoreRecord(Example100(), Settings(true, true, 4000), 3)) << "seeded";
}

TEST(BuildRecordRow, JoinsTheFieldsAndQuotesWhereNeeded) {
  RecordScoring settings = Settings(true, false, 4000);
  // The line end is not a residue: 100 is the length after cleaning.
  EXPECT_EQ(BuildRecordRow(1, Example100() + "\r\n", settings).row,
            "1,gi.,Unidentified, ,0.791 (95),100");
  // A field with a comma or a quote is wrapped in quotes and each quote inside it is doubled, so a
  // "b", c becomes "a ""b"", c".
  const RecordRow row =
      BuildRecordRow(12, ">gi|7,8|ref| a \"b\", c [E. \"coli\"]\n" + Example100(), settings);
  EXPECT_EQ(row.row, "12,\"gi.7,8\",\"E. \"\"coli\"\"\",\"a \"\"b\"\", c\",0.791 (95),100");
  EXPECT_EQ(row.note, "");
}

TEST(BuildRecordRow, RecordTooShortForTheWindowsGetsDefaultRowAndNote) {
  RecordScoring settings = Settings(true, true, 4000);
  // These windows need 61 residues, so a record of 60 reaches the general minimum of 60 and still
  // cannot be scored.
  settings.scoring = {19, 4, true};
  const RecordRow row = BuildRecordRow(5, ">x\n" + std::string(60, 'A'), settings);
  EXPECT_EQ(row.row, "5,gi.,Unidentified, ,0.046 (0),0.046 (0),0.046 (0),N,60");
  EXPECT_EQ(row.note,
            "Record 5 not scored: its 60 residues are fewer than the 61 that the strand and "
            "hairpin windows need");
}

// A row made before its record's number was known, renumbered: the same row and note as if
// built with that number, for numbers of more digits, fewer and the same.
TEST(RenumberRow, GivesTheRowAndNoteOfTheRecordsNumber) {
  RecordScoring settings = Settings(true, false, 4000);
  // With these windows the 60 residues go unscored, which gives the row a note that holds the
  // record's number too.
  settings.scoring = {19, 4, true};
  const std::string record = ">gi|7,8|ref| a [E. coli]\n" + std::string(60, 'A');
  for (const auto& [made, actual] : std::vector<std::pair<std::uint64_t, std::uint64_t>>{
           {1, 12345}, {9, 10}, {123, 4}, {5, 5}, {10, 99}}) {
    SCOPED_TRACE(testing::Message() << made << " as " << actual);
    RecordRow row = BuildRecordRow(made, record, settings);
    // Only the record's own number may change. When 1 becomes 12345, the 1 in the note's "fewer
    // than the 61" has to stay.
    RenumberRow(made, actual, row.row, row.note);
    const RecordRow expected = BuildRecordRow(actual, record, settings);
    EXPECT_EQ(row.row, expected.row);
    EXPECT_EQ(row.note, expected.note);
    // Without a note, only the row changes.
    std::string plain = BuildRecordRow(made, record, settings).row;
    std::string noNote;
    RenumberRow(made, actual, plain, noNote);
    EXPECT_EQ(plain, expected.row);
    EXPECT_EQ(noNote, "");
  }
}

}  // namespace
}  // namespace draveth
