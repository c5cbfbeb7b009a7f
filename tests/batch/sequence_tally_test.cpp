// The streamed tally of a record's cleaned length against the cleaning itself, on texts built
// to hold accession titles, closing phrases and long stretches between them, fed in pieces of
// every size.
#include "batch/sequence_tally.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "batch/record_cleaning.hpp"

namespace draveth {
namespace {

std::int64_t CleanedLengthOf(const std::string& sequenceText) {
  std::string record = ">h\n" + sequenceText;
  CutHeaderAndClean(record);
  return static_cast<std::int64_t>(record.size());
}

std::int64_t TallyInPieces(const std::string& text, std::mt19937& random) {
  SequenceTally tally;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t size = std::uniform_int_distribution<std::size_t>(0, 300)(random);
    tally.Add(std::string_view(text).substr(at, size));
    at += size;
  }
  // What the tally calls surely kept may never exceed the length (the reader drops a record's
  // text on it).
  const std::int64_t surely = tally.SurelyKept();
  const std::int64_t length = tally.CleanedLength();
  EXPECT_LE(surely, length);
  return length;
}

// Pieces that make and break titles: accessions, both phrases, halves of a phrase that a
// removal can join, blanks, line breaks, lower case and bytes the cleaning drops.
const std::vector<std::string> kPieces = {"NC_",
                                          "AC_",
                                          "C_",
                                          "nc_1 ",
                                          "_",
                                          "N",
                                          "A",
                                          "C",
                                          "COMPLETE SEQUENCE",
                                          "COMPLETE GENOME",
                                          "complete sequence",
                                          "COMPLETE SEQ",
                                          "UENCE",
                                          "COMPLETE ",
                                          "GENOME",
                                          "OMPLETE SEQUENCE",
                                          "COMPL",
                                          "ETE SEQUENCE",
                                          "ETE GENOME",
                                          "COMPLETE GEN",
                                          "OME",
                                          "C",
                                          "OMPLETE",
                                          " ",
                                          "\r\n",
                                          "\xC3\xA9",
                                          "*-1",
                                          "MKVLA",
                                          "bjouz"};

std::string Filler(std::mt19937& random, std::size_t length) {
  static const std::string kLetters = "ACDEFGHIKLMNPQRSTVWYacdefx ";
  std::string text(length, 'A');
  for (char& c : text) c = kLetters[random() % kLetters.size()];
  return text;
}

TEST(SequenceTally, EqualsTheCleanedLengthOfRandomTitledTexts) {
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int parts = std::uniform_int_distribution<int>(0, 16)(random);
    for (int p = 0; p < parts; ++p) {
      if (random() % 3 == 0) {
        text += Filler(random, std::uniform_int_distribution<std::size_t>(0, 400)(random));
      } else {
        text += kPieces[random() % kPieces.size()];
      }
    }
    SCOPED_TRACE(text);
    ASSERT_EQ(TallyInPieces(text, random), CleanedLengthOf(text));
  }
}

TEST(SequenceTally, CountsPlainAndTitledLongTexts) {
  std::mt19937 random(11);
  const std::string filler = Filler(random, 200000);
  const std::vector<std::string> texts = {
      "",
      filler,
      filler + "NC_1 x COMPLETE SEQUENCE" + filler,
      "MK" + filler + "AC_9" + filler + "COMPLETE GENOME" + filler,
      filler + "NC_1" + filler + "COMPLETE SEQ" + filler + "NC_2 COMPLETE SEQUENCE UENCE" + filler,
      "CNC_1 COMPLETE SEQUENCEOMPLETE SEQUENCE NC_2 COMPLETE SEQUENCE" + filler,
      // A removal joins "COMPL" to "ETE SEQUENCE": that phrase, before the second accession,
      // keeps the second title in place.
      filler + "COMPLNC_1" + filler + "COMPLETE SEQUENCEETE SEQUENCE" + filler + "NC_2" + filler +
          "COMPLETE SEQUENCE" + filler,
      filler + "COMPLETE GNC_1" + filler + "COMPLETE GENOMEENOME" + filler + "AC_2" + filler +
          "COMPLETE GENOME" + filler,
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 60));
    EXPECT_EQ(TallyInPieces(text, random), CleanedLengthOf(text));
  }
}

}  // namespace
}  // namespace draveth
