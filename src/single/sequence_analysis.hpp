// The single-sequence analysis after the input stage: scores, counts, the randomized test
// with its P value, the report, the score lists and the plot points. Standard library only;
// the analyzer window and `draveth analyze` both call it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/randomized_score.hpp"
#include "single/analysis_settings.hpp"
#include "single/plot_geometry.hpp"

namespace draveth {

inline constexpr int kAnalysisShuffles = 1000;

// Where one analysis does its work. kAllCores spreads a long sequence's randomized test (and
// the report beside its score lists) over the thread pool; kCallingThread keeps all of it on
// the caller's thread, for callers that run several analyses at once on threads of their own.
// The results are the same either way.
enum class AnalysisSpread { kAllCores, kCallingThread };

struct SequenceAnalysis {
  std::vector<double> strandScores;      // L - W values
  std::vector<double> hairpinScores;     // L - 3W - H values
  std::vector<PlotPoint> strandPoints;   // one pane point per strand value
  std::vector<PlotPoint> hairpinPoints;  // one pane point per hairpin value
  long double barrelScore = 0;           // observed, unrounded
  int hairpinTurns = 0;
  int predictedHelices = 0;
  MrsResult mrs;
  std::vector<std::string> report;       // five lines
  std::vector<std::string> strandList;   // one line per strand value
  std::vector<std::string> hairpinList;  // one line per hairpin value
};

// The part of an analysis that the score plots draw: strand and hairpin scores, their plot
// points, the observed barrel score and the hairpin turns. No randomized test, counts or
// texts. Throws as AnalyzeSequence does for settings it refuses.
SequenceAnalysis AnalyzeProfiles(std::string_view sequence, const AnalysisSettings& settings);

// Analyses `sequence` (upper-case ResidueAlphabet letters, 60 .. 5000 of them, as the input
// stage leaves a readable text) with `settings`. `seed` makes the randomized test repeatable;
// without it every shuffle seeds from the clock. Throws AnalysisSettingsError when the
// strand window is outside 7 .. 19, the hairpin window is below -W, or L - 3W - H < 0.
SequenceAnalysis AnalyzeSequence(std::string_view sequence, const AnalysisSettings& settings,
                                 char decimalSeparator,
                                 std::optional<std::uint64_t> seed = std::nullopt,
                                 AnalysisSpread spread = AnalysisSpread::kAllCores);

}  // namespace draveth
