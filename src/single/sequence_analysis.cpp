/*
 * Runs the analysis of one sequence: the settings are checked, the strand profile is scored, the
 * hairpin profile is derived from it, and the plot points, barrel score and turns follow from
 * these two. AnalyzeProfiles stops there, while AnalyzeSequence goes on to the helix count, the
 * shuffle test, the report and the lists. The results gather in one SequenceAnalysis, and later
 * steps read what earlier ones stored there, so their order matters.
 */
#include "single/sequence_analysis.hpp"

#include "core/parallel_work.hpp"
#include "core/residues.hpp"
#include "core/scoring.hpp"
#include "single/hairpin_turns.hpp"
#include "single/helix_count.hpp"
#include "single/report.hpp"
#include "single/score_lists.hpp"

namespace draveth {
namespace {

// The strand window is checked first because both hairpin checks are computed from it. A refused
// setting leaves by exception, so the profiles are not computed for it.
void CheckSettings(std::size_t length, const AnalysisSettings& settings) {
  if (!IsStrandWindowAccepted(settings.strandWindow)) {
    throw AnalysisSettingsError(kStrandWindowMessage);
  }
  if (auto refusal = HairpinWindowRefusal(settings.strandWindow, settings.hairpinWindow)) {
    throw AnalysisSettingsError(*refusal);
  }
  CheckHairpinCount(static_cast<int>(length), settings.strandWindow, settings.hairpinWindow);
}

// Point i belongs to score i in both series, so the two score vectors must be filled before this
// runs.
void FillPoints(SequenceAnalysis& analysis, const AnalysisSettings& settings, int length) {
  analysis.strandPoints.reserve(analysis.strandScores.size());
  for (std::size_t i = 0; i < analysis.strandScores.size(); ++i) {
    analysis.strandPoints.push_back(
        StrandPoint(static_cast<int>(i), analysis.strandScores[i], settings.strandWindow, length));
  }
  analysis.hairpinPoints.reserve(analysis.hairpinScores.size());
  for (std::size_t i = 0; i < analysis.hairpinScores.size(); ++i) {
    analysis.hairpinPoints.push_back(HairpinPoint(static_cast<int>(i), analysis.hairpinScores[i],
                                                  settings.strandWindow, settings.hairpinWindow,
                                                  length));
  }
}

}  // namespace

// Leaves the helix count, the MRS result, the report and the lists unset, which spares a caller
// that only plots the cost of the shuffle test.
SequenceAnalysis AnalyzeProfiles(std::string_view sequence, const AnalysisSettings& settings) {
  const std::size_t length = sequence.size();
  CheckSettings(length, settings);
  SequenceAnalysis analysis;
  analysis.strandScores = StrandProfile(sequence, settings.strandWindow, settings.useCisa);
  analysis.hairpinScores =
      HairpinProfile(analysis.strandScores, settings.strandWindow, settings.hairpinWindow);
  FillPoints(analysis, settings, static_cast<int>(length));
  const HairpinTurns turns = CountHairpinTurns(analysis.hairpinScores, length);
  analysis.barrelScore = turns.barrelScore;
  analysis.hairpinTurns = turns.turns;
  return analysis;
}

SequenceAnalysis AnalyzeSequence(std::string_view sequence, const AnalysisSettings& settings,
                                 char decimalSeparator, std::optional<std::uint64_t> seed,
                                 AnalysisSpread spread) {
  // This call also checks the settings, so a bad one throws before the shuffles start.
  SequenceAnalysis analysis = AnalyzeProfiles(sequence, settings);
  analysis.predictedHelices = CountPredictedHelices(OctanolProfile(sequence));

  MrsOptions options;
  options.shuffles = kAnalysisShuffles;
  // The observed barrel score is held unrounded, so the test is told not to round either.
  options.roundScores = false;
  options.zMode = ZMode::Absolute;
  options.seed = seed;
  options.parallel = spread == AnalysisSpread::kAllCores;
  const ScoringSettings scoring{settings.strandWindow, settings.hairpinWindow, settings.useCisa};
  analysis.mrs = RunMrsTest(sequence, analysis.barrelScore, scoring, options);

  // Reads analysis.mrs, so it may run only after RunMrsTest has filled it.
  auto report = [&] {
    analysis.report = ReportLines(
        {analysis.barrelScore, analysis.mrs, analysis.hairpinTurns, analysis.predictedHelices},
        decimalSeparator);
  };
  auto lists = [&] {
    analysis.strandList =
        StrandList(sequence, analysis.strandScores, settings.strandWindow, decimalSeparator);
    analysis.hairpinList = HairpinList(analysis.hairpinScores, settings.strandWindow,
                                       settings.hairpinWindow, decimalSeparator);
  };
  // The report's P value is a long serial sum: the lists are made beside it where the test
  // has started the thread pool anyway.
  if (options.parallel &&
      sequence.size() * static_cast<std::size_t>(options.shuffles) >= kParallelMrsResidues) {
    // The two lambdas need no lock: one writes only the report, the other only the two lists, and
    // neither reads what the other writes. For the same reason the serial branch gives the same
    // result.
    ParallelInvoke(report, lists);
  } else {
    report();
    lists();
  }
  return analysis;
}

}  // namespace draveth
