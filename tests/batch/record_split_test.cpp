// Record splitting and header fields on whole inputs: each case is the input lines and, per
// record, the header, the three row fields and the cleaned sequence.
#include "batch/record_split.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/header_fields.hpp"
#include "batch/record_cleaning.hpp"
#include "text/text_ops.hpp"

namespace draveth {
namespace {

// The cases below fill this by position and all five fields are strings, so reordering them would
// still compile and compare the wrong values. The double quotes around an organism or a name
// belong to the expected text.
struct ExpectedRecord {
  std::string header;
  std::string gi;
  std::string organism;
  std::string name;
  std::string sequence;
};

// The style goes only to ExtractOrganism and ExtractName; the splitting, the header, the gi field
// and the cleaning take no style.
struct RecordCase {
  std::string name;
  std::vector<std::string> lines;
  HeaderStyle style;
  std::vector<ExpectedRecord> records;
};

// GoogleTest uses this operator to print the parameter of a failing case, which would otherwise
// show as raw bytes.
std::ostream& operator<<(std::ostream& out, const RecordCase& c) {
  return out << c.name;
}

class RecordSplitting : public ::testing::TestWithParam<RecordCase> {};

// ExtractHeader returns the header and cuts it out of text in the same call. The fields are
// therefore read from the returned string, while what is left in text goes on to upper-casing and
// cleaning.
TEST_P(RecordSplitting, GivesRecordsFieldsAndSequences) {
  const RecordCase& c = GetParam();
  std::vector<std::string> records = SplitRecords(c.lines);
  ASSERT_EQ(records.size(), c.records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i + 1));
    const ExpectedRecord& want = c.records[i];
    std::string text = records[i];
    const std::string header = ExtractHeader(text);
    EXPECT_EQ(header, want.header);
    EXPECT_EQ(ExtractGI(header), want.gi);
    EXPECT_EQ(ExtractOrganism(header, c.style), want.organism);
    EXPECT_EQ(ExtractName(header, c.style), want.name);
    text = ToUpperAscii(text);
    CleanRecordText(text);
    EXPECT_EQ(text, want.sequence);
  }
}

constexpr HeaderStyle kGenBank = HeaderStyle::GenBank;
// Under this style the organism is the first six characters of the header, so 101M:A|PDBID gives
// "101M:A"; a shorter header such as ab is taken whole.
constexpr HeaderStyle kPdb = HeaderStyle::ProteinDataBank;

// What a record without a header sign gives under the GenBank style. The placeholder header has no
// bar, so the gi field is just its prefix and the name a single blank.
const ExpectedRecord kBare{"No FASTA descriptor", "gi.", "Unidentified", " ", ""};

// Fits the GenBank style only: the other one cuts the organism "No FAS" out of the placeholder
// header, so BareSequencePdbOrganism spells out its whole record.
ExpectedRecord Bare(std::string sequence) {
  ExpectedRecord r = kBare;
  r.sequence = std::move(sequence);
  return r;
}

