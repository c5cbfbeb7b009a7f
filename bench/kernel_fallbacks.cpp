// How often the integer scorers hand work to the double-precision scorer, on a real proteome:
// the batch rows' whole scores of every record (the whole scorer), the randomized test of
// every record as the batch scorer runs it (100 copies, whole-numbered scores), and the
// analyzer's (1000 copies, unrounded) on every 20th record.
//
//   kernel_fallbacks [FASTA]   (default: bench/accuracy/proteins_6517.fasta)
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/randomized_score.hpp"
#include "core/residues.hpp"
#include "core/scoring.hpp"
#include "core/whole_numbered_score.hpp"

namespace {

// Each header opens a new entry even if no residues follow, so positions in the result match the
// order of records in the file. A file that cannot be opened gives an empty list, which main
// reports.
std::vector<std::string> ReadSequences(const std::string& path) {
  std::vector<std::string> sequences;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '>') {
      sequences.emplace_back();
      continue;
    }
    // Text before any header still becomes a record.
    if (sequences.empty()) sequences.emplace_back();
    for (char c : line) {
      // Lower case is folded first, so the substitution and the index lookup both see capitals.
      // Characters whose index is 0 are dropped.
      const char upper = draveth::SubstituteAmbiguousResidue(
          static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
      if (draveth::ResidueIndex(upper) != 0) sequences.back() += upper;
    }
  }
  return sequences;
}

// Five rescored copies of 20,000 print as 0.0250 %; with no copies the share prints as 0 instead
// of dividing by zero.
void Print(const char* label, const draveth::ShuffleKernelStats& s) {
  const double total = static_cast<double>(s.shuffles);
  std::printf(
      "%-34s %10llu copies: %llu near 6.0, %llu near a rounding boundary, %llu redrawn"
      " -> %.4f %% rescored in double\n",
      label, static_cast<unsigned long long>(s.shuffles),
      static_cast<unsigned long long>(s.thresholdRescores),
      static_cast<unsigned long long>(s.roundingRescores),
      static_cast<unsigned long long>(s.redrawRescores),
      total > 0 ? 100.0 * static_cast<double>(s.Rescores()) / total : 0.0);
}

// `b` must be an earlier snapshot of the same running counters, so that no difference drops below
// zero. A counter added to the struct must be subtracted here too, or the batch pass would leak
// into the analyzer's line.
draveth::ShuffleKernelStats Minus(draveth::ShuffleKernelStats a,
                                  const draveth::ShuffleKernelStats& b) {
  a.shuffles -= b.shuffles;
  a.thresholdRescores -= b.thresholdRescores;
  a.roundingRescores -= b.roundingRescores;
  a.redrawRescores -= b.redrawRescores;
  a.scalarShuffles -= b.scalarShuffles;
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path =
      argc > 1 ? argv[1] : std::string(DRAVETH_SHARED_DATA) + "/proteins_6517.fasta";
  const std::vector<std::string> sequences = ReadSequences(path);
  if (sequences.empty()) {
    std::fprintf(stderr, "kernel_fallbacks: no records in %s\n", path.c_str());
    return 2;
  }
  const draveth::ScoringSettings settings{10, 5, true};
  std::printf("%zu records of %s, instruction set %s\n", sequences.size(), path.c_str(),
              std::string(draveth::SimdTargetName(draveth::ActiveSimdTarget())).c_str());
  // The test results are discarded; this pass only advances the kernel counters read further down.
  // Shuffle count, rounding and Z mode stay at the MrsOptions defaults, which the printed label
  // describes as 100 copies and whole scores.
  for (std::size_t i = 0; i < sequences.size(); ++i) {
    const std::string& sequence = sequences[i];
    if (sequence.size() < 60 || sequence.size() > 4000) continue;
    draveth::MrsOptions options;
    options.seed = 1;
    // Numbered by position in the full list, not among the records kept, so changing the length
    // limits leaves the other records' streams as they were.
    options.stream = i + 1;
    draveth::RunMrsTest(sequence, draveth::ScoreSequence(sequence, settings, true), settings,
                        options);
  }
  draveth::WholeNumberedScorer whole;
  for (const std::string& sequence : sequences) {
    // The same limits as in the pass above, so both printed lines cover the same records.
    if (sequence.size() < 60 || sequence.size() > 4000) continue;
    (void)whole.Score(sequence, settings);
  }
  const draveth::WholeNumberedScoreStats& rows = whole.Stats();
  std::printf(
      "%-34s %10llu records: %llu near 6.0, %llu near a rounding boundary -> %.4f %% "
      "rescored in double\n",
      "batch rows (whole scores)", static_cast<unsigned long long>(rows.sequences),
      static_cast<unsigned long long>(rows.thresholdRescores),
      static_cast<unsigned long long>(rows.roundingRescores),
      rows.sequences > 0
          ? 100.0 * static_cast<double>(rows.thresholdRescores + rows.roundingRescores) /
                static_cast<double>(rows.sequences)
          : 0.0);
  // Taken before the analyzer pass starts, because the counters keep adding up across both passes.
  const draveth::ShuffleKernelStats batch = draveth::MrsKernelStatsSoFar();
  Print("batch (100 copies, whole scores)", batch);
  // Takes positions 0, 20, 40 and so on. A record outside the limits is skipped, not replaced by
  // its neighbour, and the upper limit here is 5000 instead of 4000.
  for (std::size_t i = 0; i < sequences.size(); i += 20) {
    const std::string& sequence = sequences[i];
    if (sequence.size() < 60 || sequence.size() > 5000) continue;
    draveth::MrsOptions options;
    options.shuffles = 1000;
    options.roundScores = false;
    options.zMode = draveth::ZMode::Absolute;
    options.seed = 1;
    draveth::RunMrsTest(sequence, draveth::ScoreSequence(sequence, settings, false), settings,
                        options);
  }
  // Subtracting the snapshot leaves only the copies of the 1000-shuffle runs.
  Print("analyzer (1000 copies, unrounded)", Minus(draveth::MrsKernelStatsSoFar(), batch));
  return 0;
}
