// The accession-title cleaning of a record (batch) and of a pasted text (single sequence) on
// 1 MB built to be as costly as possible for a deletion-by-deletion scan: "NC_" repeated after
// a header, a phrase then "NC_" repeated, and titles whose removals each leave an accession
// just behind the join, which the single-sequence cleaning takes one sweep each.
#include <benchmark/benchmark.h>

#include <string>

#include "batch/record_cleaning.hpp"
#include "single/sequence_input.hpp"
#include "text/text_ops.hpp"

namespace {

constexpr std::size_t kBytes = 1 << 20;

std::string Repeated(std::string_view head, std::string_view piece, std::string_view tail) {
  std::string text(head);
  while (text.size() + tail.size() < kBytes) text += piece;
  text += tail;
  return text;
}

std::string Hostile(int kind) {
  switch (kind) {
    case 0:
      return Repeated("", "NC_", "");
    case 1:
      return Repeated("complete sequence\n", "NC_", "");
    case 2:
      return Repeated("", "nc_", "complete sequence");
    case 3: {
      std::string text(kBytes / 40, 'N');
      while (text.size() < kBytes) text += "C_ complete sequence\n";
      return text;
    }
    default:
      return Repeated("NC_", "C_ complete genomeNC_", "");
  }
}

void BM_CleanRecordText(benchmark::State& state) {
  const std::string input = Hostile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::string record = draveth::ToUpperAscii(input);
    draveth::CleanRecordText(record);
    benchmark::DoNotOptimize(record);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}

void BM_CleanSequenceText(benchmark::State& state) {
  const std::string input = Hostile(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(draveth::CleanSequenceText(input));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}

}  // namespace

BENCHMARK(BM_CleanRecordText)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CleanSequenceText)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
