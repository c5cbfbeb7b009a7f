#include "core/whole_numbered_score.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "core/randomized_score.hpp"
#include "core/residues.hpp"
#include "support/example_sequences.hpp"

namespace draveth {
namespace {

// The residue rows of every record of a FASTA fixture (letters outside the alphabet dropped).
std::vector<std::vector<std::uint8_t>> FixtureRecords(const std::string& name) {
  std::ifstream in(std::string(DRAVETH_TEST_DATA) + "/" + name);
  std::vector<std::vector<std::uint8_t>> records;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with('>')) {
      records.emplace_back();
      continue;
    }
    for (char c : line) {
      const int index = ResidueIndex(c);
      if (index != 0 && !records.empty()) records.back().push_back(std::uint8_t(index - 1));
    }
  }
  return records;
}

std::string Letters(const std::vector<std::uint8_t>& rows) {
  std::string letters;
  for (std::uint8_t row : rows) letters += ResidueAlphabet[row];
  return letters;
}

// Sequences of real composition and many lengths: the fixtures' proteins, their shuffled
// copies, and cuts of them whose lengths leave every remainder of a vector's lanes.
std::vector<std::vector<std::uint8_t>> Sequences() {
  std::vector<std::vector<std::uint8_t>> sequences;
  for (const char* name : {"batch_tmb_mixed.fasta", "single_p0a927.fasta"}) {
    for (auto& record : FixtureRecords(name)) sequences.push_back(record);
  }
  const std::size_t proteins = sequences.size();
  std::vector<std::uint8_t> shuffled;
  std::vector<std::uint32_t> freeSlots;
  for (std::size_t i = 0; i < proteins; ++i) {
    for (std::uint64_t copy = 0; copy < 4; ++copy) {
      RandomSource random = RandomSource::FromSeed(5, i, copy);
      ShuffleRows(sequences[i], shuffled, freeSlots, random);
      sequences.push_back(shuffled);
    }
  }
  const std::vector<std::uint8_t> longest = sequences[0];
  // Also shorter than a vector of sixteen lanes (W = 6 and H = -6 score 12 residues on).
  for (std::size_t length = 12; length < 60 + 17 && length <= longest.size(); ++length) {
    sequences.emplace_back(longest.begin(), longest.begin() + static_cast<long>(length));
  }
  // Longer ones, whose work areas outgrow the first-level cache: the proteins one after the
  // other, cut to several lengths.
  std::vector<std::uint8_t> joined;
  while (joined.size() < 3000) {
    for (std::size_t i = 0; i < proteins; ++i) {
      joined.insert(joined.end(), sequences[i].begin(), sequences[i].end());
    }
  }
  for (const std::size_t length : {511, 512, 513, 530, 1100, 1537, 2999}) {
    sequences.emplace_back(joined.begin(), joined.begin() + static_cast<long>(length));
  }
  sequences.push_back(ResidueRows(test_files::Example100()));
  return sequences;
}

const std::vector<ScoringSettings>& SettingsTable() {
  static const std::vector<ScoringSettings> table = {
      {10, 5, true},  {10, 5, false}, {6, -6, true},    {6, 0, false},  {7, -7, false},
      {12, -4, true}, {19, 2, true},  {20, -20, false}, {27, 12, true}, {27, -27, false},
      {16, 12, true}, {28, 0, true},  // wider than the integers take: the double scorer
  };
  return table;
}

// Every instruction set, every setting, every sequence: the double scorer's whole number.
TEST(WholeScorerTest, MatchesTheDoubleScorerOnEveryInstructionSet) {
  const auto sequences = Sequences();
  for (SimdTarget target : AvailableSimdTargets()) {
    const ScopedSimdTarget dispatched(target);
    WholeNumberedScorer scorer;
    for (const ScoringSettings& settings : SettingsTable()) {
      SequenceScorer reference(settings);
      for (std::size_t i = 0; i < sequences.size(); ++i) {
        const auto& rows = sequences[i];
        if (HairpinCount(static_cast<std::int64_t>(rows.size()), settings.strandWindow,
                         settings.hairpinWindow) < 0) {
          continue;
        }
        ASSERT_EQ(scorer.Score(Letters(rows), settings), reference.Score(rows, true))
            << SimdTargetName(target) << " sequence " << i << " of " << rows.size() << " W "
            << settings.strandWindow << " H " << settings.hairpinWindow << " cisa "
            << settings.useCisa;
      }
    }
    const WholeNumberedScoreStats& stats = scorer.Stats();
    // The lanes decided nearly everything; the double scorer only the rare close calls.
    EXPECT_LT(stats.thresholdRescores + stats.roundingRescores, stats.sequences / 10)
        << SimdTargetName(target);
    std::cout << SimdTargetName(target) << ": " << stats.sequences << " scores, "
              << stats.thresholdRescores << " near 6, " << stats.roundingRescores
              << " near a half, " << stats.doubleOnly << " double only\n";
  }
}

