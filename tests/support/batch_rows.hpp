// The rows a batch job gives a file, two ways: through the streaming pipeline as the job runs
// it, and record by record from the whole text (SplitRecords and BuildRecordRow), which every
// way of reading must equal. Header-only: for tests that link the batch library.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "batch/record_split.hpp"
#include "batch/scoring_pipeline.hpp"
#include "text/text_file.hpp"

namespace draveth::test_rows {

// The row of every record of `bytes`, each built from its whole text.
inline std::vector<std::string> OfWholeRecords(const std::string& bytes,
                                               const RecordScoring& scoring) {
  std::vector<std::string> rows;
  std::uint64_t number = 0;
  for (std::string& record : SplitRecords(DecodeTextLines(bytes))) {
    rows.push_back(BuildRecordRow(++number, std::move(record), scoring).row);
  }
  return rows;
}

// The rows RunScoringPipeline gives the file at `path`.
inline std::vector<std::string> OfPipeline(const std::string& path, const RecordScoring& scoring,
                                           const PipelineOptions& options = {}) {
  RecordReader reader(path, 1);
  std::vector<std::string> rows;
  RunScoringPipeline(reader, scoring, options, {}, [&rows](const RowBatch& batch) {
    rows.insert(rows.end(), batch.rows.begin(), batch.rows.end());
  });
  return rows;
}

}  // namespace draveth::test_rows
