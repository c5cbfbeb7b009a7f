// Micro-benchmarks of the scoring hot path: one scoring (also of a huge record and of the batch
// rows' whole-numbered score), one shuffle, the shuffle kernel on each instruction set beside the
// one-at-a-time scorer, one randomized test.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>

#include "core/randomized_score.hpp"
#include "core/residues.hpp"
#include "core/scoring.hpp"
#include "core/shuffle_kernel.hpp"
#include "core/simd_target.hpp"
#include "core/whole_numbered_score.hpp"

namespace {

// The fixed seed makes every call with the same length return the same letters, so benchmarks run
// at one length work on the same sequence. The distribution includes both ends, so indices run
// from 0 to 19 and the alphabet must hold at least 20 letters.
std::string RandomSequence(std::size_t length) {
  std::mt19937 random(42);
  std::uniform_int_distribution<int> letter(0, 19);
  std::string seq(length, 'A');
  for (char& c : seq) c = draveth::ResidueAlphabet[letter(random)];
  return seq;
}

// Rows and scorer are built before the loop, so only Score is timed. BM_ScoreSequenceFromText
// starts from the letters in each iteration instead.
void BM_ScoreSequence(benchmark::State& state) {
  const std::string seq = RandomSequence(static_cast<std::size_t>(state.range(0)));
  const auto rows = draveth::ResidueRows(seq);
  draveth::SequenceScorer scorer({10, 5, true});
  for (auto _ : state) benchmark::DoNotOptimize(scorer.Score(rows, false));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  // kIsRate divides the residue count by the elapsed time and kInvert turns that into seconds per
  // residue. For 1000 iterations of 300 residues in 0.6 ms, 300,000 / 0.0006 s is 5e8 per second,
  // inverted 2e-9 s, which the library prints with an n suffix.
  state.counters["ns/residue"] =
      benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The batch rows' score of ordinary records: the integer lanes along the sequence.
void BM_WholeNumberedScore(benchmark::State& state) {
  const std::string seq = RandomSequence(static_cast<std::size_t>(state.range(0)));
  draveth::WholeNumberedScorer scorer;
  const draveth::ScoringSettings settings{10, 5, true};
  for (auto _ : state) benchmark::DoNotOptimize(scorer.Score(seq, settings));
  state.counters["ns/residue"] =
      benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Passes the letters and settings afresh on each call, with rounding on, so whatever ScoreSequence
// does before scoring is part of the time.
void BM_ScoreSequenceFromText(benchmark::State& state) {
  const std::string seq = RandomSequence(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(draveth::ScoreSequence(seq, {10, 5, true}, true));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The two buffers live outside the loop so that later iterations can reuse their storage. The
// generator is created inside it, so its clock seeding is timed along with the shuffle.
void BM_ShuffleRows(benchmark::State& state) {
  const auto rows = draveth::ResidueRows(RandomSequence(static_cast<std::size_t>(state.range(0))));
  std::vector<std::uint8_t> out;
  std::vector<std::uint32_t> freeSlots;
  std::uint64_t i = 0;
  for (auto _ : state) {
    auto random = draveth::RandomSource::FromClock();
    draveth::ShuffleRows(rows, out, freeSlots, random);
    benchmark::DoNotOptimize(out.data());
    ++i;
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The shuffle count also picks the mode: 100 goes with rounded scores and a signed Z, any other
// count with unrounded scores and an absolute Z.
void BM_RunMrsTest(benchmark::State& state) {
  const std::string seq = RandomSequence(static_cast<std::size_t>(state.range(0)));
  draveth::MrsOptions options;
  options.shuffles = static_cast<int>(state.range(1));
  options.roundScores = options.shuffles == 100;
  options.zMode = options.shuffles == 100 ? draveth::ZMode::Signed : draveth::ZMode::Absolute;
  options.parallel = state.range(2) != 0;
  const draveth::ScoringSettings settings{10, 5, true};
  // Scored once, outside the timing, and with the same rounding as the copies it is compared with.
  const long double observed = draveth::ScoreSequence(seq, settings, options.roundScores);
  for (auto _ : state)
    benchmark::DoNotOptimize(draveth::RunMrsTest(seq, observed, settings, options));
}

// Shared by both shuffle-and-score benchmarks and by their counter, and it sizes the kernel's
// score buffer: one score for each generator.
constexpr int kShufflesPerIteration = 64;

// Both callers count iterations from 0, so iteration n hands them the same 64 generators and they
// work on the same random streams. Both also call this inside the timed loop, so its cost falls on
// each alike.
std::vector<draveth::RandomSource> SeededGenerators(std::uint64_t iteration) {
  std::vector<draveth::RandomSource> generators;
  for (int i = 0; i < kShufflesPerIteration; ++i) {
    generators.push_back(
        draveth::RandomSource::FromSeed(7, iteration, static_cast<std::uint64_t>(i)));
  }
  return generators;
}

// Call it after the loop, when the iteration count is final, and keep the length as the first
// argument. Ten iterations at 300 residues count as 10 * 300 * 64 = 192,000 residue-shuffles.
void SetResidueShuffleCounter(benchmark::State& state) {
  state.counters["ns/residue-shuffle"] = benchmark::Counter(
      static_cast<double>(state.iterations() * state.range(0) * kShufflesPerIteration),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The randomized test's work one copy at a time in double precision: shuffle, then score.
void BM_ShuffleAndScoreOneAtATime(benchmark::State& state) {
  const auto rows = draveth::ResidueRows(RandomSequence(static_cast<std::size_t>(state.range(0))));
  draveth::SequenceScorer scorer({10, 5, true});
  std::vector<std::uint8_t> out;
  std::vector<std::uint32_t> freeSlots;
  std::uint64_t iteration = 0;
  for (auto _ : state) {
    for (draveth::RandomSource random : SeededGenerators(iteration++)) {
      // Each shuffle overwrites `out`, so a copy has to be scored before the next one is drawn.
      draveth::ShuffleRows(rows, out, freeSlots, random);
      benchmark::DoNotOptimize(scorer.Score(out, true));
    }
  }
  SetResidueShuffleCounter(state);
}

// The same copies through the SIMD kernel, on each instruction set this machine runs
// (range(1) indexes AvailableSimdTargets; missing ones are skipped).
void BM_ShuffleKernel(benchmark::State& state) {
  const auto targets = draveth::AvailableSimdTargets();
  const auto index = static_cast<std::size_t>(state.range(1));
  // SkipWithError does not leave the function. Without the return, a machine with two targets
  // would read past the end of the list for indices 2 and 3.
  if (index >= targets.size()) {
    state.SkipWithError("instruction set not available here");
    return;
  }
  state.SetLabel(std::string(draveth::SimdTargetName(targets[index])));
  // A named object, so it stays alive through the kernel's construction and every Score call
  // below.
  const draveth::ScopedSimdTarget dispatched(targets[index]);
  const auto rows = draveth::ResidueRows(RandomSequence(static_cast<std::size_t>(state.range(0))));
  draveth::ShuffleKernel kernel({10, 5, true});
  std::vector<long double> scores(kShufflesPerIteration);
  std::uint64_t iteration = 0;
  for (auto _ : state) {
    kernel.Score(rows, true, SeededGenerators(iteration++), scores);
    benchmark::DoNotOptimize(scores.data());
  }
  SetResidueShuffleCounter(state);
  const auto& stats = kernel.Stats();
  // A share from 0 to 1, not a percentage: 3 rescored of 6400 gives about 0.00047. The minimum of
  // 1 keeps the division defined when no shuffle was counted.
  state.counters["rescored"] = static_cast<double>(stats.Rescores()) /
                               static_cast<double>(std::max<std::uint64_t>(stats.shuffles, 1));
}

}  // namespace

BENCHMARK(BM_ShuffleAndScoreOneAtATime)->Arg(300)->Arg(1000)->Arg(5000);
// The lengths match the one-at-a-time benchmark above, so the two can be read side by side. A
// fifth instruction set would need index 4 added here to be measured.
BENCHMARK(BM_ShuffleKernel)->ArgNames({"L", "isa"})->ArgsProduct({{300, 1000, 5000}, {0, 1, 2, 3}});
// From 65,536 residues on, the constant-memory scorer (one huge record).
BENCHMARK(BM_ScoreSequence)->Arg(300)->Arg(1000)->Arg(5000)->Arg(1 << 22);
BENCHMARK(BM_WholeNumberedScore)->Arg(300)->Arg(1000)->Arg(5000);
BENCHMARK(BM_ScoreSequenceFromText)->Arg(300)->Arg(1000)->Arg(5000);
BENCHMARK(BM_ShuffleRows)->Arg(300)->Arg(1000)->Arg(5000);
// Wall time is used because the main thread's CPU time would leave out work done on other threads
// when `parallel` is 1.
BENCHMARK(BM_RunMrsTest)
    ->ArgNames({"L", "N", "parallel"})
    ->ArgsProduct({{300, 1000, 5000}, {100, 1000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