// The errors of the double scorer, raised the same way, and the lengths at the edges: no
// hairpin at all, one hairpin, and a sequence long enough for the constant-memory path.
TEST(WholeScorerTest, EdgesAndErrorsAsTheDoubleScorer) {
  const auto sequences = Sequences();
  const auto& protein = sequences[0];
  WholeNumberedScorer scorer;
  const ScoringSettings settings{10, 5, true};
  for (std::size_t length : {std::size_t{35}, std::size_t{36}}) {  // 3W + H and one more
    const std::vector<std::uint8_t> rows(protein.begin(), protein.begin() + long(length));
    EXPECT_EQ(scorer.Score(Letters(rows), settings), SequenceScorer(settings).Score(rows, true));
  }
  const std::vector<std::uint8_t> tooShort(protein.begin(), protein.begin() + 34);
  EXPECT_THROW(scorer.Score(Letters(tooShort), settings), NegativeHairpinCountError);
  EXPECT_THROW(scorer.Score(Letters(protein), ScoringSettings{5, 0, true}), StrandWindowError);
  EXPECT_THROW(scorer.Score(Letters(protein), ScoringSettings{10, -11, true}), HairpinGapError);

  std::vector<std::uint8_t> longRows;
  while (longRows.size() < kConstantMemoryLength) {
    longRows.insert(longRows.end(), protein.begin(), protein.end());
  }
  const auto before = scorer.Stats().doubleOnly;
  EXPECT_EQ(scorer.Score(Letters(longRows), settings),
            SequenceScorer(settings).Score(longRows, true));
  EXPECT_EQ(scorer.Stats().doubleOnly, before + 1);

  EXPECT_EQ(WholeNumberedBarrelScore(test_files::Example100(), settings), 95);
  // Read as letters, anything outside the alphabet is refused as the double scorer refuses
  // it, wherever it stands: inside the letter tables' range or not, in the vectors that reach
  // past the end (every place of them) or not, on every instruction set.
  std::vector<std::size_t> places = {0, 40};
  for (std::size_t at = 80; at < 100; ++at) places.push_back(at);
  for (SimdTarget target : AvailableSimdTargets()) {
    const ScopedSimdTarget dispatched(target);
    WholeNumberedScorer letters;
    for (const char bad : {'*', 'a', 'B', 'J', '[', '`', '\x80', '\0'}) {
      for (const std::size_t at : places) {
        std::string sequence = test_files::Example100();
        sequence[at] = bad;
        try {
          letters.Score(sequence, settings);
          ADD_FAILURE() << SimdTargetName(target) << " accepted " << int{bad} << " at " << at;
        } catch (const std::out_of_range& error) {
          EXPECT_NE(std::string(error.what()).find("position " + std::to_string(at + 1)),
                    std::string::npos)
              << error.what();
        }
      }
    }
  }
}

// One-residue sequences hold one hairpin value h everywhere. With the bound set to exactly
// |h - 6| the sequence goes to the double scorer, with one unit less it does not; the result
// is the double scorer's either way, on every instruction set.
TEST(WholeScorerTest, ThresholdBoundIsInclusive) {
  const ScoringSettings settings{10, 0, false};
  for (SimdTarget target : AvailableSimdTargets()) {
    const ScopedSimdTarget dispatched(target);
    for (std::uint8_t row : {std::uint8_t{5}, std::uint8_t{17}, std::uint8_t{19}}) {
      const std::vector<std::uint8_t> rows(100, row);
      const auto units = [](double value) { return std::llround(std::ldexp(std::log(value), 24)); };
      const long long strand =
          5 * units(PropensityTable[row][static_cast<int>(PropensityColumn::AblaFirst)]) +
          5 * units(PropensityTable[row][static_cast<int>(PropensityColumn::AblaSecond)]);
      const auto distance = static_cast<std::int32_t>(std::llabs(2 * strand - (6LL << 24)));
      const long double expected = SequenceScorer(settings).Score(rows, true);
      WholeNumberedScorer atBound;
      atBound.SetBoundsForTest(distance, 0);
      EXPECT_EQ(atBound.Score(Letters(rows), settings), expected);
      EXPECT_EQ(atBound.Stats().thresholdRescores, 1u) << SimdTargetName(target) << int{row};
      WholeNumberedScorer below;
      below.SetBoundsForTest(distance - 1, 0);
      EXPECT_EQ(below.Score(Letters(rows), settings), expected);
      EXPECT_EQ(below.Stats().thresholdRescores, 0u) << SimdTargetName(target) << int{row};
    }
  }
}

