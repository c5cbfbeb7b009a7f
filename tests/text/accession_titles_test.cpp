#include "text/accession_titles.hpp"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <string_view>

#include "text/accession_title_loops.hpp"

namespace draveth {
namespace {

// Texts glued from the pieces that make accessions, phrases and the joins between them.
std::string RandomPieces(std::mt19937& rng, bool upperOnly) {
  // Besides whole phrases, their splits: a removal may join any head of a phrase left
  // before it to the rest that follows it, from the first letter alone to all but the last.
  static constexpr std::array<std::string_view, 33> kPieces = {"C_",
                                                               "NC_",
                                                               "AC_",
                                                               "N",
                                                               "A",
                                                               "C",
                                                               "_",
                                                               "X",
                                                               "AC",
                                                               "NN",
                                                               "nc_",
                                                               "ac_",
                                                               "\r\n",
                                                               "\n",
                                                               " ",
                                                               "MKV",
                                                               "COMPLETE SEQUENCE",
                                                               "COMPLETE GENOME",
                                                               "complete sequence",
                                                               "complete genome",
                                                               "Complete Genome",
                                                               "COMPLETE SEQ",
                                                               "UENCE",
                                                               "COMPLETE ",
                                                               "GENOME",
                                                               "complete seq",
                                                               "OMPLETE SEQUENCE",
                                                               "OMPLETE GENOME",
                                                               "omplete sequence",
                                                               "c",
                                                               "COMPLETE SEQUENC",
                                                               "E",
                                                               "complete genom"};
  std::uniform_int_distribution<std::size_t> count(0, 14);
  std::uniform_int_distribution<std::size_t> pick(0, kPieces.size() - 1);
  std::string text;
  for (std::size_t n = count(rng); n > 0; --n) text += kPieces[pick(rng)];
  return upperOnly ? reference::UpperAscii(text) : text;
}

TEST(AccessionTitles, RecordCleaningMatchesTheStepByStepLoop) {
  std::mt19937 rng(20261215);
  for (int round = 0; round < 60000; ++round) {
    const std::string text = RandomPieces(rng, true);
    ASSERT_EQ(RemoveRecordAccessionTitles(text), reference::RecordLoop(text)) << text;
  }
}

TEST(AccessionTitles, SweepsUntilQuietMatchTheStepByStepLoop) {
  std::mt19937 rng(7);
  for (int round = 0; round < 60000; ++round) {
    const std::string text = RandomPieces(rng, false);
    for (const std::string_view phrase : {"complete sequence", "complete genome"}) {
      ASSERT_EQ(RemoveTitlesUntilQuiet(text, phrase), reference::QuietLoop(text, phrase))
          << phrase << " in " << text;
    }
  }
}

// Hand-made cases where a removal forms a new accession or phrase at its join.
TEST(AccessionTitles, JoinsFormedByRemovals) {
  struct Case {
    std::string_view text;
    std::string_view record;  // after the record cleaning
    std::string_view quiet;   // after sweeps with "COMPLETE SEQUENCE"
  };
  const Case cases[] = {
      {"NC_1 COMPLETE GENOMEMKV", "MKV", "NC_1 COMPLETE GENOMEMKV"},
      {"C_ COMPLETE SEQUENCEMKV", "C_ COMPLETE SEQUENCEMKV", "C_ COMPLETE SEQUENCEMKV"},
      // The phrase before the accession protects it.
      {"COMPLETE SEQUENCE NC_1 COMPLETE SEQUENCE", "COMPLETE SEQUENCE NC_1 COMPLETE SEQUENCE",
       "COMPLETE SEQUENCE NC_1 COMPLETE SEQUENCE"},
      // A removal joins "COMPLETE SEQ" and "UENCE" into the first phrase, before the next one.
      {"COMPLETE SEQNC_1COMPLETE SEQUENCEUENCE NC_2 COMPLETE SEQUENCEK",
       "COMPLETE SEQUENCE NC_2 COMPLETE SEQUENCEK", "COMPLETE SEQUENCE NC_2 COMPLETE SEQUENCEK"},
      // Each removal leaves an "NC_" just behind the join: one per sweep, none in the record.
      {"NNNC_COMPLETE SEQUENCEC_COMPLETE SEQUENCEC_COMPLETE SEQUENCEMKV",
       "NNC_COMPLETE SEQUENCEC_COMPLETE SEQUENCEMKV", "MKV"},
      {"ACACNC_COMPLETE SEQUENCE_COMPLETE SEQUENCE_COMPLETE SEQUENCEK",
       "ACAC_COMPLETE SEQUENCE_COMPLETE SEQUENCEK", "K"},
      // The removal keeps only the "C" of a phrase that then comes first.
      {"CNC_1 COMPLETE SEQUENCEOMPLETE SEQUENCE NC_2 COMPLETE SEQUENCE",
       "COMPLETE SEQUENCE NC_2 COMPLETE SEQUENCE", "COMPLETE SEQUENCE NC_2 COMPLETE SEQUENCE"},
      // ... or all of it but its last letter.
      {"COMPLETE SEQUENCNC_1 COMPLETE SEQUENCEE NC_2 COMPLETE SEQUENCE",
       "COMPLETE SEQUENCE NC_2 COMPLETE SEQUENCE", "COMPLETE SEQUENCE NC_2 COMPLETE SEQUENCE"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RemoveRecordAccessionTitles(c.text), c.record) << c.text;
    EXPECT_EQ(reference::RecordLoop(std::string(c.text)), c.record) << c.text;
    EXPECT_EQ(RemoveTitlesUntilQuiet(c.text, "COMPLETE SEQUENCE"), c.quiet) << c.text;
    EXPECT_EQ(reference::QuietLoop(std::string(c.text), "COMPLETE SEQUENCE"), c.quiet) << c.text;
  }
}

}  // namespace
}  // namespace draveth
