/*
 * Feeds raw text through PrepareSequenceInput and its helpers and compares the outcome with tables
 * of expected values. An InputCase row gives one input and the four results expected from the
 * whole stage, so a single test body checks them together. CleanCase rows isolate
 * CleanSequenceText, whose output keeps letter case and unreadable characters, while the stage's
 * output is also capitalised and has ambiguous letters replaced. Two plain tests pin the edges of
 * ExtractFastaDescriptor and IsLettersOnly.
 */
#include "single/sequence_input.hpp"

#include <gtest/gtest.h>

#include <string>

namespace draveth {
namespace {

// The default 'A' passes unchanged through capitalising and letter replacement, so the same string
// can serve as input and as expected sequence.
std::string Residues(std::size_t count, char residue = 'A') {
  return std::string(count, residue);
}

// --- The whole input stage -------------------------------------------------------------

struct InputCase {
  // Becomes the test's name suffix, so it must be unique within its table and hold only ASCII
  // letters, digits or underscores, as GoogleTest demands.
  const char* name;
  std::string joined;
  std::string descriptor;
  std::string sequence;
  std::size_t length;
  // Needs both letters only and a length from 60 to 5000; the rows at 59, 60, 5000 and 5001 fix
  // the two borders.
  bool readable;
};

class InputStage : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputStage, GivesDescriptorSequenceLengthAndReadability) {
  const InputCase& c = GetParam();
  const SequenceInput input = PrepareSequenceInput(c.joined);
  // EXPECT rather than ASSERT, so one run shows each field in which a row differs.
  EXPECT_EQ(input.descriptor, c.descriptor);
  EXPECT_EQ(input.sequence, c.sequence);
  EXPECT_EQ(input.length, c.length);
  EXPECT_EQ(input.readable, c.readable);
}

const std::string k60 = Residues(60);
const std::string kNone = kNoDescriptorText;

// Replacement maps B, J, O, U, Z to D, M, K, C, E. That explains TwoRecordsWithoutBracket: the
// descriptor stops at the first line end, the second header stays in the sequence as ">TWK", and
// 60 + 4 + 60 gives 124, unreadable because of '>'. With a ']' below the header, the descriptor
// instead runs to the end of the bracket's line with line ends dropped, so in
// TwoRecordsSecondWithBracket it swallows the 60 G of the first record. A ']' above the header
// leaves all text in the sequence: "A]>HDR" plus 60 is 66.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputStage,
    ::testing::Values(
        InputCase{"MultiLineWithBlanks",
                  Residues(30) + "\n\n" + Residues(15) + " " + Residues(15) + "\r\n", kNone, k60,
                  60, true},
        InputCase{"LowerCaseShownInCapitals", Residues(60, 'm') + "\n", kNone, Residues(60, 'M'),
                  60, true},
        InputCase{"AmbiguousLettersReplaced", "BJOUZ" + Residues(55) + "\n", kNone,
                  "DMKCE" + Residues(55), 60, true},
        InputCase{"DigitUnreadable", Residues(59) + "1\n", kNone, Residues(59) + "1", 60, false},
        InputCase{"TabUnreadable", Residues(30) + "\t" + Residues(30) + "\n", kNone,
                  Residues(30) + "\t" + Residues(30), 61, false},
        InputCase{"AsteriskUnreadable", k60 + "*\n", kNone, k60 + "*", 61, false},
        InputCase{"HyphenUnreadable", k60 + "-\n", kNone, k60 + "-", 61, false},
        InputCase{"FiftyNineRefused", Residues(59) + "\n", kNone, Residues(59), 59, false},
        InputCase{"SixtyAccepted", k60 + "\n", kNone, k60, 60, true},
        InputCase{"FiveThousandAccepted", Residues(5000) + "\n", kNone, Residues(5000), 5000, true},
        InputCase{"FiveThousandOneRefused", Residues(5001) + "\n", kNone, Residues(5001), 5001,
                  false},
        InputCase{"OnlyEmptyLines", "\n\n\n", kNone, "", 0, false},
        InputCase{"NonAsciiCountsAsOneCharacter", k60 + "\u00B1\n", kNone, k60 + "\u00B1", 61,
                  false},
        InputCase{"FastaHeaderAndTextAboveDropped",
                  "junk above\n>sp|P1|X_HUMAN Porin [Homo sapiens]\n" + k60 + "\n",
                  ">sp|P1|X_HUMAN Porin [Homo sapiens]", k60, 60, true},
        InputCase{"BracketBelowHeaderJoinsLines", ">hdr\nLOST\nmore] end\n" + k60 + "\n",
                  ">hdrLOSTmore] end", k60, 60, true},
        InputCase{"TwoRecordsWithoutBracket", ">one\n" + k60 + "\n>two\n" + k60 + "\n", ">one",
                  k60 + ">TWK" + k60, 124, false},
        InputCase{"TwoRecordsSecondWithBracket",
                  ">one\n" + Residues(60, 'G') + "\n>two [org]\n" + k60 + "\n",
                  ">one" + Residues(60, 'G') + ">two [org]", k60, 60, true},
        InputCase{"BracketAboveHeaderKeepsText", "a]\n>hdr\n" + k60 + "\n", "", "A]>HDR" + k60, 66,
                  false},
        InputCase{"AccessionTitleRemoved",
                  "NC_000913.3 Escherichia coli chromosome, complete genome\n" + k60 + "\n", kNone,
                  k60, 60, true},
        InputCase{"AccessionTitleSequencePhrase",
                  "AC_12345 Some plasmid complete sequence\n" + k60 + "\n", kNone, k60, 60, true}),
    [](const ::testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

// --- The descriptor ----------------------------------------------------------------------

TEST(ExtractFastaDescriptor, WithoutLineFeedRunsToTheEnd) {
  // Text before '>' is dropped even when no line end closes the header.
  EXPECT_EQ(ExtractFastaDescriptor("x>abc"), ">abc");
}

// --- Cleaning -----------------------------------------------------------------------------

struct CleanCase {
  const char* name;
  std::string text;
  std::string cleaned;
};

class Cleaning : public ::testing::TestWithParam<CleanCase> {};

TEST_P(Cleaning, RemovesTitlesAndBlanksAndAlwaysEnds) {
  // Returning at all is part of the check, since a phrase that cannot be deleted stays in the text
  // after every sweep.
  EXPECT_EQ(CleanSequenceText(GetParam().text), GetParam().cleaned);
}

// A title runs from the N or A before "C_" to the last letter of the phrase: "MKNC_1 x complete
// genome LV" loses "NC_1 x complete genome", then its blanks, leaving "MKLV". The phrase itself
// contains a blank, so titles must be removed before blanks are. In TwoTitles the "MK" between the
// titles survives because each deletion stops at the nearer phrase.
INSTANTIATE_TEST_SUITE_P(
    Cases, Cleaning,
    ::testing::Values(
        CleanCase{"BlanksAndLineEnds", "AB C\r\nD\nE F\n", "ABCDEF"},
        CleanCase{"TabsAndDigitsStay", "A\tB1", "A\tB1"}, CleanCase{"EmptyStaysEmpty", "", ""},
        // The phrase without an accession before it: a sweep deletes nothing, the pass ends.
        CleanCase{"PhraseWithoutAccession", "xx complete genome\nMK", "xxcompletegenomeMK"},
        CleanCase{"AccessionAfterThePhrase", "complete genome NC_1 MK", "completegenomeNC_1MK"},
        // Only upper case: no exact occurrence to delete through; nothing removed.
        CleanCase{"PhraseInOtherCaseOnly", "NC_1 COMPLETE GENOME\nMK", "NC_1COMPLETEGENOMEMK"},
        CleanCase{"LowerCaseAccessionLetterKept", "nC_1 complete genome\nMK",
                  "nC_1completegenomeMK"},
        CleanCase{"TwoTitles", "NC_1 a, complete genome\nMK\nAC_2 b, complete genome\nLV", "MKLV"},
        CleanCase{"BothPhrases", "NC_1 complete sequence\nNC_2 complete genome\nMK", "MK"},
        CleanCase{"TitleInsideResidues", "MKNC_1 x complete genome LV", "MKLV"}),
    [](const ::testing::TestParamInfo<CleanCase>& info) { return std::string(info.param.name); });

TEST(IsLettersOnly, NeedsAtLeastOneLetterAndNothingElse) {
  // Without this rule, an input that cleaning reduces to nothing would count as letters.
  EXPECT_FALSE(IsLettersOnly(""));
  EXPECT_TRUE(IsLettersOnly("azAZ"));
  EXPECT_FALSE(IsLettersOnly("A Z"));
  EXPECT_FALSE(IsLettersOnly("A@"));  // '@' and '[' border the capitals in ASCII
  EXPECT_FALSE(IsLettersOnly("A["));
  EXPECT_FALSE(IsLettersOnly("\xC3\x89"));  // "É" is not one of the 26 letters
}

}  // namespace
}  // namespace draveth
