#include "batch/records.hpp"

#include <algorithm>
#include <array>

#include "batch/record_cutter.hpp"
#include "batch/uniprot_header.hpp"
#include "core/residues.hpp"
#include "text/accession_titles.hpp"
#include "text/text_ops.hpp"

namespace draveth {

namespace {

// Byte offset of the character with 0-based index `chars` (text.size() past the end).
std::size_t ByteOffset(std::string_view text, std::size_t chars) {
  std::size_t at = 0;
  for (; at < text.size(); ++at) {
    if (IsUtf8ContinuationByte(text[at])) continue;
    if (chars == 0) return at;
    --chars;
  }
  return text.size();
}

// `count` characters of `text` from the 1-based character position `first`.
std::string_view CharSlice(std::string_view text, std::size_t first, std::size_t count) {
  const std::size_t begin = ByteOffset(text, first - 1);
  const std::size_t end = ByteOffset(text, first - 1 + count);
  return text.substr(begin, end - begin);
}

std::string Quoted(std::string_view text) {
  std::string field;
  field.reserve(text.size() + 2);
  field += '"';
  field += text;
  field += '"';
  return field;
}

}  // namespace

std::int32_t CountRecords(const std::vector<std::string>& lines) {
  return static_cast<std::int32_t>(std::count_if(lines.begin(), lines.end(), [](const auto& line) {
    return CountOccurrences(">", line) > 0;
  }));
}

std::vector<std::string> SplitRecords(const std::vector<std::string>& lines) {
  RecordCutter cutter;
  for (const auto& line : lines) cutter.AddLine(line);
  cutter.Finish();
  std::vector<std::string> records;
  for (std::string record; cutter.TakeRecord(record);) records.push_back(std::move(record));
  return records;
}

std::string ExtractHeader(std::string& record) {
  const std::size_t gt = record.find('>');
  if (gt == std::string::npos) return std::string(kNoFastaDescriptor);
  const std::size_t lf = record.find('\n', gt);
  const std::size_t end = lf == std::string::npos ? record.size() : lf + 1;
  std::string header = record.substr(gt, end - gt);
  record.erase(0, end);
  return RemoveCharacter(RemoveCharacter(RemoveCharacter(header, '\n'), '\r'), '>');
}

std::string ExtractGI(std::string_view header) {
  const std::size_t a = FirstOccurrence("|", header) + 1;
  const std::size_t b = FirstOccurrence("|", header, a);
  std::string field = "gi.";
  if (b > a) field += header.substr(a - 1, b - a);
  return field;
}

std::string ExtractOrganism(std::string_view header, HeaderStyle style) {
  if (style == HeaderStyle::ProteinDataBank) return Quoted(CharSlice(header, 1, 6));
  if (style == HeaderStyle::UniProt) {
    const auto organism = UniProtOrganism(header);
    return organism ? Quoted(*organism) : "Unidentified";
  }
  const std::size_t open = LastOccurrence("[", header);
  const std::size_t close = LastOccurrence("]", header);
  // Both are ASCII, so a positive byte distance is a positive character distance.
  if (open == 0 || close <= open + 1) return "Unidentified";
  return Quoted(header.substr(open, close - open - 1));
}

std::string ExtractName(std::string_view header, HeaderStyle style) {
  const std::size_t barByte = LastOccurrence("|", header);
  if (style == HeaderStyle::UniProt) {
    if (const auto name = UniProtName(header)) return Quoted(*name);
    return barByte == 0 ? " " : Quoted("");
  }
  if (barByte == 0) return " ";
  const std::size_t openByte = LastOccurrence("[", header);
  const auto bar = static_cast<std::int64_t>(Utf8CharacterCount(header.substr(0, barByte - 1)) + 1);
  const auto open =
      openByte == 0
          ? std::int64_t{0}
          : static_cast<std::int64_t>(Utf8CharacterCount(header.substr(0, openByte - 1)) + 1);
  const std::int64_t count = open - bar - 3;
  if (count <= 0) return Quoted("");
  return Quoted(
      CharSlice(header, static_cast<std::size_t>(bar + 2), static_cast<std::size_t>(count)));
}

void CleanRecordText(std::string& record) {
  // Most records hold no accession title at all; the scan is cheap next to the filtering.
  if (record.find("C_") != std::string::npos) record = RemoveRecordAccessionTitles(record);
  FilterToAlphabet(record);
}

namespace {

// Every byte's fate in one table: the residue it becomes, or 0 when it is dropped. With
// `upperFirst`, a..z are upper-cased before.
std::array<char, 256> KeptResidues(bool upperFirst) {
  std::array<char, 256> table{};
  for (int c = 0; c < 256; ++c) {
    const int upper = upperFirst && c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    const char residue = SubstituteAmbiguousResidue(static_cast<char>(upper));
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

}  // namespace

void FilterToAlphabet(std::string& record) {
  static const std::array<char, 256> kKept = KeptResidues(false);
  FilterFrom(record, 0, kKept);
}

namespace {

void UpperCaseAscii(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

}  // namespace

std::string CutHeaderAndClean(std::string& record) {
  const std::size_t gt = record.find('>');
  if (gt == std::string::npos) {
    UpperCaseAscii(record);
    CleanRecordText(record);
    return std::string(kNoFastaDescriptor);
  }
  const std::size_t lf = record.find('\n', gt);
  const std::size_t start = lf == std::string::npos ? record.size() : lf + 1;
  // The header line without LF, CR and ">" (as ExtractHeader's three removals), in one pass.
  std::string header;
  header.reserve(start - gt);
  for (std::size_t i = gt; i < start; ++i) {
    const char c = record[i];
    if (c != '\n' && c != '\r' && c != '>') header.push_back(c);
  }
  // An accession title starts at a "C_" (either case, as the text is upper-cased first) that
  // is not the text's first character: such a record takes the step-by-step way.
  for (std::size_t u = record.find('_', start + 1); u != std::string::npos;
       u = record.find('_', u + 1)) {
    if ((record[u - 1] | 0x20) == 'c') {
      record.erase(0, start);
      UpperCaseAscii(record);
      CleanRecordText(record);
      return header;
    }
  }
  static const std::array<char, 256> kUpperKept = KeptResidues(true);
  FilterFrom(record, start, kUpperKept);
  return header;
}

}  // namespace draveth
