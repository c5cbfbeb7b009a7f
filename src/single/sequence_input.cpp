/*
 * Turns joined input text into a descriptor and a bare residue string. PrepareSequenceInput drives
 * the other steps: it cuts off a descriptor first, cleans and upper-cases what remains, then
 * judges letters and length on the result. Unusable text is reported through `readable`, not by an
 * exception.
 */
#include "single/sequence_input.hpp"

#include <array>

#include "core/residues.hpp"
#include "text/accession_titles.hpp"
#include "text/text_ops.hpp"

namespace draveth {

std::string JoinInputLines(const std::vector<std::string>& lines) {
  return JoinWithLineEnds(lines, "\n");
}

std::string ExtractFastaDescriptor(std::string_view text) {
  const std::size_t start = FirstOccurrence(">", text);
  if (start == 0) return {};
  const std::size_t lastBracket = LastOccurrence("]", text);
  const std::size_t from = lastBracket != 0 ? lastBracket : start;
  std::size_t end = FirstOccurrence("\n", text, from);
  if (end == 0) end = text.size();
  if (end < start) return {};
  // Positions count from 1: for ">ab\nMK" start is 1 and end is 4, giving the four characters
  // through the line feed.
  return std::string(text.substr(start - 1, end - start + 1));
}

std::string CleanSequenceText(std::string_view input) {
  // Titles go before blanks, and before the caller upper-cases, since the phrases contain a space
  // and match in lower case only.
  std::string text = RemoveTitlesUntilQuiet(input, "complete sequence");
  text = RemoveTitlesUntilQuiet(text, "complete genome");
  if (!text.empty()) {
    text = RemoveCharacter(RemoveCharacter(RemoveCharacter(text, ' '), '\r'), '\n');
  }
  return text;
}

bool IsLettersOnly(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter) return false;
  }
  return true;
}

SequenceInput PrepareSequenceInput(std::string_view joinedText) {
  SequenceInput input;
  input.descriptor = kNoDescriptorText;
  std::string_view text = joinedText;
  if (text.find('>') != std::string_view::npos) {
    input.descriptor = ExtractFastaDescriptor(text);
    if (!input.descriptor.empty()) {
      // The descriptor starts at the first ">", so everything before it goes too.
      const std::size_t p = text.find(input.descriptor);
      text = text.substr(p + input.descriptor.size());
    }
    // Line breaks go only after the cut, which must find the descriptor exactly as it stands in
    // the text.
    input.descriptor = RemoveCharacter(RemoveCharacter(input.descriptor, '\n'), '\r');
  }
  input.sequence = SubstituteAmbiguousResidues(ToUpperAscii(CleanSequenceText(text)));
  input.length = Utf8CharacterCount(input.sequence);
  input.readable = IsLettersOnly(input.sequence) && input.length >= kMinSequenceLength &&
                   input.length <= kMaxSequenceLength;
  return input;
}

}  // namespace draveth