// Every one-residue sequence with both column sets and many windows: hairpin values right at
// 6.0 and scores right at a half are where a wrong decision would show.
TEST(WholeScorerTest, OneResidueSequencesOnTheBoundaries) {
  WholeNumberedScorer scorer;
  for (bool cisa : {false, true}) {
    for (int w = 6; w <= 20; ++w) {
      const ScoringSettings settings{w, 0, cisa};
      SequenceScorer reference(settings);
      for (std::uint8_t row = 0; row < kResidueCount; ++row) {
        for (std::size_t length : {std::size_t{90}, std::size_t{257}}) {
          const std::vector<std::uint8_t> rows(length, row);
          ASSERT_EQ(scorer.Score(Letters(rows), settings), reference.Score(rows, true))
              << "row " << int{row} << " W " << w << " cisa " << cisa;
        }
      }
    }
  }
}

// Random 1000-residue sequences, each with a hairpin value so close to 6.0 that the integer
// and the double sums fall on opposite sides of it (found by a search over random sequences):
// only the bound around 6.0 that the scorer computes for the length sends them to the double
// scorer. Deciding them in the lanes changes the score (to 24 and 60).
TEST(WholeScorerTest, ComputedBoundsCatchHairpinValuesAtSix) {
  const auto records = FixtureRecords("core_hairpins_at_six.fasta");
  ASSERT_EQ(records.size(), 2u);
  struct Case {
    const std::vector<std::uint8_t>& rows;
    ScoringSettings settings;
    long double score;
  };
  const Case cases[] = {{records[0], {10, 5, true}, 26}, {records[1], {10, 5, false}, 61}};
  for (const Case& c : cases) {
    ASSERT_EQ(c.rows.size(), 1000u);
    EXPECT_EQ(SequenceScorer(c.settings).Score(c.rows, true), c.score);
    for (SimdTarget target : AvailableSimdTargets()) {
      const ScopedSimdTarget dispatched(target);
      WholeNumberedScorer scorer;
      EXPECT_EQ(scorer.Score(Letters(c.rows), c.settings), c.score)
          << SimdTargetName(target) << " cisa " << c.settings.useCisa;
      // The fixture still holds a value the integers cannot decide.
      EXPECT_EQ(scorer.Stats().thresholdRescores, 1u) << SimdTargetName(target);
    }
  }
}

// The rescoring paths themselves give the double scorer's result: every hairpin undecided,
// then every score undecided.
TEST(WholeScorerTest, RescoredSequencesMatchTheReference) {
  const auto sequences = Sequences();
  const ScoringSettings settings{10, 5, true};
  SequenceScorer reference(settings);
  WholeNumberedScorer nearEverywhere;
  nearEverywhere.SetBoundsForTest(1 << 30, 0);
  WholeNumberedScorer neverRounded;
  neverRounded.SetBoundsForTest(0, 1e6L);
  for (const auto& rows : sequences) {
    // (Without a hairpin value nothing can be near 6.)
    if (HairpinCount(static_cast<std::int64_t>(rows.size()), 10, 5) <= 0) continue;
    const long double expected = reference.Score(rows, true);
    EXPECT_EQ(nearEverywhere.Score(Letters(rows), settings), expected);
    EXPECT_EQ(neverRounded.Score(Letters(rows), settings), expected);
  }
  EXPECT_EQ(nearEverywhere.Stats().thresholdRescores, nearEverywhere.Stats().sequences);
  EXPECT_EQ(neverRounded.Stats().roundingRescores, neverRounded.Stats().sequences);
}

}  // namespace
}  // namespace draveth
