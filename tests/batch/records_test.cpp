// Record splitting and header fields on whole inputs: each case is the input lines and, per
// record, the header, the three row fields and the cleaned sequence.
#include "batch/records.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text_ops.hpp"

namespace draveth {
namespace {

// The gi field keeps its prefix even when the header has no text between two bars, so "gi." alone
// is what an absent identifier looks like.
struct ExpectedRecord {
  std::string header;
  std::string gi;
  std::string organism;
  std::string name;
  std::string sequence;
};

// With genbank true the organism comes from the brackets, with false from the first six characters
// of the header. The flag goes to ExtractOrganism alone; ExtractName follows one rule for both
// kinds of header.
struct RecordCase {
  std::string name;
  std::vector<std::string> lines;
  bool genbank;
  std::vector<ExpectedRecord> records;
};

std::ostream& operator<<(std::ostream& out, const RecordCase& c) {
  return out << c.name;
}

class RecordSplitting : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordSplitting, GivesRecordsFieldsAndSequences) {
  const RecordCase& c = GetParam();
  std::vector<std::string> records = SplitRecords(c.lines);
  // A mismatch has to end the test here, as the loop indexes c.records by the number of records
  // that SplitRecords gave and could read past its end.
  ASSERT_EQ(records.size(), c.records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i + 1));
    const ExpectedRecord& want = c.records[i];
    std::string text = records[i];
    // This call also shortens text, so it has to come before the upper-casing: the header keeps
    // its case and only the sequence is raised.
    const std::string header = ExtractHeader(text);
    EXPECT_EQ(header, want.header);
    EXPECT_EQ(ExtractGI(header), want.gi);
    EXPECT_EQ(ExtractOrganism(header, c.genbank), want.organism);
    EXPECT_EQ(ExtractName(header), want.name);
    // Upper-casing comes before the cleaning, so a title written as "complete genome" reaches
    // CleanRecordText as COMPLETE GENOME, and bjouz is replaced just like BJOUZ, both giving
    // DMKCE.
    text = ToUpperAscii(text);
    CleanRecordText(text);
    EXPECT_EQ(text, want.sequence);
  }
}

// Expected for a record with no header sign when genbank is true. The name is one blank because
// the placeholder header holds no bar; a header with a bar but no name, such as abc|def, gives an
// empty pair of quotes instead.
const ExpectedRecord kBare{"No FASTA descriptor", "gi.", "Unidentified", " ", ""};

ExpectedRecord Bare(std::string sequence) {
  ExpectedRecord r = kBare;
  r.sequence = std::move(sequence);
  return r;
}

