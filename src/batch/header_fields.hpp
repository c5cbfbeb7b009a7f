// The header of a batch record and the three descriptive columns of its row (GI, Organism,
// Name), read from the positions of "|", "[" and "]" in the header. No Qt, no I/O.
//
// Positions in the rules below count characters from 1. Texts are UTF-8; the structural
// characters (">", "|", "[", "]", CR, LF) are ASCII, and a field that is cut by a character
// count (the Protein Data Bank Organism, the Name) never splits a multi-byte character.
#pragma once

#include <string>
#include <string_view>

namespace draveth {

// The header convention the Organism and Name columns are read from (the window's
// "Sequence Source" group, the CLI's --source).
enum class HeaderStyle { GenBank, ProteinDataBank, UniProt };

// The header of a record that holds no ">".
inline constexpr std::string_view kNoFastaDescriptor = "No FASTA descriptor";

// A record's header line: from the first ">" through the next LF (or the end of the text),
// without any LF, CR or ">"; kNoFastaDescriptor when the record holds no ">". The sequence
// text starts at `sequenceStart` (0 without a header: what stands before the ">" goes with
// the header line).
struct HeaderLine {
  std::string header;
  std::size_t sequenceStart = 0;
};
HeaderLine FindHeaderLine(std::string_view record);
// The same with the header into `header` (its storage kept, for a loop over many records);
// returns sequenceStart.
std::size_t FindHeaderLineInto(std::string_view record, std::string& header);

// Cuts the header line out of `record` (with everything before it) and returns its header.
std::string ExtractHeader(std::string& record);

// One descriptive column: its text, and whether the rules put it between double quotes.
struct HeaderField {
  std::string text;
  bool quoted = false;
};

// "gi." followed by the text between the header's first and second "|" (just "gi." when
// there is no such text); never quoted.
HeaderField GiField(std::string_view header);

// GenBank headers: the text between the last "[" and the last "]", quoted, or "Unidentified"
// when there is no "[" or nothing between them. Protein Data Bank headers: the first 6
// characters of the header, quoted. UniProt headers: the organism of a UniProtKB or UniRef
// header (see uniprot_header.hpp), quoted, else "Unidentified".
HeaderField OrganismField(std::string_view header, HeaderStyle style);

// GenBank and Protein Data Bank headers: " " when the header holds no "|"; else the text from
// the second character after the last "|" through the second character before the last "[",
// quoted (empty when there is no "[" or it stands too close to or before the last "|").
// UniProt headers: the protein or cluster name, quoted; a header without one gets " " when it
// holds no "|", else an empty quoted text.
HeaderField NameField(std::string_view header, HeaderStyle style);

// The field as the header rules state it: between double quotes when quoted ("\"E. coli\""),
// else its text ("gi.5", "Unidentified", " ").
std::string RuleText(const HeaderField& field);

// The field as a column of comma-separated text: a quoted field, and any other that holds a
// comma or a double quote, goes between double quotes with every double quote inside doubled.
// The one place that quotes header fields for the results rows.
void AppendCsvField(std::string& row, const HeaderField& field);

// The three columns as the header rules state them (RuleText of the fields above).
std::string ExtractGI(std::string_view header);
std::string ExtractOrganism(std::string_view header, HeaderStyle style);
std::string ExtractName(std::string_view header, HeaderStyle style);

}  // namespace draveth
