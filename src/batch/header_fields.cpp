/*
 * Turns the header line of a record into its descriptive columns, in two steps. FindHeaderLineInto
 * separates header from sequence; GiField, OrganismField and NameField then each read the same
 * header independently, so their order does not matter. The resulting HeaderField carries its text
 * unescaped plus a flag, and quotes are added only at the end, by RuleText or AppendCsvField. Mark
 * positions are 1-based byte positions with 0 for "not found", which the offset arithmetic relies
 * on. No state is kept between calls.
 */
#include "batch/header_fields.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

#include "batch/uniprot_header.hpp"
#include "text/text_ops.hpp"

namespace draveth {

namespace {

// Byte offset of the character with 0-based index `chars` (text.size() past the end).
std::size_t ByteOffset(std::string_view text, std::size_t chars) {
  std::size_t at = 0;
  for (; at < text.size(); ++at) {
    // Only the first byte of a character counts, so the offset returned never falls inside one: in
    // "aéb", index 2 gives byte 3.
    if (IsUtf8ContinuationByte(text[at])) continue;
    if (chars == 0) return at;
    --chars;
  }
  return text.size();
}

// `count` characters of `text` from the 1-based character position `first`.
std::string_view CharSlice(std::string_view text, std::size_t first, std::size_t count) {
  // `first` must be at least 1, or the subtraction wraps. A slice that runs past the end is cut
  // short there, because ByteOffset stops at text.size().
  const std::size_t begin = ByteOffset(text, first - 1);
  const std::size_t end = ByteOffset(text, first - 1 + count);
  return text.substr(begin, end - begin);
}

HeaderField Quoted(std::string_view text) {
  return {std::string(text), true};
}

HeaderField Bare(std::string_view text) {
  return {std::string(text), false};
}

}  // namespace

std::size_t FindHeaderLineInto(std::string_view record, std::string& header) {
  const std::size_t gt = record.find('>');
  if (gt == std::string_view::npos) {
    header.assign(kNoFastaDescriptor);
    return 0;
  }
  // The search starts at the ">", so line breaks before it do not end the header. Without a later
  // LF the sequence is empty.
  const std::size_t lf = record.find('\n', gt);
  const std::size_t sequenceStart = lf == std::string_view::npos ? record.size() : lf + 1;
  // Copied whole, then the few breaks and marks taken out in place: cheaper than a byte-wise
  // append.
  header.assign(record.substr(gt, sequenceStart - gt));
  std::erase_if(header, [](char c) { return c == '\n' || c == '\r' || c == '>'; });
  return sequenceStart;
}

HeaderLine FindHeaderLine(std::string_view record) {
  HeaderLine line;
  line.sequenceStart = FindHeaderLineInto(record, line.header);
  return line;
}

std::string ExtractHeader(std::string& record) {
  HeaderLine line = FindHeaderLine(record);
  record.erase(0, line.sequenceStart);
  // A member of a local is not moved implicitly; without std::move the header would be copied.
  return std::move(line.header);
}

HeaderField GiField(std::string_view header) {
  // For "gi|5|x", a is 4 and b is 5, giving "gi.5". With fewer than two bars b is 0, and with "||"
  // b equals a, so nothing is added.
  const std::size_t a = FirstOccurrence("|", header) + 1;
  const std::size_t b = FirstOccurrence("|", header, a);
  HeaderField field = Bare("gi.");
  if (b > a) field.text += header.substr(a - 1, b - a);
  return field;
}

HeaderField OrganismField(std::string_view header, HeaderStyle style) {
  if (style == HeaderStyle::ProteinDataBank) return Quoted(CharSlice(header, 1, 6));
  if (style == HeaderStyle::UniProt) {
    const auto organism = UniProtOrganism(header);
    return organism ? Quoted(*organism) : Bare("Unidentified");
  }
  const std::size_t open = LastOccurrence("[", header);
  const std::size_t close = LastOccurrence("]", header);
  // Both are ASCII, so a positive byte distance is a positive character distance.
  if (open == 0 || close <= open + 1) return Bare("Unidentified");
  // The 1-based `open` is also the 0-based offset just after the "[": "x [E. coli]" has open 3 and
  // close 11, so 7 bytes from offset 3.
  return Quoted(header.substr(open, close - open - 1));
}

HeaderField NameField(std::string_view header, HeaderStyle style) {
  const std::size_t barByte = LastOccurrence("|", header);
  if (style == HeaderStyle::UniProt) {
    if (const auto name = UniProtName(header)) return Quoted(*name);
    return barByte == 0 ? Bare(" ") : Quoted("");
  }
  if (barByte == 0) return Bare(" ");
  const std::size_t openByte = LastOccurrence("[", header);
  if (IsAscii(header)) {
    // Characters are bytes: the same slice without counting them.
    if (openByte < barByte + 4) return Quoted("");
    // "a|b| Kinase [E]" has its bar at 4 and bracket at 13: bytes 5 to 11, "Kinase". The check
    // above also keeps openByte - 2 from wrapping.
    const std::size_t begin = std::min(barByte + 1, header.size());
    const std::size_t end = std::min(openByte - 2, header.size());
    return Quoted(header.substr(begin, end - begin));
  }
  const auto bar = static_cast<std::int64_t>(Utf8CharacterCount(header.substr(0, barByte - 1)) + 1);
  const auto open =
      openByte == 0
          ? std::int64_t{0}
          : static_cast<std::int64_t>(Utf8CharacterCount(header.substr(0, openByte - 1)) + 1);
  // Signed, since a missing or earlier "[" makes this negative. A count of 0 or less matches the
  // ASCII branch's openByte < barByte + 4.
  const std::int64_t count = open - bar - 3;
  if (count <= 0) return Quoted("");
  return Quoted(
      CharSlice(header, static_cast<std::size_t>(bar + 2), static_cast<std::size_t>(count)));
}

// Quotes inside the text are not doubled here, so the result is not a CSV column; AppendCsvField
// makes that.
std::string RuleText(const HeaderField& field) {
  return field.quoted ? '"' + field.text + '"' : field.text;
}

void AppendCsvField(std::string& row, const HeaderField& field) {
  const std::string_view text = field.text;
  // One pass over the bytes (find_first_of would search the set once per byte).
  if (!field.quoted &&
      std::none_of(text.begin(), text.end(), [](char c) { return c == ',' || c == '"'; })) {
    row += text;
    return;
  }
  row += '"';
  // Runs between quotes are appended whole; each quote is doubled.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t quote = std::min(text.find('"', at), text.size());
    row.append(text.substr(at, quote - at));
    if (quote < text.size()) row += "\"\"";
    // Steps over the quote just doubled; when none was left, this passes the end and stops the
    // loop.
    at = quote + 1;
  }
  row += '"';
}

std::string ExtractGI(std::string_view header) {
  return RuleText(GiField(header));
}

std::string ExtractOrganism(std::string_view header, HeaderStyle style) {
  return RuleText(OrganismField(header, style));
}

std::string ExtractName(std::string_view header, HeaderStyle style) {
  return RuleText(NameField(header, style));
}

}  // namespace draveth
