/*
 * Scores a long record piece by piece, holding a running score and residue count instead of its
 * text, and picks the row builder that fits how a record was delivered.
 */
#include "batch/streamed_record.hpp"

#include <algorithm>

#include "core/residue_filter.hpp"

namespace draveth {

bool StreamedRecordScore::Takes(const RecordScoring& settings) noexcept {
  return !settings.performMrs && LetterStreamScore::Takes(settings.scoring);
}

StreamedRecordScore::StreamedRecordScore(const RecordScoring& settings)
    : settings_(settings), score_(settings.scoring) {}

void StreamedRecordScore::Add(std::string_view text) {
  // The buffer never shrinks, so bytes of an earlier piece can remain after the kept ones.
  if (filtered_.size() < text.size()) filtered_.resize(text.size());
  const std::size_t kept = FilterResidueBytes(text.data(), text.size(), filtered_.data()).kept;
  AddResidues(std::string_view(filtered_).substr(0, kept));
}

void StreamedRecordScore::AddResidues(std::string_view residues) {
  // Past the limit the record gets the default row: only its length is still needed.
  if (residues_ <= static_cast<std::uint64_t>(std::max(settings_.maxLength, 0))) {
    // The count is from before this piece, so the piece that crosses the limit is still scored
    // whole: at limit 100 with 90 residues, 20 more are scored and the next piece only counted.
    score_.Add(residues);
  }
  residues_ += residues.size();
}

void StreamedRecordScore::Mark() {
  score_.Mark();
  markedResidues_ = residues_;
}

void StreamedRecordScore::BackToMark() {
  score_.BackToMark();
  // The count must return with the score, as it decides whether later residues are scored.
  residues_ = markedResidues_;
}

void BuildCutRecordRowInto(std::uint64_t recordNumber, std::string& record,
                           SequenceTextSink* stream, std::int64_t tallied,
                           const RecordScoring& settings, std::string& row, std::string& note,
                           const HeaderStretches* stretches) {
  if (stream != nullptr) {
    // ReadLongRecordsFor makes every sink a StreamedRecordScore.
    BuildStreamedRowInto(recordNumber, record, static_cast<StreamedRecordScore&>(*stream), settings,
                         row, note, stretches);
  } else if (tallied >= 0) {
    // Zero is a real tally: a record may clean to no residues.
    BuildTalliedRowInto(recordNumber, record, tallied, settings, row, note, stretches);
  } else {
    BuildRecordRowInto(recordNumber, record, settings, row, note, stretches);
  }
}

}  // namespace draveth
