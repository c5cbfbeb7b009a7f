#include "core/scoring.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <utility>

#include "core/parallel_work.hpp"
#include "core/residues.hpp"
#include "core/rounding.hpp"
#include "support/example_sequences.hpp"

namespace draveth {
namespace {

// A direct reading of the strand score: per window, the product of each face's entries and
// one logarithm per face.
std::vector<double> DirectStrandProfile(const std::string& seq, int w, bool cisa) {
  std::vector<double> out;
  for (std::size_t s = 0; s + w < seq.size(); ++s) {
    double faceA = 1, faceB = 1;
    for (int r = 1; r <= w; ++r) {
      const std::size_t k = s + r;  // 1-based position in the sequence
      const char residue = seq[k - 1];
      PropensityColumn first = PropensityColumn::AblaFirst, second = PropensityColumn::AblaSecond;
      if (cisa) {
        const bool end = r <= 3 || r >= w - 2;
        first = end ? PropensityColumn::CisaEndFirst : PropensityColumn::CisaInnerFirst;
        second = end ? PropensityColumn::CisaEndSecond : PropensityColumn::CisaInnerSecond;
      }
      const bool odd = k % 2 == 1;
      faceA *= PropensityValue(odd ? first : second, residue);
      faceB *= PropensityValue(odd ? second : first, residue);
    }
    out.push_back(std::max(std::log(faceA), std::log(faceB)));
  }
  return out;
}

std::vector<double> DirectHairpinProfile(const std::vector<double>& s, int w, int h) {
  std::vector<double> out;
  const long n = static_cast<long>(s.size()) - 2 * w - h;
  for (long p = 0; p < n; ++p) {
    const double first = *std::max_element(s.begin() + p, s.begin() + p + w);
    const double second = *std::max_element(s.begin() + p + w + h, s.begin() + p + 2 * w + h);
    out.push_back(first + second);
  }
  return out;
}

const std::string kExample100 = test_files::Example100();

TEST(StrandProfileTest, YvyvWindowScoresAtOddAndEvenStarts) {
  for (bool cisa : {false, true}) {
    const double expected = cisa ? 5.3356 : 5.7932;
    const auto odd = StrandProfile("YVYVYVYVYVX", 10, cisa);
    ASSERT_EQ(odd.size(), 1u);
    EXPECT_NEAR(odd[0], expected, 5e-5) << (cisa ? "CISA" : "ABLA");
    const auto even = StrandProfile("XYVYVYVYVYVX", 10, cisa);
    ASSERT_EQ(even.size(), 2u);
    EXPECT_NEAR(even[1], expected, 5e-5) << (cisa ? "CISA" : "ABLA");
  }
}

TEST(StrandProfileTest, CisaUsesTheInnerPairOnlyBetweenTheEnds) {
  // W = 6: every place is an end place, so CISA equals a whole-window end-pair score.
  const std::string seq = "WYWYWYWA";
  const auto w6 = StrandProfile(seq, 6, true);
  const auto direct6 = DirectStrandProfile(seq, 6, true);
  ASSERT_EQ(w6.size(), direct6.size());
  for (std::size_t i = 0; i < w6.size(); ++i) EXPECT_NEAR(w6[i], direct6[i], 1e-12);
  // W = 7: only the fourth place takes the inner pair; W (5.61 end vs 1.18 inner) shows it.
  const auto w7 = StrandProfile("AAAWAAAX", 7, true);
  const auto direct7 = DirectStrandProfile("AAAWAAAX", 7, true);
  EXPECT_NEAR(w7[0], direct7[0], 1e-12);
  const auto allEnd = DirectStrandProfile("AAAWAAAX", 6, true);
  EXPECT_NE(w7[0], allEnd[0]);
}

TEST(StrandProfileTest, CountsAndErrors) {
  EXPECT_EQ(StrandProfile(std::string(60, 'X'), 10, true).size(), 50u);
  EXPECT_TRUE(StrandProfile(std::string(10, 'X'), 10, true).empty());
  EXPECT_THROW(StrandProfile(std::string(60, 'X'), 5, true), StrandWindowError);
  EXPECT_THROW(StrandProfile(std::string(9, 'X'), 10, true), StrandWindowError);
  EXPECT_THROW(StrandProfile("ACDB" + std::string(60, 'A'), 10, true), std::out_of_range);
}

TEST(FastProfilesTest, AgreeWithDirectComputationOnRandomSequences) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> letter(0, 20);
  std::uniform_int_distribution<int> length(60, 1500);
  for (int trial = 0; trial < 40; ++trial) {
    std::string seq(length(random), 'A');
    for (char& c : seq) c = ResidueAlphabet[letter(random)];
    const int w = 6 + trial % 15;
    const int h = -w + (trial * 7) % (2 * w);
    for (bool cisa : {false, true}) {
      const auto fast = StrandProfile(seq, w, cisa);
      const auto direct = DirectStrandProfile(seq, w, cisa);
      ASSERT_EQ(fast.size(), direct.size());
      for (std::size_t i = 0; i < fast.size(); ++i) ASSERT_NEAR(fast[i], direct[i], 1e-9) << i;
      if (static_cast<long>(fast.size()) - 2 * w - h < 0) continue;
      const auto hairpins = HairpinProfile(fast, w, h);
      const auto directHairpins = DirectHairpinProfile(direct, w, h);
      ASSERT_EQ(hairpins.size(), directHairpins.size());
      for (std::size_t i = 0; i < hairpins.size(); ++i) {
        ASSERT_NEAR(hairpins[i], directHairpins[i], 1e-9) << i;
      }
      const long double viaScore = ScoreSequence(seq, {w, h, cisa}, false);
      EXPECT_NEAR(static_cast<double>(viaScore),
                  static_cast<double>(BarrelScore(directHairpins, seq.size(), false)), 1e-9);
    }
  }
}

// Long sequences are scored keeping only a few values; the score must be the same bits as the
// buffered scorer's (which shorter ones use), whatever the windows, the algorithm and the
// length, and also for sequences long enough to take that path through ScoreSequence.
TEST(ConstantMemoryScoreTest, SameBitsAsTheBufferedScorer) {
  std::mt19937 random(2026);
  std::uniform_int_distribution<int> row(0, 20);
  std::uniform_int_distribution<int> length(20, 3000);
  for (int trial = 0; trial < 120; ++trial) {
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(length(random)));
    // Runs of one residue give plateaus and ties in the window maxima.
    for (std::size_t i = 0; i < rows.size(); ++i) {
      rows[i] =
          trial % 3 == 0 && i % 50 > 20 ? rows[i - 1] : static_cast<std::uint8_t>(row(random));
    }
    const int w = 6 + trial % 15;
    const int h = -w + (trial * 7) % (3 * w);
    for (bool cisa : {false, true}) {
      const ScoringSettings settings{w, h, cisa};
      SequenceScorer buffered(settings);
      long double expected = 0;
      try {
        expected = buffered.Score(rows, false);
      } catch (const NegativeHairpinCountError&) {
        EXPECT_THROW(ScoreInConstantMemory(rows, settings, false), NegativeHairpinCountError);
        EXPECT_THROW(ScoreInChunks(rows, settings, false, 7), NegativeHairpinCountError);
        continue;
      }
      ASSERT_EQ(ScoreInConstantMemory(rows, settings, false), expected)
          << "length " << rows.size() << " w " << w << " h " << h << " cisa " << cisa;
      ASSERT_EQ(ScoreInChunks(rows, settings, false, 1 + trial % 40), expected)
          << "length " << rows.size() << " w " << w << " h " << h << " cisa " << cisa;
    }
  }
  std::string longSequence(kConstantMemoryLength + 1234, 'A');
  for (char& c : longSequence) c = ResidueAlphabet[row(random)];
  for (bool cisa : {false, true}) {
    const auto strands = StrandProfile(longSequence, 10, cisa);
    const long double viaProfiles =
        BarrelScore(HairpinProfile(strands, 10, 5), longSequence.size(), false);
    EXPECT_EQ(ScoreSequence(longSequence, {10, 5, cisa}, false), viaProfiles);
  }
}

