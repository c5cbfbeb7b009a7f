// Removal of accession titles ("NC_000913 ... complete genome") from a record or pasted text,
// in time linear in the text, for both tools. Standard library only, no Qt.
//
// An accession is a "C_" whose preceding character is "N" or "A" (upper case) and that does
// not stand at the very start of the text. A removal deletes from that "N" or "A" through the
// end of the first occurrence of the closing phrase in the whole current text, and only when
// that occurrence lies after the accession. Both routines scan the text from its head and
// resume the search for "C_" two characters past the accession's letter after each removal,
// so a "C_" that a removal brings next to an "N" or "A" right there is not taken in that sweep.
// Each removal can join text into new accessions or phrases; the routines give exactly the
// text that a direct, deletion-by-deletion scan gives, without its quadratic cost.
#pragma once

#include <string>
#include <string_view>

namespace draveth {

// One sweep over an upper-case record text: at each accession, the phrase is the first
// "COMPLETE SEQUENCE" of the current text or, when the text holds none, its first
// "COMPLETE GENOME". Used by the batch scorer.
std::string RemoveRecordAccessionTitles(std::string_view text);

// Sweeps over the text with the exact, case-sensitive `phrase` (lower case in practice)
// until a sweep removes nothing. Used by the single-sequence analyzer, once per phrase.
std::string RemoveTitlesUntilQuiet(std::string_view text, std::string_view phrase);

}  // namespace draveth
