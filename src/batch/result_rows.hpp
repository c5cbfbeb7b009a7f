// The rows of the batch results file: header lines, score columns, default rows and the
// comma-separated row of one record. No Qt, no I/O.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "batch/header_fields.hpp"
#include "batch/header_skeleton.hpp"
#include "core/randomized_score.hpp"
#include "core/scoring.hpp"

namespace draveth {

inline constexpr std::string_view kResultsHeader = "ID,GI,Organism,Name,BBProb (BBScore),Length";
inline constexpr std::string_view kResultsHeaderMrs =
    "ID,GI,Organism,Name,BBProb (BBScore),MRSProb (MRS),SD,MRSPassed,Length";

// Shortest sequence that is scored (inclusive).
inline constexpr std::size_t kMinScoredLength = 60;

// How the records of one job are scored.
struct RecordScoring {
  ScoringSettings scoring;                         // W, H, CISA or ABLA
  bool performMrs = false;                         // adds the three MRS columns
  HeaderStyle headerStyle = HeaderStyle::GenBank;  // how Organism and Name are read
  std::int32_t maxLength = 4000;                   // longest sequence scored (inclusive)
  std::optional<std::uint64_t> mrsSeed;            // absent: clock-seeded shuffles
};

// Columns 5 to 9 of a record that is not scored: "0.046 (0),L" or, with the randomized
// test, "0.046 (0),0.046 (0),0.046 (0),N,L".
std::string DefaultScorePart(std::size_t length, bool performMrs);

// Columns 5 to 9 with the randomized test, from the observed score and the test's result:
// "0.923 (120),0.324 (50),0.201 (20),Y,L".
std::string MrsScorePart(long double observed, const MrsResult& mrs, std::size_t length);

// Columns 5 to 9 of a cleaned sequence: the default text outside 60 .. maxLength, else the
// whole-numbered barrel score (and the randomized test of `recordNumber`, its stream).
// Throws as ScoreSequence does, e.g. NegativeHairpinCountError when L < 3W + H.
std::string ScoreRecord(std::string_view sequence, const RecordScoring& settings,
                        std::uint64_t recordNumber);

// One record turned into its results row.
struct RecordRow {
  std::string row;   // "ID,GI,Organism,Name,<score part>"
  std::string note;  // why the record got the default row although it was long enough; or ""
};

// A record whose scoring ran out of memory; what() names the record and its length. The batch
// job fails on it rather than writing a default row that would pass for a score.
class RecordOutOfMemoryError : public std::runtime_error {
 public:
  RecordOutOfMemoryError(std::uint64_t recordNumber, std::size_t length);
  std::uint64_t RecordNumber() const noexcept { return recordNumber_; }
  std::size_t Length() const noexcept { return length_; }

 private:
  std::uint64_t recordNumber_;
  std::size_t length_;
};

// Header fields, upper-casing, cleaning and ScoreRecord on `record` (its text is consumed).
// A record that cannot be scored (too short for the windows) gets the default row and a note
// naming the record number and the reason. Throws RecordOutOfMemoryError when memory runs out.
RecordRow BuildRecordRow(std::uint64_t recordNumber, std::string record,
                         const RecordScoring& settings);

// A row and its note (or "") built as record `made` and given record number `actual`: the
// row's ID and the number the note names. For rows made before their record's number in the
// whole input was known (without a seeded randomized test, which draws from that number).
void RenumberRow(std::uint64_t made, std::uint64_t actual, std::string& row, std::string& note);

// The same into `row` and `note` (replacing what they held, keeping their storage); `record`
// is left holding the cleaned sequence. For a loop over many records.
// `stretches`: the record's header is a skeleton whose tokens these put back (else null).
void BuildRecordRowInto(std::uint64_t recordNumber, std::string& record,
                        const RecordScoring& settings, std::string& row, std::string& note,
                        const HeaderStretches* stretches = nullptr);

// The row of a record that was counted, not kept (see RecordCutter): from its `header` (as
// FindHeaderLine gives it) and its cleaned length, which is over settings.maxLength. The same
// row BuildRecordRowInto gives the whole record.
void BuildTalliedRowInto(std::uint64_t recordNumber, std::string_view header,
                         std::int64_t cleanedLength, const RecordScoring& settings,
                         std::string& row, std::string& note,
                         const HeaderStretches* stretches = nullptr);

}  // namespace draveth