// Random rows with stretches of alternating Y and V planted at random places: their hairpin
// values are far above 6 (for strand windows up to `w`), so strong values fall on both sides
// of many chunk ends.
std::vector<std::uint8_t> RowsWithStrongStretches(std::size_t length, std::mt19937& random,
                                                  std::size_t w = 20) {
  std::uniform_int_distribution<int> row(0, 20);
  std::uniform_int_distribution<std::size_t> at(0, length - 1);
  std::uniform_int_distribution<std::size_t> stretch(8, std::max<std::size_t>(90, 2 * w));
  std::vector<std::uint8_t> rows(length);
  for (std::uint8_t& r : rows) r = static_cast<std::uint8_t>(row(random));
  const auto y = static_cast<std::uint8_t>(ResidueIndex('Y') - 1);
  const auto v = static_cast<std::uint8_t>(ResidueIndex('V') - 1);
  for (std::size_t planted = 0; planted < length / 150; ++planted) {
    const std::size_t start = at(random);
    const std::size_t end = std::min(length, start + stretch(random));
    for (std::size_t i = start; i < end; ++i) rows[i] = (i - start) % 2 == 0 ? y : v;
  }
  return rows;
}

struct ChunkedCase {
  int w;
  int h;
  std::size_t length;
};

// The chunked scorer's ends fall at every offset from the windows (chunks of one value up to
// past the reach 3W + H of a hairpin), on sequences whose strong hairpin values straddle them,
// with 1 to 8 threads: the score has the one stream's bits every time. The widest windows
// still chunked (3W + H = 4096) and the first past them are among the settings.
TEST(ChunkedScoreTest, SameBitsAsOneStreamWhereverTheChunksEnd) {
  const ChunkedCase cases[] = {{6, -6, 900},   {6, 0, 1100},      {10, 5, 1500},    {13, -4, 1300},
                               {20, 17, 2000}, {1300, 196, 9000}, {1300, 197, 9000}};
  std::mt19937 random(4242);
  for (const ChunkedCase& c : cases) {
    const std::vector<std::uint8_t> rows =
        RowsWithStrongStretches(c.length, random, static_cast<std::size_t>(c.w));
    const std::size_t reach = static_cast<std::size_t>(3 * c.w + c.h);
    const auto w = static_cast<std::size_t>(c.w);
    const auto wh = static_cast<std::size_t>(c.w + c.h);
    std::vector<std::size_t> chunkSizes = {1,     2,         3,      5,      w - 1,
                                           w,     w + 1,     wh + 1, wh + w, reach - 1,
                                           reach, reach + 1, 97,     1024,   c.length};
    if (wh > 0) chunkSizes.push_back(wh);
    for (bool cisa : {false, true}) {
      const ScoringSettings settings{c.w, c.h, cisa};
      const long double expected = ScoreInConstantMemory(rows, settings, false);
      ASSERT_GT(expected, 0.0L) << "no strong hairpin for w " << c.w << ": the case shows nothing";
      for (std::size_t threads : {1, 2, 3, 8}) {
        for (std::size_t chunk : chunkSizes) {
          if (c.w > 100 && chunk < 97) continue;  // thousands of tiny chunks show no more
          long double chunked = 0;
          WithParallelThreads(threads,
                              [&] { chunked = ScoreInChunks(rows, settings, false, chunk); });
          ASSERT_EQ(chunked, expected) << "w " << c.w << " h " << c.h << " cisa " << cisa
                                       << " threads " << threads << " chunk " << chunk;
        }
      }
    }
  }
}

