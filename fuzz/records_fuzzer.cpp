// Record splitting and header fields: any lines give at least one record, every record's header
// and fields come out, and the cleaned sequence holds residue letters only.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "batch/header_fields.hpp"
#include "batch/record_cleaning.hpp"
#include "batch/record_split.hpp"
#include "core/residues.hpp"

// Cuts the input at LF, splits the lines into records, and takes each record through header,
// fields, upper-casing and cleaning, aborting at the first broken property. The header is read
// first, because the later steps rewrite the record in place.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at = text.find('\n'); at != std::string_view::npos;
       at = text.find('\n', start)) {
    lines.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
  // A last line without LF still counts, but a closing LF adds no empty line: "a\nb" and "a\nb\n"
  // both give two lines, and empty input gives none.
  if (start < text.size()) lines.emplace_back(text.substr(start));

  std::vector<std::string> records = draveth::SplitRecords(lines);
  if (records.empty()) std::abort();
  for (std::string& record : records) {
    const std::string header = draveth::ExtractHeader(record);
    if (header.find_first_of(">\r\n") != std::string::npos) std::abort();
    const std::string gi = draveth::ExtractGI(header);
    if (gi.rfind("gi.", 0) != 0) std::abort();
    for (const auto style : {draveth::HeaderStyle::GenBank, draveth::HeaderStyle::ProteinDataBank,
                             draveth::HeaderStyle::UniProt}) {
      (void)draveth::ExtractOrganism(header, style);
      (void)draveth::ExtractName(header, style);
    }
    for (char& c : record) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    draveth::CleanRecordText(record);
    for (const char c : record) {
      // Index 0 stands for a char that is no residue, so one such byte left by the cleaning
      // aborts.
      if (draveth::ResidueIndex(c) == 0) std::abort();
    }
  }
  return 0;
}
