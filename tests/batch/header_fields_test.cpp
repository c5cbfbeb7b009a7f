// Header fields: one header under each style, the header line cut from a record, and the
// fields as comma-separated text.
#include "batch/header_fields.hpp"

#include <gtest/gtest.h>

#include <string>

namespace draveth {
namespace {

constexpr HeaderStyle kGenBank = HeaderStyle::GenBank;
constexpr HeaderStyle kPdb = HeaderStyle::ProteinDataBank;

// One header under each style -> GI, Organism, Name. The UniProt rows are the point; the
// GenBank and Protein Data Bank rows show that the other styles read the same header as before.
struct HeaderCase {
  std::string name;
  std::string header;
  HeaderStyle style;
  std::string gi;
  std::string organism;
  std::string fieldName;
};

std::ostream& operator<<(std::ostream& out, const HeaderCase& c) {
  return out << c.name;
}

class HeaderFields : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderFields, GiOrganismAndName) {
  const HeaderCase& c = GetParam();
  EXPECT_EQ(ExtractGI(c.header), c.gi);
  EXPECT_EQ(ExtractOrganism(c.header, c.style), c.organism);
  EXPECT_EQ(ExtractName(c.header, c.style), c.fieldName);
}

constexpr HeaderStyle kUniProt = HeaderStyle::UniProt;
const std::string kOmpA =
    "sp|P0A910|OMPA_ECOLI Outer membrane protein A OS=Escherichia coli (strain K12) OX=83333 "
    "GN=ompA PE=1 SV=1";
const std::string kUniRef =
    "UniRef50_P0A910 Outer membrane protein A n=12 Tax=Escherichia coli TaxID=562 "
    "RepID=OMPA_ECOLI";
const std::string kGenBankHeader =
    "gi|16128008|ref|NP_414555.1| thr operon leader peptide [Escherichia coli K-12]";

INSTANTIATE_TEST_SUITE_P(
    Headers, HeaderFields,
    ::testing::Values(
        HeaderCase{"SwissProtWithGene", kOmpA, kUniProt, "gi.P0A910",
                   "\"Escherichia coli (strain K12)\"", "\"Outer membrane protein A\""},
        HeaderCase{"SwissProtWithoutGene",
                   "sp|Q00001|TEST_HUMAN Made-up protein 2 OS=Homo sapiens OX=9606 PE=4 SV=1",
                   kUniProt, "gi.Q00001", "\"Homo sapiens\"", "\"Made-up protein 2\""},
        HeaderCase{"TrEMBL",
                   "tr|A0A0B1|A0A0B1_9GAMM Uncharacterized protein OS=Gamma bacterium OX=1 "
                   "GN=x PE=4 SV=1",
                   kUniProt, "gi.A0A0B1", "\"Gamma bacterium\"", "\"Uncharacterized protein\""},
        HeaderCase{"UniRef", kUniRef, kUniProt, "gi.", "\"Escherichia coli\"",
                   "\"Outer membrane protein A\""},
        HeaderCase{"CommasAndQuotes",
                   "sp|P1|A_B Protein \"X\", chain 2 OS=Org, strain \"Q\" OX=5 PE=1 SV=1", kUniProt,
                   "gi.P1", "\"Org, strain \"Q\"\"", "\"Protein \"X\", chain 2\""},
        HeaderCase{"OlderHeaderWithoutTaxonTag",
                   "sp|P1|A_B Some protein OS=Bos taurus GN=ABC PE=1 SV=2", kUniProt, "gi.P1",
                   "\"Bos taurus\"", "\"Some protein\""},
        HeaderCase{"OrganismLastInTheHeader", "sp|P1|A_B Some protein OS=Bos taurus", kUniProt,
                   "gi.P1", "\"Bos taurus\"", "\"Some protein\""},
        HeaderCase{"NoProteinNameAndEmptyOrganism", "sp|P1|A_B OS= OX=1", kUniProt, "gi.P1",
                   "Unidentified", "\"\""},
        HeaderCase{"UniRefWithoutCountOrTaxon", "UniRef90_X1 Some cluster", kUniProt, "gi.",
                   "Unidentified", " "},
        HeaderCase{"MultiByteName", "sp|P1|A_B Prot\xC3\xA9ine \xCE\xB2 OS=\xC3\x89. coli OX=1",
                   kUniProt, "gi.P1", "\"\xC3\x89. coli\"", "\"Prot\xC3\xA9ine \xCE\xB2\""},
        HeaderCase{"GenBankHeaderUnderUniProt", kGenBankHeader, kUniProt, "gi.16128008",
                   "Unidentified", "\"\""},
        HeaderCase{"StructureHeaderUnderUniProt", "1ek9_A|P02930|TOLC_ECOLI", kUniProt, "gi.P02930",
                   "Unidentified", "\"\""},
        HeaderCase{"NoDescriptorUnderUniProt", "No FASTA descriptor", kUniProt, "gi.",
                   "Unidentified", " "},
        HeaderCase{"SwissProtUnderGenBank", kOmpA, kGenBank, "gi.P0A910", "Unidentified", "\"\""},
        HeaderCase{"SwissProtUnderPdb", kOmpA, kPdb, "gi.P0A910", "\"sp|P0A\"", "\"\""},
        HeaderCase{"GenBankUnchanged", kGenBankHeader, kGenBank, "gi.16128008",
                   "\"Escherichia coli K-12\"", "\"thr operon leader peptide\""}),
    [](const auto& info) { return info.param.name; });

TEST(ExtractHeader, WithoutLineFeedTakesTheRestOfTheText) {
  std::string record = "ab>cd";
  EXPECT_EQ(ExtractHeader(record), "cd");
  EXPECT_EQ(record, "");
}

// An ASCII header's name is cut by bytes, any other by counting characters: a character after
// the last "[" changes neither, so both ways must give the same name for every placement of
// the last "|" and "[" (also too close together, or missing).
TEST(NameField, AsciiHeadersGiveWhatCountingCharactersGives) {
  for (std::size_t bar = 0; bar < 14; ++bar) {
    for (std::size_t open = 0; open < 14; ++open) {
      std::string header = ">gi|12|abcdefghijklmnop]";
      if (bar > 0) header[bar + 3] = '|';
      if (open > 0) header[open + 3] = '[';
      SCOPED_TRACE(header);
      const HeaderField ascii = NameField(header, kGenBank);
      const HeaderField counted = NameField(header + "\xC3\xA9", kGenBank);
      EXPECT_EQ(ascii.text, counted.text);
      EXPECT_EQ(ascii.quoted, counted.quoted);
    }
  }
}

struct FieldCase {
  std::string name;
  std::string field;
  std::string quoted;  // as a quoted column when the rules quote it (between double quotes)
  std::string plain;   // as a column the rules do not quote
};

std::ostream& operator<<(std::ostream& out, const FieldCase& c) {
  return out << c.name;
}

class CsvFields : public ::testing::TestWithParam<FieldCase> {};

// `field` as the rules state it: a text between double quotes is a quoted field.
std::string CsvText(const std::string& field, bool asQuoted) {
  HeaderField header{field, false};
  if (asQuoted && field.size() >= 2 && field.front() == '"' && field.back() == '"') {
    header = {field.substr(1, field.size() - 2), true};
  }
  std::string row;
  AppendCsvField(row, header);
  return row;
}

TEST_P(CsvFields, QuoteOnlyWhereTheColumnsWouldShift) {
  EXPECT_EQ(CsvText(GetParam().field, true), GetParam().quoted);
  EXPECT_EQ(CsvText(GetParam().field, false), GetParam().plain);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, CsvFields,
    ::testing::Values(FieldCase{"Unidentified", "Unidentified", "Unidentified", "Unidentified"},
                      FieldCase{"Blank", " ", " ", " "},
                      FieldCase{"EmptyQuoted", "\"\"", "\"\"", "\"\"\"\"\"\""},
                      FieldCase{"QuotedWithComma", "\"a, b\"", "\"a, b\"", "\"\"\"a, b\"\"\""},
                      FieldCase{"QuoteInside", "\"5\" disk\"", "\"5\"\" disk\"",
                                "\"\"\"5\"\" disk\"\"\""},
                      // A bare text with a comma is quoted whichever column it is in.
                      FieldCase{"GiWithComma", "gi.1,2", "\"gi.1,2\"", "\"gi.1,2\""},
                      FieldCase{"GiPlain", "gi.16128008", "gi.16128008", "gi.16128008"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace draveth
