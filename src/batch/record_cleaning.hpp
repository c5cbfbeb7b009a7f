// Cleaning a record's text into a residue sequence for the batch scorer: accession titles
// out, ambiguous letters substituted, everything outside the residue alphabet dropped. No Qt,
// no I/O.
#pragma once

#include <string>

namespace draveth {

// On an upper-case record text: removes every accession title, i.e. from the "N" or "A"
// before a "C_" (not at the very start) through the first "COMPLETE SEQUENCE" of the text
// or, when the text holds none, through its first "COMPLETE GENOME"; then FilterToAlphabet.
void CleanRecordText(std::string& record);

// Substitutes the ambiguous residue letters (B->D, J->M, O->K, U->C, Z->E) and drops every
// character outside ResidueAlphabet.
void FilterToAlphabet(std::string& record);

// ExtractHeader, then upper-casing (ASCII a..z), then CleanRecordText: returns the header and
// leaves the cleaned sequence in `record`, exactly as the three steps do. A record without an
// accession title takes one vector pass; a huge one (over a megabyte) is filtered where it
// stands, never copied.
std::string CutHeaderAndClean(std::string& record);
// The same with the header into `header` (its storage kept, for a loop over many records).
void CutHeaderAndClean(std::string& record, std::string& header);

}  // namespace draveth