// The name starts one character after the last bar. That skips the usual blank, but in
// MultiByteCharactersCountOnce it skips a two-byte letter and leaves "name". The organism of the
// same case is six characters in seven bytes, so counting bytes would lose the 5. Its literals are
// split before 12345 because a hex escape would otherwise take in the digits that follow it.
INSTANTIATE_TEST_SUITE_P(
    Inputs, RecordSplitting,
    ::testing::Values(
        RecordCase{"BareSequenceOnSeveralLines", {"acdef", "GHIKL"}, true, {Bare("ACDEFGHIKL")}},
        RecordCase{"BareSequencePdbOrganism",
                   {"mkv"},
                   false,
                   {{"No FASTA descriptor", "gi.", "\"No FAS\"", " ", "MKV"}}},
        RecordCase{"EmptyInput", {}, true, {Bare("")}},
        RecordCase{"OneHeaderDropsWhatStandsBeforeIt",
                   {"acd efg", "xx>a|b|c| d [e]", "mkv", "WY"},
                   true,
                   {{"a|b|c| d [e]", "gi.b", "\"e\"", "\"d\"", "MKVWY"}}},
        RecordCase{"GenBankHeader",
                   {">gi|16128008|ref|NP_414555.1| thr operon leader peptide [Escherichia coli "
                    "K-12]",
                    "MKRISTTITTTITITTGNGAG", ">gi|2|ref|X| b [c]", "mm"},
                   true,
                   {{"gi|16128008|ref|NP_414555.1| thr operon leader peptide [Escherichia coli "
                     "K-12]",
                     "gi.16128008", "\"Escherichia coli K-12\"", "\"thr operon leader peptide\"",
                     "MKRISTTITTTITITTGNGAG"},
                    {"gi|2|ref|X| b [c]", "gi.2", "\"c\"", "\"b\"", "MM"}}},
        RecordCase{
            "ProteinDataBankHeader",
            {">101M:A|PDBID|CHAIN|SEQUENCE", "MVLSEGEWQLV"},
            false,
            {{"101M:A|PDBID|CHAIN|SEQUENCE", "gi.PDBID", "\"101M:A\"", "\"\"", "MVLSEGEWQLV"}}},
        RecordCase{
            "PdbHeaderShorterThanSix", {">ab", "m"}, false, {{"ab", "gi.", "\"ab\"", " ", "M"}}},
        RecordCase{
            "BracketsAmiss",
            {">a|b| p []", "m", ">a|b| p ] q [", "m", ">a|b| p ] q", "m", ">a|b| [x] p", "m"},
            true,
            {{"a|b| p []", "gi.b", "Unidentified", "\"p\"", "M"},
             {"a|b| p ] q [", "gi.b", "Unidentified", "\"p ] q\"", "M"},
             {"a|b| p ] q", "gi.b", "Unidentified", "\"\"", "M"},
             {"a|b| [x] p", "gi.b", "\"x\"", "\"\"", "M"}}},
        RecordCase{"OneBarOnlyAndBracketBeforeBar",
                   {">abc|def", "m", ">x [y] | z", "m"},
                   true,
                   {{"abc|def", "gi.", "Unidentified", "\"\"", "M"},
                    {"x [y] | z", "gi.", "\"y\"", "\"\"", "M"}}},
        RecordCase{"MoreGreaterThanSignsInHeader",
                   {">a>b|c>d|e", "m", ">>", "k"},
                   true,
                   {{"ab|cd|e", "gi.cd", "Unidentified", "\"\"", "M"},
                    {"", "gi.", "Unidentified", " ", "K"}}},
        RecordCase{"TwoHeadersInARowAndHeaderLast",
                   {">one", ">two", "mk", "", "vl", ">three"},
                   true,
                   {{"one", "gi.", "Unidentified", " ", ""},
                    {"two", "gi.", "Unidentified", " ", "MKVL"},
                    {"three", "gi.", "Unidentified", " ", ""}}},
        RecordCase{
            "HeaderSignInsideALine",
            {"abc>def", "mkv", ">x", "aa"},
            true,
            {{"def", "gi.", "Unidentified", " ", "MKV"}, {"x", "gi.", "Unidentified", " ", "AA"}}},
        RecordCase{
            "LinesBeforeFirstOfSeveralHeaders",
            {"wwww", ">a", "m", ">b", "k"},
            true,
            {{"a", "gi.", "Unidentified", " ", "M"}, {"b", "gi.", "Unidentified", " ", "K"}}},
        RecordCase{"AmbiguousAndForeignCharacters",
                   {"BJOUZ*-X 12 bjouz", "acd.ef"},
                   true,
                   {Bare("DMKCEXDMKCEACDEF")}},
        RecordCase{"GenomeTitleRemoved",
                   {"NC_000913 Escherichia coli complete genome", "mkv", "acd"},
                   true,
                   {Bare("MKVACD")}},
        RecordCase{"SequenceTitleRemovedWithTextBeforeIt",
                   {"WW AC_12 title complete sequence", "mkv"},
                   true,
                   {Bare("WWMKV")}},
        RecordCase{"AccessionAtVeryStartNotTaken",
                   {"C_ACD COMPLETE GENOME"},
                   true,
                   {Bare("CACDCKMPLETEGENKME")}},
        RecordCase{"PhraseBeforeAccessionDeletesNothing",
                   {"COMPLETE SEQUENCE XAC_1"},
                   true,
                   {Bare("CKMPLETESEQCENCEXAC")}},
        RecordCase{
            "AccessionWithoutNOrAKept", {"WC_1 COMPLETE GENOME"}, true, {Bare("WCCKMPLETEGENKME")}},
        RecordCase{"MultiByteCharactersCountOnce",
                   {">\xC3\xA9"
                    "12345678|\xC3\xB1name [x]",
                    "m"},
                   false,
                   {{"\xC3\xA9"
                     "12345678|\xC3\xB1name [x]",
                     "gi.",
                     "\"\xC3\xA9"
                     "12345\"",
                     "\"name\"", "M"}}}),
    [](const auto& info) { return info.param.name; });