// The last argument makes each case's name part of the test's name, so names must be unique and
// free of blanks and punctuation. In "WW AC_12 title complete sequence" the cut runs from the
// letter before C_ to the end of the phrase and leaves WW, to which MKV is joined. A C_ at the
// very start has no letter before it, so that title stays and is cleaned like sequence, with O
// turned into K.
INSTANTIATE_TEST_SUITE_P(
    Inputs, RecordSplitting,
    ::testing::Values(
        RecordCase{
            "BareSequenceOnSeveralLines", {"acdef", "GHIKL"}, kGenBank, {Bare("ACDEFGHIKL")}},
        RecordCase{"BareSequencePdbOrganism",
                   {"mkv"},
                   kPdb,
                   {{"No FASTA descriptor", "gi.", "\"No FAS\"", " ", "MKV"}}},
        RecordCase{"EmptyInput", {}, kGenBank, {Bare("")}},
        RecordCase{"OneHeaderDropsWhatStandsBeforeIt",
                   {"acd efg", "xx>a|b|c| d [e]", "mkv", "WY"},
                   kGenBank,
                   {{"a|b|c| d [e]", "gi.b", "\"e\"", "\"d\"", "MKVWY"}}},
        RecordCase{"GenBankHeader",
                   {">gi|16128008|ref|NP_414555.1| thr operon leader peptide [Escherichia coli "
                    "K-12]",
                    "MKRISTTITTTITITTGNGAG", ">gi|2|ref|X| b [c]", "mm"},
                   kGenBank,
                   {{"gi|16128008|ref|NP_414555.1| thr operon leader peptide [Escherichia coli "
                     "K-12]",
                     "gi.16128008", "\"Escherichia coli K-12\"", "\"thr operon leader peptide\"",
                     "MKRISTTITTTITITTGNGAG"},
                    {"gi|2|ref|X| b [c]", "gi.2", "\"c\"", "\"b\"", "MM"}}},
        // The organism is the last bracket group; earlier groups belong to the name.
        RecordCase{"TwoBracketGroups",
                   {">gi|5|ref|X| outer membrane porin [fragment] [Escherichia coli]", "mm"},
                   kGenBank,
                   {{"gi|5|ref|X| outer membrane porin [fragment] [Escherichia coli]", "gi.5",
                     "\"Escherichia coli\"", "\"outer membrane porin [fragment]\"", "MM"}}},
        RecordCase{
            "ProteinDataBankHeader",
            {">101M:A|PDBID|CHAIN|SEQUENCE", "MVLSEGEWQLV"},
            kPdb,
            {{"101M:A|PDBID|CHAIN|SEQUENCE", "gi.PDBID", "\"101M:A\"", "\"\"", "MVLSEGEWQLV"}}},
        RecordCase{
            "PdbHeaderShorterThanSix", {">ab", "m"}, kPdb, {{"ab", "gi.", "\"ab\"", " ", "M"}}},
        RecordCase{
            "BracketsAmiss",
            {">a|b| p []", "m", ">a|b| p ] q [", "m", ">a|b| p ] q", "m", ">a|b| [x] p", "m"},
            kGenBank,
            {{"a|b| p []", "gi.b", "Unidentified", "\"p\"", "M"},
             {"a|b| p ] q [", "gi.b", "Unidentified", "\"p ] q\"", "M"},
             {"a|b| p ] q", "gi.b", "Unidentified", "\"\"", "M"},
             {"a|b| [x] p", "gi.b", "\"x\"", "\"\"", "M"}}},
        RecordCase{"OneBarOnlyAndBracketBeforeBar",
                   {">abc|def", "m", ">x [y] | z", "m"},
                   kGenBank,
                   {{"abc|def", "gi.", "Unidentified", "\"\"", "M"},
                    {"x [y] | z", "gi.", "\"y\"", "\"\"", "M"}}},
        RecordCase{"MoreGreaterThanSignsInHeader",
                   {">a>b|c>d|e", "m", ">>", "k"},
                   kGenBank,
                   {{"ab|cd|e", "gi.cd", "Unidentified", "\"\"", "M"},
                    {"", "gi.", "Unidentified", " ", "K"}}},
        RecordCase{"TwoHeadersInARowAndHeaderLast",
                   {">one", ">two", "mk", "", "vl", ">three"},
                   kGenBank,
                   {{"one", "gi.", "Unidentified", " ", ""},
                    {"two", "gi.", "Unidentified", " ", "MKVL"},
                    {"three", "gi.", "Unidentified", " ", ""}}},
        RecordCase{
            "HeaderSignInsideALine",
            {"abc>def", "mkv", ">x", "aa"},
            kGenBank,
            {{"def", "gi.", "Unidentified", " ", "MKV"}, {"x", "gi.", "Unidentified", " ", "AA"}}},
        RecordCase{
            "LinesBeforeFirstOfSeveralHeaders",
            {"wwww", ">a", "m", ">b", "k"},
            kGenBank,
            {{"a", "gi.", "Unidentified", " ", "M"}, {"b", "gi.", "Unidentified", " ", "K"}}},
        RecordCase{"AmbiguousAndForeignCharacters",
                   {"BJOUZ*-X 12 bjouz", "acd.ef"},
                   kGenBank,
                   {Bare("DMKCEXDMKCEACDEF")}},
        RecordCase{"GenomeTitleRemoved",
                   {"NC_000913 Escherichia coli complete genome", "mkv", "acd"},
                   kGenBank,
                   {Bare("MKVACD")}},
        RecordCase{"SequenceTitleRemovedWithTextBeforeIt",
                   {"WW AC_12 title complete sequence", "mkv"},
                   kGenBank,
                   {Bare("WWMKV")}},
        RecordCase{"AccessionAtVeryStartNotTaken",
                   {"C_ACD COMPLETE GENOME"},
                   kGenBank,
                   {Bare("CACDCKMPLETEGENKME")}},
        RecordCase{"PhraseBeforeAccessionDeletesNothing",
                   {"COMPLETE SEQUENCE XAC_1"},
                   kGenBank,
                   {Bare("CKMPLETESEQCENCEXAC")}},
        RecordCase{"AccessionWithoutNOrAKept",
                   {"WC_1 COMPLETE GENOME"},
                   kGenBank,
                   {Bare("WCCKMPLETEGENKME")}},
        RecordCase{"MultiByteCharactersCountOnce",
                   {">\xC3\xA9"
                    "12345678|\xC3\xB1name [x]",
                    "m"},
                   kPdb,
                   {{"\xC3\xA9"
                     "12345678|\xC3\xB1name [x]",
                     "gi.",
                     "\"\xC3\xA9"
                     "12345\"",
                     "\"name\"", "M"}}}),
    [](const auto& info) { return info.param.name; });

TEST(CountRecords, CountsLinesWithAtLeastOneHeaderSign) {
  EXPECT_EQ(CountRecords({}), 0);
  // Lines are counted, not signs, so a>b>c adds one and the bare > another. No lines count as 0
  // here, although SplitRecords gives one record for the same input in the EmptyInput case.
  EXPECT_EQ(CountRecords({"abc", "a>b>c", ">", "x"}), 2);
}

TEST(SplitRecords, SingleRecordKeepsEveryLineWithCarriageReturnLineFeed) {
  // With a single header line the lines are joined as they stand, and pre keeps a line of its own;
  // ExtractHeader is what drops it later.
  EXPECT_EQ(SplitRecords({"pre", ">h", "mk"}), std::vector<std::string>{"pre\r\n>h\r\nmk\r\n"});
  // With two header lines, pre is put straight in front of the first header sign, a line feed
  // alone ends the header, and mk has no line end. A header with nothing after it still gets its
  // line feed.
  EXPECT_EQ(SplitRecords({"pre", ">h", "mk", ">g"}),
            (std::vector<std::string>{"pre>h\nmk", ">g\n"}));
}

}  // namespace
}  // namespace draveth
