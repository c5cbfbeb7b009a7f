// One single-sequence analysis end to end (input stage, profiles, helix and turn counts, the
// 1000-shuffle randomized test, P value, report and both lists) on 5000 real residues, and the
// P value's rectangle rule on its own, against the term-by-term sum it replaces.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>

#include "single/hairpin_turns.hpp"
#include "single/helix_count.hpp"
#include "single/p_value.hpp"
#include "single/sequence_analysis.hpp"
#include "single/sequence_input.hpp"

namespace {

// 5000 residues from the beta-barrel proteins of the shared data (record after record), as a
// pasted 60-column text; a repeated motif when the file is missing.
const std::string& InputText() {
  static const std::string text = [] {
    std::string residues;
    std::ifstream in(std::string(DRAVETH_SHARED_DATA) + "/tmb_beta.fasta");
    for (std::string line; residues.size() < 5000 && std::getline(in, line);) {
      if (!line.empty() && line[0] != '>') residues += line;
    }
    while (residues.size() < 5000) residues += "MKKLLPTAAAGLLLLAAQPAMAAEVKLYGRVDAGVYSN";
    residues.resize(5000);
    std::string pasted = ">bench 5000 residues\n";
    for (std::size_t i = 0; i < residues.size(); i += 60) pasted += residues.substr(i, 60) + "\n";
    return pasted;
  }();
  return text;
}

void BM_AnalyzeSequence5000(benchmark::State& state) {
  std::uint64_t seed = 1;
  for (auto _ : state) {
    const draveth::SequenceInput input = draveth::PrepareSequenceInput(InputText());
    auto analysis = draveth::AnalyzeSequence(input.sequence, {}, '.', seed++);
    benchmark::DoNotOptimize(analysis.report.data());
  }
}
BENCHMARK(BM_AnalyzeSequence5000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AnalyzeSequence5000ClockSeeded(benchmark::State& state) {
  for (auto _ : state) {
    const draveth::SequenceInput input = draveth::PrepareSequenceInput(InputText());
    auto analysis = draveth::AnalyzeSequence(input.sequence, {}, '.');
    benchmark::DoNotOptimize(analysis.report.data());
  }
}
BENCHMARK(BM_AnalyzeSequence5000ClockSeeded)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InputStage5000(benchmark::State& state) {
  for (auto _ : state) {
    auto input = draveth::PrepareSequenceInput(InputText());
    benchmark::DoNotOptimize(input.sequence.data());
  }
}
BENCHMARK(BM_InputStage5000)->Unit(benchmark::kMicrosecond);

// The P value at its most expensive: one million and one rectangles.
void BM_RectangleTailMillion(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(draveth::RectangleTailProbability(4.5L, 1'000'000));
  }
}
BENCHMARK(BM_RectangleTailMillion)->Unit(benchmark::kMillisecond);

// The same sum with exp() at every term, as the rule reads.
void BM_DirectTailMillion(benchmark::State& state) {
  const long double root = std::sqrt(2 * std::numbers::pi_v<long double>);
  for (auto _ : state) {
    const long double z = 4.5L;
    const long double width = z / 1'000'000;
    long double sum = 0;
    for (std::int64_t k = 0; k <= 1'000'000; ++k) {
      const long double x = static_cast<long double>(k) * width;
      sum += std::exp(-x * x / 2) / root * width;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_DirectTailMillion)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
