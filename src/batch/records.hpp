// Record splitting and header fields of the batch scorer: turns input lines into record texts,
// cuts each record's header off, derives the GI, Organism and Name columns from it and cleans
// the rest into a residue sequence. Plain text rules, not a full FASTA parser. No Qt, no I/O.
//
// Positions in the rules below count characters from 1. Texts are UTF-8; the structural
// characters (">", "|", "[", "]", CR, LF) are ASCII, and a field that is cut by a character
// count (the Protein Data Bank Organism, the Name) never splits a multi-byte character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace draveth {

// The header convention the Organism and Name columns are read from (the window's
// "Sequence Source" group, the CLI's --source).
enum class HeaderStyle { GenBank, ProteinDataBank, UniProt };

// The header of a record that holds no ">".
inline constexpr std::string_view kNoFastaDescriptor = "No FASTA descriptor";

// Number of lines holding at least one ">" (a line counts once).
std::int32_t CountRecords(const std::vector<std::string>& lines);

// The record texts (FGeneList), never empty; its size is the record total (FGeneTotal).
// With at most one header line: one record, the whole text with every line ended by CR LF.
// Otherwise one record per header line: the header line plus LF, then the following lines
// glued together without separators; lines before the first header go to the first record.
// (RecordCutter gives the same records as the lines arrive.)
std::vector<std::string> SplitRecords(const std::vector<std::string>& lines);

// Cuts the header out of `record`: from the first ">" through the next LF (or the end of the
// text), together with everything before it. Returns that header without any LF, CR or ">";
// kNoFastaDescriptor, with `record` unchanged, when it holds no ">".
std::string ExtractHeader(std::string& record);

// "gi." followed by the text between the header's first and second "|" (just "gi." when
// there is no such text).
std::string ExtractGI(std::string_view header);

// GenBank headers: the text between the last "[" and the last "]" in double quotes, or
// "Unidentified" when there is no "[" or nothing between them. Protein Data Bank headers: the
// first 6 characters of the header in double quotes. UniProt headers: the organism of a
// UniProtKB or UniRef header (see uniprot_header.hpp) in double quotes, else "Unidentified".
std::string ExtractOrganism(std::string_view header, HeaderStyle style);

// GenBank and Protein Data Bank headers: " " when the header holds no "|"; else the text from
// the second character after the last "|" through the second character before the last "[",
// in double quotes (`""` when that text is empty, when there is no "[" or it stands too close
// to or before the last "|"). UniProt headers: the protein or cluster name in double quotes;
// a header without one gets " " when it holds no "|", else `""`.
std::string ExtractName(std::string_view header, HeaderStyle style);

// On an upper-case record text: removes every accession title, i.e. from the "N" or "A"
// before a "C_" (not at the very start) through the first "COMPLETE SEQUENCE" of the text
// or, when the text holds none, through its first "COMPLETE GENOME"; then FilterToAlphabet.
void CleanRecordText(std::string& record);

// ExtractHeader, then upper-casing (ASCII a..z), then CleanRecordText, in one pass over a
// record that holds no accession title: returns the header and leaves the cleaned sequence in
// `record`, exactly as the three steps do (a huge record is neither copied nor moved).
std::string CutHeaderAndClean(std::string& record);

// Substitutes the ambiguous residue letters (B->D, J->M, O->K, U->C, Z->E) and drops every
// character outside ResidueAlphabet.
void FilterToAlphabet(std::string& record);

}  // namespace draveth
