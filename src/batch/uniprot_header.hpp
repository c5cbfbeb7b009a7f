// The Organism and Name texts of UniProt FASTA headers (the header line without its ">"):
//
//   UniProtKB (Swiss-Prot "sp", TrEMBL "tr"):
//     sp|P0A910|OMPA_ECOLI Outer membrane protein A OS=Escherichia coli (strain K12) OX=83333
//     GN=ompA PE=1 SV=1                                                     (one line)
//   UniRef:
//     UniRef50_P0A910 Outer membrane protein A n=12 Tax=Escherichia coli TaxID=562 RepID=...
//
// Plain text rules like the other header styles; no Qt, no I/O. Both functions return a view
// into `header`, or nothing when the header does not have that shape or the text is empty.
#pragma once

#include <optional>
#include <string_view>

namespace draveth {

// UniProtKB: from " OS=" up to " OX=" (headers without a taxon tag: up to the first " GN=",
// " PE=" or " SV=", else the end). UniRef: from " Tax=" up to " TaxID=" (else " RepID=",
// else the end).
std::optional<std::string_view> UniProtOrganism(std::string_view header);

// UniProtKB: the protein name between the entry name (the word after the second "|") and
// " OS=". UniRef: the cluster name between the cluster ID and " n=".
std::optional<std::string_view> UniProtName(std::string_view header);

}  // namespace draveth