TEST(CountRecords, CountsLinesWithAtLeastOneHeaderSign) {
  EXPECT_EQ(CountRecords({}), 0);
  // Each line counts once however many signs it holds, so a>b>c and > make 2, and the lines
  // without a sign add nothing.
  EXPECT_EQ(CountRecords({"abc", "a>b>c", ">", "x"}), 2);
}

TEST(SplitRecords, SingleRecordKeepsEveryLineWithCarriageReturnLineFeed) {
  EXPECT_EQ(SplitRecords({"pre", ">h", "mk"}), std::vector<std::string>{"pre\r\n>h\r\nmk\r\n"});
  // A second header line changes the layout of the first record: pre now touches the header sign,
  // and the carriage returns are gone. Code that reads records has to accept both forms.
  EXPECT_EQ(SplitRecords({"pre", ">h", "mk", ">g"}),
            (std::vector<std::string>{"pre>h\nmk", ">g\n"}));
}

// With no line feed to end it, the header runs to the end of the text. What stands before the sign
// is dropped as well, so ab does not survive in the record.
TEST(ExtractHeader, WithoutLineFeedTakesTheRestOfTheText) {
  std::string record = "ab>cd";
  EXPECT_EQ(ExtractHeader(record), "cd");
  EXPECT_EQ(record, "");
}

}  // namespace
}  // namespace draveth

namespace draveth {
namespace {

// The one-pass form must give what the three steps give, also where an accession title
// sends it down the step-by-step way.
TEST(CutHeaderAndClean, EqualsExtractHeaderUpperCaseAndClean) {
  // These cover an empty record, text before the header sign, a header with no line after it,
  // bytes outside ASCII, and accessions at the start of the sequence and further in. In the record
  // with C_xy, the C_ opens the sequence, so a look at the letter before it would reach outside
  // the sequence.
  const std::vector<std::string> records = {
      "",
      "mkv acd\r\nxyz*-bjouz\r\n",
      ">gi|1|ref|x| name [Org]\nacdefGHIKL\n",
      "pre>h|a|b\nmkvnc_1 foo complete sequence ACDE",
      ">h\nC_xy acdef",
      ">h\nAC_xyACDEF COMPLETE GENOME kk",
      "x\r\n>h\r\nac_ complete sequence mk\r\n",
      ">only a header",
      "\xC3\xA9>caf\xC3\xA9 [\xC3\xA9]\nm\xC3\xA9k_c",
  };
  for (const std::string& text : records) {
    SCOPED_TRACE(text);
    std::string stepwise = text;
    const std::string header = ExtractHeader(stepwise);
    stepwise = ToUpperAscii(stepwise);
    CleanRecordText(stepwise);
    // Both ways change their string in place, so the one-pass form needs its own copy of the
    // untouched record.
    std::string fused = text;
    EXPECT_EQ(CutHeaderAndClean(fused), header);
    EXPECT_EQ(fused, stepwise);
  }
}

}  // namespace
}  // namespace draveth
