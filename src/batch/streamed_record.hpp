// The score of a record whose sequence text streams past instead of being held (see
// RecordCutter::StreamLongRecords): the settled text is filtered and scored as it comes, the
// rest is cleaned as usual at the record's end. The row is the one the whole record gets.
// No Qt, no I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "batch/record_cutter.hpp"
#include "batch/result_rows.hpp"
#include "batch/sequence_sink.hpp"
#include "core/scoring.hpp"

namespace draveth {

class StreamedRecordScore final : public SequenceTextSink {
 public:
  // Whether records of a job with these settings can be scored as they stream: not with the
  // randomized test (its shuffles need the whole sequence), and not for windows the chunked
  // scorer does not take.
  static bool Takes(const RecordScoring& settings) noexcept;
  // `settings` must outlive this; its scoring's cancel is asked as the text is scored.
  explicit StreamedRecordScore(const RecordScoring& settings);

  // Raw sequence text without "_" or " ": upper-cased, filtered, scored while the residues
  // are within the job's length limit (counted only past it).
  void Add(std::string_view text) override;
  void Mark() override;
  void BackToMark() override;

  // Cleaned residues (the rest of the record, cleaned as usual).
  void AddResidues(std::string_view residues);
  // Residues so far.
  std::uint64_t Length() const noexcept { return residues_; }
  // The whole-numbered barrel score of all the residues, as ScoreRecord takes it for a
  // sequence within the job's limit; throws as that does. Once, last.
  long double Score() { return score_.Finish(true); }

 private:
  const RecordScoring& settings_;
  LetterStreamScore score_;
  std::uint64_t residues_ = 0;
  std::uint64_t markedResidues_ = 0;
  std::string filtered_;
};

// The row of a record that streamed: `record` is its header line and the rest of its text
// (as RecordCutter gives it), `streamed` what came before. The same row and note as
// BuildRecordRowInto gives the whole record; throws RecordOutOfMemoryError as that does.
void BuildStreamedRowInto(std::uint64_t recordNumber, std::string& record,
                          StreamedRecordScore& streamed, const RecordScoring& settings,
                          std::string& row, std::string& note,
                          const HeaderStretches* stretches = nullptr);

// Sets `cutter` (a RecordCutter, or a RecordReader, which passes it on) to read the long
// records of a job with `settings` (which must outlive it) as the job scores them: one over
// the length limit is only counted, a long one within it is scored as it streams. Before its
// first line; `streamFromBytes` as for RecordCutter::StreamLongRecords.
template <class Cutter>
void ReadLongRecordsFor(Cutter& cutter, const RecordScoring& settings,
                        std::size_t streamFromBytes = RecordCutter::kStreamFromBytes) {
  if (settings.maxLength > 0) cutter.TallyRecordsLongerThan(settings.maxLength);
  if (StreamedRecordScore::Takes(settings)) {
    cutter.StreamLongRecords(
        [&settings] { return std::make_unique<StreamedRecordScore>(settings); }, streamFromBytes);
  }
}

// The row of a record as a cutter set up by ReadLongRecordsFor gave it: `stream` its sink when
// it streamed (else null), `tallied` its cleaned length when it was only counted (else -1),
// else the whole record. As BuildStreamedRowInto, BuildTalliedRowInto and BuildRecordRowInto.
void BuildCutRecordRowInto(std::uint64_t recordNumber, std::string& record,
                           SequenceTextSink* stream, std::int64_t tallied,
                           const RecordScoring& settings, std::string& row, std::string& note,
                           const HeaderStretches* stretches = nullptr);

}  // namespace draveth