// Just past the length from which SequenceScorer::Score chunks a sequence, with strong hairpin
// values around the ends of its chunks of kChunkHairpins.
TEST(ChunkedScoreTest, LongSequencesKeepTheirBits) {
  std::mt19937 random(99);
  for (std::size_t extra : {std::size_t{0}, std::size_t{1}, std::size_t{41}, std::size_t{12345}}) {
    std::vector<std::uint8_t> rows = RowsWithStrongStretches(kConstantMemoryLength + extra, random);
    for (bool cisa : {false, true}) {
      for (const auto& [w, h] : {std::pair{10, 5}, std::pair{6, -6}, std::pair{20, 17}}) {
        const ScoringSettings settings{w, h, cisa};
        SequenceScorer scorer(settings);
        const long double expected = ScoreInConstantMemory(rows, settings, true);
        EXPECT_EQ(scorer.Score(rows, true), expected) << rows.size() << " w " << w << " h " << h;
        EXPECT_EQ(scorer.Score(rows, false), ScoreInConstantMemory(rows, settings, false));
      }
    }
  }
}

// Read as letters, a long sequence has the score of its rows; a character outside the
// alphabet is refused with the rows' message wherever it stands (in the running sums, in the
// last 3W + H letters they do not reach, the very last), also where the settings are refused
// too (the character first, as the rows are made before the scoring).
TEST(ChunkedScoreTest, LettersScoreAsTheirRowsAndAreRefusedAsTheyAre) {
  std::mt19937 random(5);
  const std::vector<std::uint8_t> rows =
      RowsWithStrongStretches(kConstantMemoryLength + 77, random);
  std::string letters(rows.size(), 'A');
  for (std::size_t i = 0; i < rows.size(); ++i) letters[i] = ResidueAlphabet[rows[i]];
  for (bool cisa : {false, true}) {
    const ScoringSettings settings{10, 5, cisa};
    EXPECT_EQ(ScoreLettersInChunks(letters, settings, true), ScoreInChunks(rows, settings, true));
    EXPECT_EQ(ScoreLettersInChunks(letters, settings, false, 999),
              ScoreInConstantMemory(rows, settings, false));
  }
  const std::size_t n = letters.size();
  for (const std::size_t at : {std::size_t{0}, std::size_t{5000}, n - 36, n - 35, n - 2, n - 1}) {
    for (const char bad : {'*', 'b', '\0', '\x80'}) {
      std::string sequence = letters;
      sequence[at] = bad;
      std::string expected;
      try {
        ResidueRows(sequence);
      } catch (const std::out_of_range& error) {
        expected = error.what();
      }
      ASSERT_FALSE(expected.empty());
      for (const ScoringSettings& settings :
           {ScoringSettings{10, 5, true}, ScoringSettings{10, 5, false},
            ScoringSettings{5, 0, true}, ScoringSettings{10, -11, true}}) {
        try {
          ScoreLettersInChunks(sequence, settings, true);
          ADD_FAILURE() << "not refused: at " << at;
        } catch (const std::out_of_range& error) {
          EXPECT_EQ(error.what(), expected) << "at " << at;
        }
      }
    }
  }
}

