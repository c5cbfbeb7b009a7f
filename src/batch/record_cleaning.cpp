#include "batch/record_cleaning.hpp"

#include <array>

#include "batch/header_fields.hpp"
#include "core/residue_filter.hpp"
#include "core/residues.hpp"
#include "text/accession_titles.hpp"
#include "text/text_ops.hpp"

namespace draveth {

namespace {

// Every byte's fate in one table: the residue it becomes, or 0 when it is dropped.
std::array<char, 256> KeptResidues() {
  std::array<char, 256> table{};
  for (int c = 0; c < 256; ++c) {
    const char residue = SubstituteAmbiguousResidue(static_cast<char>(c));
    table[static_cast<std::size_t>(c)] = ResidueIndex(residue) != 0 ? residue : '\0';
  }
  return table;
}

// Filters record[from..] through `table` into the front of `record`.
void FilterFrom(std::string& record, std::size_t from, const std::array<char, 256>& table) {
  std::size_t kept = 0;
  for (std::size_t i = from; i < record.size(); ++i) {
    const char residue = table[static_cast<unsigned char>(record[i])];
    record[kept] = residue;
    kept += residue != '\0';
  }
  record.resize(kept);
}

// Records up to this size are filtered into a buffer of the scoring thread's own.
constexpr std::size_t kFilteredBesideBytes = std::size_t{1} << 20;
// That buffer is let go when a swap leaves it larger than this.
constexpr std::size_t kLargestBesideBytes = std::size_t{4} << 20;

// An accession title starts at a "C_" (either case, as the text is upper-cased first) that is
// not the first character of the text from `from` on.
bool MayHoldAccessionTitle(const std::string& record, std::size_t from) {
  for (std::size_t u = record.find('_', from + 1); u != std::string::npos;
       u = record.find('_', u + 1)) {
    if ((record[u - 1] | 0x20) == 'c') return true;
  }
  return false;
}

}  // namespace

void CleanRecordText(std::string& record) {
  // Most records hold no accession title at all; the scan is cheap next to the filtering.
  if (record.find("C_") != std::string::npos) record = RemoveRecordAccessionTitles(record);
  FilterToAlphabet(record);
}

void FilterToAlphabet(std::string& record) {
  static const std::array<char, 256> kKept = KeptResidues();
  FilterFrom(record, 0, kKept);
}

void CutHeaderAndClean(std::string& record, std::string& header) {
  const std::size_t from = FindHeaderLineInto(record, header);
  const std::size_t length = record.size() - from;
  if (length <= kFilteredBesideBytes) {
    // Filtered beside the text in one pass that also looks for a title, so that a title
    // still finds the text whole; the buffers change places, nothing is copied back.
    thread_local std::string beside;
    if (beside.size() < length) beside.resize(length);
    const ResidueFilterResult result =
        FilterResidueBytes(record.data() + from, length, beside.data());
    if (!result.titleMark) {
      record.swap(beside);
      record.resize(result.kept);
      if (beside.capacity() > kLargestBesideBytes) std::string().swap(beside);
      return;
    }
  } else if (!MayHoldAccessionTitle(record, from)) {
    // A huge record is never held twice: filtered where it stands.
    record.resize(FilterResidueBytes(record.data() + from, length, record.data()).kept);
    return;
  }
  // The step-by-step way; the title removal copies the text anyway.
  record = ToUpperAscii(std::string_view(record).substr(from));
  CleanRecordText(record);
}

std::string CutHeaderAndClean(std::string& record) {
  std::string header;
  CutHeaderAndClean(record, header);
  return header;
}

}  // namespace draveth
