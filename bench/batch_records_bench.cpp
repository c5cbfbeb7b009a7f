// Micro-benchmarks of the batch scorer's own work on the proteome-sized input: record
// splitting, building the rows (header fields, cleaning, one scoring each), and the whole
// scoring pipeline (reading, scoring, rows in order; not written) without the randomized test
// for 1 and 2 threads. The randomized test is the scoring core's
// cost and is measured there and by bench/batch_end_to_end.sh.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "batch/record_reader.hpp"
#include "batch/record_split.hpp"
#include "batch/result_rows.hpp"
#include "batch/scoring_pipeline.hpp"
#include "text/text_file.hpp"

namespace {

const std::vector<std::string>& ProteomeLines() {
  static const std::vector<std::string> lines =
      draveth::ReadTextLines(DRAVETH_SHARED_DATA "/proteins_6517.fasta");
  return lines;
}

void BM_SplitRecords(benchmark::State& state) {
  const auto& lines = ProteomeLines();
  for (auto _ : state) benchmark::DoNotOptimize(draveth::SplitRecords(lines));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}

void BM_BuildRecordRows(benchmark::State& state) {
  const auto records = draveth::SplitRecords(ProteomeLines());
  const draveth::RecordScoring settings;
  for (auto _ : state) {
    for (std::size_t i = 0; i < records.size(); ++i) {
      benchmark::DoNotOptimize(draveth::BuildRecordRow(i + 1, records[i], settings));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(records.size()));
}

// A whole job is the scoring pipeline with its rows written; here they go nowhere.
void BM_ScoringPipelineWithoutMrs(benchmark::State& state) {
  const auto& lines = ProteomeLines();
  draveth::PipelineOptions options;
  options.threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    draveth::RecordReader reader(lines);
    std::size_t bytes = 0;
    draveth::RunScoringPipeline(reader, draveth::RecordScoring{}, options, {},
                                [&](const draveth::RowBatch& rows) {
                                  for (const std::string& row : rows.rows) bytes += row.size() + 2;
                                });
    benchmark::DoNotOptimize(bytes);
  }
}

BENCHMARK(BM_SplitRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildRecordRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScoringPipelineWithoutMrs)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