// Letters handed over in pieces of every size, with rounds of chunks small and large and on
// 1 to 3 threads, score as the whole sequence does; a mark taken anywhere and gone back to
// forgets what came after it (the letters then added instead count, the forgotten do not).
TEST(LetterStreamScoreTest, PiecesScoreAsTheWholeSequence) {
  std::mt19937 random(77);
  const std::vector<std::uint8_t> rows = RowsWithStrongStretches(40000, random);
  std::string letters(rows.size(), 'A');
  for (std::size_t i = 0; i < rows.size(); ++i) letters[i] = ResidueAlphabet[rows[i]];
  std::uniform_int_distribution<std::size_t> piece(1, 3000);
  for (const ScoringSettings& settings :
       {ScoringSettings{10, 5, true}, ScoringSettings{6, -6, false}, ScoringSettings{20, 17, true},
        ScoringSettings{6, 0, false}}) {
    const int w = settings.strandWindow;
    const int h = settings.hairpinWindow;
    ASSERT_TRUE(LetterStreamScore::Takes(settings));
    const long double expected = ScoreLettersInChunks(letters, settings, false);
    ASSERT_GT(expected, 0.0L);
    for (const std::size_t chunk :
         {std::size_t{1}, std::size_t{37}, std::size_t{500}, kChunkHairpins}) {
      for (const std::size_t threads : {1, 3}) {
        WithParallelThreads(threads, [&] {
          LetterStreamScore stream(settings, chunk);
          const std::size_t markAt = piece(random) * 7;
          for (std::size_t at = 0; at < letters.size();) {
            const std::size_t n = std::min(piece(random), letters.size() - at);
            if (at <= markAt && markAt < at + n) {
              // Letters up to the mark, the mark, a detour that is taken back, then on.
              stream.Add(std::string_view(letters).substr(at, markAt - at));
              stream.Mark();
              stream.Add(std::string(9000, 'W'));
              stream.BackToMark();
              stream.Add(std::string_view(letters).substr(markAt, at + n - markAt));
            } else {
              stream.Add(std::string_view(letters).substr(at, n));
            }
            at += n;
          }
          EXPECT_EQ(stream.Length(), letters.size());
          EXPECT_EQ(stream.Finish(false), expected)
              << "w " << w << " h " << h << " chunk " << chunk << " threads " << threads;
        });
      }
    }
  }
}

