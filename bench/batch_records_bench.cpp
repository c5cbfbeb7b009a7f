// Micro-benchmarks of the batch scorer's own work on the proteome-sized input: record
// splitting, building the rows (header fields, cleaning, one scoring each), and a whole job
// without the randomized test for 1 and 2 threads. The randomized test is the scoring core's
// cost and is measured there and by bench/batch_end_to_end.sh.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "batch/genome_thread.hpp"
#include "batch/records.hpp"
#include "batch/result_rows.hpp"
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

// An owner that ignores every report (the results go to /dev/null).
class SilentOwner final : public draveth::BatchJobOwner {
 public:
  void AppendLog(const std::string&) override {}
  void ReplaceLastLog(const std::string&) override {}
  void SetAnalyzeEnabled(bool) override {}
  void SetLoadEnabled(bool) override {}
  void SetCancelEnabled(bool) override {}
  void SetProgressMaximum(int) override {}
  void ResetProgress() override {}
  void StartProgressTimer() override {}
  void StopProgressTimer() override {}
  void ClearAnalysisRunning() override {}
  void ReportFailure(const std::string&) override {}
  std::string FormatTimeOfDay(std::chrono::system_clock::time_point) override { return ""; }
  char DecimalSeparator() override { return '.'; }
};

void BM_WholeJobWithoutMrs(benchmark::State& state) {
  const auto& lines = ProteomeLines();
  SilentOwner owner;
  for (auto _ : state) {
    auto worker = draveth::TGenomeThread::Create();
    worker->setPreLoadedData(lines);
    worker->setSaveToFile("/dev/null");
    worker->setThreadCount(static_cast<int>(state.range(0)));
    worker->SetOwner(&owner, [](const std::function<void()>& fn) { fn(); });
    worker->Execute();
  }
}

BENCHMARK(BM_SplitRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildRecordRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeJobWithoutMrs)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