// A short stream scores and refuses as the whole sequence does; a letter outside the
// alphabet is refused wherever it stands; wide windows are not taken; a cancel stops it.
TEST(LetterStreamScoreTest, RefusalsAndCancel) {
  const ScoringSettings settings{10, 5, true};
  auto streamed = [&](const std::string& letters, std::size_t chunk) {
    LetterStreamScore stream(settings, chunk);
    stream.Add(letters);
    return stream.Finish(true);
  };
  EXPECT_THROW(streamed(std::string(30, 'A'), 1), NegativeHairpinCountError);
  EXPECT_EQ(streamed(std::string(35, 'A'), 1), 0.0L);
  std::string letters(20000, 'V');
  for (std::size_t i = 0; i < letters.size(); i += 2) letters[i] = 'Y';
  for (const std::size_t at : {std::size_t{3}, std::size_t{10000}, letters.size() - 1}) {
    std::string bad = letters;
    bad[at] = '*';
    EXPECT_THROW(streamed(bad, 64), std::out_of_range) << at;
  }
  EXPECT_FALSE(LetterStreamScore::Takes(ScoringSettings{1300, 197, true}));
  EXPECT_FALSE(LetterStreamScore::Takes(ScoringSettings{5, 0, true}));
  EXPECT_FALSE(LetterStreamScore::Takes(ScoringSettings{10, -11, true}));
  ScoringSettings granting = settings;
  granting.cancelled = [] { return true; };
  LetterStreamScore stream(granting, 64);
  EXPECT_THROW(stream.Add(letters), ScoringCancelled);
}

TEST(ChunkedScoreTest, RefusesWhatTheOneStreamRefuses) {
  const std::vector<std::uint8_t> rows(200, 3);
  EXPECT_THROW(ScoreInChunks(rows, {5, 0, true}, false), StrandWindowError);
  EXPECT_THROW(ScoreInChunks(rows, {10, -11, true}, false), HairpinGapError);
  EXPECT_THROW(ScoreInChunks(rows, {60, 30, true}, false), NegativeHairpinCountError);
  EXPECT_THROW(ScoreInChunks(std::vector<std::uint8_t>(8, 3), {10, 5, true}, false),
               StrandWindowError);
  // No hairpin value at all (L = 3W + H): a score of 0, as the one stream gives it.
  EXPECT_EQ(ScoreInChunks(std::vector<std::uint8_t>(35, 3), {10, 5, true}, false), 0.0L);
}

struct ExampleCase {
  const char* name;
  bool cisa;
  bool rounded;
  double score;
  const char* text;
};

class EndToEndExampleTest : public testing::TestWithParam<ExampleCase> {};

TEST_P(EndToEndExampleTest, ScoreAndText) {
  const auto& c = GetParam();
  const auto strands = StrandProfile(kExample100, 10, c.cisa);
  EXPECT_EQ(strands.size(), 90u);
  EXPECT_EQ(HairpinProfile(strands, 10, 5).size(), 65u);
  const long double score = ScoreSequence(kExample100, {10, 5, c.cisa}, c.rounded);
  EXPECT_NEAR(static_cast<double>(score), c.score, 5e-5);
  EXPECT_EQ(FormatScorePair(score, -1, ",", '.'), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Example100, EndToEndExampleTest,
    testing::Values(ExampleCase{"AblaAnalyzer", false, false, 104.6517, "0.855 (105)"},
                    ExampleCase{"AblaBatch", false, true, 105, "0.857 (105)"},
                    ExampleCase{"CisaAnalyzer", true, false, 95.4798, "0.795 (95)"},
                    ExampleCase{"CisaBatch", true, true, 95, "0.791 (95)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A cancel is asked inside the scoring of a huge sequence, by the one stream and by the chunks
// on two threads: asked and refused, the score keeps its bits; granted, the scoring stops with
// ScoringCancelled.
TEST(ConstantMemoryScoreTest, AsksForACancelInsideAHugeSequence) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> row(0, 20);
  std::vector<std::uint8_t> rows((std::size_t{3} << 20) + 17);
  for (std::uint8_t& r : rows) r = static_cast<std::uint8_t>(row(random));
  const long double plain = ScoreInConstantMemory(rows, ScoringSettings{10, 5, true}, true);
  using Scorer = long double (*)(std::span<const std::uint8_t>, const ScoringSettings&, bool);
  const Scorer scorers[] = {ScoreInConstantMemory,
                            [](std::span<const std::uint8_t> r, const ScoringSettings& s,
                               bool round) { return ScoreInChunks(r, s, round); }};
  for (const Scorer score : scorers) {
    std::atomic<int> asked = 0;
    ScoringSettings refusing{10, 5, true};
    refusing.cancelled = [&asked] { return ++asked < 0; };
    WithParallelThreads(2, [&] { EXPECT_EQ(score(rows, refusing, true), plain); });
    EXPECT_GE(asked, 3);
    ScoringSettings granting{10, 5, true};
    std::atomic<int> calls = 0;
    granting.cancelled = [&calls] { return ++calls == 2; };
    WithParallelThreads(2, [&] { EXPECT_THROW(score(rows, granting, true), ScoringCancelled); });
    EXPECT_EQ(calls, 2);
  }
}

TEST(BarrelScoreTest, ThresholdIsStrictlyAboveSix) {
  const std::vector<double> six = {6.0, 6.0, 1.0};
  EXPECT_EQ(BarrelScore(six, 60, false), 0.0L);
  const std::vector<double> above = {6.0000001, 6.0};
  EXPECT_NEAR(static_cast<double>(BarrelScore(above, 60, false)), 6.0000001 / std::log(60.0),
              1e-15);
  EXPECT_EQ(BarrelScore({}, 60, false), 0.0L);
}

TEST(BarrelScoreTest, RoundsTiesToEven) {
  const double l = 100;
  const std::vector<double> tie665 = {66.5 * std::log(l)};
  // The products are not exact, so check the unrounded values land on the ties first.
  EXPECT_NEAR(static_cast<double>(BarrelScore(tie665, 100, false)), 66.5, 1e-12);
  EXPECT_EQ(FormatScorePair(66, -1, ",", '.'), "0.500 (66)");
  EXPECT_EQ(FormatScorePair(68, -1, ",", '.'), "0.523 (68)");
  EXPECT_EQ(FormatScorePair(RoundHalfEven(66.5L), -1, ",", '.'), "0.500 (66)");
  EXPECT_EQ(FormatScorePair(RoundHalfEven(67.5L), -1, ",", '.'), "0.523 (68)");
}

TEST(ScoreSequenceTest, SixtyXScoresZero) {
  const std::string x60(60, 'X');
  const auto strands = StrandProfile(x60, 10, true);
  for (double v : strands) EXPECT_EQ(v, 0.0);
  const auto hairpins = HairpinProfile(strands, 10, 5);
  EXPECT_EQ(hairpins.size(), 25u);
  for (double v : hairpins) EXPECT_EQ(v, 0.0);
  EXPECT_EQ(ScoreSequence(x60, {10, 5, true}, true), 0.0L);
  EXPECT_EQ(FormatScorePair(0, -1, ",", '.'), "0.046 (0)");
}

TEST(ScoreSequenceTest, HairpinCountBoundaries) {
  const std::string seq = kExample100.substr(0, 60);
  // L - 3W - H = 0: no hairpin values, score 0.
  EXPECT_EQ(HairpinProfile(StrandProfile(seq, 16, true), 16, 12).size(), 0u);
  EXPECT_EQ(ScoreSequence(seq, {16, 12, true}, false), 0.0L);
  // L - 3W - H < 0: a typed range error, not undefined behaviour.
  EXPECT_THROW(ScoreSequence(seq, {19, 4, true}, true), NegativeHairpinCountError);
  EXPECT_THROW(HairpinProfile(StrandProfile(seq, 19, true), 19, 4), std::range_error);
  // H below -W is refused with its own error; -W itself is accepted.
  EXPECT_THROW(ScoreSequence(seq, {10, -11, true}, true), HairpinGapError);
  EXPECT_NO_THROW(ScoreSequence(seq, {10, -10, true}, true));
  EXPECT_THROW(HairpinProfile(StrandProfile(seq, 10, true), 10, -11), HairpinGapError);
}

TEST(ScoreSequenceTest, ErrorMessagesSayWhatIsWrong) {
  try {
    ScoreSequence(std::string(60, 'A'), {19, 4, true}, true);
    FAIL();
  } catch (const NegativeHairpinCountError& e) {
    EXPECT_STREQ(e.what(),
                 "sequence too short for these windows: 60 residues, but strand window 19 and "
                 "hairpin window 4 need at least 61 (3 x strand window + hairpin window)");
  }
}

struct PairCase {
  long double score, sd;
  const char* separator;
  char decimal;
  const char* expected;
};

class FormatScorePairTest : public testing::TestWithParam<PairCase> {};
TEST_P(FormatScorePairTest, Text) {
  const auto& c = GetParam();
  EXPECT_EQ(FormatScorePair(c.score, c.sd, c.separator, c.decimal), c.expected);
}
INSTANTIATE_TEST_SUITE_P(
    Examples, FormatScorePairTest,
    testing::Values(PairCase{40, -1, ",", '.', "0.232 (40)"},
                    PairCase{40, 10, ",", '.', "0.232 (40),0.082 (10)"},
                    PairCase{40, 10, " \u00b1 ", '.', "0.232 (40) \u00b1 0.082 (10)"},
                    PairCase{40, 10, " \u00b1 ", ',', "0,232 (40) \u00b1 0,082 (10)"},
                    PairCase{0, -1, ",", '.', "0.046 (0)"},
                    PairCase{66, -1, ",", '.', "0.500 (66)"},
                    PairCase{66, 10, ",", '.', "0.500 (66),0.115 (10)"},
                    PairCase{66, 0, ",", '.', "0.500 (66),0.000 (0)"},
                    PairCase{120, -1, ",", '.', "0.923 (120)"},
                    PairCase{50, 20, ",", '.', "0.324 (50),0.201 (20)"}));

TEST(BarrelProbabilityTest, LogisticCurve) {
  EXPECT_EQ(BarrelProbability(66), 0.5L);
  EXPECT_LT(BarrelProbability(60), BarrelProbability(70));
}

}  // namespace
}  // namespace draveth
